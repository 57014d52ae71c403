/*
 * Collects the samples of one curve run and computes from them the curve's figures: its length,
 * radius and speeds, the greatest ANP, PSI and cant slope, and the runs of ANP, PSI and rail wear
 * beyond their limits. Add and Clear keep three things in step: the samples, the sign accumulator
 * that orients ANP, and the cached switch answer. Each query reads only the stored samples, the
 * given track situation and the ride context copied in at construction. Excess runs are found by
 * feeding points with their conditions into a VFindExcess and draining it. GetWearOversteps turns
 * the wear runs into deviations, picks ones that do not overlap, and appends one summary per
 * kilometre.
 */
#include "calclib/oversteps/curvecalc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/exception.h"
#include "baselib/mathlib.h"
#include "baselib/quantile.h"
#include "calclib/norms/speedbases.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/overstep_order.h"
#include "calclib/oversteps/tracksituation.h"
#include "calclib/oversteps/wearoversteps.h"

namespace {

// Rounds half up to two decimals: 1.234 gives floor(123.9) / 100 = 1.23, and -0.125 gives
// floor(-12) / 100 = -0.12.
double Round2(double x)
{
    return std::floor(x * 100 + 0.5) / 100;
}

const VPoint& Curvature(const VCurveSample& s, VTrainCategory k)
{
    return UsesAnpPairA(k) ? s.curvatureA : s.curvatureB;
}

const VPoint& Level(const VCurveSample& s, VTrainCategory k)
{
    return UsesAnpPairA(k) ? s.levelA : s.levelB;
}

// The excesses of a finder at least 10 m long, in order.
std::deque<VExcessPtr> TakeLong(VFindExcess& finder)
{
    std::deque<VExcessPtr> result;
    // Drains the finder completely, so it is empty afterwards; runs shorter than 10 m are dropped,
    // and length is whatever GetLength of the excess reports.
    for (; finder.Ready(); finder.Pop())
        if (finder.Front()->GetLength() >= 10)
            result.push_back(finder.Front());
    return result;
}

// Like TakeLong but keeps every run, whatever its length; the wear searches use it.
std::deque<VExcessPtr> TakeAll(VFindExcess& finder)
{
    std::deque<VExcessPtr> result;
    for (; finder.Ready(); finder.Pop())
        result.push_back(finder.Front());
    return result;
}

}  // namespace

VSpeed GetCategorySpeedBy(int algorithm, double x, VTrainCategory category, const VTrackSituation& situation)
{
    if (algorithm == 1)
        return situation.GetSpeeds(x).GetSpeed(category);
    if (algorithm == 2)
        return situation.GetSpeed(x, category);
    // Any value other than 1 or 2 lands here, including 0 and negative values: the smallest speeds
    // over the whole plan element that holds x.
    const VInterval element = situation.GetPlanElementRange(x);
    return situation.GetMinSpeeds(element.begin, element.end).GetSpeed(category);
}

VSpeeds GetTapSpeedsBy(int algorithm, double x, const VTrackSituation& situation)
{
    if (algorithm == 1 || algorithm == 2)
        return situation.GetSpeeds(x);
    const VInterval element = situation.GetPlanElementRange(x);
    return situation.GetMinSpeeds(element.begin, element.end);
}

bool UsesAnpPairA(VTrainCategory category)
{
    return HIGH_SPEED_CATEGORIES.contains(category);
}

double GetSampleAnp(const VCurveSample& sample, VTrainCategory category, double speed)
{
    return CalcAnp(speed, Curvature(sample, category).value, Level(sample, category).value);
}

bool IsAnpSampleCorrupt(const VCurveSample& sample, VTrainCategory category)
{
    return Curvature(sample, category).corrupt || Level(sample, category).corrupt;
}

// Appending can change the run's extent and length, so the cached near-switch answer is dropped
// and recomputed on the next IsNearSwitch.
void VCurveCalc::Add(const VCurveSample& sample)
{
    samples.push_back(sample);
    sign.Add(sample.position.value);
    nearSwitch_.reset();
}

void VCurveCalc::Clear()
{
    samples.clear();
    sign.Clear();
    nearSwitch_.reset();
}

double VCurveCalc::GetAnpRange(VTrainCategory category, const VTrackSituation& situation) const
{
    if (samples.empty())
        return 0;
    // A single speed for the whole run, the category's smallest over [first, last], so the spread
    // reflects the zero lines alone and not changes of speed.
    const VSpeed v = GetMinSpeeds(situation).GetSpeed(category);
    if (!v.IsSet())
        return 0;
    // The first usable sample seeds both extremes; e.g. |ANP| values 0.30, 0.50 and 0.45 give 0.50
    // - 0.30 = 0.20.
    bool any = false;
    double least = 0;
    double greatest = 0;
    for (const VCurveSample& s : samples) {
        if (IsAnpSampleCorrupt(s, category))
            continue;
        const double x = s.GetCoord();
        // The samples only supply coordinates and corrupt flags; curvature and cant come from the
        // situation's zero lines at each sample's coordinate.
        const double k = AsymmetricToSymmetricVersine(situation.GetPlanZeroLine(x));
        const double a = std::fabs(CalcAnp(v.GetValue(), k, situation.GetLevelZero(x)));
        least = any ? std::min(least, a) : a;
        greatest = any ? std::max(greatest, a) : a;
        any = true;
    }
    return any ? Round2(greatest - least) : 0.0;
}

VCurveCalc::VCurveCalc(const VRideContext& ride) : ride_(ride)
{
    // detectOptions is dereferenced later when GetWearOversteps builds its severity order, so a
    // context without it is refused up front.
    if (!ride_.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

const VConditionMakers& VCurveCalc::Makers() const
{
    return RequireConditionMakers(ride_.conditionMakers);
}

double VCurveCalc::GetLength() const
{
    // The absolute difference makes the length positive whether coordinates ascend or descend
    // along the run; a single sample gives 0.
    return samples.empty() ? 0.0 : std::fabs(samples.front().GetCoord() - samples.back().GetCoord());
}

double VCurveCalc::GetFirstCoord() const
{
    return samples.at(0).GetCoord();
}

double VCurveCalc::GetLastCoord() const
{
    return samples.at(samples.size() - 1).GetCoord();
}

double VCurveCalc::GetMiddleCoord() const
{
    // Index size / 2 is the middle sample for an odd count and the upper of the two middle ones
    // for an even count: 4 samples give index 2.
    return samples.at(samples.size() / 2).GetCoord();
}

VSpeeds VCurveCalc::GetMaxSpeeds(const VTrackSituation& situation) const
{
    // min and max put the interval in order for a descending run; like the coordinate getters,
    // this throws for an empty run.
    const double a = GetFirstCoord();
    const double b = GetLastCoord();
    return situation.GetMaxSpeeds(std::min(a, b), std::max(a, b));
}

VSpeeds VCurveCalc::GetMinSpeeds(const VTrackSituation& situation) const
{
    const double a = GetFirstCoord();
    const double b = GetLastCoord();
    return situation.GetMinSpeeds(std::min(a, b), std::max(a, b));
}

double VCurveCalc::GetRadius(const VTrackSituation& situation) const
{
    // The empty check keeps the coordinate getters from throwing; an empty run asks the situation
    // at coordinate 0.
    const double middle = samples.empty() ? 0.0 : (GetFirstCoord() + GetLastCoord()) / 2;
    if (ride_.settings.useCourse && GetLength() > 20) {
        // Radius as arc length over the change of course: a 100 m run turning 0.1 rad gives
        // floor(1000 + 0.5) = 1000.
        const double turn = std::fabs(samples.front().course.value - samples.back().course.value);
        // A run whose course does not change has no radius of its own.
        if (turn > 0)
            return std::floor(GetLength() / turn + 0.5);
    }
    return situation.GetZeroLineRadius(middle);
}

uint64_t VCurveCalc::CountValid() const
{
    uint64_t count = 0;
    for (const VCurveSample& s : samples)
        if (!s.position.corrupt && !s.position.sideTrack && !s.check.corrupt)
            ++count;
    return count;
}

bool VCurveCalc::HasValidShare(double p) const
{
    if (samples.empty())
        return false;
    // Compared as a percentage: 8 valid samples out of 10 make 80, so p = 80 passes and p = 80.5
    // does not.
    return p <= static_cast<double>(CountValid()) * 100.0 / static_cast<double>(samples.size());
}

double VCurveCalc::GetCurveInfoValue() const
{
    double n = 0;
    double mean = 0;
    double variance = 0;
    // Running mean and population variance in one pass, skipping corrupt side wear; values 0 and 2
    // give mean 1 and variance 1, so the result is floor(1 + 1.5 + 0.5) = 3.
    for (const VCurveSample& s : samples) {
        if (s.sideWear.corrupt)
            continue;
        const double x = s.sideWear.value;
        n += 1;
        mean += (x - mean) / n;
        if (n > 1)
            variance = (n - 1) / n * variance + (x - mean) * (x - mean) / (n - 1);
    }
    if (n == 0)
        return 0;
    return std::floor(mean + 1.5 * std::sqrt(variance) + 0.5);
}

bool VCurveCalc::IsNearSwitch(const VTrackSituation& situation) const
{
    // The answer is computed once and kept in the mutable optional until Add or Clear resets it,
    // so a later call with another situation returns the cached answer.
    if (!nearSwitch_) {
        bool near = false;
        if (!samples.empty()) {
            const double a = std::min(GetFirstCoord(), GetLastCoord());
            const double b = std::max(GetFirstCoord(), GetLastCoord());
            // The switch search is widened by 10 m on each side with closed ends; even with a
            // switch found, a run of 30 m or more does not count as near.
            near = situation.HasSwitchInRange(VInterval(a - 10, b + 10, true, true)).found && GetLength() < 30;
        }
        nearSwitch_ = near;
    }
    return *nearSwitch_;
}

double VCurveCalc::GetLevel(const VTrackSituation& situation) const
{
    if (samples.empty())
        return 0;
    return situation.GetZeroLineLevel((GetFirstCoord() + GetLastCoord()) / 2);
}

VSpeed VCurveCalc::GetCategorySpeed(double x, VTrainCategory category, const VTrackSituation& situation) const
{
    return GetCategorySpeedBy(ride_.settings.speedChangeAlgorithm, x, category, situation);
}

VSpeeds VCurveCalc::GetTapSpeeds(double x, const VTrackSituation& situation) const
{
    return GetTapSpeedsBy(ride_.settings.speedChangeAlgorithm, x, situation);
}

double VCurveCalc::GetOrientedAnp(const VCurveSample& sample, VTrainCategory category, double speed) const
{
    // The sign of the mean of the position values (fed by Add) flips ANP so that the curve's own
    // side reads positive.
    const double orientation = sign.GetMean() >= 0 ? 1.0 : -1.0;
    return Round2(GetSampleAnp(sample, category, speed) * orientation);
}

point_t VCurveCalc::MaxAnp(VTrainCategory category, const VTrackSituation* situation, VSpeed speed,
                           const VInterval* range) const
{
    // Starting from (0, 0) means only positive values can win; a run whose oriented ANP is never
    // positive, or has no usable sample, returns (0, 0).
    point_t best(0, 0);
    for (const VCurveSample& s : samples) {
        if (IsAnpSampleCorrupt(s, category))
            continue;
        const double x = s.GetCoord();
        if (range != nullptr && !range->Contains(x))
            continue;
        // With a situation each sample gets its own category speed; otherwise the one given speed
        // is used, and an unset speed skips every sample.
        const VSpeed v = situation != nullptr ? GetCategorySpeed(x, category, *situation) : speed;
        if (!v.IsSet())
            continue;
        const double value = GetOrientedAnp(s, category, v.GetValue());
        if (value > best.y)
            best = point_t(x, value);
    }
    return best;
}

point_t VCurveCalc::GetMaxAnpPoint(VTrainCategory category, const VTrackSituation& situation) const
{
    return MaxAnp(category, &situation, VSpeed(), nullptr);
}

point_t VCurveCalc::GetMaxAnpPointAtSpeed(VTrainCategory category, VSpeed speed) const
{
    return MaxAnp(category, nullptr, speed, nullptr);
}

point_t VCurveCalc::GetMaxAnpPointInRange(VTrainCategory category, VSpeed speed, const VInterval& range) const
{
    return MaxAnp(category, nullptr, speed, &range);
}

point_t VCurveCalc::MaxPsi(VTrainCategory category, const VTrackSituation* situation, VSpeed speed,
                           const VInterval* range) const
{
    point_t best(0, 0);
    // With neither a situation nor a speed there is nothing to compute, so return at once.
    if (situation == nullptr && !speed.IsSet())
        return best;
    const PSI_BASE base;
    // Pointers into samples stay valid because the const method never changes the deque during the
    // loop.
    std::deque<const VCurveSample*> window;
    for (const VCurveSample& s : samples) {
        // The window grows until its span reaches the base for the speed at its middle; after that
        // one front sample is dropped per new sample, so the span may exceed the base.
        window.push_back(&s);
        const double first = window.front()->GetCoord();
        const double last = window.back()->GetCoord();
        const double middle = (first + last) / 2;
        const VSpeed v = situation != nullptr ? GetCategorySpeed(middle, category, *situation) : speed;
        if (std::fabs(first - last) < base.GetValue(v))
            continue;
        // Without a speed there is no rate to report.
        if (v.IsSet() && (range == nullptr || range->Contains(middle))) {
            const double speedValue = v.GetValue();
            const double psi = CalcPsi(speedValue, GetSampleAnp(*window.front(), category, speedValue),
                                       GetSampleAnp(*window.back(), category, speedValue), first, last);
            const double value = Round2(std::fabs(psi));
            // The situation variant keeps the last of equal maxima.
            if (situation != nullptr ? value >= best.y : value > best.y)
                best = point_t(middle, value);
        }
        window.pop_front();
    }
    return best;
}

point_t VCurveCalc::GetMaxPsiPoint(VTrainCategory category, const VTrackSituation& situation) const
{
    return MaxPsi(category, &situation, VSpeed(), nullptr);
}

point_t VCurveCalc::GetMaxPsiPointAtSpeed(VTrainCategory category, VSpeed speed) const
{
    return MaxPsi(category, nullptr, speed, nullptr);
}

point_t VCurveCalc::GetMaxPsiPointInRange(VTrainCategory category, VSpeed speed, const VInterval& range) const
{
    return MaxPsi(category, nullptr, speed, &range);
}

point_t VCurveCalc::GetMaxTapPoint(VTrainCategory category) const
{
    point_t best(0, 0);
    // Capping the base at the run's length lets a run shorter than the fixed base still give one
    // window that spans it whole.
    const double base = std::min(GetLength(), LEVEL_OTVOD_BASE().GetFixedValue());
    std::deque<const VCurveSample*> window;
    for (const VCurveSample& s : samples) {
        window.push_back(&s);
        const double first = window.front()->GetCoord();
        const double last = window.back()->GetCoord();
        if (std::fabs(first - last) < base)
            continue;
        // When the base is 0 (all samples at one coordinate), the window reaches it at once; this
        // guard avoids dividing by zero.
        if (first != last) {
            // Categories 4 and up read the A cant, the rest the B cant.
            const VPoint& h1 = category >= 4 ? window.front()->levelA : window.front()->levelB;
            const VPoint& h2 = category >= 4 ? window.back()->levelA : window.back()->levelB;
            // Cant difference per metre, rounded: 15 mm over 30 m gives 0.5.
            const double slope = Round2(std::fabs(h1.value - h2.value) / std::fabs(first - last));
            if (slope > best.y)
                best = point_t((first + last) / 2, slope);
        }
        window.pop_front();
    }
    return best;
}

double VCurveCalc::GetMeanAnp(VTrainCategory category, VSpeed speed, const VTrackSituation& situation) const
{
    if (samples.empty() || !speed.IsSet())
        return 0;
    double sum = 0;
    int count = 0;
    for (const VCurveSample& s : samples) {
        if (IsAnpSampleCorrupt(s, category))
            continue;
        const VSpeed own = GetCategorySpeed(s.GetCoord(), category, situation);
        if (!own.IsSet())
            continue;
        // Each sample uses the smaller of the given speed and its own: given 120 and own 100 gives
        // 100. Samples without their own speed are left out of the mean and its count.
        const VSpeed v = speed < own ? speed : own;
        sum += GetOrientedAnp(s, category, v.GetValue());
        ++count;
    }
    return count > 0 ? Round2(sum / count) : 0.0;
}

double VCurveCalc::GetMedianCoord(VTrainCategory category, VSpeed speed, const VTrackSituation& situation) const
{
    VQuantileEstimator median;
    bool any = false;
    for (const VCurveSample& s : samples) {
        // Only samples whose own category speed is above the given one count; with none, the
        // midpoint of the ends is returned, which throws for an empty run.
        if (GetCategorySpeed(s.GetCoord(), category, situation) > speed) {
            median.Add(s.GetCoord());
            any = true;
        }
    }
    if (any)
        return median.GetEstimate();
    return (GetFirstCoord() + GetLastCoord()) / 2;
}

std::deque<VExcessPtr> VCurveCalc::FindAnpExcesses(VTrainCategory category, const VTrackSituation& situation) const
{
    const VConditionMakers& makers = Makers();
    VFindExcess finder;
    // The condition depends on the radius alone, which stays the same over
    // most of a curve: it is made again only where the radius changes.
    VConditionMakers::Condition condition;
    double conditionRadius = 0;
    for (const VCurveSample& s : samples) {
        const double x = s.GetCoord();
        const VSpeed v = GetCategorySpeed(x, category, situation);
        // Samples without a speed or corrupt for the category are not put at all, so they neither
        // add a point nor close the open run.
        if (!v.IsSet() || IsAnpSampleCorrupt(s, category))
            continue;
        const VPoint point(x, GetOrientedAnp(s, category, v.GetValue()));
        const double radius = situation.GetZeroLineRadius(x);
        if (!condition || radius != conditionRadius) {
            condition = makers.MakeAnpHorizontalCondition(category, radius);
            conditionRadius = radius;
        }
        finder.Put(point, *condition);
    }
    // The run still open is left unfinished.
    return TakeLong(finder);
}

std::deque<VExcessPtr> VCurveCalc::FindPsiExcesses(VTrainCategory category, const VTrackSituation& situation) const
{
    const VConditionMakers& makers = Makers();
    const auto condition = makers.MakePsiCondition(category);
    const PSI_BASE psiBase;
    VFindExcess finder;
    if (samples.empty())
        return {};
    // Positions along the run ascend whichever way the coordinates go.
    const double direction = samples.back().GetCoord() >= samples.front().GetCoord() ? 1.0 : -1.0;
    // Multiplying by direction makes positions ascend on either kind of run, which the binary
    // searches below need; coordinates must be monotonic along the run.
    auto position = [direction](const VCurveSample& s) { return direction * s.GetCoord(); };
    for (const VCurveSample& s : samples) {
        const double x = s.GetCoord();
        const VSpeed v = GetCategorySpeed(x, category, situation);
        if (!v.IsSet())
            continue;
        const double half = psiBase.GetValue(v) / 2;
        const double p = direction * x;
        // first is the earliest sample at or beyond p - b/2, second the earliest strictly beyond p
        // + b/2. With samples every metre from 0 to 200 and b = 30, the sample at 100 pairs 85
        // with 116.
        const auto first = std::lower_bound(samples.begin(), samples.end(), p - half,
                                            [&](const VCurveSample& a, double b) { return position(a) < b; });
        const auto second = std::upper_bound(samples.begin(), samples.end(), p + half,
                                             [&](double a, const VCurveSample& b) { return a < position(b); });
        // Near the end of the run no sample lies beyond p + b/2, so those samples give no point.
        if (first == samples.end() || second == samples.end())
            continue;
        const double speed = v.GetValue();
        const double psi = CalcPsi(speed, GetSampleAnp(*first, category, speed), GetSampleAnp(*second, category, speed),
                                   first->GetCoord(), second->GetCoord());
        // The pair is checked after PSI is computed; a corrupt neighbour on either side discards
        // the point.
        const bool corrupt = IsAnpSampleCorrupt(*first, category) || IsAnpSampleCorrupt(*second, category);
        if (corrupt)
            continue;
        finder.Put(VPoint(x, Round2(std::fabs(psi))), *condition);
    }
    // Unlike the ANP search, the last open run is closed here and can be returned.
    finder.Flush();
    return TakeLong(finder);
}

template <class Point, class MakeCondition>
std::deque<VExcessPtr> VCurveCalc::FindRuns(Point point, MakeCondition make) const
{
    VFindExcess finder;
    for (const VCurveSample& s : samples) {
        // The wear point with its counters, at the sample's coordinate.
        VPoint p = point(s);
        // The coordinate is always the sample's own, whatever coordinate the wear point carries;
        // the value is rounded half up to whole millimetres.
        p.coord = s.GetCoord();
        p.value = std::floor(p.value + 0.5);
        // A corrupt point ends the open run instead of being skipped, so a run never bridges a gap
        // in the wear data.
        if (p.corrupt) {
            finder.Flush();
            continue;
        }
        // The condition pointer is dereferenced at once, which matters for VWearConditionAt: its
        // condition can be replaced on the next call.
        finder.Put(p, *make(p.coord));
    }
    finder.Flush();
    return TakeAll(finder);
}

namespace {

// The wear condition of the degree at a place. It depends on the speeds,
// the radius and the rail type alone, which stay the same over most of a
// curve: it is made again only where one of them changes.
class VWearConditionAt {
public:
    // Holds references to the makers and the situation, so it must not outlive either;
    // FindWearExcesses uses it only for the duration of one FindRuns call.
    VWearConditionAt(const VConditionMakers& makers, const VTrackSituation& situation, int64_t degree)
        : makers_(makers), situation_(situation), degree_(degree)
    {
    }
    const VOverstepCondition* operator()(double x)
    {
        const VSpeeds& speeds = situation_.GetPkSpeeds(x);
        const double radius = situation_.GetCurveRadius(x);
        const int32_t railType = situation_.GetRailType(x);
        if (!condition_ || speeds != speeds_ || radius != radius_ || railType != railType_) {
            condition_ = makers_.MakeWearCondition(degree_, speeds, radius, railType);
            speeds_ = speeds;
            radius_ = radius;
            railType_ = railType;
        }
        // The pointer stays owned by condition_ and is valid only until a later call with
        // different speeds, radius or rail type remakes it.
        return condition_.get();
    }

private:
    const VConditionMakers& makers_;
    const VTrackSituation& situation_;
    int64_t degree_;
    VConditionMakers::Condition condition_;
    VSpeeds speeds_;
    double radius_ = 0;
    int32_t railType_ = 0;
};

}  // namespace

std::deque<VExcessPtr> VCurveCalc::FindWearExcesses(const VTrackSituation& situation, int64_t degree) const
{
    return FindRuns([](const VCurveSample& s) -> const VPoint& { return s.sideWear; },
                    VWearConditionAt(Makers(), situation, degree));
}

std::deque<VExcessPtr> VCurveCalc::FindSummaryWearExcesses(const VTrackSituation& situation, int64_t degree) const
{
    return FindRuns([](const VCurveSample& s) -> const VPoint& { return s.summaryWear; },
                    VWearConditionAt(Makers(), situation, degree));
}

std::deque<VExcessPtr> VCurveCalc::FindWearOver15() const
{
    const double big = std::numeric_limits<double>::max();
    const VRangeCondition over15(VInterval(15, big, false, true), VInterval(0, big, true, true));
    // The lambda captures over15 by reference, which is fine because over15 outlives the FindRuns
    // call that uses it.
    return FindRuns([](const VCurveSample& s) -> const VPoint& { return s.sideWear; },
                    [&](double) { return &over15; });
}

std::deque<VOverstepPtr> VCurveCalc::GetWearOversteps(const VTrackSituation& situation) const
{
    std::deque<VOverstepPtr> candidates;
    // Degree 4 runs go in before degree 0 runs; the order in which candidates are added only
    // matters where the severity order below leaves a tie.
    for (const int64_t degree : {4, 0})
        for (const VExcessPtr& run : FindWearExcesses(situation, degree))
            candidates.push_back(MakeWearOverstep(*run, 0, situation, ride_));
    if (ride_.settings.forceSummaryWear) {
        for (const int64_t degree : {4, 0})
            for (const VExcessPtr& run : FindSummaryWearExcesses(situation, degree)) {
                auto wear = MakeWearOverstep(*run, 0, situation, ride_);
                wear->AddComment(L"сумм.");
                candidates.push_back(wear);
            }
    }
    if (ride_.settings.showWearOver15mm) {
        // Under cdi436 the runs above 15 mm must be longer than 5 m; otherwise any positive length
        // qualifies.
        const double shortest = ride_.settings.cdi436 ? 5 : 0;
        for (const VExcessPtr& run : FindWearOver15()) {
            auto wear = MakeWearOverstep(*run, 0, situation, ride_);
            if (wear->GetLength() > shortest)
                candidates.push_back(wear);
        }
    }

    // The most severe first; one that overlaps a chosen deviation is dropped.
    const OverstepSeverityLess less(*ride_.detectOptions);
    std::deque<VOverstepPtr> chosen;
    // Each pass removes the most severe remaining candidate and keeps it only if it intersects
    // none already kept, so a candidate drops out only when it overlaps a more severe one. Each
    // pass scans both lists, so the cost is quadratic in the number of candidates.
    while (!candidates.empty()) {
        const auto worst = FindWorstOverstep(candidates, less);
        const VOverstepPtr candidate = *worst;
        candidates.erase(worst);
        const bool overlaps = std::any_of(chosen.begin(), chosen.end(),
                                          [&](const VOverstepPtr& c) { return candidate->Intersects(*c); });
        if (!overlaps)
            chosen.push_back(candidate);
    }
    // The chosen deviations come first in the result, and the per-kilometre summaries are appended
    // after them.
    std::deque<VOverstepPtr> result = chosen;

    // One summary per kilometre of the chosen deviations that restrict speed.
    std::deque<VOverstepPtr> byKm = chosen;
    // The grouping below only joins adjacent entries with equal kilometre index, so it relies on
    // this sort putting each kilometre's deviations together.
    std::stable_sort(byKm.begin(), byKm.end(), WearOverstepKmLess(situation));
    for (size_t i = 0; i < byKm.size();) {
        const uint64_t km = situation.GetKmDivisionIndex(byKm[i]->GetCoord());
        size_t j = i;
        std::deque<VOverstepPtr> restricting;
        // j ends at the first deviation of the next kilometre, so the outer loop moves on by a
        // whole group at a time.
        for (; j < byKm.size() && situation.GetKmDivisionIndex(byKm[j]->GetCoord()) == km; ++j)
            if (byKm[j]->RestrictsSpeed())
                restricting.push_back(byKm[j]);
        // Within a kilometre the summary receives its restricting deviations in ascending
        // coordinate order; a kilometre with none gets no summary.
        std::stable_sort(restricting.begin(), restricting.end(),
                         [](const VOverstepPtr& a, const VOverstepPtr& b) { return a->GetCoord() < b->GetCoord(); });
        if (!restricting.empty())
            result.push_back(MakeSummaryWearOverstep(std::move(restricting), ride_));
        i = j;
    }
    return result;
}
