/*
 * Turns acceleration runs into deviation records. For each frame the detector builds a horizontal
 * point and, when tuned, a vertical one, each with its extra point. It feeds each point to its own
 * VFindExcess finder under speed-dependent conditions read from the track situation. Every
 * finished run longer than the tuned length becomes a record through MakeAccelerationOverstep. A
 * ride without a situation throws.
 */
#include "calclib/detectors/acceleration.h"

#include <cmath>

#include "baselib/exception.h"
#include "baselib/mathlib.h"
#include "calclib/detectors/recordpoints.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/curveconditions.h"
#include "calclib/oversteps/derivedoversteps.h"
#include "calclib/oversteps/tracksituation.h"

VOverstepPtr MakeAccelerationOverstep(const VExcess& run, uint32_t type, const VRideContext& ride)
{
    if (!ride.situation)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const VTrackSituation& situation = *ride.situation;
    const VPoint& first = run.GetPoints().front();
    const VPoint& last = run.GetPoints().back();
    const VPoint& extreme = run.GetMiddlePoint();
    VOverstepData d;
    TakeRide(d, ride);
    // Begin and end come from the run's first and last points, and the coordinate from its middle
    // point.
    d.begin = first.coord;
    d.end = last.coord;
    SetExtremePoint(d, extreme);
    SetBeginPoint(d, first);
    SetEndPoint(d, last);
    d.coord = extreme.coord;
    const double rc = Round(d.coord);
    // The way coordinate and the speeds are both read at the rounded coordinate.
    d.wayCoord = situation.GetRealCoord(rc);
    d.maxValue = run.GetMaxValue();
    d.minValue = run.GetMinValue();
    d.value = PickAccelerationValue(d.maxValue, d.minValue);
    d.norm = 0.2;
    // The length rounds up: begin 10.2 and end 13.5 give 3.3, so 4.
    d.length = std::ceil(std::fabs(d.begin - d.end));
    d.type = type;
    d.prkSpeeds = situation.GetSpeeds(rc);
    // The restricted speeds simply copy the ride's speeds.
    d.restrictedSpeeds = d.prkSpeeds;
    VOverstepPtr record;
    // Any type other than the vertical one yields a horizontal record.
    if (type == kAccelerationVerticalOverstepType)
        record = std::make_shared<VAccelerationVerticalOverstep>(std::move(d));
    else
        record = std::make_shared<VAccelerationHorizontalOverstep>(std::move(d));
    record->SetSituation(situation);
    const VPoint* roughest = nullptr;
    // The test is strict, so the first of equally rough second points stays. Without second points
    // no comment is added.
    for (const VPoint& p : run.GetSecondPoints())
        if (roughest == nullptr || std::fabs(p.value) > std::fabs(roughest->value))
            roughest = &p;
    if (roughest != nullptr)
        record->AddComment(L"Макс.нер." + std::to_wstring(static_cast<long long>(Round(std::fabs(roughest->value)))));
    return record;
}

VAccelerationOverstepDetector::VAccelerationOverstepDetector(const VRideContext& ride, const VDynamicsTuning& tuning)
    : extractors_(ride), ride_(ride), situation_(ride.situation), tuning_(tuning)
{
    if (!situation_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VAccelerationOverstepDetector::TakeRuns(VFindExcess& finder, uint32_t type)
{
    // Runs that are not longer than accelerationLength are popped and dropped.
    for (; finder.Ready(); finder.Pop())
        if (finder.Front()->GetLength() > tuning_.accelerationLength)
            output_.push_back(MakeAccelerationOverstep(*finder.Front(), type, ride_));
}

void VAccelerationOverstepDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    const VPoint horizontal = extractors_.MakeAccelerationPoint(0, *frame);
    const double x = horizontal.coord;
    // The horizontal point's coordinate stands for the frame's position; a non-finite one skips
    // the frame for both finders.
    if (!std::isfinite(x))
        return;
    const VSpeeds& speeds = situation_->GetSpeeds(x);
    if (tuning_.verticalAccelerations) {
        vertical_.Put(extractors_.MakeVerticalAccelerationPoint(0, *frame), VAccelerationVerticalCondition(speeds),
                      extractors_.MakeVerticalAccelerationExtraPoint(0, *frame));
        TakeRuns(vertical_, kAccelerationVerticalOverstepType);
    }
    // A run open when a curve begins ends there: it must not take the
    // frames beyond the curve as its own.
    if (situation_->IsInPlanCurve(x))
        horizontal_.Flush();
    else
        horizontal_.Put(horizontal, VAccelerationHorizontalCondition(speeds),
                        extractors_.MakeHorizontalAccelerationExtraPoint(0, *frame));
    // Also takes the run that a curve's Flush has just closed.
    TakeRuns(horizontal_, kAccelerationHorizontalOverstepType);
}

void VAccelerationOverstepDetector::Flush()
{
    // Both finders are flushed before taking, so every open run is closed and can be recorded.
    vertical_.Flush();
    horizontal_.Flush();
    TakeRuns(vertical_, kAccelerationVerticalOverstepType);
    TakeRuns(horizontal_, kAccelerationHorizontalOverstepType);
}
