/*
 * Makes the records of the summary curve assessment: cant-ramp steepness (tap), tap mismatch, the
 * per-kilometre curve summary and curve information. The run-based makers share one path. They
 * start with fresh data carrying the ride, place it from the run's first, middle and last samples,
 * fill speeds, value, length and type, then hand the data to a VRecordBuilder bound to the
 * situation for the comments and marks. The tap maker also steps its category's restriction down
 * until the steepness meets its norm. The summary takes its frame facts from its members instead
 * of from a run.
 */
#include "calclib/detectors/curverecords.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "baselib/mathlib.h"
#include "calclib/detectors/recordpoints.h"
#include "calclib/norms/tapnormtable.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

constexpr uint32_t kTapType = 59;
constexpr uint32_t kTapMismatchType = 10083;
constexpr uint32_t kSummaryCurveType = 94;
constexpr uint32_t kCurveInfoType = 95;

VOverstepData NewCurveData(const VGeometryContext& context)
{
    VOverstepData d;
    TakeRide(d, context.Ride());
    return d;
}

// From the first to the last sample, at the middle one, with the frame facts
// of the three.
void SetCurveRunPlace(VOverstepData& d, const VCurveCalc& run, const VTrackSituation& situation)
{
    // Begin and end are the run's first and last coordinates and need not be ascending; SpanOf
    // orders them where an interval is needed.
    d.begin = run.GetFirstCoord();
    d.end = run.GetLastCoord();
    d.coord = run.GetMiddleCoord();
    d.wayCoord = situation.GetRealCoord(Round(d.coord));
    // The middle sample is at index size / 2 (index 2 for both 5 and 4 samples). at() throws for a
    // run without samples.
    SetExtremePoint(d, run.samples.at(run.samples.size() / 2).position);
    SetBeginPoint(d, run.samples.front().position);
    SetEndPoint(d, run.samples.back().position);
}

void AddCategoryMarks(VBasicOverstep& record, const VCurveCalc& run, VTrainCategory category, bool restrictsNothing,
                      const VGeometryContext& context)
{
    // The category's name is written only when the record restricts nothing.
    if (restrictsNothing)
        record.AddComment(GetTrainCategoryName(category));
    if (context.IsCdi436() && record.GetObjectKind() != 0)
        record.AddComment(L"дз");
    // A run with fewer than 50 % valid samples is excluded and also marked in the comment.
    if (!run.HasValidShare(50)) {
        record.Exclude(L"Сбой аппаратуры");
        record.AddComment(L"сбой");
    }
}

VInterval SpanOf(const VCurveCalc& run)
{
    const double a = run.GetFirstCoord();
    const double b = run.GetLastCoord();
    // The interval is ordered with min and max because a run can go toward decreasing coordinates;
    // both ends are closed.
    return VInterval(std::min(a, b), std::max(a, b), true, true);
}

std::wstring NumberText(double x)
{
    std::wostringstream out;
    out << x;
    return out.str();
}

VOverstepPtr MakeCurveInfo(const VCurveCalc& plan, const VCurveCalc* level, const VGeometryContext& context)
{
    const VTrackSituation& situation = context.Situation();
    VOverstepData d = NewCurveData(context);
    SetCurveRunPlace(d, plan, situation);
    if (level != nullptr) {
        const VInterval p = SpanOf(plan);
        const VInterval l = SpanOf(*level);
        const double lower = std::max(p.begin, l.begin);
        const double upper = std::min(p.end, l.end);
        // For plan 100–300 and level 200–400, the overlap is 200–300 and the record lies at 250.
        // For plan 100–150 and level 200–300, lower 200 exceeds upper 150, so the record lies at
        // 125, the plan run's middle. Begin, end and coordinate all become this one point.
        d.begin = d.end = d.coord = lower <= upper ? (lower + upper) / 2 : (p.begin + p.end) / 2;
        d.wayCoord = situation.GetRealCoord(Round(d.coord));
    }
    d.prkSpeeds = plan.GetMaxSpeeds(situation);
    d.restrictedSpeeds = d.prkSpeeds;
    // With a level run, begin equals end here, so the length is 0. Alone, it is the plan run's
    // span rounded up.
    d.length = std::ceil(std::fabs(d.end - d.begin));
    d.type = kCurveInfoType;
    VRecordBuilder b(std::move(d));
    b.SetSituation(situation);
    const double radius = Round(plan.GetRadius(situation));
    // The cant comes from the level run when there is one, and from the plan run otherwise. All
    // three values are rounded and taken as magnitudes.
    const double cant = std::fabs(Round((level != nullptr ? *level : plan).GetLevel(situation)));
    const double wear = std::fabs(Round(plan.GetCurveInfoValue()));
    b.AddComment(L"R:" + NumberText(radius) + L" H:" + NumberText(cant) + L" И:" + NumberText(wear));
    return std::make_shared<VCurveInfoOverstep>(b.TakeData(), radius, cant, wear);
}

}  // namespace

bool VTapCondition::Check(double value, double) const
{
    // Only the magnitude is compared, and strictly, so a steepness equal to the norm passes.
    return std::fabs(value) > GetTapNorm(category_, VSpeed(speed_));
}

bool VTapMismatchCondition::Check(double value, double extent) const
{
    // Both bounds are strict: an extent of exactly 20 or a value of exactly 0.2 does not trigger.
    return std::fabs(value) > 0.2 && extent > 20;
}

VOverstepPtr MakeTapOverstep(const VCurveCalc& run, VTrainCategory category, const VGeometryContext& context)
{
    const VTrackSituation& situation = context.Situation();
    VOverstepData d = NewCurveData(context);
    SetCurveRunPlace(d, run, situation);
    // The point's x is the position used to look up the speeds; its y is the steepness, whose
    // magnitude becomes the value, rounded to 2 places.
    const point_t steepest = run.GetMaxTapPoint(category);
    d.prkSpeeds = run.GetTapSpeeds(steepest.x, situation);
    d.value = d.maxValue = d.minValue = RoundTo(std::fabs(steepest.y), 2);
    d.length = std::ceil(std::fabs(d.end - d.begin));
    d.type = kTapType;
    d.restrictedSpeeds = d.prkSpeeds;
    VRecordBuilder b(std::move(d));
    b.SetSituation(situation);
    VSpeeds& restriction = b.Data().restrictedSpeeds;
    // Lowers the category's speed in 5 km/h steps while the steepness still breaks the norm at the
    // current speed. It stops at an unset speed, at 0 or below, or once the norm holds. For
    // example, if the norm is broken at 80 and 75 but not at 70, the speed ends at 70.
    for (;;) {
        const VSpeed speed = restriction.GetSpeed(category);
        if (!speed.IsSet() || speed.GetValue() <= 0 || !VTapCondition(category, speed.GetValue()).Check(b.GetValue(), 0))
            break;
        restriction.ReduceSpeed(category, 5);
    }
    // A record counts as restricting nothing when no speed fell below the base speeds.
    AddCategoryMarks(b, run, category, !restriction.IsAnyLess(b.GetPrkSpeeds()), context);
    return std::make_shared<VTapOverstep>(b.TakeData());
}

VOverstepPtr MakeTapMismatchOverstep(const VCurveCalc& run, VTrainCategory category, const VGeometryContext& context)
{
    const VTrackSituation& situation = context.Situation();
    VOverstepData d = NewCurveData(context);
    SetCurveRunPlace(d, run, situation);
    d.prkSpeeds = run.GetMinSpeeds(situation);
    d.value = d.maxValue = d.minValue = run.GetAnpRange(category, situation);
    d.length = std::ceil(std::fabs(d.end - d.begin));
    d.type = kTapMismatchType;
    d.restrictedSpeeds = d.prkSpeeds;
    VRecordBuilder b(std::move(d));
    b.SetSituation(situation);
    // A mismatch never restricts, so the category's name is always added.
    AddCategoryMarks(b, run, category, true, context);
    // The switch exclusion is applied after the faulty-data marks, as the later Exclude call.
    if (b.IsOnSwitch()) {
        b.Exclude(L"Стрелка или уравнительный прибор");
        b.AddComment(L"стр.");
    }
    return std::make_shared<VTapMismatchOverstep>(b.TakeData());
}

VOverstepPtr MakeSummaryCurveOverstep(std::deque<VOverstepPtr> members, const VGeometryContext& context)
{
    // at(0) throws on an empty deque. The main member is the one with the greatest coordinate;
    // because the comparison is strict, the earliest member wins a tie.
    const VBasicOverstep& first = *members.at(0);
    const VBasicOverstep& last = *members.back();
    const VBasicOverstep* main = &first;
    for (const VOverstepPtr& m : members)
        if (m->GetCoord() > main->GetCoord())
            main = m.get();
    VOverstepData d = NewCurveData(context);
    // The range is taken from the first member's begin and the last member's end, so members are
    // expected in order along the track.
    d.begin = first.GetBegin();
    d.end = last.GetEnd();
    d.dpp = main->GetDpp();
    d.pprFrameCode = main->GetPprFrameCode();
    d.pprFileCode = main->GetPprFileCode();
    d.latitude = main->GetLatitude();
    d.longitude = main->GetLongitude();
    d.altitude = main->GetAltitude();
    d.time = main->GetTime();
    d.startDpp = first.GetDpp();
    d.startLatitude = first.GetLatitude();
    d.startLongitude = first.GetLongitude();
    d.startAltitude = first.GetAltitude();
    d.endDpp = last.GetDpp();
    d.endLatitude = last.GetLatitude();
    d.endLongitude = last.GetLongitude();
    d.endAltitude = last.GetAltitude();
    d.coord = main->GetCoord();
    d.wayCoord = context.Situation().GetRealCoord(d.coord);
    // The summary takes no situation texts, but it counts for the kilometre
    // its members lie on, so the kilometre stage must file it there.
    d.kmDivisionIndex = static_cast<int64_t>(context.Situation().GetKmDivisionIndex(d.coord));
    d.length = std::fabs(d.begin - d.end);
    d.type = kSummaryCurveType;
    // The smallest speeds are taken over the range with its ends ordered, whatever the direction
    // of the members.
    d.prkSpeeds = context.Situation().GetMinSpeeds(std::min(d.begin, d.end), std::max(d.begin, d.end));
    return std::make_shared<VSummaryCurveOverstep>(std::move(d), std::move(members));
}

VOverstepPtr MakeCurveInfoOverstep(const VCurveCalc& plan, const VCurveCalc& level, const VGeometryContext& context)
{
    // Both overloads share MakeCurveInfo; only this one passes a level run.
    return MakeCurveInfo(plan, &level, context);
}

VOverstepPtr MakeCurveInfoOverstep(const VCurveCalc& plan, const VGeometryContext& context)
{
    return MakeCurveInfo(plan, nullptr, context);
}
