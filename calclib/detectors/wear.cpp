/*
 * Finds runs of rail wear and turns them into wear deviation records. The side-0 detector feeds
 * each point to two run finders: one against the wear limit, and one for wear beyond the display
 * threshold that the limit does not flag. It rebuilds both conditions when the curve radius, rail
 * type or speeds change. The per-side express detector runs one finder against a fixed threshold.
 * After every Put or Flush, Core moves the finished runs that are long enough into output_.
 */
#include "calclib/detectors/wear.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "calclib/detectors/runrecord.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

double RoundedLength(const VExcess& run)
{
    // Example: a run of length -4.6 rounds to 5, and one of 0.3 rounds to 1.
    return std::max(std::floor(std::fabs(run.GetLength()) + 0.5), 1.0);
}

const VInterval kAnyWearExtent(0, DBL_MAX, true, true);

}  // namespace

VWearOverstepDetector::VWearOverstepDetector(const VExtraContext& context) : context_(context) {}

VWearOverstepDetector::~VWearOverstepDetector()
{
    ReportUnprocessed(L"VWearOverstepDetector");
}

void VWearOverstepDetector::Put(const VFramePtr& frame)
{
    Put(context_.points->MakeWearPoint(0, *frame));
}

void VWearOverstepDetector::Put(const VPoint& input)
{
    if (!IsUsablePointCoord(input.coord))
        return;
    const VPoint point = MarkNonFinite(input);
    const double x = point.coord;
    const VTrackSituation& situation = *context_.situation;
    const double radius = situation.GetCurveRadius(x);
    const int32_t railType = situation.GetRailType(x);
    const VSpeeds& speeds = situation.GetPkSpeeds(x);
    // The conditions depend only on these three values at x, so they are rebuilt only when one of
    // them changes or on the first point. limit_ is built first because large_ is built from it.
    if (!limit_ || radius != radius_ || railType != railType_ || speeds != speeds_) {
        limit_.emplace(context_.ride.settings, 4, speeds, radius, railType);
        large_.emplace(VNotCondition<VWearCondition>(*limit_),
                       VRangeCondition(VInterval(context_.tuning.displayWearRange, DBL_MAX, false, false), kAnyWearExtent));
        speeds_ = speeds;
        radius_ = radius;
        railType_ = railType;
    }
    limitFinder_.Put(point, *limit_);
    largeFinder_.Put(point, *large_);
    Core();
}

void VWearOverstepDetector::Flush()
{
    limitFinder_.Flush();
    largeFinder_.Flush();
    Core();
}

void VWearOverstepDetector::Drain(VFindExcess& finder, double shortest)
{
    for (; finder.Ready(); finder.Pop()) {
        const VExcess& run = *finder.Front();
        if (RoundedLength(run) >= shortest && run.IsValid())
            output_.push_back(MakeWearOverstep(run, 0, *context_.situation, context_.ride));
    }
}

void VWearOverstepDetector::Core()
{
    // Runs whose rounded length is below 5 are dropped only under ЦДИ-436. The large-wear finder
    // drops none when showWearOver15mm is set.
    const double shortest = context_.IsCdi436() ? 5 : 0;
    Drain(limitFinder_, shortest);
    Drain(largeFinder_, context_.ride.settings.showWearOver15mm ? 0 : shortest);
}

VWearExpressDetector::VWearExpressDetector(int32_t side, const VExtraContext& context)
    : side_(side),
      context_(context),
      condition_(VInterval(context.options->GetExpressWearThreshold(), DBL_MAX, true, true), kAnyWearExtent)
{
}

VWearExpressDetector::~VWearExpressDetector()
{
    ReportUnprocessed(L"VWearExpressDetector");
}

void VWearExpressDetector::Put(const VFramePtr& frame)
{
    const VPoint point = context_.points->MakeWearPoint(side_, *frame);
    if (!IsUsablePointCoord(point.coord))
        return;
    finder_.Put(MarkNonFinite(point), condition_);
    Core();
}

void VWearExpressDetector::Flush()
{
    finder_.Flush();
    Core();
}

void VWearExpressDetector::Finish()
{
    Flush();
}

void VWearExpressDetector::Core()
{
    const double shortest = context_.IsCdi436() ? 5 : 0;
    for (; finder_.Ready(); finder_.Pop()) {
        const VExcess& run = *finder_.Front();
        // Unlike Drain, the length here is not rounded: under ЦДИ-436 a run of 4.6 passes Drain
        // but is dropped here.
        if (std::fabs(run.GetLength()) >= shortest && !run.HasCorrupt())
            output_.push_back(MakeWearExpress(run, side_, context_));
    }
}

std::shared_ptr<VWearExpress> MakeWearExpress(const VExcess& run, int32_t side, const VExtraContext& context)
{
    VOverstepData d;
    FillFromRun(d, run);
    // The ends are corrected before the length is taken from them. A false result only adds the
    // comment at the end.
    const bool bound = CorrectEnds(d, context.ride.correction);
    const VTrackSituation& situation = *context.situation;
    d.coord = run.GetMiddlePoint().coord;
    // Rounds to the nearest whole coordinate, for example 1234.5 to 1235, for the railway
    // coordinate and speed look-ups.
    const double x = std::floor(d.coord + 0.5);
    d.wayCoord = situation.GetRealCoord(x);
    d.value = std::floor(d.maxValue + 0.5);
    d.length = std::max(std::floor(std::fabs(d.end - d.begin) + 0.5), 1.0);
    d.type = side == -1 ? 33 : side == 1 ? 34 : 4;
    d.prkSpeeds = situation.GetSpeeds(x);
    d.tempSpeeds = situation.GetTempSpeeds(x);
    d.restrictedSpeeds = VSpeeds(0, 0, 0);
    d.moveDirection = situation.GetMoveDirection();
    d.carOrientation = situation.GetCarOrientation();
    TakeRide(d, context.ride);
    auto record = std::make_shared<VWearExpress>(std::move(d), side);
    if (!bound)
        record->AddComment(L"неточная координата");
    return record;
}
