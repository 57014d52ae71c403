#pragma once

// The detectors of the gauge's change along the track.
//
// Run-off (VOtvodWidthOverstepDetector, under "ЦДИ-436/р"
// VOtvodWidthOverstepDetector436): the slope of the gauge over 2 m, tested
// against the run-off norm band of the greatest speed at its place; a run of
// such points becomes a VOtvodWidthOverstep when it is longer than 2 m under
// "ЦДИ-436/р" (else longer than 0) and holds no flagged point. The
// "ЦДИ-436/р" variant takes the symmetric 2 m run-off, keeps the smallest
// magnitude within 1 m on either side, tests it 0.5 mm/m steeper and drops
// a run that meets a switch's frog zone.
//
// Transition width (VTransitionWidthOverstepDetector): the least-squares
// slope over 25 m above 1 mm/m, where the gauge norm itself changes (the
// element of the norm line at the run's middle is of kind 4), in runs longer
// than 5 m without a flagged point.
//
// Width difference (VDiffWidthOverstepDetector): the difference of two
// gauge measurements above 5 mm in curves of radius below 650 m (of either
// direction); frames at a larger radius neither extend nor end a run; runs
// longer than 5 m, flagged points or not.
//
// A run still open at the end of the data is judged, not lost: the run-off
// detectors close it at Finish (their Flush, called at every kilometre post,
// leaves it open), the transition and width-difference detectors at Flush.
// Frames whose coordinate is no number are skipped; a gauge that is no
// number is corrupt.

#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/detectors/gaugeconditions.h"
#include "calclib/detectors/gaugesymmetric.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/geometry/slopefinder.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/situation/pointextractors.h"

class VMvParameter;

// The common body: the context, the extractors, the run finder and the
// output queue.
class VGaugeSlopeDetectorBase : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr> {
public:
    VGaugeSlopeDetectorBase(const wchar_t* name, const VGaugeContext& context);
    VGaugeSlopeDetectorBase(const VGaugeSlopeDetectorBase&) = delete;
    VGaugeSlopeDetectorBase& operator=(const VGaugeSlopeDetectorBase&) = delete;
    ~VGaugeSlopeDetectorBase() override;

protected:
    // The frame's gauge, corrupt when it is no number; false for a frame
    // whose coordinate is none.
    bool TakeGaugePoint(const VMvParameter& frame, VPoint& point) const;
    // Each finished run the test accepts becomes a record of make.
    template <class Accept, class Make>
    void TakeRuns(Accept accept, Make make)
    {
        while (finder_.Ready()) {
            const VExcessPtr run = finder_.Front();
            finder_.Pop();
            if (accept(*run))
                output_.push_back(make(*run, context_));
        }
    }

    const wchar_t* name_;
    VGaugeContext context_;
    VPointExtractors extractors_;
    VFindExcess finder_;
};

class VOtvodWidthOverstepDetector : public VGaugeSlopeDetectorBase {
public:
    // base: of the run-off finder (2 m in the geometry detector).
    VOtvodWidthOverstepDetector(const VGaugeContext& context, double base = 2);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Finish() override;

private:
    void TakeRuns();
    VFindOtvod otvod_;
};

class VOtvodWidthOverstepDetector436 : public VGaugeSlopeDetectorBase {
public:
    explicit VOtvodWidthOverstepDetector436(const VGaugeContext& context);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Finish() override;

private:
    void TakeRuns();
    VSymmetricBaseCalculator<VPoint, VPoint, VAbsMinCalculator> minimum_;
    VSymmetricBaseCalculator<VPoint, VPoint, VOtvodCalculator> otvod_;
};

class VTransitionWidthOverstepDetector : public VGaugeSlopeDetectorBase {
public:
    explicit VTransitionWidthOverstepDetector(const VGaugeContext& context);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Flush() override;

private:
    void TakeRuns();
    VFindLSQ slope_;
};

class VDiffWidthOverstepDetector : public VGaugeSlopeDetectorBase {
public:
    explicit VDiffWidthOverstepDetector(const VGaugeContext& context);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Flush() override;

private:
    void TakeRuns();
    VDiffWidthCondition condition_;
};
