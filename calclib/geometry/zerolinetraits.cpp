/*
 * Implements the fitting rules of zero lines. It resolves the decoding-mode switches from the
 * options, supplies root operations that edit nothing, and adds two kinds of post-processing: the
 * level one zeroes flat elements that the measurement records disagree with, and the plan one
 * zeroes curvatures below a speed-dependent threshold. The plan deviation check rests on a running
 * integral of the curvature residual. WithSwitches builds a fresh rules object of the same kind
 * that holds fixed switches; without them, GetSwitches resolves the published options again on
 * every call. TrimZeroEnds and GetCurvatureDeviation are free services used by these rules.
 */
#include "calclib/geometry/zerolinetraits.h"

#include <cmath>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/optimization.h"
#include "baselib/piecewise.h"
#include "baselib/singleton.h"
#include "baselib/speeds.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"

namespace {

constexpr size_t MIN_EDITED_POINTS = 5;  // shorter lines are left as they are
constexpr double HIGH_SPEED_LIMIT = 140;  // km/h
constexpr double BREAK_EXTENSION = 1000;  // m
constexpr double MAX_TURN_DEVIATION = 0.5;  // degrees

// Exactly 0 gives 0, so a flat element at zero level has side 0.
int Sign(double y)
{
    return y < 0 ? -1 : (y > 0 ? 1 : 0);
}

}  // namespace

// Each check switch is on only when its option answers yes. PASSPORT_PRIORITY is matched by its
// value hash, and any value not listed gives 0.7.
VZeroLineSwitches ResolveZeroLineSwitches(const VDetectOptions& options)
{
    VZeroLineSwitches s;
    s.checkAngle = options.GetOptionByHash(HashName(L"ZERO_LINE_CHECK_ANGLE")).IsYes();
    s.checkRadiusForLevel = options.GetOptionByHash(HashName(L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL")).IsYes();
    s.checkDiffLevel = options.GetOptionByHash(HashName(L"ZERO_LINE_CHECK_DIFF_LEVEL")).IsYes();
    const uint64_t priority = options.GetOptionByHash(HashName(L"PASSPORT_PRIORITY")).GetValueHash();
    if (priority == HashName(L"нет"))
        s.passportPriorityFactor = 1.0;
    else if (priority == HashName(L"минимальный"))
        s.passportPriorityFactor = 0.9;
    else if (priority == HashName(L"максимальный"))
        s.passportPriorityFactor = 0.0;
    else
        s.passportPriorityFactor = 0.7;
    return s;
}

VZeroLineSwitches VZeroLineTraits::GetSwitches() const
{
    // Without stored switches the options are resolved on each call, so two calls can differ if
    // the published options change between them.
    if (switches_)
        return *switches_;
    return ResolveZeroLineSwitches(*VSingleton<VDetectOptions>::Snapshot());
}

std::shared_ptr<VZeroLineTraits> VZeroLineTraits::WithSwitches(const VZeroLineSwitches& switches) const
{
    // The root keeps no state besides the switches, so a plain root holding them is the whole
    // copy.
    return std::make_shared<VZeroLineTraits>(switches);
}

std::shared_ptr<VZeroLineTraits> VZeroLineTraitsLevel::WithSwitches(const VZeroLineSwitches& switches) const
{
    return std::make_shared<VZeroLineTraitsLevel>(switches);
}

std::shared_ptr<VZeroLineTraits> VZeroLineTraitsPlan::WithSwitches(const VZeroLineSwitches& switches) const
{
    // The chord flag is carried over, so the new plan rules convert versines as the old ones did.
    return std::make_shared<VZeroLineTraitsPlan>(chord_, switches);
}

// The root edits nothing and reports no change, so a construction loop that runs with neutral
// rules stops after its first fit.
bool VZeroLineTraits::PostProcess(std::deque<point_t>&, const std::deque<point_t>&, const VSpeeds&, uint8_t) const
{
    return false;
}

bool VZeroLineTraits::CheckAndEdit(std::deque<point_t>&, const std::deque<point_t>&, const VSpeeds&,
                                   const std::deque<point_t>&, bool) const
{
    return false;
}

bool VZeroLineTraits::CheckDeviation(const std::deque<point_t>&, const std::deque<point_t>&) const
{
    return false;
}

bool IsAboveHighSpeedLimit(const VSpeeds& speeds)
{
    // The comparison is strict: a largest speed of exactly 140 km/h is not above the limit.
    return speeds.GetMaxSpeed() > static_cast<int32_t>(HIGH_SPEED_LIMIT);
}

// ------------------------------------------------------------------- level

double VZeroLineTraitsLevel::GetTransitionWeight() const
{
    return LEVEL_TRANSITION_SKO_WEIGHT::Instance().value;
}

bool VZeroLineTraitsLevel::PostProcess(std::deque<point_t>& points, const std::deque<point_t>& directionPairs,
                                       const VSpeeds&, uint8_t) const
{
    // Lines of fewer than 5 points are never edited here.
    if (points.size() < MIN_EDITED_POINTS)
        return false;
    // The edit works on a copy so that points is replaced only when something actually changed.
    // Zeroing happens in place, so the next element sees the zeroed point and compares it with its
    // own second point.
    std::deque<point_t> copy = points;
    for (size_t j = 0; j + 1 < copy.size(); ++j) {
        if (copy[j].y != copy[j + 1].y)
            continue;
        // A flat element whose side most measurement records disagree with.
        const int side = Sign(copy[j].y);
        const double from = std::min(copy[j].x, copy[j + 1].x);
        const double to = std::max(copy[j].x, copy[j + 1].x);
        long total = 0;
        long match = 0;
        for (const point_t& pair : directionPairs) {
            if (pair.x >= from && pair.x <= to) {
                ++total;
                if (pair.y == side)
                    ++match;
            }
        }
        // total / 3 is integer division. Example: 10 records in the stretch with 2 matching gives
        // 10/3 = 3, and 2 < 3, so both points go to zero. With no records in the stretch, 0 < 0
        // fails and the element is kept.
        if (match < total / 3) {
            copy[j].y = 0;
            copy[j + 1].y = 0;
        }
    }
    // Trimming comes before the comparison, so dropping end points also counts as a change.
    TrimZeroEnds(copy);
    bool changed = copy.size() != points.size();
    for (size_t i = 0; !changed && i < copy.size(); ++i)
        changed = copy[i].y != points[i].y;
    if (changed)
        points = std::move(copy);
    return changed;
}

// -------------------------------------------------------------------- plan

bool VZeroLineTraitsPlan::PostProcess(std::deque<point_t>& points, const std::deque<point_t>&,
                                      const VSpeeds& speeds, uint8_t repositoryVariant) const
{
    // Lines of fewer than 5 points are never edited here.
    if (points.size() < MIN_EDITED_POINTS)
        return false;
    // The radius below which a curvature is kept; the negative radii of the
    // lower speeds keep everything unless the chord flag turns them round.
    double radius = 0;
    if (IsAboveHighSpeedLimit(speeds))
        radius = repositoryVariant == 1 ? 15000 : 13000;
    else
        radius = repositoryVariant == 1 ? -10000 : -5000;
    double threshold = RadiusToVersineUnclamped(radius);
    if (chord_)
        threshold = std::fabs(SymmetricToAsymmetricVersine(threshold));
    bool changed = false;
    for (point_t& p : points) {
        // Only non-zero values are zeroed, so points that are already zero do not report a change.
        if (std::fabs(p.y) < threshold && p.y != 0) {
            p.y = 0;
            changed = true;
        }
    }
    return changed;
}

bool VZeroLineTraitsPlan::CheckDeviation(const std::deque<point_t>& points, const std::deque<point_t>& measured) const
{
    // The deviation integral divided by 50000 is taken as an angle in radians and turned into
    // degrees. Example: 500 gives 0.01 rad, about 0.573°, which is above 0.5° and so warns.
    const double degrees = GetCurvatureDeviation(measured, points) / 50000 * 180 / MATH_PI;
    // Written as a negated comparison, so a NaN deviation does not warn.
    if (!(degrees > MAX_TURN_DEVIATION))
        return false;
    VLogStream(VLOG_WARN) << L"Отклонение кривизны от нулевой линии на " << degrees
                          << L". Возможно пропущен радиус.";
    return true;
}

// ---------------------------------------------------------------- services

void TrimZeroEnds(std::deque<point_t>& points)
{
    if (points.size() < MIN_EDITED_POINTS)
        return;
    // Example: y values 0,0,0,5,5,0,0 lose two points at the front (giving 0,5,5,0,0) and then one
    // at the back (giving 0,5,5,0). At 4 points trimming stops.
    while (points.size() > 4 && points[1].y == 0)
        points.pop_front();
    while (points.size() > 4 && points[points.size() - 2].y == 0)
        points.pop_back();
}

double GetCurvatureDeviation(const std::deque<point_t>& measured, const std::deque<point_t>& points)
{
    if (measured.empty() || points.size() < 2)
        return 0;
    std::deque<point_t> extended = points;
    // The break points are extended by 1000 m before the piecewise-linear line is built, and the
    // measured values are compared with that line.
    ExtendBreakPoints(extended, BREAK_EXTENSION);
    VPiecewiseLinear line(extended, false);
    // A residual of exactly 0 counts as positive.
    const auto residualSign = [](double r) { return r >= 0 ? 1 : -1; };
    double sum = 0;
    double count = 0;
    double largest = 0;
    const double firstX = measured.front().x;
    double previousX = firstX;
    int previousSign = 0;
    for (const point_t& m : measured) {
        const double r = m.y - line.GetValue(m.x);
        if (count > 0 && residualSign(r) != previousSign)
            largest = std::max(largest, std::fabs(sum) * std::fabs(firstX - previousX) / count);
        sum += r;
        count += 1;
        previousX = m.x;
        previousSign = residualSign(r);
    }
    // The end value uses every point. In the same example it is 3·20/3 = 20, so the result is 20.
    const double end = std::fabs(sum) * std::fabs(firstX - measured.back().x) / count;
    return std::max(end, largest);
}
