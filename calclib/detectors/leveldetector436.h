#pragma once

// Cross-level deviations under "ЦДИ-436/р", one episode at a time.
//
// An episode begins with the first valid point (a frame with a place, not
// corrupt, not on a side track) whose mean level, less the zero level of the
// situation, lies above the lower bound of the degree-1 band at the speeds
// in force (unrounded), and ends with the next point that is not valid or
// not above it, or at Flush. Within it one run finder per degree (4 to 1)
// collects runs in its band; at the episode's end every run becomes a record
// of its degree, the episode's records are sorted by rounded coordinate and
// the short pieces of a higher degree are dropped and their lower
// neighbours joined (MergeDegrees): degree 4 below 10 m; degree 3 joined,
// then below 10 m dropped; degree 2 joined, below 20 m dropped; degree 1
// joined, below 20 m dropped. A joined record is computed afresh from the
// points of its pieces. Where no degree-1 band is found (its lower bound
// is then 0) an episode ends only at an invalid point, a zero difference or
// Flush. Finish does nothing.

#include <deque>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/levelcontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/situation/pointextractors.h"

class VLevelOverstepDetector436 : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    explicit VLevelOverstepDetector436(const VLevelContext& context);
    VLevelOverstepDetector436(const VLevelOverstepDetector436&) = delete;
    VLevelOverstepDetector436& operator=(const VLevelOverstepDetector436&) = delete;
    ~VLevelOverstepDetector436() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;

private:
    void Process();

    VLevelContext context_;
    VPointExtractors extractors_;
    // Finders of degree 1 to 4 at index 0 to 3.
    VFindExcess finders_[4];
    std::deque<VOverstepPtr> episode_;
};
