/*
 * Runs the three per-curve level detectors, one frame stream each. Each Put reads the frame's
 * place and a level point through the point extractors, feeds the run finders with freshly built
 * conditions, and turns the finders' ready runs into records. A frame that fails the detector's
 * gate closes the runs instead. The level-150 detector gathers its records in found_ so that each
 * batch can be sorted and merged before output; the other two output each run as soon as it is
 * ready.
 */
#include "calclib/detectors/levelcurve.h"

#include <algorithm>
#include <cmath>

#include "baselib/speeds.h"
#include "calclib/detection/conditioncombinators.h"
#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/levelrecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/detectionhelpers.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

bool IsStraightOrCircular(int kind)
{
    return kind == 1 || kind == 3;
}

int SignOf(double x)
{
    // Zero gives 0, and so does NaN, since both comparisons fail for it.
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

}  // namespace

// ------------------------------------------------------------------ level 150

VLevel150OverstepDetector::VLevel150OverstepDetector(const VLevelContext& context)
    : context_(context), extractors_(context.ride)
{
}

VLevel150OverstepDetector::~VLevel150OverstepDetector()
{
    ReportUnprocessed(L"VLevel150OverstepDetector");
}

void VLevel150OverstepDetector::Put(const VFramePtr& frame)
{
    // Built once and holds no per-ride state. It passes a point above 147 after rounding, so a 148
    // mm point reaches both finders: the near finder extends its run, and the high finder ends its
    // own.
    static const VAnyOfCondition<VLevel150Condition, VLevel150Condition> kAbove147(VLevel150Condition(false),
                                                                                    VLevel150Condition(true));
    const VPoint p = extractors_.MakeLevelOverstepPoint(VSideSelector(0), *frame);
    if (p.IsValid() && std::isfinite(p.coord) && kAbove147.Check(p.value, 1)) {
        high_.Put(p, VLevel150Condition(false));
        near_.Put(p, VLevel150Condition(true));
        return;
    }
    // An invalid point or one outside both bands flushes, so records leave here as well as at an
    // outer Flush.
    Flush();
}

void VLevel150OverstepDetector::Flush()
{
    high_.Flush();
    near_.Flush();
    Process();
}

void VLevel150OverstepDetector::Process()
{
    // near_ is drained before high_, and the stable sort below keeps that order for records at the
    // same coordinate.
    for (VFindExcess* finder : {&near_, &high_}) {
        while (finder->Ready()) {
            const VExcess& run = *finder->Front();
            if (std::fabs(context_.situation->GetPassportLevelZero(run.GetMiddle())) < 150)
                found_.push_back(MakeLevel150Overstep(run, context_));
            finder->Pop();
        }
    }
    if (found_.empty())
        return;
    std::stable_sort(found_.begin(), found_.end(),
                     [](const VOverstepPtr& a, const VOverstepPtr& b) { return a->GetCoord() < b->GetCoord(); });
    // Merging needs the whole batch in coordinate order, so it runs only after both finders are
    // drained.
    MergeLevel150Oversteps(found_, *context_.situation);
    for (VOverstepPtr& r : found_)
        output_.push_back(std::move(r));
    // found_ is emptied so that the next flush merges only its own runs.
    found_.clear();
}

// ------------------------------------------------------------- passport level

VPassportLevelOverstepDetector::VPassportLevelOverstepDetector(const VLevelContext& context)
    : context_(context), extractors_(context.ride)
{
}

VPassportLevelOverstepDetector::~VPassportLevelOverstepDetector()
{
    ReportUnprocessed(L"VPassportLevelOverstepDetector");
}

void VPassportLevelOverstepDetector::Put(const VFramePtr& frame)
{
    const double x = frame->correctedAbsCoord;
    const VLevelSituation& levels = *context_.levels;
    if (std::isfinite(x) && IsStraightOrCircular(levels.GetLevelElementKind(x)) &&
        IsStraightOrCircular(levels.GetPassportLevelElementKind(x))) {
        const VSpeeds& speeds = context_.situation->GetSpeeds(x);
        finder_.Put(extractors_.MakeLevelZeroDiffPoint(VSideSelector(0), *frame),
                    VPassportLevelCondition(speeds, 3.0));
        Process();
        return;
    }
    Flush();
}

void VPassportLevelOverstepDetector::Process()
{
    while (finder_.Ready()) {
        const VExcess& run = *finder_.Front();
        // Runs that fail IsValid are popped without a record.
        if (run.IsValid())
            output_.push_back(MakePassportLevelOverstep(run, context_));
        finder_.Pop();
    }
}

void VPassportLevelOverstepDetector::Flush()
{
    finder_.Flush();
    Process();
}

// -------------------------------------------------------------- reverse level

VReverseLevelOverstepDetector::VReverseLevelOverstepDetector(const VLevelContext& context)
    : context_(context), extractors_(context.ride)
{
}

VReverseLevelOverstepDetector::~VReverseLevelOverstepDetector()
{
    ReportUnprocessed(L"VReverseLevelOverstepDetector");
}

void VReverseLevelOverstepDetector::Put(const VFramePtr& frame)
{
    const double x = frame->correctedAbsCoord;
    const VLevelSituation& levels = *context_.levels;
    if (std::isfinite(x) && std::fabs(context_.situation->GetZeroLineRadius(x)) < 450 &&
        levels.HasSwitchAt(x).found) {
        const VPoint p = context_.level.reverseLevelSource == 1
                             ? extractors_.MakeLevelOverstepPoint(VSideSelector(0), *frame)
                             : extractors_.MakeLevelPoint(VSideSelector(0), *frame);
        if (p.IsValid() && AreOppositeDirections(levels.GetPlanSign(x), SignOf(p.value))) {
            const VSpeeds& speeds = context_.situation->GetSpeeds(x);
            // Both finders get the same point at the speeds at x, each with its own band.
            near_.Put(p, VReverseLevelCondition(speeds, true));
            high_.Put(p, VReverseLevelCondition(speeds, false));
        }
    } else {
        near_.Flush();
        high_.Flush();
    }
    // Release runs after every frame, so closed runs leave at once, not only at Flush.
    Release();
}

void VReverseLevelOverstepDetector::Release()
{
    for (VFindExcess* finder : {&near_, &high_}) {
        while (finder->Ready()) {
            output_.push_back(MakeReverseLevelOverstep(*finder->Front(), context_));
            finder->Pop();
        }
    }
}

void VReverseLevelOverstepDetector::Flush()
{
    near_.Flush();
    high_.Flush();
    Release();
}
