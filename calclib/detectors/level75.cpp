/*
 * Turns the frame stream into level-75 records. Each frame's mean-level point that passes the 75
 * mm gate goes to one run finder, together with a condition that carries the switch test at its
 * coordinate. Release then moves every closed run longer than 5 m to the output. Put releases
 * after every frame, and Flush closes the open run first.
 */
#include "calclib/detectors/level75.h"

#include <cmath>

#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/levelrecord.h"
#include "calclib/intake/mvparameter.h"

VLevel75OverstepDetector::VLevel75OverstepDetector(const VLevelContext& context)
    : context_(context), extractors_(context.ride)
{
}

VLevel75OverstepDetector::~VLevel75OverstepDetector()
{
    ReportUnprocessed(L"VLevel75OverstepDetector");
}

void VLevel75OverstepDetector::Put(const VFramePtr& frame)
{
    const VPoint p = extractors_.MakeLevelOverstepPoint(VSideSelector(0), *frame);
    // An infinite level is no measurement: skipped like an invalid one.
    if (p.IsValid() && std::isfinite(p.coord) && std::isfinite(p.value) && std::fabs(p.value) >= 75) {
        const VSwitchFound found = context_.levels->HasSwitchAt(p.coord);
        // Both switch flags must hold; the condition then checks only the rounded magnitude.
        finder_.Put(p, VLevel75Condition(found.found && found.foundUncorrected));
    }
    Release();
}

void VLevel75OverstepDetector::Release()
{
    while (finder_.Ready()) {
        const VExcess& run = *finder_.Front();
        if (run.GetLength() > 5)
            output_.push_back(MakeLevel75Overstep(run, context_));
        finder_.Pop();
    }
}

void VLevel75OverstepDetector::Flush()
{
    finder_.Flush();
    Release();
}
