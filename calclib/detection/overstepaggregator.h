#pragma once

#include "calclib/detection/stagequeue.h"
#include "calclib/oversteps/overstep.h"

// A plain collector of deviations: each one put in is ready at once, in the
// order of arrival. Destroyed while it still holds deviations, it writes
// "VOverstepAggregator: Необработанные данные..." to the program log.
class VOverstepAggregator : public VRingQueuedProcessor<VOverstepPtr, VOverstepPtr> {
public:
    VOverstepAggregator() = default;
    VOverstepAggregator(const VOverstepAggregator&) = delete;
    VOverstepAggregator& operator=(const VOverstepAggregator&) = delete;
    ~VOverstepAggregator() override { ReportUnprocessed(L"VOverstepAggregator"); }

    void Put(const VOverstepPtr& overstep) override { output_.push_back(overstep); }
};
