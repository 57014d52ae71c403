#pragma once

// The stages that carry the ride's results out of the processing chain: the
// writer hands every frame and the deviations of every finished kilometre
// to the ride recorder, and the kilometre aggregator keeps the finished
// kilometres until the ride thread takes them for the screen.
//
// Threads: both belong to the ride thread, like the chain they stand in.

#include <memory>

#include "baselib/processing.h"

class VMvParameter;
class VBasicOverstep;
class VMVKmData;
class VRideRecorderAccess;

// Passes every frame on unchanged (so it may stand anywhere in a chain) and
// records it. Its two further inputs record deviations: one by one, or all
// of a rated kilometre in their order. Without a recorder nothing is
// recorded. Flush and Finish do nothing.
class VParameterWriter : public VQueuedDataProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>>,
                         public VDataIn<std::shared_ptr<VBasicOverstep>>,
                         public VDataIn<std::shared_ptr<VMVKmData>> {
public:
    // The recorder is not owned and may be null.
    explicit VParameterWriter(VRideRecorderAccess* recorder);

    // The frame is queued before it is recorded: a recorder that throws does
    // not take it out of the chain.
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Put(const std::shared_ptr<VBasicOverstep>& overstep) override;
    void Put(const std::shared_ptr<VMVKmData>& km) override;

private:
    VRideRecorderAccess* recorder_;
};

// Queues the finished kilometre records as they come.
class VKmDataAggregator : public VQueuedDataProcessor<std::shared_ptr<VMVKmData>, std::shared_ptr<VMVKmData>> {
public:
    void Put(const std::shared_ptr<VMVKmData>& km) override;
};
