/*
 * Finds and removes one superfluous element of a zero line at a time, for the level and for the
 * plan. The points are break points ordered by x. Every finder slides a window p0..p3 over them:
 * unequal p1 and p2 levels mark a transition, and equal ones mark a circular stretch between p1
 * and p2. Each finder records candidates keyed by a measure, together with the index of p1. The
 * level check and the plan angle mode try the transition finder first, fall back to the circular
 * finder and edit the first candidate the container yields. Every edit is made on a copy that
 * replaces the points only when something changed, and a true result reports that change.
 */
#include "calclib/geometry/zerolinechecks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/speeds.h"
#include "baselib/statistics.h"
#include "calclib/geometry/zerolinetraits.h"

namespace {


// Compared with a stretch length times a level difference in the level transition rule.
constexpr double TRANSITION_AREA_LIMIT = 1300;  // mm·m
// Mean radii that differ by less than this percentage count as one radius.
constexpr double SAME_RADIUS_PERCENT = 5;
// Scales the minimum angle in minutes when passport points exist.
constexpr double ANGLE_PASSPORT_FACTOR = 0.7;

int CheckSign(double v)
{
    // Zero counts as positive, so a zero difference matches a positive one.
    return v >= 0 ? 1 : -1;
}

// y1 lies between the levels of its outer neighbours: not a peak or trough.
bool IsStep(const point_t& p0, const point_t& p1, const point_t& p3)
{
    // The bounds are inclusive, so a p1 level equal to a neighbour's still counts as a step.
    return p1.y >= std::min(p0.y, p3.y) && p1.y <= std::max(p0.y, p3.y);
}

VInterval ClosedRange(const point_t& a, const point_t& b)
{
    // The ends are ordered whatever order a and b come in, and both are included.
    return VInterval(std::min(a.x, b.x), std::max(a.x, b.x), true, true);
}

// The radius of a curvature of the measuring chord.
double PlanRadius(double y)
{
    return RadiusToVersine(AsymmetricToSymmetricVersine(y));
}

double PlanArea(double area, bool chord)
{
    return chord ? AsymmetricToSymmetricVersine(area) : area;
}

void EditFirst(std::deque<point_t>& points, const VZeroLineCandidates& candidates, bool transition)
{
    // candidates must not be empty; the position of its first entry is the index of p1.
    const size_t position = candidates.begin()->second;
    if (transition)
        MergeTransition(points, position);
    else
        RemoveCircular(points, position);
}

}  // namespace

// ------------------------------------------------------------ measurements

double GetMeanRadius(const std::deque<point_t>& checkPoints, const point_t& a, const point_t& b)
{
    const double from = std::min(a.x, b.x);
    const double to = std::max(a.x, b.x);
    double sum = 0;
    size_t count = 0;
    for (const point_t& p : checkPoints) {
        if (p.x >= from && p.x <= to) {
            sum += p.y;
            ++count;
        }
    }
    // With no check point in the closed range, 50000 is returned as it is, without the conversion
    // applied to a mean.
    if (count == 0)
        return 50000;
    return RadiusToVersine(sum / static_cast<double>(count));
}

double GetAreaBetweenLines(const line_t& line1, const line_t& line2, const VInterval& interval)
{
    const double lo = interval.begin;
    const double hi = interval.end;
    // Takes the trapezoid area under each line between from and to, then the absolute value of
    // their difference.
    const auto area = [&](double from, double to) {
        return std::fabs((to - from) * (line1.GetY(from) + line1.GetY(to)) / 2 -
                         (to - from) * (line2.GetY(from) + line2.GetY(to)) / 2);
    };
    if (line1.IsParallel(line2))
        return area(lo, hi);
    // When the lines cross inside the interval, the two sides are measured apart so they do not
    // cancel: y = x against y = 0 over [-1, 1] gives 0.5 + 0.5 = 1 instead of 0.
    const double xc = line1.Intersect(line2).x;
    if (!interval.Contains(xc))
        return area(lo, hi);
    return area(xc, hi) + area(lo, xc);
}

double GetDeviationFromStraight(const point_t& p0, const point_t& p1, const point_t& p2, const point_t& p3,
                                double xScale, double yScale)
{
    const point_t p[4] = {p0, p1, p2, p3};
    // A least squares line through the four scaled points serves as the reference straight.
    VLeastSquaresWindow window;
    for (const point_t& q : p)
        window.Add(point_t(q.x * xScale, q.y * yScale));
    const line_t straight = window.GetLine();
    double sum = 0;
    // Each of the three segments p0-p1, p1-p2 and p2-p3 adds its area against the straight over
    // its own x span.
    for (int k = 0; k < 3; ++k)
        sum += GetAreaBetweenLines(straight, line_t(p[k + 1], p[k]), ClosedRange(p[k], p[k + 1]));
    return std::fabs(sum);
}

// ------------------------------------------------------------------ edits

void MergeTransition(std::deque<point_t>& points, size_t position)
{
    // at throws out_of_range for a missing neighbour before anything is changed, so position must
    // be at least 1 and position + 2 must exist.
    point_t& p0 = points.at(position - 1);
    const point_t& p1 = points.at(position);
    const point_t& p2 = points.at(position + 1);
    point_t& p3 = points.at(position + 2);
    const double before = std::fabs(p1.x - p0.x);
    const double after = std::fabs(p3.x - p2.x);
    // The length-weighted mean of the outer levels: p0 at 100 over length 30 and p3 at 120 over
    // length 10 give (3000 + 1200) / 40 = 105. Both p0 and p3 take this level, and p1 and p2 are
    // removed.
    const double level = (before * p0.y + after * p3.y) / (before + after);
    p0.y = level;
    p3.y = level;
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(position),
                 points.begin() + static_cast<std::ptrdiff_t>(position + 2));
}

void RemoveCircular(std::deque<point_t>& points, size_t position)
{
    // This call only checks that position + 1 exists, throwing out_of_range otherwise, before p1
    // and p2 are erased.
    points.at(position + 1);
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(position),
                 points.begin() + static_cast<std::ptrdiff_t>(position + 2));
}

// ---------------------------------------------------------------- finders

VZeroLineCandidates FindLevelTransitionCandidates(const std::deque<point_t>& points,
                                                  const std::deque<point_t>& checkPoints, const VSpeeds& speeds,
                                                  const std::deque<point_t>& passportPoints, bool switchFlag,
                                                  double minLevel, const VZeroLineSwitches& switches)
{
    VZeroLineCandidates candidates;
    const bool passport = !passportPoints.empty();
    // The level difference limit is 5 or 10 above the high speed limit and 10 or 15 otherwise, the
    // lower value applying when passport points exist.
    const double limit = IsAboveHighSpeedLimit(speeds) ? (passport ? 5 : 10) : (passport ? 10 : 15);
    for (size_t i = 0; i + 3 < points.size(); ++i) {
        const point_t& p0 = points[i];
        const point_t& p1 = points[i + 1];
        const point_t& p2 = points[i + 2];
        const point_t& p3 = points[i + 3];
        // Equal levels form a circular stretch, which FindLevelCircularCandidates handles.
        if (p1.y == p2.y)
            continue;
        const double d = std::fabs(p1.y - p2.y);
        // A small difference between two levels that both exceed minLevel is a candidate, keyed by
        // the difference.
        if (d < limit && std::fabs(p1.y) > minLevel && std::fabs(p2.y) > minLevel) {
            VLogStream(VLOG_DEBUG) << L"Изменение возвышения меньше порога: " << d
                                   << L". Переходная может быть удалена.";
            candidates.emplace(d, i + 1);
            continue;
        }
        // The radius rules: a switch on the stretch or passport points turn
        // them off.
        if (switchFlag || passport || !switches.checkRadiusForLevel)
            continue;
        // rA averages the check points over p0..p2 and rB over p1..p3, so each one covers one of
        // the two levels of the transition.
        const double rA = GetMeanRadius(checkPoints, p0, p2);
        const double rB = GetMeanRadius(checkPoints, p1, p3);
        if (PercentDiffOfMean(rA, rB) < SAME_RADIUS_PERCENT) {
            // Same radius: the transition goes if either level's stretch (its own segment plus
            // half the middle one) times d is under the limit. For example, d = 8 with p0-p1 of
            // 100 and p1-p2 of 40 gives (100 + 20) * 8 = 960.
            if ((std::fabs(p1.x - p0.x) + 0.5 * std::fabs(p2.x - p1.x)) * d < TRANSITION_AREA_LIMIT ||
                (0.5 * std::fabs(p2.x - p1.x) + std::fabs(p3.x - p2.x)) * d < TRANSITION_AREA_LIMIT) {
                VLogStream(VLOG_DEBUG) << L"Различное возвышение на одном радиусе."
                                       << L" Переходная может быть удалена.";
                candidates.emplace(d, i + 1);
            }
        } else if (CheckSign(p1.y - p2.y) == CheckSign(rA - rB)) {
            VLogStream(VLOG_DEBUG) << L"Большее возвышение на большем радиусе." << L" Переходная может быть удалена.";
            candidates.emplace(d, i + 1);
        }
    }
    return candidates;
}

VZeroLineCandidates FindLevelCircularCandidates(const std::deque<point_t>& points,
                                                const std::deque<point_t>& passportPoints,
                                                const VZeroLineSwitches& switches)
{
    VZeroLineCandidates candidates;
    const double limit = passportPoints.empty() ? ZERO_LINE_LEVEL_DIFF_AREA::Instance().value
                                                : ZERO_LINE_LEVEL_DIFF_AREA_PASSPORT::Instance().value;
    for (size_t i = 0; i + 3 < points.size(); ++i) {
        const point_t& p0 = points[i];
        const point_t& p1 = points[i + 1];
        const point_t& p2 = points[i + 2];
        const point_t& p3 = points[i + 3];
        // Only circular stretches are checked, and only when checkDiffLevel is on.
        if (p1.y != p2.y || !switches.checkDiffLevel)
            continue;
        const double area = GetDeviationFromStraight(p0, p1, p2, p3, 1, 1);
        // A step whose four points stay close to one straight qualifies, keyed by the length of
        // the p1-p2 stretch.
        if (IsStep(p0, p1, p3) && area < limit) {
            VLogStream(VLOG_DEBUG) << L"Элементы нулевой линии по уровню могут быть удалены. Площадь: " << area;
            candidates.emplace(std::fabs(p1.x - p2.x), i + 1);
        }
    }
    return candidates;
}

VZeroLineCandidates FindPlanTransitionCandidates(const std::deque<point_t>& points, double threshold, bool chord)
{
    VZeroLineCandidates candidates;
    for (size_t i = 0; i + 3 < points.size(); ++i) {
        const point_t p[4] = {points[i], points[i + 1], points[i + 2], points[i + 3]};
        if (p[1].y == p[2].y)
            continue;
        const double before = std::fabs(p[1].x - p[0].x);
        const double after = std::fabs(p[3].x - p[2].x);
        // The two levels merge into their mean weighted by the outer segment lengths, p0-p1 for p1
        // and p2-p3 for p2. MergeTransition, by contrast, weights p0 and p3.
        const double merged = (before * p[1].y + after * p[2].y) / (after + before);
        double area = 0;
        for (int k = 0; k < 3; ++k)
            area += GetAreaBetweenLines(line_t(merged), line_t(p[k + 1], p[k]), ClosedRange(p[k], p[k + 1]));
        // The area between the merged level and the three segments is converted by PlanArea,
        // divided by 50000 and compared with the threshold in radians.
        const double angle = PlanArea(area, chord) / 50000;
        if (angle < threshold) {
            VLogStream(VLOG_DEBUG) << L"Изменение угла поворота меньше порога. " << FormatDMSShort(VAngle(angle))
                                   << L". Переходная может быть удалена.";
            candidates.emplace(angle, i + 1);
        }
    }
    return candidates;
}

VZeroLineCandidates FindPlanCircularCandidates(const std::deque<point_t>& points, double threshold, bool chord)
{
    VZeroLineCandidates candidates;
    for (size_t i = 0; i + 3 < points.size(); ++i) {
        const point_t& p0 = points[i];
        const point_t& p1 = points[i + 1];
        const point_t& p2 = points[i + 2];
        const point_t& p3 = points[i + 3];
        // Only a circular stretch that is also a step qualifies.
        if (p1.y != p2.y || !IsStep(p0, p1, p3))
            continue;
        const double angle = PlanArea(GetDeviationFromStraight(p0, p1, p2, p3, 1, 1), chord) / 50000;
        if (angle < threshold) {
            VLogStream(VLOG_DEBUG) << L"Изменение угла поворота меньше порога. " << FormatDMSShort(VAngle(angle))
                                   << L". Круговая может быть удалена.";
            candidates.emplace(angle, i + 1);
        }
    }
    return candidates;
}

// ------------------------------------------------------------ the checks

bool VZeroLineTraitsLevel::CheckAndEdit(std::deque<point_t>& points, const std::deque<point_t>& checkPoints,
                                        const VSpeeds& speeds, const std::deque<point_t>& passportPoints,
                                        bool switchFlag) const
{
    // More than four points are needed before any edit is tried, and the finders work on a copy,
    // so the points change only when an edit applies.
    if (points.size() > 4) {
        std::deque<point_t> copy = points;
        const VZeroLineSwitches switches = GetSwitches();
        VZeroLineCandidates found = FindLevelTransitionCandidates(copy, checkPoints, speeds, passportPoints,
                                                                  switchFlag, GetMinLevel(), switches);
        bool transition = true;
        if (found.empty()) {
            found = FindLevelCircularCandidates(copy, passportPoints, switches);
            transition = false;
        }
        if (!found.empty()) {
            EditFirst(copy, found, transition);
            points = std::move(copy);
            return true;
        }
    }
    // A line that never leaves the small levels is no curve at all.
    const double limit = passportPoints.empty() ? 9 : 5;
    const bool small =
        std::none_of(points.begin(), points.end(), [limit](const point_t& p) { return std::fabs(p.y) > limit; });
    if (!small)
        return false;
    points.clear();
    return true;
}

bool VZeroLineTraitsPlan::CheckAndEdit(std::deque<point_t>& points, const std::deque<point_t>&,
                                       const VSpeeds& speeds, const std::deque<point_t>& passportPoints,
                                       bool) const
{
    if (points.size() < 5)
        return false;
    std::deque<point_t> copy = points;
    const bool passport = !passportPoints.empty();
    if (GetSwitches().checkAngle) {
        const double minutes = IsAboveHighSpeedLimit(speeds) ? ZERO_LINE_MIN_ANGLE_HIGH_SPEEDS::Instance().value
                                                             : ZERO_LINE_MIN_ANGLE_LOW_SPEEDS::Instance().value;
        // The passport factor applies before the truncation to whole minutes: 10 gives 7 and 5
        // gives 3.
        const auto whole = static_cast<int>(passport ? minutes * ANGLE_PASSPORT_FACTOR : minutes);
        const double threshold = VAngle(0, whole, 0).GetRadians();
        VZeroLineCandidates found = FindPlanTransitionCandidates(copy, threshold, chord_);
        bool transition = true;
        if (found.empty()) {
            found = FindPlanCircularCandidates(copy, threshold, chord_);
            transition = false;
        }
        // In angle mode nothing else is tried when neither finder finds anything.
        if (found.empty())
            return false;
        EditFirst(copy, found, transition);
        points = std::move(copy);
        return true;
    }
    // Radius-and-length mode: the first element that qualifies goes.
    for (size_t i = 0; i + 3 < copy.size(); ++i) {
        const point_t& p0 = copy[i];
        const point_t& p1 = copy[i + 1];
        const point_t& p2 = copy[i + 2];
        const point_t& p3 = copy[i + 3];
        if (p1.y != p2.y) {
            const double before = std::fabs(p1.x - p0.x);
            const double after = std::fabs(p3.x - p2.x);
            // The transition's merged level, and the radius taken from it, come from the outer
            // levels p0 and p3 weighted by the outer segment lengths.
            const double merged = (before * p0.y + after * p3.y) / (before + after);
            const double radius = std::fabs(PlanRadius(merged));
            const double shorter = std::min(after, before);
            // Allowed percentage of radius difference: 20 by default, 10 for a radius of 650 or
            // less with both outer segments over 40, and 30 for a finite radius over 2000 with
            // both over 100.
            double allowed = 20;
            if (radius <= 650 && shorter > 40)
                allowed = 10;
            else if (radius > 2000 && radius < DBL_MAX && shorter > 100)
                allowed = 30;
            // When the radii of p1 and p2 differ by less than the allowed percentage, the
            // transition is merged at once, without looking at later windows.
            if (allowed > PercentDiffOfMean(std::fabs(PlanRadius(p1.y)), std::fabs(PlanRadius(p2.y)))) {
                MergeTransition(copy, i + 1);
                points = std::move(copy);
                return true;
            }
        } else if (IsStep(p0, p1, p3) && std::fabs(p1.x - p2.x) < (passport ? 5 : 15)) {
            RemoveCircular(copy, i + 1);
            points = std::move(copy);
            return true;
        }
    }
    return false;
}
