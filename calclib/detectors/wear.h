#pragma once

// Side wear of the rails: the detector of side-wear deviations, whose
// records restrict speed, and the express side-wear detector of one rail,
// whose records stop the train at once.
//
// VWearOverstepDetector takes the wear point of each frame (the outer rail
// of the curve) or wear points directly. Finder A gathers runs that are
// side-wear deviations of degree 4 at the picket speeds, radius and rail
// type of each point; finder B runs of large wear below that limit (raw
// value above DISPLAY_WEAR_RANGE). Each closed run at least the minimum
// length long (rounded, at least 1 m; 5 m under "ЦДИ-436/р", else 0; 0 for
// finder B with SHOW_WEAR_OVER_15MM "Да") and without a flagged point
// becomes a VWearOverstep of no side. Flush closes the open runs; Finish
// does nothing.
//
// VWearExpressDetector gathers the runs of the rail's wear at or above
// EXPRESS_WEAR_THRESHOLD; a run at least the minimum length long (not
// rounded) whose points carry no corrupt flag becomes a VWearExpress with a
// restriction to 0. Flush and Finish close the open run, so a run still
// open at the end of the ride is reported, not lost.
//
// A frame whose coordinate is no usable number is skipped; a value that is
// no finite number counts as corrupt. Destroyed with deviations in its
// output, a detector writes "<name>: Необработанные данные..." to the log.

#include <cstdint>
#include <memory>
#include <optional>

#include "calclib/detection/conditioncombinators.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/extracontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/curveconditions.h"
#include "calclib/oversteps/wearoversteps.h"

class VWearOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr>, public VDataIn<VPoint> {
public:
    explicit VWearOverstepDetector(const VExtraContext& context);
    VWearOverstepDetector(const VWearOverstepDetector&) = delete;
    VWearOverstepDetector& operator=(const VWearOverstepDetector&) = delete;
    ~VWearOverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    void Put(const VPoint& point) override;
    void Flush() override;

private:
    using BelowLimit = VAllOfCondition<VNotCondition<VWearCondition>, VRangeCondition>;

    void Core();
    void Drain(VFindExcess& finder, double shortest);

    VExtraContext context_;
    VFindExcess limitFinder_;
    VFindExcess largeFinder_;
    // The conditions of the last place, made afresh when its speeds, radius
    // or rail type change.
    VSpeeds speeds_;
    double radius_ = 0;
    int32_t railType_ = 0;
    std::optional<VWearCondition> limit_;
    std::optional<BelowLimit> large_;
};

class VWearExpressDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    // side: -1 left rail, 1 right rail.
    VWearExpressDetector(int32_t side, const VExtraContext& context);
    VWearExpressDetector(const VWearExpressDetector&) = delete;
    VWearExpressDetector& operator=(const VWearExpressDetector&) = delete;
    ~VWearExpressDetector() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;
    void Finish() override;

private:
    void Core();

    int32_t side_;
    VExtraContext context_;
    VFindExcess finder_;
    VRangeCondition condition_;
};

// The express side-wear record of a run (never empty) on the rail of the
// side: its ends corrected by the coordinate correction when it has
// bindings (else the comment "неточная координата" and the measured ends),
// at its middle point, the rounded largest value, the speeds in force and a
// restriction to 0 for passenger, freight and empty trains; no facts of the
// situation.
std::shared_ptr<VWearExpress> MakeWearExpress(const VExcess& run, int32_t side, const VExtraContext& context);
