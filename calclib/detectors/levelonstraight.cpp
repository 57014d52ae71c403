/*
 * Turns frames on straight plan elements into level-on-straight records. Each frame's level zero
 * point goes into an excess finder, together with the passport-level condition of the speeds at
 * the frame's coordinate. Every run the finder completes is then taken out in order, and it
 * becomes a record in the output queue only when it is valid.
 */
#include "calclib/detectors/levelonstraight.h"

#include <cmath>

#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/levelrecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/tracksituation.h"

VLevelOnStraightOverstepDetector::VLevelOnStraightOverstepDetector(const VLevelContext& context)
    : context_(context), extractors_(context.ride)
{
}

VLevelOnStraightOverstepDetector::~VLevelOnStraightOverstepDetector()
{
    ReportUnprocessed(L"VLevelOnStraightOverstepDetector");
}

void VLevelOnStraightOverstepDetector::Put(const VFramePtr& frame)
{
    const double x = frame->correctedAbsCoord;
    if (!std::isfinite(x) || context_.levels->GetPlanElementKind(x) != 1) {
        // Closing the run here keeps it from joining points across a curve or across a frame with
        // no place.
        Flush();
        return;
    }
    const VSpeeds& speeds = context_.situation->GetSpeeds(x);
    finder_.Put(extractors_.MakeLevelZeroPoint(VSideSelector(0), *frame), VPassportLevelCondition(speeds, 3.0));
    Process();
}

void VLevelOnStraightOverstepDetector::Process()
{
    while (finder_.Ready()) {
        const VExcess& run = *finder_.Front();
        if (run.IsValid())
            output_.push_back(MakeLevelOnStraightOverstep(run, context_));
        finder_.Pop();
    }
}

void VLevelOnStraightOverstepDetector::Flush()
{
    finder_.Flush();
    Process();
}
