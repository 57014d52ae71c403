#include "baselib/piecewise.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "baselib/exception.h"

namespace {

bool SameRange(const VInterval& a, const VInterval& b)
{
    return a.begin == b.begin && a.end == b.end && a.beginClosed == b.beginClosed && a.endClosed == b.endClosed;
}

// The upper end admits x: above it, or equal to it and closed.
bool EndsAtOrAfter(const VInterval& range, double x)
{
    return range.end > x || (range.end == x && range.endClosed);
}

}  // namespace

bool VPiecewiseSegment::operator<(const VPiecewiseSegment& other) const
{
    return !SameRange(range, other.range) && !(range.end > other.range.begin);
}

VPiecewiseLinear::VPiecewiseLinear(const std::deque<point_t>& points, bool bounded)
{
    Build(points, bounded, __LINE__);
}

VPiecewiseLinear::VPiecewiseLinear(const std::vector<point_t>& points, bool bounded)
{
    Build(points, bounded, __LINE__);
}

template <class Points>
void VPiecewiseLinear::Build(const Points& points, bool bounded, int line)
{
    constexpr double LIMIT = std::numeric_limits<double>::max();
    if (points.empty())
        throw MakeRuntimeError("Not enough data points.", __FILE__, line);
    if (points.size() == 1) {
        segments_.emplace_back(VInterval(-LIMIT, LIMIT, true, true), line_t(points.front().y));
        return;
    }
    segments_.reserve(points.size() - 1);
    for (size_t i = 1; i < points.size(); ++i)
        AddSegment(VInterval(points[i - 1].x, points[i].x, true, true), line_t(points[i - 1], points[i]));
    if (!bounded) {
        segments_.front().range.begin = -LIMIT;
        segments_.back().range.end = LIMIT;
    }
}

void VPiecewiseLinear::AddSegment(const VInterval& range, const line_t& line)
{
    // The array is in segment order already; an insertion step keeps it so
    // (the order is not a strict weak one when segments overlap, which an
    // insertion step tolerates).
    segments_.emplace_back(range, line);
    for (size_t i = segments_.size() - 1; i > 0 && segments_[i] < segments_[i - 1]; --i)
        std::swap(segments_[i], segments_[i - 1]);
    remembered_ = NONE;
}

const VPiecewiseSegment* VPiecewiseLinear::Find(double x)
{
    // The remembered segment answers unless x is its lower end and the
    // segment before it admits x too: a search would find that one, and the
    // answer must not depend on what was looked up before. An increasing scan
    // never meets the exception.
    if (remembered_ != NONE) {
        const VInterval& range = segments_[remembered_].range;
        if (range.Contains(x) &&
            !(x == range.begin && remembered_ > 0 && EndsAtOrAfter(segments_[remembered_ - 1].range, x)))
            return &segments_[remembered_];
    }
    ++searches_;
    const auto found = std::partition_point(segments_.begin(), segments_.end(),
                                            [x](const VPiecewiseSegment& s) { return !EndsAtOrAfter(s.range, x); });
    if (found == segments_.end()) {
        remembered_ = NONE;
        return nullptr;
    }
    remembered_ = static_cast<size_t>(found - segments_.begin());
    return &*found;
}

double VPiecewiseLinear::GetValue(double x)
{
    const VPiecewiseSegment* segment = Find(x);
    if (segment == nullptr || !segment->range.Contains(x))
        return 0;
    return segment->line.GetY(x);
}

double VPiecewiseLinear::GetSlope(double x)
{
    const VPiecewiseSegment* segment = Find(x);
    return segment == nullptr ? 0.0 : segment->line.GetSlope();
}
