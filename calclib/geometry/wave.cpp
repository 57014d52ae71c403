#include "calclib/geometry/wave.h"

#include <algorithm>
#include <cmath>

#include "baselib/recycling.h"

VWave::VWave(const VExtremum& first, const VExtremum& second)
    : first_(first.GetPoint()), second_(second.GetPoint()), store_(second.GetStore()), points_(second.GetPoints()),
      order_(second.GetOrder())
{
    // An ordered window is cut only when asked for.
    if (order_ == 0)
        CutFrom(store_, points_, 0);
}

VWave::VWave(const VPoint& first, const VPoint& second, std::span<const VPoint> points)
    : first_(first), second_(second)
{
    const auto store = std::make_shared<const std::vector<VPoint>>(points.begin(), points.end());
    CutFrom(store, *store, GetCoordinateOrder(points));
}

VWave::VWave(const VPoint& first, const VPoint& second, const VPointStore& points) : first_(first), second_(second)
{
    CutFrom(points, *points, GetCoordinateOrder(*points));
}

VWave::VWave(const VPoint& first, const VPoint& second, const VPointStore& store, std::span<const VPoint> points)
    : first_(first), second_(second)
{
    CutFrom(store, points, GetCoordinateOrder(points));
}

VWavePtr MakeWave(const VExtremum& first, const VExtremum& second)
{
    return std::allocate_shared<VWave>(VRecyclingAllocator<VWave>(), first, second);
}

void VWave::CutFrom(const VPointStore& store, std::span<const VPoint> p, int order)
{
    store_ = store;
    points_ = p;
    order_ = order;
    if (order != 0)
        return;
    // No order: keep the run when the samples inside are consecutive, else
    // copy them out.
    const double low = std::min(first_.coord, second_.coord) - 1.0;
    const double high = std::max(first_.coord, second_.coord) + 1.0;
    auto inside = [&](const VPoint& q) { return q.coord >= low && q.coord <= high; };
    std::vector<VPoint> kept;
    std::size_t firstInside = p.size();
    bool consecutive = true;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!inside(p[i]))
            continue;
        if (firstInside == p.size())
            firstInside = i;
        else if (i != firstInside + kept.size())
            consecutive = false;
        kept.push_back(p[i]);
    }
    if (!consecutive) {
        store_ = std::make_shared<const std::vector<VPoint>>(std::move(kept));
        points_ = *store_;
        return;
    }
    points_ = p.subspan(firstInside == p.size() ? 0 : firstInside, kept.size());
}

std::span<const VPoint> VWave::GetPoints() const
{
    if (order_ == 0)
        return points_;
    // An ordered run: the samples within 1 m beyond the ends are one
    // stretch of it, found by halving.
    const double low = std::min(first_.coord, second_.coord) - 1.0;
    const double high = std::max(first_.coord, second_.coord) + 1.0;
    const std::span<const VPoint> p = points_;
    std::size_t begin = 0;
    std::size_t end = 0;
    if (order_ > 0) {
        begin = std::partition_point(p.begin(), p.end(), [&](const VPoint& q) { return q.coord < low; }) - p.begin();
        end = std::partition_point(p.begin() + begin, p.end(), [&](const VPoint& q) { return q.coord <= high; }) -
              p.begin();
    } else {
        begin = std::partition_point(p.begin(), p.end(), [&](const VPoint& q) { return q.coord > high; }) - p.begin();
        end = std::partition_point(p.begin() + begin, p.end(), [&](const VPoint& q) { return q.coord >= low; }) -
              p.begin();
    }
    return p.subspan(begin, end > begin ? end - begin : 0);
}

const VPoint& VWave::Nearest(double x) const
{
    const std::span<const VPoint> p = GetPoints();
    const VPoint* chosen = &p.front();
    for (const VPoint& q : p)
        if (std::fabs(q.coord - x) < std::fabs(chosen->coord - x))
            chosen = &q;
    return *chosen;
}

const VPoint& VWave::GetMiddlePoint() const
{
    return Nearest(GetMiddle());
}

VInterval VWave::GetRange() const
{
    return VInterval(std::min(first_.coord, second_.coord), std::max(first_.coord, second_.coord), true, true);
}

double VWave::GetSlope() const
{
    if (first_.coord == second_.coord)
        return 0;
    return (second_.value - first_.value) / (second_.coord - first_.coord);
}

double VWave::GetRelativeSlope(const line_t& a, const line_t& b) const
{
    if (first_.coord == second_.coord)
        return 0;
    return ((second_.value - a.GetY(second_.coord)) - (first_.value - b.GetY(first_.coord))) /
           (second_.coord - first_.coord);
}

double VWave::GetRelativeAmplitude(const line_t& a, const line_t& b) const
{
    return std::fabs((first_.value - a.GetY(first_.coord)) - (second_.value - b.GetY(second_.coord)));
}

double VWave::GetRelativeAmplitude(const line_t& a) const
{
    return GetRelativeAmplitude(a, a);
}

bool VWave::IsValid() const
{
    const std::span<const VPoint> p = GetPoints();
    return std::all_of(p.begin(), p.end(), [](const VPoint& q) { return q.IsValid(); });
}

bool VWave::LiesWithinPoints() const
{
    const std::span<const VPoint> p = GetPoints();
    if (p.empty())
        return false;
    const VInterval samples(std::min(p.front().coord, p.back().coord), std::max(p.front().coord, p.back().coord),
                            true, true);
    const VInterval range = GetRange();
    return samples.Contains(range.begin) && samples.Contains(range.end);
}

bool VWave::IsFlatAtMiddle(double length, double limit) const
{
    const double middle = GetMiddle();
    const double half = length / 2;
    // The samples near the middle: on an ordered run one stretch of it,
    // found by halving with the very tests of the samples and of the
    // distance (a difference from the middle never falls as the coordinate
    // rises); else those of the kept samples that pass the distance test.
    std::span<const VPoint> p;
    if (order_ != 0) {
        const double low = std::min(first_.coord, second_.coord) - 1.0;
        const double high = std::max(first_.coord, second_.coord) + 1.0;
        const auto b = points_.begin();
        const auto e = points_.end();
        std::span<const VPoint>::iterator first;
        std::span<const VPoint>::iterator last;
        if (order_ > 0) {
            first = std::partition_point(
                b, e, [&](const VPoint& q) { return q.coord < low || q.coord - middle < -half; });
            last = std::partition_point(
                first, e, [&](const VPoint& q) { return q.coord <= high && q.coord - middle <= half; });
        } else {
            first = std::partition_point(
                b, e, [&](const VPoint& q) { return q.coord > high || q.coord - middle > half; });
            last = std::partition_point(
                first, e, [&](const VPoint& q) { return q.coord >= low && q.coord - middle >= -half; });
        }
        p = std::span<const VPoint>(first, last);
        // A wave with no samples at all is not flat.
        if (p.empty() && GetPoints().empty())
            return false;
    } else {
        if (points_.empty())
            return false;
        p = points_;
    }
    // The span of the values near the middle, 0 when none is; the first
    // value sets both bounds, and a value that is no number moves neither
    // (so a first value that is none leaves the span none). Neither bound
    // can pass the other, so a value below the low bound never lies above
    // the high one: the two tests are independent, and each is one
    // comparison and select instead of a branch per sample.
    const auto widen = [](double v, double& low, double& high) {
        low = v < low ? v : low;
        high = v > high ? v : high;
    };
    double low = 0;
    double high = 0;
    if (order_ != 0) {
        if (!p.empty()) {
            low = high = p.front().value;
            for (const VPoint& q : p.subspan(1))
                widen(q.value, low, high);
        }
        return limit > high - low;
    }
    bool any = false;
    for (const VPoint& q : p) {
        if (!(std::fabs(q.coord - middle) <= half))
            continue;
        if (!any) {
            low = high = q.value;
            any = true;
        } else {
            widen(q.value, low, high);
        }
    }
    return limit > high - low;
}

std::pair<VWavePtr, VWavePtr> VWave::Split(double x) const
{
    const double s = second_.coord - first_.coord >= 0 ? 1.0 : -1.0;
    const VPoint& p1 = Nearest(first_.coord + s * x);
    const VPoint& p2 = Nearest(second_.coord - s * x);
    // The halves keep sharing this wave's samples.
    return {std::allocate_shared<VWave>(VRecyclingAllocator<VWave>(), first_, p1, store_, GetPoints()),
            std::allocate_shared<VWave>(VRecyclingAllocator<VWave>(), p2, second_, store_, GetPoints())};
}
