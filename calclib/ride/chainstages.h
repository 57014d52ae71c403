#pragma once

// The stages of a chain plan made by their own constructors, each with its
// tag, so that the order of a built chain can be read back.

#include <memory>
#include <vector>

#include "calclib/ride/chainplan.h"
#include "calclib/ride/rideprocessor.h"

class VOperatorNotifier;
struct VRideContext;

struct VRideStageEntry {
    VRideStage tag;
    std::shared_ptr<VRideFrameStage> stage;
};

// The stage of the tag for the ride; the writer is the one given (the same
// object the kilometres are recorded by); the side-track messages go to the
// notifier (the program log when null). Null for a tag this program does not
// know.
std::shared_ptr<VRideFrameStage> MakeRideStage(VRideStage tag, const VRideContext& context,
                                               const std::shared_ptr<VParameterWriter>& writer,
                                               const std::shared_ptr<VOperatorNotifier>& notifier = nullptr);

// The stages of the plan in its order. A tag without a stage is left out with
// a warning in the log naming it, so that a missing family of deviations is
// seen, not silent.
std::vector<VRideStageEntry> MakeRideStages(const std::vector<VRideStage>& plan, const VRideContext& context,
                                            const std::shared_ptr<VParameterWriter>& writer,
                                            const std::shared_ptr<VOperatorNotifier>& notifier = nullptr);

std::vector<VRideStage> GetTags(const std::vector<VRideStageEntry>& entries);
std::vector<std::shared_ptr<VRideFrameStage>> GetStages(const std::vector<VRideStageEntry>& entries);
