#pragma once

// Unbalanced lateral acceleration (ANP) and its rate of change (PSI).
//
// Under "ЦП-617" VAnpOverstepDetectorOld collects the frames of every stretch
// where the cant ramp and the curvature ramp do not coincide (the working
// level zero line in a transition next to a straight and the plan line in
// its circular part, or the other way round) into a run of curve samples.
// When the stretch ends, a run longer than 20 m is judged with E its length
// rounded down: the passenger ANP A gives a "Уск" (type 19) when A + 0.02
// is above 0.7 (over E + 20 m, always above 20), the passenger PSI a "Пси"
// (type 58) when it is above 0.6 over E above 20 m; where a Talgo speed
// (category 10) is permitted over the run, the same for category 10 with
// the ANP limit 1. A stretch still open at the end of the data is judged at
// Finish; the kilometre Flush does not cut it.
//
// Destroyed with records in its output, the detector writes
// "VAnpOverstepDetectorOld: Необработанные данные на выходе" to the log.
//
// The summary curve assessment builds its curve-wide ANP and PSI records
// from its runs with the makers below.

#include <deque>
#include <memory>

#include "baselib/speeds.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/geometrycontext.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/curvecalc.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/situation/pointextractors.h"

class VMvParameter;

// The sample of a frame: its course, the two plan and level pairs (the
// sliding means of the ANP windows), the wear and the wear above base of
// the outer rail, its curvature point (whose coordinate is the sample's) and
// its level point.
VCurveSample MakeCurveSample(const VPointExtractors& extractors, const VMvParameter& frame);

// "ЦП-617": the run's ANP (category 0 with the limit 0.7, or Talgo 10 with
// 1) at its greatest point, the restriction of the category lowered in
// steps of 5 km/h while the ANP at the lowered speed stays above the limit
// (for a run above 20 m whose ANP breaks the family's condition), "?" when
// it restricts nothing. Never for an empty run.
VOverstepPtr MakeAnpOverstepOld(const VCurveCalc& run, VTrainCategory category, const VGeometryContext& context);
// "ЦП-617": the run's greatest PSI of the category (0 or 10); restricts
// nothing.
VOverstepPtr MakePsiOverstepOld(const VCurveCalc& run, VTrainCategory category, const VGeometryContext& context);

// The mean ANP of the category over a circular part of a curve (type 56),
// with its restriction search, its close-to-limit mark, its category as a
// comment when it restricts nothing, and its exclusion for faulty data.
VOverstepPtr MakeAnpAverageOverstep(const VCurveCalc& run, VTrainCategory category,
                                    const VGeometryContext& context);
// A run of ANP beyond the horizontal limit (type 57), resp. of PSI beyond
// the category's limit (type 58), found in the curve run, with the
// restriction searched over the curve run within the excess's range.
VOverstepPtr MakeAnpHorizontalOverstep(const VExcess& excess, const VCurveCalc& run, VTrainCategory category,
                                       const VGeometryContext& context);
VOverstepPtr MakePsiOverstep(const VExcess& excess, const VCurveCalc& run, VTrainCategory category,
                             const VGeometryContext& context);
// The group of the ANP averages of one curve (type 105, never empty): at
// its member of the greatest rounded coordinate; it restricts by its "Анп"
// members.
VOverstepPtr MakeAnpAverageGroupOverstep(std::deque<VOverstepPtr> members, const VGeometryContext& context);

class VAnpOverstepDetectorOld : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr> {
public:
    explicit VAnpOverstepDetectorOld(const VGeometryContext& context);
    VAnpOverstepDetectorOld(const VAnpOverstepDetectorOld&) = delete;
    VAnpOverstepDetectorOld& operator=(const VAnpOverstepDetectorOld&) = delete;
    ~VAnpOverstepDetectorOld() override;

    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Judges the open stretch and empties it.
    void Finish() override;

    const VCurveCalc& GetRun() const { return run_; }

private:
    void Judge();

    VGeometryContext context_;
    VPointExtractors extractors_;
    VCurveCalc run_;
};
