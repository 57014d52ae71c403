#pragma once

// The level detectors of one curve's assessment: the curve assessment makes
// one of each per curve, puts the curve's frames in order, flushes once and
// takes the records. Finish does nothing.
//
// VLevel150OverstepDetector: the mean level itself (the zero level not
// subtracted) whose rounded magnitude exceeds 147 mm feeds a near finder
// (above 147 up to 150) and a high finder (above 150); any other point ends
// both runs. At Flush every run whose middle lies where the passport zero
// level stays below 150 mm becomes a record; the records are sorted by
// rounded coordinate and joined (MergeLevel150Oversteps): high pieces under
// 5 m dropped, the near pieces around them joined, near records under 5 m
// dropped.
//
// VPassportLevelOverstepDetector: on straight and circular parts of both the
// working and the passport level lines, the difference of the two zero lines
// against the passport-level norm less 3 mm; elsewhere the run ends. A run
// holding a point on a side track gives nothing.
//
// VReverseLevelOverstepDetector: on switches in curves whose working plan
// radius is below 450 m, a level (the mean level, or the measured one by the
// tuning value) whose sign is opposite to the plan line's feeds a near and a
// high finder; an invalid point or one of the curve's own sign is skipped,
// and a frame off such a switch ends both runs. Every closed run becomes a
// record.

#include <deque>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/levelcontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/situation/pointextractors.h"

class VLevel150OverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    explicit VLevel150OverstepDetector(const VLevelContext& context);
    VLevel150OverstepDetector(const VLevel150OverstepDetector&) = delete;
    VLevel150OverstepDetector& operator=(const VLevel150OverstepDetector&) = delete;
    ~VLevel150OverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;

private:
    void Process();

    VLevelContext context_;
    VPointExtractors extractors_;
    VFindExcess near_;
    VFindExcess high_;
    std::deque<VOverstepPtr> found_;
};

class VPassportLevelOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    explicit VPassportLevelOverstepDetector(const VLevelContext& context);
    VPassportLevelOverstepDetector(const VPassportLevelOverstepDetector&) = delete;
    VPassportLevelOverstepDetector& operator=(const VPassportLevelOverstepDetector&) = delete;
    ~VPassportLevelOverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;

private:
    void Process();

    VLevelContext context_;
    VPointExtractors extractors_;
    VFindExcess finder_;
};

class VReverseLevelOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    explicit VReverseLevelOverstepDetector(const VLevelContext& context);
    VReverseLevelOverstepDetector(const VReverseLevelOverstepDetector&) = delete;
    VReverseLevelOverstepDetector& operator=(const VReverseLevelOverstepDetector&) = delete;
    ~VReverseLevelOverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;

private:
    void Release();

    VLevelContext context_;
    VPointExtractors extractors_;
    VFindExcess near_;
    VFindExcess high_;
};
