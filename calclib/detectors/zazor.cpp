/*
 * Implements the gap condition, the three gap detectors and the functions that build their
 * records. Each detector turns a frame into its rail's gap point through the context's point
 * source. When the gap qualifies, the detector pushes a record from the matching Make function
 * onto its output queue. Single gaps are judged by VZazorCondition; closed gaps are gathered into
 * a series that is judged when it ends; express gaps are compared with a threshold read at
 * construction. The Make functions look up speeds and situation facts at the rounded coordinate,
 * and MakeZazorOverstep reuses VZazorCondition in restriction mode to search for the allowed
 * speed.
 */
#include "calclib/detectors/zazor.h"

#include <cfloat>
#include <cmath>

#include "baselib/textformat.h"
#include "calclib/detectors/runrecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/zazornorm.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// Rounds half up: 2.5 gives 3 and -2.5 gives -2, since floor is taken after adding 0.5.
double ZazorRounded(double x)
{
    return std::floor(x + 0.5);
}

// The record type of a gap is 21 for side -1 and 22 for any other side, 1 included.
uint32_t GapType(int32_t side)
{
    return side == -1 ? 21 : 22;
}

VInterval Around(double x, double tolerance)
{
    return VInterval(x - tolerance, x + tolerance, true, true);
}

// Begin, end and own point at the gap's point with its counters and
// positions.
VOverstepData AtGap(const VPoint& p)
{
    VOverstepData d;
    d.begin = d.end = d.coord = p.coord;
    d.dpp = d.startDpp = d.endDpp = p.counter;
    d.pprFrameCode = p.pprFrameCode;
    d.pprFileCode = p.pprFileCode;
    d.latitude = d.startLatitude = d.endLatitude = p.latitude;
    d.longitude = d.startLongitude = d.endLongitude = p.longitude;
    d.time = p.time;
    return d;
}

// Adds the rail temperature, rounded to whole degrees, only when that side's temperature channel
// is on; a side other than -1 or 1 never gets the mark.
void AddTemperatureMark(VBasicOverstep& record, int32_t side, double temperature, const VExtraContext& context)
{
    if ((side == -1 && context.useTempLeft) || (side == 1 && context.useTempRight))
        record.AddComment(FormatText(L"%0.0f°C", {temperature}));
}

}  // namespace

VZazorCondition::VZazorCondition(const VSpeeds& speeds, double holeDiameter, bool restrictionMode,
                                 bool nearSwitchPoint, bool enable1291)
    : speeds_(speeds),
      holeDiameter_(holeDiameter),
      restrictionMode_(restrictionMode),
      nearSwitchPoint_(nearSwitchPoint),
      enable1291_(enable1291)
{
}

// The extent argument is unused. Worked: a 27 mm gap at a 40 mm hole is judged as 25. Away from a
// switch point it falls in the 24..26 band and holds only above 100; near one it falls in the
// 24..30 band and holds above 60. A NaN value fails every band, and g <= DBL_MAX keeps infinity
// out.
bool VZazorCondition::Check(double value, double) const
{
    if (!speeds_.HasPassOrFreight())
        return false;
    double g = value;
    if (holeDiameter_ == 40)
        g -= 2;
    const VSpeed& v = speeds_.GetMaxSpeed();
    // Restriction mode skips the two lower bands, so the speed search in MakeZazorOverstep
    // responds only to gaps above 30 mm.
    if (!restrictionMode_) {
        const double lo = nearSwitchPoint_ ? 20 : 24;
        const double mid = nearSwitchPoint_ ? 24 : 26;
        if (g > lo && g <= mid)
            return v > 100;
        if (g > mid && g <= 30)
            return v > 60;
    }
    if (g > 30 && g <= 35) {
        if (enable1291_)
            return nearSwitchPoint_ ? v > 15 : v > 40;
        return v > 25;
    }
    return g > 35 && g <= DBL_MAX;
}

VZazorOverstepDetector::VZazorOverstepDetector(int32_t side, const VExtraContext& context)
    : side_(side), context_(context)
{
}

VZazorOverstepDetector::~VZazorOverstepDetector()
{
    ReportUnprocessed(L"VZazorOverstepDetector");
}

void VZazorOverstepDetector::Put(const VFramePtr& frame)
{
    const VPoint p = context_.points->MakeZazorPoint(side_, *frame);
    const double x = p.coord;
    // The negated test also rejects a NaN gap, and a gap of exactly 0 is left to the zero-gap
    // detector.
    if (!IsUsablePointCoord(x) || !(p.value > 0))
        return;
    const VTrackSituation& situation = *context_.situation;
    const bool near = situation.HasSwitchPointInRange(Around(x, context_.tuning.switchXTolerance), side_);
    if (!p.IsValid())
        return;
    // The raw gap value is judged here, while the record carries the rounded one.
    if (!VZazorCondition(situation.GetSpeeds(x), situation.GetHoleDiameter(x), false, near, context_.enable1291)
             .Check(p.value, 0))
        return;
    const double t = context_.points->MakeTemperaturePoint(side_, *frame).value;
    output_.push_back(MakeZazorOverstep(p, t, side_, context_));
}

VZeroZazorOverstepDetector::VZeroZazorOverstepDetector(int32_t side, const VExtraContext& context)
    : side_(side), context_(context)
{
}

VZeroZazorOverstepDetector::~VZeroZazorOverstepDetector()
{
    ReportUnprocessed(L"VZeroZazorOverstepDetector");
}

// Emits the ended series if it qualifies and always resets it, so a weak series is dropped.
// Worked: closed gaps at 0, 25 and 50 m have a 25 m step and report with count 3; gaps at 0, 10,
// 20 and 30 m report with count 4; two gaps 10 m apart are dropped.
void VZeroZazorOverstepDetector::Judge(double temperature)
{
    if (count_ > 0 && (wideStep_ || count_ >= 4))
        output_.push_back(
            MakeZeroZazorOverstep(first_, last_, static_cast<double>(count_), temperature, side_, context_));
    count_ = 0;
    wideStep_ = false;
}

void VZeroZazorOverstepDetector::Put(const VFramePtr& frame)
{
    const VPoint p = context_.points->MakeZazorPoint(side_, *frame);
    const VPoint q = context_.points->MakeTemperaturePoint(side_, *frame);
    if (!IsUsablePointCoord(p.coord))
        return;
    // Updated for every usable frame so Finish can judge the last series; it stays -1 only when no
    // usable frame came, and then the series is empty.
    lastTemperature_ = q.value;
    // The series is judged with the temperature of the frame that ends it. Distance is absolute,
    // so either direction of travel works. A NaN gap neither ends the series nor joins it.
    if (p.value > 0 || (count_ > 0 && std::fabs(last_ - p.coord) > 26))
        Judge(q.value);
    // A corrupt zero, or one at 50 °C or above, neither joins nor ends the series. After an ended
    // series count_ is 0 here, so the gap starts a new series.
    if (!p.corrupt && p.value == 0 && q.value < 50) {
        if (count_ == 0) {
            first_ = last_ = p.coord;
            count_ = 1;
        } else if (std::fabs(last_ - p.coord) <= 26) {
            // A step above 24 m and at most 26 m marks the series as wide, and a wide series is
            // reported whatever its count.
            wideStep_ = wideStep_ || std::fabs(last_ - p.coord) > 24;
            last_ = p.coord;
            ++count_;
        }
    }
}

// Without this call, a series still held at the end of the ride would never be judged.
void VZeroZazorOverstepDetector::Finish()
{
    Judge(lastTemperature_);
}

VZazorExpressDetector::VZazorExpressDetector(int32_t side, const VExtraContext& context)
    : side_(side), context_(context), threshold_(context.options->GetExpressZazorThreshold())
{
}

VZazorExpressDetector::~VZazorExpressDetector()
{
    ReportUnprocessed(L"VZazorExpressDetector");
}

void VZazorExpressDetector::Put(const VFramePtr& frame)
{
    const VPoint p = context_.points->MakeZazorPoint(side_, *frame);
    if (IsUsablePointCoord(p.coord) && std::isfinite(p.value) && p.value > threshold_)
        output_.push_back(MakeZazorExpress(p, side_, context_));
}

std::shared_ptr<VZazorOverstep> MakeZazorOverstep(const VPoint& gap, double temperature, int32_t side,
                                                  const VExtraContext& context)
{
    const VTrackSituation& situation = *context.situation;
    // Ends, counters and positions come from the raw point; the lookups, the real coordinate and
    // the value use the rounded numbers.
    VOverstepData d = AtGap(gap);
    const double x = ZazorRounded(gap.coord);
    d.wayCoord = situation.GetRealCoord(x);
    d.maxValue = d.minValue = d.value = ZazorRounded(gap.value);
    d.type = GapType(side);
    d.prkSpeeds = situation.GetSpeeds(x);
    d.tempSpeeds = situation.GetTempSpeeds(x);
    VZazorFacts facts;
    facts.railSide = side;
    facts.temperature = temperature;
    facts.holeDiameter = situation.GetHoleDiameter(x);
    facts.nearSwitchPoint = situation.HasSwitchPointInRange(Around(x, context.tuning.switchXTolerance), side);
    d.norm = GetZazorNorm(d.prkSpeeds);
    TakeRide(d, context.ride);

    VZazorOverstep placed(d);
    placed.SetSituation(situation);
    d = placed.GetData();
    VSpeeds restriction = d.prkSpeeds;
    // Lowers the speeds until the condition fails or the largest speed is 0. Worked: a 33 mm gap
    // away from a switch point, without ENABLE_1291, holds while the largest speed is above 25, so
    // the search stops once it is not. A gap above 35 mm always holds, so the search runs until
    // the largest speed is 0 or no passenger or freight speed is left.
    while (restriction.GetMaxSpeed() > 0 &&
           VZazorCondition(restriction, facts.holeDiameter, true, facts.nearSwitchPoint, context.enable1291)
               .Check(d.value, 0))
        restriction.CapBelowMax(5);
    d.restrictedSpeeds = restriction;

    auto record = std::make_shared<VZazorOverstep>(std::move(d), facts);
    if (!record->GetRestrictedSpeeds().IsAnyLess(record->GetPrkSpeeds()))
        record->SetCloseToLimit(false);
    AddTemperatureMark(*record, side, temperature, context);
    if (facts.holeDiameter == 40)
        record->AddComment(FormatText(L"[%0.0fмм]", {facts.holeDiameter}));
    if (context.IsCdi436() && record->GetObjectKind() != 0)
        record->AddComment(L"дз");
    if (facts.nearSwitchPoint)
        record->AddComment(L"стр.к");
    return record;
}

std::shared_ptr<VZeroZazorOverstep> MakeZeroZazorOverstep(double a, double b, double n, double temperature,
                                                          int32_t side, const VExtraContext& context)
{
    const VTrackSituation& situation = *context.situation;
    VOverstepData d;
    d.begin = a;
    d.end = b;
    d.coord = (a + b) / 2;
    const double x = ZazorRounded(d.coord);
    d.wayCoord = situation.GetRealCoord(x);
    d.value = n;
    // Rounded up: a series from 100.2 to 151 m has length 51.
    d.length = std::ceil(std::fabs(a - b));
    d.type = side == -1 ? 39 : 40;
    d.prkSpeeds = situation.GetSpeeds(x);
    d.tempSpeeds = situation.GetTempSpeeds(x);
    d.restrictedSpeeds = d.prkSpeeds;
    TakeRide(d, context.ride);
    auto record = std::make_shared<VZeroZazorOverstep>(std::move(d), side);
    record->SetSituation(situation);
    AddTemperatureMark(*record, side, temperature, context);
    if (context.IsCdi436() && record->GetObjectKind() != 0)
        record->AddComment(L"дз");
    return record;
}

std::shared_ptr<VZazorExpress> MakeZazorExpress(const VPoint& gap, int32_t side, const VExtraContext& context)
{
    const VTrackSituation& situation = *context.situation;
    VOverstepData d;
    d.begin = d.end = gap.coord;
    // Only the ends go through the correction; coord is set afterwards and stays the measured
    // coordinate.
    const bool bound = CorrectEnds(d, context.ride.correction);
    d.coord = gap.coord;
    const double x = ZazorRounded(gap.coord);
    d.wayCoord = situation.GetRealCoord(x);
    d.maxValue = d.minValue = d.value = ZazorRounded(gap.value);
    d.type = GapType(side);
    d.prkSpeeds = situation.GetSpeeds(x);
    d.tempSpeeds = situation.GetTempSpeeds(x);
    d.restrictedSpeeds = VSpeeds(0, 0, 0);
    d.moveDirection = situation.GetMoveDirection();
    d.carOrientation = situation.GetCarOrientation();
    TakeRide(d, context.ride);
    auto record = std::make_shared<VZazorExpress>(std::move(d), side);
    if (!bound)
        record->AddComment(L"неточная координата");
    return record;
}
