#pragma once

// The stages of a chain plan made by their own constructors, each with its
// tag, so that the order of a built chain can be read back.

#include <memory>
#include <vector>

#include "calclib/ride/chainplan.h"
#include "calclib/ride/rideprocessor.h"

struct VRideContext;

struct VRideStageEntry {
    VRideStage tag;
    std::shared_ptr<VRideFrameStage> stage;
};

// The stage of the tag for the ride; the writer is the one given (the same
// object the kilometres are recorded by). Null for the stages this program
// does not make yet: the joint, gap, rail-length and butt-strap calculators
// and validators, the side-track detector and its handler, the profile
// calculator, the curve, switch and joint detectors and the zero-line
// creator.
std::shared_ptr<VRideFrameStage> MakeRideStage(VRideStage tag, const VRideContext& context,
                                               const std::shared_ptr<VParameterWriter>& writer);

// The stages of the plan in its order. A tag without a stage is left out with
// a warning in the log naming it, so that a missing family of deviations is
// seen, not silent.
std::vector<VRideStageEntry> MakeRideStages(const std::vector<VRideStage>& plan, const VRideContext& context,
                                            const std::shared_ptr<VParameterWriter>& writer);

std::vector<VRideStage> GetTags(const std::vector<VRideStageEntry>& entries);
std::vector<std::shared_ptr<VRideFrameStage>> GetStages(const std::vector<VRideStageEntry>& entries);
