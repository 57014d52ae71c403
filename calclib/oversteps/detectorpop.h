#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "baselib/interval.h"
#include "baselib/point.h"
#include "baselib/processing.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/stagereports.h"

// The parts of the detector stages' output sides that do more than take the
// front of a queue.

// The deviation arranger's output: a binary heap keyed by the rounded
// coordinate under Compare. With std::less the deviation with the largest
// coordinate is on top, with std::greater the one with the smallest; of
// equal coordinates the one pushed first, so that what one frame gives
// (the marks of one kilometre, say) leaves in the order it was found. When
// destroyed with deviations held it writes "VOverstepArrangerImpl:
// Необработанные данные...".
template <class Compare>
class VOverstepHeap {
public:
    VOverstepHeap() = default;
    VOverstepHeap(const VOverstepHeap&) = delete;
    VOverstepHeap& operator=(const VOverstepHeap&) = delete;
    ~VOverstepHeap() { ReportStageUnprocessed(kStageClass, !heap_.empty()); }

    void Push(VOverstepPtr overstep)
    {
        heap_.push_back({std::move(overstep), pushed_++});
        std::push_heap(heap_.begin(), heap_.end(), Below);
    }
    bool Empty() const { return heap_.empty(); }
    size_t Size() const { return heap_.size(); }
    // Only when not Empty.
    const VOverstepPtr& Top() const { return heap_.front().overstep; }
    // Removes the top with a heap pop; only when not Empty.
    void Pop()
    {
        std::pop_heap(heap_.begin(), heap_.end(), Below);
        heap_.pop_back();
    }

private:
    static constexpr const wchar_t* kStageClass = std::is_same_v<Compare, std::less<>>
                                                      ? L"VOverstepArrangerImpl<std::less<boost::shared_ptr<VBasicOverstep>>>"
                                                      : L"VOverstepArrangerImpl<std::greater<boost::shared_ptr<VBasicOverstep>>>";

    struct Held {
        VOverstepPtr overstep;
        uint64_t arrival;
    };

    // Whether a leaves after b: by the coordinate under Compare, in the
    // total order of doubles so that a coordinate that is no number still
    // has a place and cannot break the heap; then the later arrival.
    static bool Below(const Held& a, const Held& b)
    {
        const auto order = std::weak_order(a.overstep->GetCoord(), b.overstep->GetCoord());
        if (std::is_eq(order))
            return a.arrival > b.arrival;
        if constexpr (std::is_same_v<Compare, std::less<>>)
            return std::is_lt(order);
        else
            return std::is_gt(order);
    }

    std::vector<Held> heap_;
    uint64_t pushed_ = 0;
};

// The pop of a composite detector: forwarded to the inner pipeline that
// produces its output; nothing when that pipeline was not built.
template <class T>
void PopInner(VDataOut<T>* inner)
{
    if (inner)
        inner->Pop();
}

// Removes the front point of a stage's output queue; once the queue is
// empty its storage is given back by exchanging it for a new empty queue.
// Only when the queue is not empty.
inline void PopPointQueue(std::deque<VPoint>& queue)
{
    queue.pop_front();
    if (queue.empty())
        std::deque<VPoint>().swap(queue);
}

// The worst-deviation selector's covered range, widened before each pop
// while the selector's input holds deviations: it takes in the begin and the
// end of the first held deviation. Unset before the first use; closed bounds.
inline void WidenCoveredRange(std::optional<VInterval>& range, const VBasicOverstep& firstHeld)
{
    const double a = std::min(firstHeld.GetBegin(), firstHeld.GetEnd());
    const double b = std::max(firstHeld.GetBegin(), firstHeld.GetEnd());
    if (!range) {
        range = VInterval(a, b, true, true);
        return;
    }
    range->begin = std::min(range->begin, a);
    range->end = std::max(range->end, b);
}
