#pragma once

// Level 75 under "ЦДИ-436/р": a mean level (the zero level not subtracted)
// above 75 mm on a switch whose place has no measured correction stops
// traffic.
//
// Only valid points of at least 75 mm (unrounded, finite) reach the run
// finder, with the switch test at their coordinate; the others neither
// extend nor end the run. So a point of 75.2 mm ends the run (it rounds to
// 75), as does one of 76 mm off such a switch, while one of 74.9 mm leaves
// it open. A closed run longer than 5 m becomes a record at once. Finish
// does nothing.

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/levelcontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/situation/pointextractors.h"

class VLevel75OverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    explicit VLevel75OverstepDetector(const VLevelContext& context);
    VLevel75OverstepDetector(const VLevel75OverstepDetector&) = delete;
    VLevel75OverstepDetector& operator=(const VLevel75OverstepDetector&) = delete;
    ~VLevel75OverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;

private:
    void Release();

    VLevelContext context_;
    VPointExtractors extractors_;
    VFindExcess finder_;
};
