#pragma once

// The express widening and narrowing detectors: every stretch where the
// gauge passes a fixed threshold (no norms, no speeds), reported at once to
// the express assessment. Each frame's gauge point goes into a run finder
// with the detector's range condition, flags or not; a finished run longer
// than 0 without a point whose corrupt flag is set becomes a VWidenExpress
// or VNarrowExpress (see MakeWidenExpress). A run still open at the end of
// the data is judged at Flush and at Finish. Frames whose coordinate is no
// number are skipped; a gauge that is no number is corrupt.

#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/situation/pointextractors.h"

class VDetectOptions;
class VMvParameter;

// [EXPRESS_WIDEN_THRESHOLD, largest double] and [0,
// EXPRESS_NARROW_THRESHOLD] of the decoding modes, over any extent.
VRangeCondition MakeWidenExpressCondition(const VDetectOptions& options);
VRangeCondition MakeNarrowExpressCondition(const VDetectOptions& options);

class VGaugeExpressDetector : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr> {
public:
    using Make = VOverstepPtr (*)(const VExcess& run, const VGaugeContext& context);

    VGaugeExpressDetector(const wchar_t* name, const VGaugeContext& context, const VRangeCondition& condition,
                          Make make);
    VGaugeExpressDetector(const VGaugeExpressDetector&) = delete;
    VGaugeExpressDetector& operator=(const VGaugeExpressDetector&) = delete;
    ~VGaugeExpressDetector() override;

    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Flush() override;
    void Finish() override;

private:
    void TakeRuns();

    const wchar_t* name_;
    VGaugeContext context_;
    VPointExtractors extractors_;
    VRangeCondition condition_;
    Make make_;
    VFindExcess finder_;
};

class VWidenExpressDetector : public VGaugeExpressDetector {
public:
    VWidenExpressDetector(const VGaugeContext& context, const VRangeCondition& condition);
};

class VNarrowExpressDetector : public VGaugeExpressDetector {
public:
    VNarrowExpressDetector(const VGaugeContext& context, const VRangeCondition& condition);
};
