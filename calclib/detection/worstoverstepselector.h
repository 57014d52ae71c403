#pragma once

// Keeps only the worst of neighbouring wave deviations (pits, alignments,
// distortions).
//
// A deviation closer than the group distance to one already pending joins
// the pending group. One that is at least the group distance from every
// pending deviation first resolves the group: the worst pending deviation is
// selected and every pending one within the near distance of it is dropped,
// until none is pending; the selected ones are then ordered along the
// direction of travel. The newest selected deviation is held back (Ready
// only with two or more) until a further one arrives or the owner drains the
// selector after Flush or Finish, both of which resolve the group.
//
// Worse-than: OverstepSeverityLess under the ride's decoding modes (the
// restriction first under "ЦДИ-436/р", else degree, then value); of equally
// bad deviations the earlier stays.
//
// Destroyed with deviations held, it writes "VWorstOverstepSelector: input
// buffer is not empty" and/or "...: output buffer is not empty" to the log.
//
// Storage: both queues keep their capacity, so a steady stream allocates
// nothing here.

#include <cstddef>
#include <memory>
#include <vector>

#include "baselib/interval.h"
#include "baselib/processing.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_order.h"

class VDetectOptions;
struct VDetectionTuning;
struct VRideContext;

class VWorstOverstepSelector : public VDataProcessor<VOverstepPtr, VOverstepPtr> {
public:
    // groupDistance: metres below which a new deviation joins the group; a
    // selector not enabled passes every deviation on. The worse-than test
    // reads the ride's decoding modes; the selected deviation drops its
    // neighbours within the ride's WAVE_SELECTOR_DISTANCE (m, nearest ends).
    // A context without options throws "Null pointer".
    VWorstOverstepSelector(double groupDistance, bool enabled, const VRideContext& context,
                           const VDetectionTuning& tuning);
    VWorstOverstepSelector(const VWorstOverstepSelector&) = delete;
    VWorstOverstepSelector& operator=(const VWorstOverstepSelector&) = delete;
    ~VWorstOverstepSelector() override;

    // -1 while the absolute coordinate increases, +1 otherwise; set by the
    // owner before each deviation.
    void SetDirection(int direction) { direction_ = direction; }
    int GetDirection() const { return direction_; }

    void Put(const VOverstepPtr& overstep) override;
    bool Ready() const override { return OutputSize() > 1; }
    bool Empty() const override { return OutputSize() == 0; }
    const VOverstepPtr& Front() const override { return output_[head_]; }
    void Pop() override;
    void Flush() override { Resolve(); }
    void Finish() override { Resolve(); }

    // From the smaller to the larger rounded coordinate of the first and the
    // last pending deviation, both ends closed; empty when none is pending.
    VInterval GetCoordRange() const;
    std::size_t GetPendingCount() const { return pending_.size(); }

private:
    std::size_t OutputSize() const { return output_.size() - head_; }
    void Resolve();

    std::vector<VOverstepPtr> pending_;
    std::vector<VOverstepPtr> output_;
    std::size_t head_ = 0;
    double groupDistance_;
    double nearDistance_;
    int direction_ = 0;
    bool enabled_;
    std::shared_ptr<const VDetectOptions> options_;
    OverstepSeverityLess less_;
};
