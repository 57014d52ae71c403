/*
 * Builds each kind of cross-level record from a run of level points. A shared builder fills in the
 * place, values and speeds from the run and the situation. Each maker then sets the value and the
 * extent with its own rounding. For the graded deviation it applies the rule set of the
 * instruction in force, while the other makers set their restriction or near-limit flag directly.
 * The graded record keeps its run so it can be computed again, and recomputation carries over its
 * earlier comments.
 */
#include "calclib/detectors/levelrecord.h"

#include <algorithm>
#include <cmath>

#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/speedlimittable.h"
#include "calclib/oversteps/detectionhelpers.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// The earliest point for which better(candidate, chosen) never held.
template <class Better>
const VPoint& PickFirst(const std::deque<VPoint>& points, Better better)
{
    // Starts from the first point and switches only on a strict win, so among equal candidates the
    // earliest stays; the deque must hold at least one point.
    const VPoint* chosen = &points.front();
    for (const VPoint& p : points)
        if (better(p, *chosen))
            chosen = &p;
    return *chosen;
}

const VPoint& MaxPoint(const std::deque<VPoint>& run)
{
    return PickFirst(run, [](const VPoint& p, const VPoint& c) { return p.value > c.value; });
}

const VPoint& MinPoint(const std::deque<VPoint>& run)
{
    return PickFirst(run, [](const VPoint& p, const VPoint& c) { return p.value < c.value; });
}

// The point of the largest magnitude: the largest value's unless the
// smallest lies further from zero.
const VPoint& LargestMagnitudePoint(const std::deque<VPoint>& run)
{
    const VPoint& most = MaxPoint(run);
    const VPoint& least = MinPoint(run);
    // On equal magnitudes the largest value wins: with max 12 and min -12 the point of 12 is
    // returned, while with max 5 and min -8 the point of -8 is returned.
    return std::fabs(least.value) > std::fabs(most.value) ? least : most;
}

// |end - begin| rounded to whole metres, halves up, at least 1.
double RoundedExtent(double length)
{
    // For example, 0.3 m gives floor(0.8) = 0, which is raised to 1; 2.5 m gives 3; 2.4 m gives 2.
    return std::max(1.0, std::floor(length + 0.5));
}

double RoundHalfUp(double x)
{
    // Halves go toward plus infinity: 2.5 gives 3, and -2.5 gives -2.
    return std::floor(x + 0.5);
}

// The fields every level record takes from its run and the situation.
class VLevelRecordBuilder : public VRecordBuilder {
public:
    VLevelRecordBuilder(const std::deque<VPoint>& run, uint32_t type, const VWaveContext& context,
                        const VTrackSituation& situation, bool tempSpeeds)
    {
        VOverstepData& d = data_;
        TakeRide(d, context.ride);
        d.options = context.options;
        d.type = type;
        const VPoint& first = run.front();
        const VPoint& last = run.back();
        d.begin = first.coord;
        d.end = last.coord;
        // With begin 100 and end 104 the middle is 102. Of two points at 101.5 and 102.5 the
        // earlier is kept, since neither is strictly nearer.
        const double middle = (d.begin + d.end) / 2;
        const VPoint& own = PickFirst(run, [middle](const VPoint& p, const VPoint& c) {
            return std::fabs(p.coord - middle) < std::fabs(c.coord - middle);
        });
        d.coord = own.coord;
        d.dpp = own.counter;
        d.startDpp = first.counter;
        d.endDpp = last.counter;
        d.pprFrameCode = own.pprFrameCode;
        d.pprFileCode = own.pprFileCode;
        d.latitude = own.latitude;
        d.longitude = own.longitude;
        d.altitude = own.altitude;
        d.time = own.time;
        d.startLatitude = first.latitude;
        d.startLongitude = first.longitude;
        d.startAltitude = first.altitude;
        d.endLatitude = last.latitude;
        d.endLongitude = last.longitude;
        d.endAltitude = last.altitude;
        d.maxValue = MaxPoint(run).value;
        d.minValue = MinPoint(run).value;
        // The speeds and the railway coordinate are read at the builder's own coordinate, not at
        // the middle point's raw coordinate.
        const double rc = GetCoord();
        d.wayCoord = situation.GetRealCoord(rc);
        d.prkSpeeds = situation.GetSpeeds(rc);
        // Only the graded, on-straight and passport records ask for temporary speeds; the others
        // pass false and skip that look-up.
        if (tempSpeeds)
            d.tempSpeeds = situation.GetTempSpeeds(rc);
        // The restriction starts as a copy of the permitted speeds; later rules work on this copy
        // and leave prkSpeeds as it was read.
        d.restrictedSpeeds = d.prkSpeeds;
        SetSituation(situation);
    }

    // With max 5 and min -8 this gives 8; the sign is dropped.
    double LargerMagnitude() const { return std::max(std::fabs(data_.maxValue), std::fabs(data_.minValue)); }
    double RunLength() const { return std::fabs(data_.end - data_.begin); }
    void Set(double value, double length)
    {
        data_.value = value;
        data_.length = length;
    }
};

void ApplyLevelRulesCp617(VLevelRecordBuilder& r, const VLevelContext& context)
{
    // Value, length and degree are read once, before any rule changes the restriction, so every
    // condition below judges the same numbers.
    const double value = r.GetValue();
    const double length = r.GetLength();
    const int64_t degree = r.GetDegree();
    SearchDegree4Restriction(r, context, [&](const VSpeeds& s) {
        return VLevelCondition(context, 4, s).Check(value, length);
    });
    ApplyCp617TestRunAndBridgeRules(
        r, [&](const VSpeeds& s) { return VLevelConditionTestRun(context, s, r.GetSectionClass()).Check(value, length); },
        [&](int64_t d, const VSpeeds& s) { return VLevelCondition(context, d, s).Check(value, length); });
    // A degree-3 level counts as close to the upper grade when one more millimetre would already
    // make it degree 4 at the restricted speeds: a value of 24 is tested as 25.
    if (degree == 3 && VLevelCondition(context, 4, r.Restriction()).Check(value + 1, length))
        r.SetCloseToUpper(true);
    if (degree == 2)
        r.SetCloseToUpper(IsNearLimitByNormRow(value, FindLevelNorm(*context.options, 2, r.GetPrkSpeeds())));
}

// Where the situation's zero level and the working zero line part, a level
// that is small against the one may be a degree-4 level against the other:
// the run's point of the largest magnitude, measured from the line itself.
void CheckAgainstZeroLine(VLevelRecordBuilder& r, const std::deque<VPoint>& run, const VLevelContext& context)
{
    static const VSpeeds kSlow(15, 15);
    const VPoint& p = LargestMagnitudePoint(run);
    // The sign of that point carries the record's unsigned value onto the point's side of zero
    // before the two zero lines are applied.
    const double sign = p.value < 0 ? -1.0 : 1.0;
    const double x = p.coord;
    // For a point at -20 with value 20, zero level 5 and zero-line value 30, this gives |-20 + 5 -
    // 30| = 45.
    const double fromLine =
        std::fabs(sign * r.GetValue() + context.situation->GetLevelZero(x) - context.levels->GetLevelZeroLine(x));
    if (VLevelCondition(context, 4, kSlow).Check(fromLine, 0)) {
        r.Data().value = fromLine;
        r.AddComment(L"!");
    }
}

void ApplyLevelRulesOther(VLevelRecordBuilder& r, const std::deque<VPoint>& run, const VLevelContext& context)
{
    // Runs first, so that a replaced value is what the degree-4 search and every later test read.
    CheckAgainstZeroLine(r, run, context);
    const double value = r.GetValue();
    const double length = r.GetLength();
    SearchDegree4Restriction(r, context, [&](const VSpeeds& s) {
        return VLevelCondition(context, 4, s).Check(value, length);
    });
    // Only sections whose code is in the restriction set get the test-run lowering and its mark.
    if (IsKindInRestrictionSet(r.GetSectionCode())) {
        LowerForTestRun(r.Restriction(), [&](const VSpeeds& s) {
            return VLevelConditionTestRun(context, s, r.GetSectionClass()).Check(value, length);
        });
        r.AddComment(L"о");
    }
    if (r.IsOnBridgeOrTunnel()) {
        r.AddComment(L"м");
        // The bridge limit here comes from the level value alone, not from the degree.
        ApplyBridgeRestriction(r.Restriction(), GetLevelSpeedLimit(value), false);
    }
    if (r.GetDegree() == 2)
        r.SetCloseToUpper(IsNearLimitBySpeedBand(value, r.GetPrkSpeeds(), &VCloseToLimitRecord::Level));
    if (r.GetObjectKind() != 0)
        r.AddComment(L"дз");
}

VOverstepData CalculateLevelData(const std::deque<VPoint>& run, int64_t degree,
                                 const std::vector<std::wstring>& comments, const VLevelContext& context)
{
    // The old comments go in before the rules run, so any marks added now come after them.
    VLevelRecordBuilder r(run, 9, context, *context.situation, true);
    for (const std::wstring& c : comments)
        r.AddComment(c);
    r.SetDegree(degree);
    // The value is rounded by the context's level rule, unlike the half-up rounding of the records
    // without a degree.
    r.Set(context.RoundLevel(r.LargerMagnitude()), RoundedExtent(r.RunLength()));
    if (context.IsCp617())
        ApplyLevelRulesCp617(r, context);
    else
        ApplyLevelRulesOther(r, run, context);
    return r.TakeData();
}

void MarkOnObject(VLevelRecordBuilder& r, const VWaveContext& context)
{
    if (context.IsCdi436() && r.GetObjectKind() != 0)
        r.AddComment(L"дз");
}

}  // namespace

std::shared_ptr<VLevelOverstep> MakeLevelOverstep(const VExcess& run, int64_t degree, const VLevelContext& context)
{
    // The points are kept in the record as well, which lets CalculateLevelOverstep rebuild it from
    // the run later.
    const std::deque<VPoint>& points = run.GetPoints();
    return std::make_shared<VLevelOverstep>(CalculateLevelData(points, degree, {}, context), points);
}

void CalculateLevelOverstep(VLevelOverstep& record, const VLevelContext& context)
{
    // The run, degree and comments are read from the record before its data is replaced, so those
    // three survive; every other field is computed anew.
    record.SetData(CalculateLevelData(record.GetRun(), record.GetDegree(), record.GetData().comments, context));
}

VOverstepData CalculateLevel150Data(const std::deque<VPoint>& run, const VTrackSituation& situation,
                                    const VWaveContext& context)
{
    VLevelRecordBuilder r(run, 84, context, situation, false);
    r.Set(RoundHalfUp(r.LargerMagnitude()), RoundedExtent(r.RunLength()));
    // The norm is fixed at 150 whatever the speeds.
    r.Data().norm = 150.0;
    // A level that meets the condition stops traffic outright; one that does not is only flagged
    // as close to the limit.
    if (VLevel150Condition(false).Check(r.GetValue(), r.GetLength()))
        r.Restriction().LimitTo(VSpeed(0));
    else
        r.SetCloseToLimit(true);
    MarkOnObject(r, context);
    return r.TakeData();
}

std::shared_ptr<VLevel150Overstep> MakeLevel150Overstep(const VExcess& run, const VWaveContext& context)
{
    return std::make_shared<VLevel150Overstep>(CalculateLevel150Data(run.GetPoints(), *context.situation, context),
                                               run.GetPoints());
}

std::shared_ptr<VLevel75Overstep> MakeLevel75Overstep(const VExcess& run, const VWaveContext& context)
{
    VLevelRecordBuilder r(run.GetPoints(), 85, context, *context.situation, false);
    r.Set(RoundHalfUp(r.LargerMagnitude()), RoundedExtent(r.RunLength()));
    r.Data().norm = 75.0;
    // Level 75 always limits the restriction to 0, with no condition checked.
    r.Restriction().LimitTo(VSpeed(0));
    MarkOnObject(r, context);
    return std::make_shared<VLevel75Overstep>(r.TakeData());
}

std::shared_ptr<VLevelOnStraightOverstep> MakeLevelOnStraightOverstep(const VExcess& run,
                                                                      const VWaveContext& context)
{
    VLevelRecordBuilder r(run.GetPoints(), 10082, context, *context.situation, true);
    // The extent is rounded up with no lower bound: 4.2 m gives 5, and a run whose ends coincide
    // gives 0.
    r.Set(RoundHalfUp(r.LargerMagnitude()), std::ceil(r.RunLength()));
    // Always a doubtful mark; no rule here changes the restriction.
    r.SetCloseToLimit(true);
    return std::make_shared<VLevelOnStraightOverstep>(r.TakeData());
}

std::shared_ptr<VPassportLevelOverstep> MakePassportLevelOverstep(const VExcess& run, const VLevelContext& context)
{
    VLevelRecordBuilder r(run.GetPoints(), 76, context, *context.situation, true);
    const double length = r.RunLength();
    double extent = std::ceil(length);
    // Method 1 trims the extent on circular parts. For a 30 m run whose passport element is
    // circular and 25 m long and whose working element is straight, min(25, 30) gives 25.
    if (context.level.passportLevelLengthMethod == 1) {
        // On a circular part the deviation counts at most the shorter of the
        // two circular elements.
        const VLevelSituation& levels = *context.levels;
        // Both element kinds are read at the builder's coordinate, not at the run's ends.
        const double p = r.GetCoord();
        const double passport =
            levels.GetPassportLevelElementKind(p) == 3 ? levels.GetPassportLevelSegmentLength(p) : length;
        const double working = levels.GetLevelElementKind(p) == 3 ? levels.GetLevelSegmentLength(p) : length;
        extent = std::ceil(std::min(passport, working));
    }
    r.Set(RoundHalfUp(r.LargerMagnitude()), extent);
    // Flagged when the level, judged at the permitted speeds with base 0, fails the passport
    // condition, or when the extent is under 20 m.
    if (!VPassportLevelCondition(r.GetPrkSpeeds(), 0).Check(r.GetValue(), extent) || extent < 20)
        r.SetCloseToLimit(true);
    return std::make_shared<VPassportLevelOverstep>(r.TakeData());
}

std::shared_ptr<VReverseLevelOverstep> MakeReverseLevelOverstep(const VExcess& run, const VWaveContext& context)
{
    VLevelRecordBuilder r(run.GetPoints(), 77, context, *context.situation, false);
    // Uses the largest value with its sign rather than the larger magnitude; its absolute value is
    // taken just below.
    r.Set(RoundHalfUp(r.GetMaxValue()), RoundedExtent(r.RunLength()));
    const double d = std::fabs(r.GetValue());
    // Longer means over 5 m. A 30 mm level over 6 m is limited to 15 km/h, a 45 mm level over 6 m
    // is limited to 0, and 30 mm over 5 m only gets "?".
    const bool longer = r.GetLength() > 5;
    if (d > 40 && longer)
        r.Restriction().LimitTo(VSpeed(0));
    else if (d > 20 && longer)
        r.Restriction().LimitTo(VSpeed(15));
    else
        r.AddComment(L"?");
    MarkOnObject(r, context);
    return std::make_shared<VReverseLevelOverstep>(r.TakeData());
}
