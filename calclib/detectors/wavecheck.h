#pragma once

// The common part of the pit, alignment and distortion checks: a wave is
// tested whole, or, when the family's rule splits it, as its two ends of the
// split length, each with the split flag; the worst of the findings (the
// first of equals) goes to the output, the others are dropped. The checks
// keep nothing between waves; Flush and Finish do nothing.

#include <deque>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/geometry/wave.h"
#include "calclib/oversteps/overstep.h"

class VWaveCheckBase : public VRingQueuedProcessor<VWavePtr, VOverstepPtr> {
public:
    explicit VWaveCheckBase(const VWaveContext& context) : context_(context) {}

    // Grades one wave; appends at most one deviation to the findings.
    virtual void TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const = 0;

    const VWaveContext& GetContext() const { return context_; }

protected:
    // splitLength 0: tested whole.
    void Grade(const VWave& wave, double splitLength);

    VWaveContext context_;
    std::deque<VOverstepPtr> findings_;
};
