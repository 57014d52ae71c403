/*
 * Builds the ANP and PSI deviation records from runs of curve samples and excesses, and runs the
 * older detector that gathers such runs itself. Every maker starts from the ride's facts
 * (NewData), fills the place, value, length, type and speeds, and, where the category's condition
 * breaks, lowers that category's restricted speed in 5 km/h steps until the value at the lowered
 * speed no longer breaks it. The detector adds a sample for each frame where the level and plan
 * element kinds are 2 and 3 in either order. Any other frame, and Finish, judge the run so far and
 * clear it.
 */
#include "calclib/detectors/anp.h"

#include <algorithm>
#include <cmath>

#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/processing.h"
#include "calclib/detectors/geometrysituation.h"
#include "calclib/detectors/recordpoints.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/anpnormtable.h"
#include "calclib/oversteps/curveconditions.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// Type codes: 19 is the old ANP, 58 is PSI (both the old and the excess maker), 56 is the mean
// ANP, 57 is the horizontal ANP and 105 is the group of means.
constexpr uint32_t kAnpType = 19;
constexpr uint32_t kPsiType = 58;
constexpr uint32_t kAnpAverageType = 56;
constexpr uint32_t kAnpHorizontalType = 57;
constexpr uint32_t kAnpAverageGroupType = 105;

double Round2(double x)
{
    return RoundTo(x, 2);
}

// The record restricts the speed of no category.
bool RestrictsNothing(const VOverstepData& d)
{
    return !d.restrictedSpeeds.IsAnyLess(d.prkSpeeds);
}

// The frame facts of the run's middle, first and last samples.
void SetRunPoints(VOverstepData& d, const VCurveCalc& run)
{
    // The middle is index size/2, so 5 samples give index 2 and 4 samples also give index 2. On an
    // empty run, at() throws before front() and back() are reached.
    SetExtremePoint(d, run.samples.at(run.samples.size() / 2).position);
    SetBeginPoint(d, run.samples.front().position);
    SetEndPoint(d, run.samples.back().position);
}

// From the first to the last sample, at the middle one.
void SetRunPlace(VOverstepData& d, const VCurveCalc& run, const VTrackSituation& situation)
{
    d.begin = run.GetFirstCoord();
    d.end = run.GetLastCoord();
    d.coord = run.GetMiddleCoord();
    d.wayCoord = situation.GetRealCoord(Round(d.coord));
    SetRunPoints(d, run);
}

VOverstepData NewData(const VGeometryContext& context)
{
    VOverstepData d;
    TakeRide(d, context.Ride());
    return d;
}

// The ride's direction and car, without the other facts of the place.
void SetRideFacts(VOverstepData& d, const VTrackSituation& situation)
{
    d.moveDirection = situation.GetMoveDirection();
    d.carOrientation = situation.GetCarOrientation();
}

void AddCurveMarks(VBasicOverstep& record, VTrainCategory category, const VGeometryContext& context)
{
    // A record that restricts no category gets its category's name as a comment. Under ЦДИ-436 a
    // record with a non-zero object kind also gets "дз".
    if (!record.GetRestrictedSpeeds().IsAnyLess(record.GetPrkSpeeds()))
        record.AddComment(GetTrainCategoryName(category));
    if (context.IsCdi436() && record.GetObjectKind() != 0)
        record.AddComment(L"дз");
}

}  // namespace

VCurveSample MakeCurveSample(const VPointExtractors& e, const VMvParameter& frame)
{
    VCurveSample s;
    s.course = e.MakeCoursePoint(0, frame);
    s.curvatureA = e.MakeCurveRichPointAnp(0, frame);
    s.levelA = e.MakeLevelPointAnp(0, frame);
    s.curvatureB = e.MakeCurveRichPointAnpMax(0, frame);
    s.levelB = e.MakeLevelPointAnpMax(0, frame);
    s.sideWear = e.MakeWearPoint(0, frame);
    s.summaryWear = e.MakeWearAboveBasePoint(0, frame);
    s.position = e.MakeCurvaturePoint(0, frame);
    s.check = e.MakeLevelPoint(0, frame);
    return s;
}

VOverstepPtr MakeAnpOverstepOld(const VCurveCalc& run, VTrainCategory category, const VGeometryContext& context)
{
    const VTrackSituation& situation = context.Situation();
    // The Talgo category 10 is held to 1.0 and every other category to 0.7, both in the loop
    // below.
    const double limit = category == 10 ? 1.0 : 0.7;
    // The record sits at a single point: begin, end and coord all take the x of the greatest ANP,
    // and its value is |y| rounded to hundredths.
    const point_t top = run.GetMaxAnpPoint(category, situation);
    VOverstepData d = NewData(context);
    d.begin = d.end = d.coord = top.x;
    const double rc = Round(d.coord);
    d.wayCoord = situation.GetRealCoord(rc);
    d.prkSpeeds = situation.GetSpeeds(rc);
    SetRunPoints(d, run);
    d.value = d.maxValue = d.minValue = Round2(std::fabs(top.y));
    // The length is the run length rounded down, unlike the other makers, which round |end -
    // begin| up.
    d.length = std::floor(run.GetLength());
    d.type = kAnpType;
    d.restrictedSpeeds = d.prkSpeeds;
    const bool holds = category == 10 ? VAnpConditionTalgo().Check(d.value, d.length)
                                      : VAnpConditionOld().Check(d.value, d.length);
    // The search runs only when the category has a permitted speed and the family's condition
    // holds. Each pass starts at the current restricted speed, so the first pass tests the
    // permitted speed itself. Example: at 120 the ANP is 0.75 > 0.7 and the length is over 20, so
    // the speed drops to 115. At 115 the ANP is 0.68, so the loop stops and the restriction is
    // 115. An unset or non-positive speed also stops it.
    if (d.prkSpeeds.GetSpeed(category).IsSet() && holds) {
        for (;;) {
            const VSpeed speed = d.restrictedSpeeds.GetSpeed(category);
            if (!speed.IsSet() || speed.GetValue() <= 0)
                break;
            const double at = Round2(std::fabs(run.GetMaxAnpPointAtSpeed(category, speed).y));
            if (!(at > limit && d.length > 20))
                break;
            d.restrictedSpeeds.ReduceSpeed(category, 5);
        }
    }
    SetRideFacts(d, situation);
    // Read before d is moved into the record, since the moved-from data can no longer be asked.
    const bool nothing = RestrictsNothing(d);
    VOverstepPtr record = category == 10 ? VOverstepPtr(std::make_shared<VAnpOverstepTalgo>(std::move(d)))
                                         : VOverstepPtr(std::make_shared<VAnpOverstepOld>(std::move(d)));
    if (nothing)
        record->AddComment(L"?");
    return record;
}

VOverstepPtr MakePsiOverstepOld(const VCurveCalc& run, VTrainCategory category, const VGeometryContext& context)
{
    const VTrackSituation& situation = context.Situation();
    VOverstepData d = NewData(context);
    SetRunPlace(d, run, situation);
    d.prkSpeeds = situation.GetSpeeds(Round(d.coord));
    d.restrictedSpeeds = d.prkSpeeds;
    // The maximum and minimum keep the unrounded |PSI|. Only the value shown is rounded to
    // hundredths.
    const double psi = std::fabs(run.GetMaxPsiPoint(category, situation).y);
    d.maxValue = d.minValue = psi;
    d.value = Round2(psi);
    d.length = std::ceil(std::fabs(d.end - d.begin));
    d.type = kPsiType;
    SetRideFacts(d, situation);
    if (category == 10)
        return std::make_shared<VPsiOverstepTalgo>(std::move(d));
    return std::make_shared<VPsiOverstepOld>(std::move(d));
}

VOverstepPtr MakeAnpAverageOverstep(const VCurveCalc& run, VTrainCategory category, const VGeometryContext& context)
{
    const VTrackSituation& situation = context.Situation();
    const VDetectOptions& options = context.Options();
    VOverstepData d = NewData(context);
    SetRunPlace(d, run, situation);
    // The permitted speeds here are the run's greatest speeds, not the speeds at the middle
    // coordinate.
    d.prkSpeeds = run.GetMaxSpeeds(situation);
    // Samples are multiplied by +1 when the run's mean sign is at least 0, else by -1. A curve
    // with mostly negative samples therefore gets a positive mean ANP.
    const double orientation = run.sign.GetMean() >= 0 ? 1.0 : -1.0;
    double sum = 0;
    int count = 0;
    for (const VCurveSample& s : run.samples) {
        const VSpeed v = run.GetCategorySpeed(s.GetCoord(), category, situation);
        // Samples with no speed of the category, or that IsAnpSampleCorrupt rejects, are left out
        // of the mean. If all are left out, count is 0 and the value is 0.
        if (!v.IsSet() || IsAnpSampleCorrupt(s, category))
            continue;
        sum += GetSampleAnp(s, category, v.GetValue()) * orientation;
        ++count;
    }
    d.value = count > 0 ? Round2(sum / count) : 0.0;
    d.length = std::ceil(std::fabs(d.end - d.begin));
    d.type = kAnpAverageType;
    d.restrictedSpeeds = d.prkSpeeds;
    // The builder serves as the record itself: the situation is set on it, the passport radius is
    // read from it, and its data is edited through Data().
    VRecordBuilder b(std::move(d));
    VBasicOverstep* record = &b;
    record->SetSituation(situation);
    const double radius = record->GetPassportRadius();
    VOverstepData& r = b.Data();
    r.norm = GetAnpAverageNorm(options, category, radius);

    // A run on a switch with a radius under 350 and a length under 30 gets neither a restriction
    // search nor a close-to-limit mark. Example: radius 300 and length 25 on a switch skip both.
    const bool shortAtSwitch = record->IsOnSwitch() && run.GetRadius(situation) < 350 && run.GetLength() < 30;
    if (!shortAtSwitch && r.prkSpeeds.GetSpeed(category).IsSet()) {
        const VAnpAverageCondition average(options, category, radius);
        // Only when the mean breaks the condition is the speed lowered, each step re-testing the
        // mean ANP at the lowered speed. Otherwise, a mean that passes the close-to-unsafe test
        // only marks the record.
        if (average.Check(r.value, 0)) {
            for (;;) {
                const VSpeed speed = r.restrictedSpeeds.GetSpeed(category);
                if (!speed.IsSet() || speed.GetValue() <= 0)
                    break;
                if (!average.Check(Round2(std::fabs(run.GetMeanAnp(category, speed, situation))), 0))
                    break;
                r.restrictedSpeeds.ReduceSpeed(category, 5);
            }
            // After the search the record moves to the run's median coordinate at the final
            // restricted speed, and wayCoord is taken anew there.
            r.coord = run.GetMedianCoord(category, r.restrictedSpeeds.GetSpeed(category), situation);
            r.wayCoord = situation.GetRealCoord(Round(r.coord));
        } else if (VAnpCloseToUnsafeCondition(options, category, radius).Check(r.value, 0)) {
            record->SetCloseToLimit(true);
        }
    }
    AddCurveMarks(*record, category, context);
    // When HasValidShare(50) fails, the record is excluded with the reason "Сбой аппаратуры" and
    // also marked "сбой".
    if (!run.HasValidShare(50)) {
        record->Exclude(L"Сбой аппаратуры");
        record->AddComment(L"сбой");
    }
    return std::make_shared<VAnpAverageOverstep>(b.TakeData());
}

namespace {

// The excess records: the horizontal ANP (57) or the PSI (58).
VOverstepPtr MakeExcessOverstep(const VExcess& excess, const VCurveCalc& run, VTrainCategory category,
                                const VGeometryContext& context, bool horizontal)
{
    const VTrackSituation& situation = context.Situation();
    const VDetectOptions& options = context.Options();
    // The excess must have points: front() and back() are taken without a check.
    const VPoint& first = excess.GetPoints().front();
    const VPoint& last = excess.GetPoints().back();
    const VPoint& middle = excess.GetMiddlePoint();
    VOverstepData d = NewData(context);
    d.begin = first.coord;
    d.end = last.coord;
    d.coord = middle.coord;
    const double rc = Round(d.coord);
    d.wayCoord = situation.GetRealCoord(rc);
    SetExtremePoint(d, middle);
    SetBeginPoint(d, first);
    SetEndPoint(d, last);
    d.value = d.maxValue = d.minValue = Round2(excess.GetMaxValue());
    d.length = std::ceil(std::fabs(d.end - d.begin));
    d.type = horizontal ? kAnpHorizontalType : kPsiType;
    d.prkSpeeds = situation.GetSpeeds(rc);
    d.restrictedSpeeds = d.prkSpeeds;
    VRecordBuilder b(std::move(d));
    VBasicOverstep* record = &b;
    record->SetSituation(situation);
    VOverstepData& r = b.Data();
    // Only the horizontal record gets a norm, taken at the passport radius. The PSI record keeps
    // the default norm.
    if (horizontal)
        r.norm = GetAnpHorizontalNorm(options, category, record->GetPassportRadius());

    if (r.prkSpeeds.GetSpeed(category).IsSet()) {
        // The horizontal condition is tested at the zero-line radius, while the loop's limit comes
        // from the curve radius at the same point.
        const bool holds = horizontal
                               ? VAnpHorizontalCondition(options, category, situation.GetZeroLineRadius(rc)).Check(r.value, 0)
                               : VPsiCondition(category).Check(r.value, 0);
        if (holds) {
            // A closed range with its ends ordered, so a run recorded with begin > end still
            // covers both ends.
            const VInterval range(std::min(r.begin, r.end), std::max(r.begin, r.end), true, true);
            const double limit = horizontal ? GetAnpHorizontalNorm(options, category, situation.GetCurveRadius(rc))
                                            : GetPsiNorm(category);
            for (;;) {
                const VSpeed speed = r.restrictedSpeeds.GetSpeed(category);
                if (!speed.IsSet() || speed.GetValue() <= 0)
                    break;
                const point_t at = horizontal ? run.GetMaxAnpPointInRange(category, speed, range)
                                              : run.GetMaxPsiPointInRange(category, speed, range);
                // The greatest value within the excess's range at the lowered speed is rounded to
                // hundredths before it is compared with the limit.
                if (!(Round2(std::fabs(at.y)) > limit))
                    break;
                r.restrictedSpeeds.ReduceSpeed(category, 5);
            }
        }
    }
    AddCurveMarks(*record, category, context);
    if (horizontal)
        return std::make_shared<VAnpHorizontalOverstep>(b.TakeData());
    return std::make_shared<VPsiOverstep>(b.TakeData());
}

}  // namespace

VOverstepPtr MakeAnpHorizontalOverstep(const VExcess& excess, const VCurveCalc& run, VTrainCategory category,
                                       const VGeometryContext& context)
{
    return MakeExcessOverstep(excess, run, category, context, true);
}

VOverstepPtr MakePsiOverstep(const VExcess& excess, const VCurveCalc& run, VTrainCategory category,
                             const VGeometryContext& context)
{
    return MakeExcessOverstep(excess, run, category, context, false);
}

VOverstepPtr MakeAnpAverageGroupOverstep(std::deque<VOverstepPtr> members, const VGeometryContext& context)
{
    // at(0) throws on an empty group before back() is reached.
    const VBasicOverstep& first = *members.at(0);
    const VBasicOverstep& last = *members.back();
    const VBasicOverstep* lead = &first;
    // The lead is the member of the greatest coordinate. On ties the earliest wins, because the
    // comparison is strict.
    for (const VOverstepPtr& m : members)
        if (m->GetCoord() > lead->GetCoord())
            lead = m.get();
    VOverstepData d = NewData(context);
    d.begin = first.GetCoord();
    d.end = last.GetCoord();
    // Unlike the other makers, the length is neither rounded nor at least 1, and wayCoord below is
    // taken at the unrounded coordinate.
    d.length = std::fabs(d.begin - d.end);
    d.dpp = lead->GetDpp();
    d.pprFrameCode = lead->GetPprFrameCode();
    d.pprFileCode = lead->GetPprFileCode();
    d.latitude = lead->GetLatitude();
    d.longitude = lead->GetLongitude();
    d.startDpp = first.GetDpp();
    d.startLatitude = first.GetLatitude();
    d.startLongitude = first.GetLongitude();
    d.endDpp = last.GetDpp();
    d.endLatitude = last.GetLatitude();
    d.endLongitude = last.GetLongitude();
    d.coord = lead->GetCoord();
    d.wayCoord = context.Situation().GetRealCoord(d.coord);
    d.value = lead->GetValue();
    d.type = kAnpAverageGroupType;
    // The members are moved into the group record.
    return std::make_shared<VAnpAverageGroupOverstep>(std::move(d), std::move(members));
}

VAnpOverstepDetectorOld::VAnpOverstepDetectorOld(const VGeometryContext& context)
    : context_(context), extractors_(context.Ride()), run_(context.Ride())
{
}

VAnpOverstepDetectorOld::~VAnpOverstepDetectorOld()
{
    // Only a detector destroyed with records still in its output writes to the log.
    if (output_.empty())
        return;
    try {
        VLog::Instance().Write(VLogRecord(L"VAnpOverstepDetectorOld: Необработанные данные на выходе", VLOG_ERROR));
    } catch (...) {
        // A destructor: a log that cannot take the record must not end the
        // program.
    }
}

void VAnpOverstepDetectorOld::Put(const std::shared_ptr<VMvParameter>& frame)
{
    // A frame with a non-finite coordinate is passed over entirely: it neither adds a sample nor
    // closes the run.
    const double x = frame->correctedAbsCoord;
    if (!std::isfinite(x))
        return;
    const int level = context_.geometry->GetLevelElementKind(x);
    const int plan = context_.geometry->GetPlanElementKind(x);
    if ((level == 2 && plan == 3) || (level == 3 && plan == 2)) {
        run_.Add(MakeCurveSample(extractors_, *frame));
        return;
    }
    // Every frame outside the mismatched stretch judges and clears the run, so a new run starts
    // only at the next mismatched frame.
    Judge();
}

void VAnpOverstepDetectorOld::Finish()
{
    Judge();
}

void VAnpOverstepDetectorOld::Judge()
{
    // An empty run, or one of 20 m or less, is only cleared.
    if (!run_.samples.empty() && run_.GetLength() > 20) {
        const VTrackSituation& situation = context_.Situation();
        const double e = std::floor(run_.GetLength());
        auto judge = [&](VTrainCategory category, const VOverstepCondition& anp) {
            // The ANP is tested signed with 0.02 added and over E + 20. The PSI below is tested by
            // its magnitude over E. Example: a length of 34.7 gives E = 34, so the ANP is tested
            // over 54.
            const double a = run_.GetMaxAnpPoint(category, situation).y;
            if (anp.Check(a + 0.02, e + 20))
                output_.push_back(MakeAnpOverstepOld(run_, category, context_));
            const double p = run_.GetMaxPsiPoint(category, situation).y;
            if (VPsiConditionOld().Check(std::fabs(p), e))
                output_.push_back(MakePsiOverstepOld(run_, category, context_));
        };
        judge(0, VAnpConditionOld());
        // Category 10 is judged only under ЦП-617 and only when the run permits a Talgo speed.
        if (context_.IsCp617() && run_.GetMaxSpeeds(situation).GetSpeed(10).IsSet())
            judge(10, VAnpConditionTalgo());
    }
    run_.Clear();
}
