#pragma once

// Level on straight track: where the working plan zero line is straight, a
// working level zero line that itself departs from zero by more than the
// passport-level norm of the largest speed less 3 mm (VPassportLevelCondition
// with base 3) is a doubtful mark. Any frame off a straight (or without a
// place) ends the run; a run holding a point on a side track gives nothing.
// Finish does nothing.

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/levelcontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/situation/pointextractors.h"

class VLevelOnStraightOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    explicit VLevelOnStraightOverstepDetector(const VLevelContext& context);
    VLevelOnStraightOverstepDetector(const VLevelOnStraightOverstepDetector&) = delete;
    VLevelOnStraightOverstepDetector& operator=(const VLevelOnStraightOverstepDetector&) = delete;
    ~VLevelOnStraightOverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;

private:
    void Process();

    VLevelContext context_;
    VPointExtractors extractors_;
    VFindExcess finder_;
};
