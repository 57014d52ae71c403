#include "calclib/geometry/excessfinder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The first point for which better(candidate, chosen) never held: a later
// point replaces the choice only when strictly better.
template <class Better>
const VPoint& PickFirst(const std::deque<VPoint>& points, Better better)
{
    const VPoint* chosen = &points.front();
    for (const VPoint& p : points)
        if (better(p, *chosen))
            chosen = &p;
    return *chosen;
}

// The use count of an excess is read without ordering: what a holder on
// another thread did before letting the excess go must be over before the
// finder writes to it. (ThreadSanitizer does not model fences, and the
// compiler warns of them there.)
void AcquireReleased()
{
#if !defined(__SANITIZE_THREAD__)
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
}

}  // namespace

VExcess::VExcess(std::deque<VPoint> points) : points_(std::move(points)) {}

VExcess::VExcess(std::deque<VPoint> points, std::deque<VPoint> second)
    : points_(std::move(points)), second_(std::move(second))
{
}

double VExcess::GetBegin() const
{
    return points_.front().coord;
}

double VExcess::GetEnd() const
{
    return points_.back().coord;
}

double VExcess::GetLength() const
{
    return std::fabs(GetEnd() - GetBegin());
}

double VExcess::GetMiddle() const
{
    return (GetBegin() + GetEnd()) / 2;
}

VInterval VExcess::GetRange() const
{
    return VInterval(std::min(GetBegin(), GetEnd()), std::max(GetBegin(), GetEnd()), true, true);
}

const VPoint& VExcess::GetMiddlePoint() const
{
    const double middle = GetMiddle();
    return PickFirst(points_, [middle](const VPoint& p, const VPoint& chosen) {
        return std::fabs(p.coord - middle) < std::fabs(chosen.coord - middle);
    });
}

const VPoint& VExcess::GetMaxPoint() const
{
    return PickFirst(points_, [](const VPoint& p, const VPoint& chosen) { return p.value > chosen.value; });
}

const VPoint& VExcess::GetMinPoint() const
{
    return PickFirst(points_, [](const VPoint& p, const VPoint& chosen) { return p.value < chosen.value; });
}

double VExcess::GetMaxValue() const
{
    return GetMaxPoint().value;
}

double VExcess::GetMinValue() const
{
    return GetMinPoint().value;
}

double VExcess::GetMaxPointCoordinate() const
{
    return GetMaxPoint().coord;
}

double VExcess::GetMaxAbsValue() const
{
    return std::max(std::fabs(GetMaxValue()), std::fabs(GetMinValue()));
}

double VExcess::GetMeanValue() const
{
    double sum = 0;
    double count = 0;
    for (const VPoint& p : points_) {
        if (p.corrupt)
            continue;
        sum += p.value;
        count += 1;
    }
    if (count == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return sum / count;
}

double VExcess::GetStdDeviation() const
{
    // One pass: running mean and running population variance.
    double n = 0;
    double mean = 0;
    double variance = 0;
    for (const VPoint& p : points_) {
        if (p.corrupt)
            continue;
        n += 1;
        mean = (mean * (n - 1) + p.value) / n;
        if (n > 1)
            variance = variance * (n - 1) / n + (p.value - mean) * (p.value - mean) / (n - 1);
    }
    return std::sqrt(variance);
}

bool VExcess::HasCorrupt() const
{
    return std::any_of(points_.begin(), points_.end(), [](const VPoint& p) { return p.corrupt; });
}

bool VExcess::IsValid() const
{
    return std::all_of(points_.begin(), points_.end(), [](const VPoint& p) { return p.IsValid(); });
}

bool VRangeCondition::Check(double value, double extent) const
{
    return value_.Contains(value) && extent_.Contains(extent);
}

bool VFindExcess::Accept(const VPoint& point, const VOverstepCondition& condition)
{
    const double extent = run_.empty() ? 0.0 : std::fabs(run_.front().coord - point.coord);
    if (condition.Check(point.value, extent))
        return true;
    Flush();
    return false;
}

void VFindExcess::Put(const VPoint& point, const VOverstepCondition& condition)
{
    if (Accept(point, condition))
        run_.push_back(point);
}

void VFindExcess::Put(const VPoint& point, const VOverstepCondition& condition, const VPoint& second)
{
    if (Accept(point, condition)) {
        run_.push_back(point);
        second_.push_back(second);
    }
}

void VFindExcess::Pop()
{
    // Let go at once, so that the excess is free for a later run.
    output_[head_].reset();
    ++head_;
    // A holder that never drains the queue still keeps it short.
    DropTakenFront(output_, head_, 64);
}

bool VFindExcess::OnlyMine(const VExcessPtr& excess) const
{
    const bool kept = std::find(spares_.begin(), spares_.end(), excess) != spares_.end();
    if (excess.use_count() != (kept ? 2 : 1))
        return false;
    AcquireReleased();
    return true;
}

VExcessPtr VFindExcess::TakeSpare()
{
    for (const VExcessPtr& spare : spares_)
        if (spare.use_count() == 1) {
            AcquireReleased();
            return spare;
        }
    auto excess = std::make_shared<VExcess>(std::deque<VPoint>(), std::deque<VPoint>());
    if (spares_.size() < kSpares)
        spares_.push_back(excess);
    return excess;
}

void VFindExcess::Flush()
{
    if (run_.empty())
        return;
    // The run's queues move into the excess by a swap, which allocates
    // nothing; the run goes on in the queues of the excess's earlier run.
    VExcessPtr excess = TakeSpare();
    excess->points_.swap(run_);
    excess->second_.swap(second_);
    run_.clear();
    second_.clear();
    output_.push_back(std::move(excess));
}
