/*
 * Turns curve and width records into a line of break points, keeps the repository lists of curve
 * marks, and answers queries by coordinate. Each query goes through Locate and LowerBound. These
 * read points_ and segmentEnds_, which are copies of breakPoints_, along with the ascending_ and
 * searchable_ flags. UpdateOrder makes all four again, so it must run after every change to
 * breakPoints_, or the queries answer for the old points.
 */
#include "calclib/geometry/zeroline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/geometry/zerolinetraits.h"

namespace {

// At x = ±DBL_MAX every finite coordinate locates between the two sentinels, and their y of 0
// opens and closes the outermost curves.
const point_t FIRST_SENTINEL(-DBL_MAX, 0);
const point_t LAST_SENTINEL(DBL_MAX, 0);

// Closed band: y = 1 or y = -1 still counts as straight in GetElementKind.
bool InUnitBand(double y)
{
    return y >= -1 && y <= 1;
}

bool NearlyEqualPoints(const point_t& a, const point_t& b)
{
    return IsNearlyEqual(a.x, b.x) && IsNearlyEqual(a.y, b.y);
}

int SignOrZero(double y)
{
    return y < 0 ? -1 : (y > 0 ? 1 : 0);
}

// The marks of one curve; plan values become versines of the measuring chord.
VPointList CurveMarks(const VAprinfoBaseCurve& curve, bool plan)
{
    VPointList points;
    for (const VAprinfoCrvLabel& mark : curve.labels) {
        const double y = static_cast<double>(mark.value);
        points.emplace_back(mark.coord, plan ? SymmetricToAsymmetricVersine(y) : y);
    }
    return points;
}

template <class Curve>
VPointList SortedMarks(const std::vector<Curve>& curves, bool plan)
{
    VPointList points;
    for (const Curve& curve : curves) {
        if (!curve.isThere)
            continue;
        const VPointList marks = CurveMarks(curve, plan);
        points.insert(points.end(), marks.begin(), marks.end());
    }
    // Stable, so that marks on one coordinate keep their stored order.
    std::stable_sort(points.begin(), points.end(), [](const point_t& a, const point_t& b) { return a.x < b.x; });
    points.push_front(FIRST_SENTINEL);
    points.push_back(LAST_SENTINEL);
    return points;
}

// Copy of the list without the points nearly equal to the one before them
// in the list, so each run keeps its first point.
VPointList WithoutNearDuplicates(const VPointList& points)
{
    VPointList result;
    // Each point is compared with its neighbour in the input, not with the last one kept. For a,
    // b, c where b is nearly a and c is nearly b, only a stays, even if c has drifted far from a.
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || !NearlyEqualPoints(points[i], points[i - 1]))
            result.push_back(points[i]);
    }
    return result;
}

}  // namespace

template <class Curve>
void VZeroLine::FromCurves(const std::vector<Curve>& curves, bool plan, bool direct)
{
    // direct replaces the break points outright. Otherwise the sentinels frame the break points
    // the line already has, which are none in the constructors, and the marks feed only the main
    // repository.
    if (direct) {
        breakPoints_ = SortedMarks(curves, plan);
    } else {
        AddSentinels();
        for (const Curve& curve : curves) {
            if (curve.isThere)
                AddToMainRepository(CurveMarks(curve, plan));
        }
    }
    // The direct branch assigned breakPoints_ without rebuilding the query copies.
    UpdateOrder();
}

VZeroLine::VZeroLine() : breakPoints_{FIRST_SENTINEL, LAST_SENTINEL}, traits_(std::make_shared<VZeroLineTraits>())
{
    UpdateOrder();
}

VZeroLine::VZeroLine(const VPointList& points) : breakPoints_(points)
{
    UpdateOrder();
}

VZeroLine::VZeroLine(const std::vector<VAprinfoLevelCurve>& levelCurves, bool direct)
    : traits_(std::make_shared<VZeroLineTraits>())
{
    FromCurves(levelCurves, false, direct);
}

VZeroLine::VZeroLine(const std::vector<VAprinfoPlanCurve>& planCurves, bool direct)
    : traits_(std::make_shared<VZeroLineTraits>())
{
    FromCurves(planCurves, true, direct);
}

VZeroLine::VZeroLine(const std::vector<VAprinfoPlanCurve>& planCurves, std::shared_ptr<VZeroLineTraits> traits)
    : traits_(std::move(traits))
{
    FromCurves(planCurves, true, false);
}

// FromCurves leaves the sentinels and the level lists, and the plan marks then go to the second
// repository.
VZeroLine::VZeroLine(const std::vector<VAprinfoLevelCurve>& levelCurves,
                     const std::vector<VAprinfoPlanCurve>& planCurves, std::shared_ptr<VZeroLineTraits> traits)
    : traits_(std::move(traits))
{
    FromCurves(levelCurves, false, false);
    for (const VAprinfoPlanCurve& curve : planCurves) {
        if (curve.isThere)
            AddToAdditionalRepository(CurveMarks(curve, true));
    }
}


// Records with base 10 and start 1.5, then base 20 and start 2.0, with end 30 and endField 2.5,
// give (10, 1.5), (20, 2.0), (30, 2.5). Outside [10, 30] Locate fails, so GetValue answers the
// constant.
VZeroLine::VZeroLine(const std::vector<VAprinfoWidthRecord>& records, double constant,
                     float VAprinfoWidthRecord::*startField, float VAprinfoWidthRecord::*endField)
    : constant_(constant), traits_(std::make_shared<VZeroLineTraits>())
{
    for (const VAprinfoWidthRecord& record : records)
        breakPoints_.emplace_back(record.base, static_cast<double>(record.*startField));
    if (!records.empty())
        breakPoints_.emplace_back(records.back().end, static_cast<double>(records.back().*endField));
    UpdateOrder();
}

void VZeroLine::AddToMainRepository(const VPointList& points)
{
    mainRepository_.push_back(WithoutNearDuplicates(points));
}

void VZeroLine::AddToAdditionalRepository(const VPointList& points)
{
    additionalRepository_.push_back(WithoutNearDuplicates(points));
}

void VZeroLine::AddSentinels()
{
    breakPoints_.push_front(FIRST_SENTINEL);
    breakPoints_.push_back(LAST_SENTINEL);
    UpdateOrder();
}

void VZeroLine::SetBreakPoints(const VPointList& points)
{
    breakPoints_ = points;
    UpdateOrder();
}

void VZeroLine::UpdateOrder()
{
    // is_sorted lets equal x stand, and it cannot catch a NaN, because every comparison with one
    // is false; searchable_ therefore excludes NaN separately.
    ascending_ = std::is_sorted(breakPoints_.begin(), breakPoints_.end(),
                                [](const point_t& a, const point_t& b) { return a.x < b.x; });
    searchable_ = ascending_ && std::none_of(breakPoints_.begin(), breakPoints_.end(),
                                             [](const point_t& p) { return std::isnan(p.x); });
    points_.assign(breakPoints_.begin(), breakPoints_.end());
    // segmentEnds_[0] stays 0, so no segment ever ends at the first point.
    segmentEnds_.assign(points_.size(), 0);
    for (size_t i = 1; i < points_.size(); ++i)
        segmentEnds_[i] = !NearlyEqualPoints(points_[i - 1], points_[i]);
    // Back to the front: the old index may lie past the new points, and LowerBound checks any
    // guess anyway.
    hint_.index.store(0, std::memory_order_relaxed);
}

size_t VZeroLine::SearchLowerBound(double x) const
{
    // Gives the first point whose x is not below x. On a line out of order the predicate is not
    // partitioned, but the halving still gives one fixed answer for the same points.
    const auto it = std::partition_point(points_.begin(), points_.end(),
                                         [x](const point_t& p) { return x > p.x; });
    const auto index = static_cast<size_t>(it - points_.begin());
    // Only a searchable line ever reads the hint back.
    if (searchable_)
        hint_.index.store(index, std::memory_order_relaxed);
    return index;
}

// For points (0, 0) and (10, 20), x = 4 gives right 1 and left 0, so the value is 8. x = 0 gives
// right 0 and left 0, which is no segment, so the value is the constant.
double VZeroLine::GetValue(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!HasSegment(at))
        return constant_;
    return line_t(points_[at.left], points_[at.right]).GetY(x);
}

int VZeroLine::GetSign(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!at.located)
        return 0;
    const double l = points_[at.left].y;
    const double r = points_[at.right].y;
    // A positive neighbour wins: l = -3 and r = 5 give 1.
    if (l > 0 || r > 0)
        return 1;
    if (l < 0 || r < 0)
        return -1;
    return 0;
}

int VZeroLine::GetElementKind(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!at.located)
        return 0;
    const double l = points_[at.left].y;
    const double r = points_[at.right].y;
    // Here HasSegment is not checked: a location at the first point has left = right, so it gives
    // 1 or 3 from that point alone. For differing values, l = 0 and r = 50 give 2, and l = 50 and
    // r = 80 give 4.
    if (l != r)
        return InUnitBand(l) || InUnitBand(r) ? 2 : 4;
    return InUnitBand(l) ? 1 : 3;
}

double VZeroLine::GetMaxAbsValue(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!HasSegment(at))
        return constant_;
    return std::max(std::fabs(points_[at.left].y), std::fabs(points_[at.right].y));
}

double VZeroLine::GetMinAbsValue(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!HasSegment(at))
        return constant_;
    return std::min(std::fabs(points_[at.left].y), std::fabs(points_[at.right].y));
}

point_t VZeroLine::GetMaxAbsPoint(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!HasSegment(at))
        return point_t(x, constant_);
    const point_t& l = points_[at.left];
    const point_t& r = points_[at.right];
    // Only a strictly larger |y| picks the right neighbour.
    return std::fabs(r.y) > std::fabs(l.y) ? r : l;
}

line_t VZeroLine::GetSegmentLine(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!HasSegment(at))
        return line_t(constant_);
    return line_t(points_[at.left], points_[at.right]);
}

VInterval VZeroLine::GetSegmentRange(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!at.located)
        return VInterval(0, 0, false, false);
    const double l = points_[at.left].x;
    const double r = points_[at.right].x;
    // min and max because on a line out of order the left x can exceed the right x.
    return VInterval(std::min(l, r), std::max(l, r), true, true);
}

double VZeroLine::GetSegmentLength(double x) const
{
    const VZeroLineLocation at = Locate(x);
    if (!at.located)
        return 0;
    // At the first point left = right, so the length is 0.
    return std::fabs(points_[at.right].x - points_[at.left].x);
}

int64_t VZeroLine::CountBreakPoints(const VInterval& interval) const
{
    int64_t count = 0;
    // The scan starts at the first point not below the interval's begin. The ascending test then
    // stops it past the end; otherwise it runs to the last point.
    for (size_t i = LowerBound(interval.begin); i < points_.size(); ++i) {
        const double x = points_[i].x;
        // On an ascending line nothing further lies in the interval.
        if (ascending_ && x > interval.end)
            break;
        if (interval.Contains(x))
            ++count;
    }
    return count;
}

bool VZeroLine::HasSignInRange(const VInterval& interval, int sign) const
{
    for (size_t i = LowerBound(interval.begin); i < points_.size(); ++i) {
        const point_t& p = points_[i];
        if (ascending_ && p.x > interval.end)
            break;
        if (interval.Contains(p.x) && SignOrZero(p.y) == sign)
            return true;
    }
    return false;
}

std::deque<VPointList> VZeroLine::SplitIntoCurves() const
{
    std::deque<VPointList> curves;
    VPointList current;
    // Skips index 0 and the last index as the sentinels, so a line of fewer than 3 points gives no
    // curves.
    for (size_t i = 1; i + 1 < breakPoints_.size(); ++i) {
        const point_t& p = breakPoints_[i];
        // Two zeros in a row start a new curve: 0, h, h, 0, 0, g, 0 gives [0, h, h, 0] and [0, g,
        // 0]. The size test keeps a leading 0, 0 together. The comparison with 0 is exact.
        if (current.size() > 1 && current.back().y == 0 && p.y == 0) {
            curves.push_back(std::move(current));
            current.clear();
        }
        current.push_back(p);
    }
    if (!current.empty())
        curves.push_back(std::move(current));
    return curves;
}

int32_t VZeroLine::GetTag(size_t index) const
{
    const double x = breakPoints_.at(index).x;
    // The lookup is by the exact double x, so a point whose x moved by any rounding finds no tag.
    const auto it = tags_.find(x);
    return it == tags_.end() ? 0 : it->second;
}
