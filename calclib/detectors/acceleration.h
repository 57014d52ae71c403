#pragma once

// Body accelerations of the car, horizontal (lateral) and vertical: a run of
// frames whose acceleration breaks the condition of the speeds in force
// (above 0.2 m/s² where a speed above 140 km/h is permitted) and which is
// longer than ACCELERATION_LENGTH becomes a deviation of category 2 (type
// 20100 horizontal, 20101 vertical) that restricts nothing.
//
// The horizontal runs are looked for only off the curves of the plan: a
// frame on a curve closes the open run, so that a run never spans a curve.
// The vertical runs are looked for only with the tuning switch
// ENABLE_ACCELERATIONS_VERTICAL_DETECTOR on. A frame whose coordinate is no
// finite number is passed over.

#include <cstdint>
#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/geometrycontext.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/situation/pointextractors.h"

class VMvParameter;

inline constexpr uint32_t kAccelerationHorizontalOverstepType = 20100;
inline constexpr uint32_t kAccelerationVerticalOverstepType = 20101;

// The record of a run (type 20100 or 20101) at the place the situation
// describes: from the run's first to its last point, at its point nearest
// the middle, the value of larger magnitude (PickAccelerationValue), the
// length rounded up, 0.2 as the norm, the speeds in force as both speeds and
// restriction, the situation's facts, and "Макс.нер.<n>" with the largest
// |companion| (the track unevenness measured with the acceleration) rounded,
// when the run has companions. The records carry the ride's modes and norms;
// the ride's situation must be there.
VOverstepPtr MakeAccelerationOverstep(const VExcess& run, uint32_t type, const VRideContext& ride);

class VAccelerationOverstepDetector
    : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr> {
public:
    // The ride's situation and modes; a context without them throws "Null
    // pointer".
    VAccelerationOverstepDetector(const VRideContext& ride, const VDynamicsTuning& tuning);

    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Closes the open runs, the vertical first, and records them.
    void Flush() override;

private:
    void TakeRuns(VFindExcess& finder, uint32_t type);

    VPointExtractors extractors_;
    VRideContext ride_;
    const VTrackSituation* situation_;
    VDynamicsTuning tuning_;
    VFindExcess vertical_;
    VFindExcess horizontal_;
};
