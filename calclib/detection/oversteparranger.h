#pragma once

// The ordering stage of the top detectors: it holds deviations and releases
// them in coordinate order along the direction of travel, each once the car
// is more than 150 m past it.
//
// The owner chooses the order by the direction of travel: std::greater when
// the absolute coordinate increases (the smallest coordinate on top, so the
// deviation furthest behind the car leaves first), std::less when it
// decreases. Deviations compare by their rounded coordinates, never by the
// pointers; equal coordinates leave in the order they arrived.
//
// Flush and Finish do nothing: held deviations leave only by distance, or
// when the owner drains the arranger through Empty. Destroyed with
// deviations held, it writes "VOverstepArrangerImpl: Необработанные
// данные..." to the program log.

#include <cmath>
#include <functional>

#include "baselib/processing.h"
#include "calclib/oversteps/detectorpop.h"
#include "calclib/oversteps/overstep.h"

// The base of the two orders: deviations in and out, and the car's current
// absolute coordinate through its second input.
class VOverstepArranger : public VDataProcessor<VOverstepPtr, VOverstepPtr>, public VDataIn<double> {
public:
    using VDataProcessor<VOverstepPtr, VOverstepPtr>::Put;
    using VDataIn<double>::Put;
};

// The distance past the car beyond which a held deviation is released (m).
inline constexpr double kArrangerReleaseDistance = 150.0;

// Compare is std::less<> or std::greater<> over the rounded coordinates.
template <class Compare>
class VOverstepArrangerImpl : public VOverstepArranger {
public:
    void Put(const VOverstepPtr& overstep) override { heap_.Push(overstep); }
    // The car's current absolute coordinate.
    void Put(const double& coord) override { current_ = coord; }

    // The top deviation is more than 150 m from the current coordinate. A
    // top whose coordinate is no number has no distance and leaves at once,
    // rather than hold back every deviation behind it until the end.
    bool Ready() const override
    {
        if (heap_.Empty())
            return false;
        const double top = heap_.Top()->GetCoord();
        return std::isnan(top) || std::fabs(top - current_) > kArrangerReleaseDistance;
    }
    bool Empty() const override { return heap_.Empty(); }
    const VOverstepPtr& Front() const override { return heap_.Top(); }
    void Pop() override { heap_.Pop(); }

    double GetCurrentCoord() const { return current_; }
    std::size_t Size() const { return heap_.Size(); }

private:
    double current_ = 0.0;
    VOverstepHeap<Compare> heap_;
};

// Increasing coordinate: the smallest leaves first.
using VOverstepArrangerForward = VOverstepArrangerImpl<std::greater<>>;
// Decreasing coordinate: the largest leaves first.
using VOverstepArrangerBackward = VOverstepArrangerImpl<std::less<>>;
