/*
 * Judges each rail's canting or NPK value against its tolerance and gathers the points out of
 * tolerance into runs with a VFindExcess finder. After each frame and at Flush, Core takes the
 * finished runs. A run too short or holding a flagged point is dropped. A run on a switch feeds
 * the control collection, which yields a control record past 500 points and then restarts. Every
 * other run becomes a canting or NPK record through PlaceRun, which sets the shared place, value,
 * tolerance and type.
 */
#include "calclib/detectors/canting.h"

#include <algorithm>
#include <cmath>

#include "calclib/detectors/runrecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

constexpr double kUpper = 100.0 / 11;
constexpr double kLowerOff = 100.0 / 31;
constexpr double kLowerOn = 100.0 / 61;
constexpr int kControlPoints = 500;

double Rounded(double x)
{
    // Rounds halves up: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(x + 0.5);
}

double Hundredths(double x)
{
    // Example: 3.456 gives 3.46.
    return std::floor(x * 100 + 0.5) / 100;
}

// The fields the canting and NPK records share: the run, the place, the
// value, the cross level, the tolerance and the type by the codes of the
// family (left high level off the curve side, left, right high, right,
// no side).
struct VCantingPlace {
    VOverstepData data;
    double crossLevel = 0;
    bool offCurveSide = false;
};

VCantingPlace PlaceRun(const VExcess& run, int32_t side, const VExtraContext& context, const uint32_t (&codes)[5])
{
    const VTrackSituation& situation = *context.situation;
    VCantingPlace place;
    VOverstepData& d = place.data;
    FillFromRun(d, run);
    d.coord = run.GetMiddlePoint().coord;
    const double x = Rounded(d.coord);
    d.wayCoord = situation.GetRealCoord(x);
    // A run above the upper limit shows its largest value; any other run shows its smallest.
    d.value = Hundredths(d.maxValue > kUpper ? d.maxValue : d.minValue);
    // A run shorter than half a metre still gets a length of 1.
    d.length = std::max(Rounded(std::fabs(d.end - d.begin)), 1.0);
    place.crossLevel = situation.GetLevelZero(x);
    TakeRide(d, context.ride);
    // A temporary record fills the situation's facts into a copy of the data. The side, norm, type
    // and speeds are set after it, on that copy.
    VBasicOverstep placed(d);
    placed.SetSituation(situation);
    d = placed.GetData();
    d.side = side;
    // The norm shown uses 12, 60 and 30, while the test uses 11, 31 and 61.
    d.norm = d.maxValue > kUpper ? 100.0 / 12 : place.crossLevel > 85 ? 100.0 / 60 : 100.0 / 30;
    place.offCurveSide = place.crossLevel > 85 && situation.GetCurveSide(x) != side;
    // Side -1 takes codes 0 or 1 and side 1 takes codes 2 or 3, the even index being off the curve
    // side. Any other side takes code 4. Example: a canting run on side 1 off the curve side gets
    // 10042.
    if (side == -1)
        d.type = place.offCurveSide ? codes[0] : codes[1];
    else if (side == 1)
        d.type = place.offCurveSide ? codes[2] : codes[3];
    else
        d.type = codes[4];
    d.prkSpeeds = situation.GetSpeeds(x);
    d.restrictedSpeeds = d.prkSpeeds;
    return place;
}

}  // namespace

bool VCantingCondition::DependsOnPlace(double value)
{
    // The band is [100/61, 100/31), about 1.64 to 3.23. Example: 2.0 passes on the outer rail or
    // at 85 mm or less, but fails above 85 mm off the outer rail.
    return value >= kLowerOn && value < kLowerOff;
}

bool VCantingCondition::Check(double value, double) const
{
    const double lower = crossLevel_ > 85 && !curveSide_ ? kLowerOff : kLowerOn;
    // The comparisons are strict, so a value of exactly 100/11 or exactly the lower limit is in
    // tolerance.
    return value > kUpper || value < lower;
}

VCantingFamilyDetector::VCantingFamilyDetector(bool npk, int32_t side, const VExtraContext& context)
    : npk_(npk), side_(side), context_(context)
{
}

VCantingFamilyDetector::~VCantingFamilyDetector()
{
    ReportUnprocessed(npk_ ? L"VNPKOverstepDetector" : L"VCantingOverstepDetector");
}

void VCantingFamilyDetector::Put(const VFramePtr& frame)
{
    const VPointExtractors& points = *context_.points;
    const VPointValue v = npk_ ? points.MakeNpkValue(side_, *frame) : points.MakeCantingValue(side_, *frame);
    const double x = v.coord;
    if (!IsUsablePointCoord(x))
        return;
    // Most values are well inside or well outside tolerance: the two
    // look-ups are made only for those the place decides.
    const VTrackSituation& situation = *context_.situation;
    const bool placed = VCantingCondition::DependsOnPlace(v.value);
    const bool curveSide = placed && situation.GetCurveSide(x) == side_;
    // Outside the band, a cross level of 0 with no curve side gives the same verdict as any real
    // place would: a value below 100/61 fails every lower limit, and one at or above 100/31 passes
    // both.
    const VCantingCondition condition(placed ? situation.GetLevelZero(x) : 0.0, curveSide);
    // A value in tolerance only closes the run, as the finder does with a
    // point it rejects; the whole point is made for the values it keeps.
    if (condition.Check(v.value, 0)) {
        const VPoint point = npk_ ? points.MakeNpkPoint(side_, *frame) : points.MakeCantingPoint(side_, *frame);
        finder_.Put(MarkNonFinite(point), condition);
    } else {
        finder_.Flush();
    }
    // Core runs after every frame, so a run is recorded as soon as the finder releases it.
    Core();
}

void VCantingFamilyDetector::Flush()
{
    finder_.Flush();
    Core();
}

void VCantingFamilyDetector::Core()
{
    // The length must be strictly above the limit: a canting run of exactly 4 m is dropped.
    const double shortest = npk_ ? 1 : 4;
    for (; finder_.Ready(); finder_.Pop()) {
        const VExcess& run = *finder_.Front();
        if (!run.IsValid() || !(std::fabs(run.GetLength()) > shortest))
            continue;
        if (context_.situation->HasSwitchInRange(run.GetRange())) {
            // Nothing reads the collection while the switch is off.
            if (context_.tuning.enableControlCanting)
                Collect(run);
            continue;
        }
        if (npk_)
            output_.push_back(MakeNPKOverstep(run, side_, context_));
        else
            output_.push_back(MakeCantingOverstep(run, side_, context_));
    }
}

void VCantingFamilyDetector::Collect(const VExcess& run)
{
    // Only valid runs come here: every point has its flags clear.
    for (const VPoint& p : run.GetPoints()) {
        // The collection's first coordinate is that of its first point since the last reset.
        if (control_.count == 0)
            control_.first = p.coord;
        control_.last = p.coord;
        control_.median.Add(p.value);
        ++control_.count;
    }
    // Runs are added whole, so the count can pass 500 by many points before the record is made.
    if (control_.count <= kControlPoints)
        return;
    output_.push_back(MakeControlCantingOverstep(npk_, side_, control_.first, control_.last,
                                                 control_.median.GetEstimate(), context_));
    // Resetting to a fresh Control also restarts the median estimate.
    control_ = Control();
}

std::shared_ptr<VCantingOverstep> MakeCantingOverstep(const VExcess& run, int32_t side, const VExtraContext& context)
{
    static constexpr uint32_t kCodes[5] = {10041, 10039, 10042, 10040, 10006};
    VCantingPlace place = PlaceRun(run, side, context, kCodes);
    auto record = std::make_shared<VCantingOverstep>(std::move(place.data), run.GetMeanValue(), place.crossLevel);
    // Every canting record is marked close to the limit, and the NPK records are not.
    record->SetCloseToLimit(true);
    if (context.IsCdi436() && record->GetObjectKind() != 0)
        record->AddComment(L"дз");
    if (place.offCurveSide)
        record->AddComment(L">85 мм");
    return record;
}

std::shared_ptr<VNPKOverstep> MakeNPKOverstep(const VExcess& run, int32_t side, const VExtraContext& context)
{
    static constexpr uint32_t kCodes[5] = {10078, 10076, 10079, 10077, 108};
    VCantingPlace place = PlaceRun(run, side, context, kCodes);
    auto record = std::make_shared<VNPKOverstep>(std::move(place.data), 0, place.crossLevel);
    if (place.crossLevel > 85)
        record->AddComment(L"H>85");
    return record;
}

VOverstepPtr MakeControlCantingOverstep(bool npk, int32_t side, double begin, double end, double median,
                                        const VExtraContext& context)
{
    const VTrackSituation& situation = *context.situation;
    VOverstepData d;
    d.begin = begin;
    d.end = end;
    // Example: begin 100 and end 150 place the record at 149.
    d.coord = std::max(begin, end) - 1;
    d.wayCoord = situation.GetRealCoord(Rounded(d.coord));
    d.side = side;
    d.length = std::max(Rounded(std::fabs(end - begin)), 1.0);
    d.type = npk ? (side == -1 ? 10003 : 10004) : (side == -1 ? 10001 : 10002);
    // Example: a median of 523.4 rounds to 523 and gives the value 5.23.
    d.value = Rounded(median) / 100;
    d.moveDirection = situation.GetMoveDirection();
    d.carOrientation = situation.GetCarOrientation();
    // No situation texts, but the kilometre stage files the record with the
    // kilometre it lies on.
    d.kmDivisionIndex = static_cast<int64_t>(situation.GetKmDivisionIndex(Rounded(d.coord)));
    TakeRide(d, context.ride);
    if (npk)
        return std::make_shared<VControlNPKOverstep>(std::move(d));
    return std::make_shared<VControlCantingOverstep>(std::move(d));
}
