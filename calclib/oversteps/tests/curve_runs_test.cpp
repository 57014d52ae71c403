#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/curveconditions.h"
#include "calclib/oversteps/curvecalc.h"
#include "calclib/oversteps/testing/fakes.h"
#include "calclib/oversteps/wearoversteps.h"
#include "calclib/options/testing/optionvalues.h"

namespace curve_runs_test {

namespace {

using testing_support::FakeSwitch;
using testing_support::FakeTrackSituation;

class CurveRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        situation.Set(&VTrackSituation::GetSpeeds, VSpeeds(80, 70), -1000);
        situation.Set(&VTrackSituation::GetCurveRadius, 300, -1000);
        situation.Set(&VTrackSituation::GetZeroLineRadius, 700, -1000);
    }
    // Sets a decoding option of the rides the test starts next. A value the
    // option does not offer replaces the option by one without a list of
    // values.
    void SetDetect(const std::wstring& name, const std::wstring& value)
    {
        testing_support::SetOptionValue(detect_, name, value);
    }
    // A ride of the options set so far, with fake condition makers under
    // them.
    VRideContext Ride()
    {
        VRideContext ride = MakeRideContext(detect_, VCalcOptions());
        makers_.push_back(std::make_shared<testing_support::FakeConditionMakers>(ride.detectOptions));
        ride.conditionMakers = makers_.back().get();
        return ride;
    }
    // A curve whose side wear is `wear` on [a, b] (one sample a metre over
    // [0, 100]) and 0 elsewhere, on a ride of the options set so far.
    VCurveCalc WearCurve(const std::vector<std::pair<std::pair<int, int>, double>>& stretches);

    FakeTrackSituation situation;

private:
    VDetectOptions detect_;
    std::vector<std::shared_ptr<const VConditionMakers>> makers_;
};

VCurveSample Sample(double x, double curvature = 0, double level = 0)
{
    VCurveSample s;
    s.position = VPoint(x, 0);
    s.curvatureA = s.curvatureB = VPoint(x, curvature);
    s.levelA = s.levelB = VPoint(x, level);
    s.sideWear = VPoint(x, 0);
    s.summaryWear = VPoint(x, 0);
    return s;
}

// ANP of 1.0 at 80 km/h.
const double kAnpOne = 650000.0 / 6400;

std::vector<std::pair<double, double>> Spans(const std::deque<VExcessPtr>& runs)
{
    std::vector<std::pair<double, double>> spans;
    for (const VExcessPtr& r : runs)
        spans.emplace_back(r->GetBegin(), r->GetEnd());
    return spans;
}

VCurveCalc CurveRuns::WearCurve(const std::vector<std::pair<std::pair<int, int>, double>>& stretches)
{
    VCurveCalc run(Ride());
    for (int x = 0; x <= 100; ++x) {
        VCurveSample s = Sample(x);
        for (const auto& [span, wear] : stretches)
            if (x >= span.first && x <= span.second)
                s.sideWear.value = wear;
        run.samples.push_back(s);
    }
    return run;
}

TEST_F(CurveRuns, SpeedByTheChosenAlgorithm)
{
    situation.SetAs<VSpeeds>(&VTrackSituation::GetSpeed, VSpeeds(70, 50), FakeTrackSituation::From(-1000));
    situation.Set(&VTrackSituation::GetMinSpeeds, VSpeeds(40, 30));
    EXPECT_EQ(GetCategorySpeedBy(1, 10, 0, situation), VSpeed(80));
    EXPECT_EQ(GetCategorySpeedBy(2, 10, 1, situation), VSpeed(50));
    EXPECT_EQ(GetCategorySpeedBy(3, 10, 0, situation), VSpeed(40));
    EXPECT_EQ(GetCategorySpeedBy(0, 10, 1, situation), VSpeed(30));
    EXPECT_EQ(GetTapSpeedsBy(2, 10, situation), VSpeeds(80, 70));
    EXPECT_EQ(GetTapSpeedsBy(7, 10, situation), VSpeeds(40, 30));
    // The default of the tuning value is 1.
    EXPECT_EQ(VCurveCalc(Ride()).GetCategorySpeed(10, 0, situation), VSpeed(80));
}

TEST_F(CurveRuns, LevelOfTheCurve)
{
    EXPECT_EQ(VCurveCalc(Ride()).GetLevel(situation), 0);
    situation.Set(&VTrackSituation::GetZeroLineLevel, 120, 50);
    VCurveCalc run(Ride());
    run.samples = {Sample(0), Sample(120)};
    EXPECT_EQ(run.GetLevel(situation), 120);  // at the middle, 60 m
    run.samples = {Sample(0), Sample(90)};
    EXPECT_EQ(run.GetLevel(situation), 0);
}

TEST_F(CurveRuns, AnpExcessesLeaveTheOpenRunOut)
{
    VCurveCalc run(Ride());
    for (int x = 0; x <= 100; ++x) {
        const bool high = (x >= 20 && x <= 40) || (x >= 50 && x <= 55) || x >= 80;
        run.samples.push_back(Sample(x, high ? kAnpOne : 0));
    }
    run.samples[30].curvatureA.corrupt = true;  // passed over, the run goes on
    run.samples[30].curvatureB.corrupt = true;
    // 1.0 is above the horizontal limit 0.9; the 5 m run is too short, the
    // run from 80 m lasts to the end.
    EXPECT_EQ(Spans(run.FindAnpExcesses(0, situation)), (std::vector<std::pair<double, double>>{{20, 40}}));
    run.sign.Add(-1);  // turned round, still beyond the limit in magnitude
    EXPECT_EQ(run.FindAnpExcesses(0, situation).size(), 1u);
    // No speed for category 4: no points.
    EXPECT_TRUE(run.FindAnpExcesses(4, situation).empty());
}

// The horizontal limit follows the zero line's radius along the run: for
// category 4 it is 0.9 below 1600 m and 1.0 from 1600 m, so 0.95 exceeds it
// only where the radius is small.
TEST_F(CurveRuns, AnpLimitFollowsTheRadiusAlongTheRun)
{
    VSpeeds speeds(80, 70);
    speeds.SetSpeed(4, VSpeed(80));
    situation.Set(&VTrackSituation::GetSpeeds, speeds, -1000);
    situation.Set(&VTrackSituation::GetZeroLineRadius, 1000, -1000);
    situation.Set(&VTrackSituation::GetZeroLineRadius, 2000, VInterval(30, 60, true, false));
    VCurveCalc run(Ride());
    for (int x = 0; x <= 100; ++x)
        run.samples.push_back(Sample(x, x <= 80 ? 0.95 * kAnpOne : 0));
    EXPECT_EQ(Spans(run.FindAnpExcesses(4, situation)), (std::vector<std::pair<double, double>>{{0, 29}, {60, 80}}));
}

TEST_F(CurveRuns, AnpHorizontalLimitOfTheFastElectricTrains)
{
    SetDetect(L"LST_ANP_NORMA", L"0.9");
    EXPECT_FALSE(VAnpHorizontalCondition(*Ride().detectOptions, 6, 500).Check(1.1, 0));
    EXPECT_TRUE(VAnpHorizontalCondition(*Ride().detectOptions, 6, 500).Check(-1.11, 0));
    EXPECT_TRUE(VAnpHorizontalCondition(*Ride().detectOptions, 6, 400).Check(0.91, 0));
    EXPECT_FALSE(VAnpHorizontalCondition(*Ride().detectOptions, 0, 500).Check(0.9, 0));
}

TEST_F(CurveRuns, PsiExcessesKeepTheRunOpenAtTheEnd)
{
    // ANP from 0 to 2 over 60 m at 80 km/h: the centred PSI over the 30 m
    // base (or what of it lies on the run behind the sample) is
    // 2/60 * 80 / 3.6 = 0.74 up to 44 m, the last sample with one beyond
    // 15 m ahead.
    VCurveCalc run(Ride());
    for (int x = 0; x <= 60; ++x)
        run.samples.push_back(Sample(x, 2 * kAnpOne * x / 60));
    EXPECT_EQ(Spans(run.FindPsiExcesses(0, situation)), (std::vector<std::pair<double, double>>{{0, 44}}));
    EXPECT_NEAR(run.FindPsiExcesses(0, situation).front()->GetMaxValue(), 0.74, 1e-12);
    // Category 8 has the limit 0.9.
    VSpeeds speeds = situation.GetSpeeds(0);
    speeds.SetSpeed(8, 80);
    situation.Set(&VTrackSituation::GetSpeeds, speeds, -1000);
    EXPECT_TRUE(run.FindPsiExcesses(8, situation).empty());
    // The same run travelled backwards.
    VCurveCalc back(Ride());
    back.samples.assign(run.samples.rbegin(), run.samples.rend());
    EXPECT_EQ(Spans(back.FindPsiExcesses(0, situation)), (std::vector<std::pair<double, double>>{{60, 16}}));
    // A corrupt neighbour makes the point corrupt: it is passed over.
    run.samples[10].levelB.corrupt = true;  // the neighbour of 25 m only
    EXPECT_EQ(Spans(run.FindPsiExcesses(0, situation)), (std::vector<std::pair<double, double>>{{0, 44}}));
    run.samples[0].levelB.corrupt = true;
    EXPECT_EQ(Spans(run.FindPsiExcesses(0, situation)), (std::vector<std::pair<double, double>>{{16, 44}}));
}

TEST_F(CurveRuns, WearConditions)
{
    const struct {
        const wchar_t* instruction;
        const wchar_t* over15;
        int64_t degree;
        double value;
        VSpeeds speeds;
        double radius;
        int32_t railType;
        bool holds;
    } cases[] = {
        // "ЦП-617": the degree plays no part.
        {L"ЦП-617", L"Да", 4, 19, VSpeeds(41, 30), 1000, 4, true},
        {L"ЦП-617", L"Да", 0, 19, VSpeeds(40, 30), 1000, 4, false},
        {L"ЦП-617", L"Да", 4, 18, VSpeeds(70, 60), 300, 0, false},
        {L"ЦП-617", L"Да", 4, 18, VSpeeds(71, 60), 300, 0, true},
        {L"ЦП-617", L"Да", 4, 18, VSpeeds(70, 61), 300, 0, true},
        {L"ЦП-617", L"Да", 4, 18, VSpeeds(71, 61), 351, 0, false},
        {L"ЦП-617", L"Да", 4, 18, VSpeeds(81, 61), 351, 0, true},
        {L"ЦП-617", L"Да", 4, 13, VSpeeds(200, 90), 300, 4, false},
        {L"ЦП-617", L"Да", 4, 13.5, VSpeeds(200, 90), 300, 4, true},  // rounds to 14
        // "ЦДИ-436/р".
        {L"ЦДИ-436/р", L"Да", 3, 16, VSpeeds(), 0, 0, true},
        {L"ЦДИ-436/р", L"Да", 3, 15.4, VSpeeds(), 0, 0, false},
        {L"ЦДИ-436/р", L"Нет", 3, 17, VSpeeds(), 0, 0, false},
        {L"ЦДИ-436/р", L"Нет", 3, 17.5, VSpeeds(), 0, 0, true},
        {L"ЦДИ-436/р", L"Да", 0, 21, VSpeeds(41, 30), 0, 0, true},
        {L"ЦДИ-436/р", L"Да", 1, 21, VSpeeds(40, 30), 0, 0, false},
        {L"ЦДИ-436/р", L"Да", 2, 20, VSpeeds(100, 90), 0, 0, false},
        // Degree 4 above the side-wear norm of the speeds and radius (18 mm
        // at 61-100 km/h on 350 m or less, 20 at 51-80 above it), none at
        // 50 km/h or less.
        {L"ЦДИ-436/р", L"Да", 4, 18, VSpeeds(100, 90), 300, 0, false},
        {L"ЦДИ-436/р", L"Да", 4, 18.5, VSpeeds(100, 90), 300, 0, true},
        {L"ЦДИ-436/р", L"Да", 4, 20, VSpeeds(75, 60), 400, 0, false},
        {L"ЦДИ-436/р", L"Да", 4, 20.5, VSpeeds(75, 60), 400, 0, true},
        {L"ЦДИ-436/р", L"Да", 4, 100, VSpeeds(50, 40), 300, 0, false},
        // Any other instruction.
        {L"ЦП-515", L"Да", 0, 100, VSpeeds(100, 90), 300, 0, false},
    };
    for (const auto& c : cases) {
        SetDetect(L"INSTRUCTION", c.instruction);
        SetDetect(L"SHOW_WEAR_OVER_15MM", c.over15);
        EXPECT_EQ(VWearCondition(Ride().settings, c.degree, c.speeds, c.radius, c.railType).Check(c.value, 0), c.holds)
            << c.value << " " << c.degree;
    }
}

TEST_F(CurveRuns, WearLadders)
{
    VSpeeds s(80, 70);
    s = NextLowerWearSpeeds(s, false);
    EXPECT_EQ(s, VSpeeds(70, 60));
    s = NextLowerWearSpeeds(s, false);
    EXPECT_EQ(s, VSpeeds(40, 40));
    EXPECT_EQ(NextLowerWearSpeeds(s, false), s);
    EXPECT_EQ(NextLowerWearSpeeds(VSpeeds(90, 50), false), VSpeeds(80, 50));

    std::vector<int32_t> high;
    // The first step lowers the passenger speed only.
    for (VSpeeds t(160, 90, 90, 250); high.size() < 10; t = NextLowerWearSpeeds(t, true))
        high.push_back(t.GetSpeed(4).GetValue());
    EXPECT_EQ(high, (std::vector<int32_t>{250, 250, 200, 140, 100, 80, 60, 50, 50, 50}));
    EXPECT_EQ(NextLowerWearSpeeds(VSpeeds(), true), VSpeeds());
}

TEST_F(CurveRuns, WearDeviationOfARun)
{
    SetDetect(L"INSTRUCTION", L"ЦП-617");
    const VCurveCalc curve = WearCurve({{{10, 30}, 24.6}, {{20, 20}, 26}});
    const std::deque<VExcessPtr> runs = curve.FindWearExcesses(situation, 4);
    ASSERT_EQ(runs.size(), 1u);
    const auto wear = MakeWearOverstep(*runs.front(), -1, situation, Ride());
    EXPECT_EQ(wear->GetType(), 33u);
    EXPECT_EQ(wear->GetExactCoord(), 20);  // at the largest value
    EXPECT_EQ(wear->GetLength(), 20);
    EXPECT_EQ(wear->GetWayCoord(), VWayCoord(1, 20));
    EXPECT_EQ(wear->GetPrkSpeeds(), VSpeeds(80, 70));
    // Lowered along the ladder to 40/40, where 25 mm is no deviation; the
    // value is then the largest that is none there.
    EXPECT_EQ(wear->GetRestrictedSpeeds(), VSpeeds(40, 40));
    EXPECT_EQ(wear->GetValue(), 26);
    EXPECT_TRUE(wear->RestrictsSpeed());
    EXPECT_TRUE(wear->HasComment(L"R=300 ", false));
    EXPECT_FALSE(wear->IsExcluded());
    EXPECT_EQ(MakeWearOverstep(*runs.front(), 1, situation, Ride())->GetType(), 34u);
    EXPECT_EQ(MakeWearOverstep(*runs.front(), 0, situation, Ride())->GetType(), 4u);

    // On a straight by the passport, the working plan line's radius (its
    // sign dropped); at a switch no restriction: close to the limit.
    situation.Set(&VTrackSituation::GetCurveRadius, 50000, -1000);
    situation.Set(&VTrackSituation::GetZeroLineRadius, -1200, -1000);
    situation.objects.push_back(FakeSwitch(VInterval(25, 26, true, true)));
    VCurveCalc single = WearCurve({{{10, 10}, 25}});
    const auto atSwitch = MakeWearOverstep(*single.FindWearExcesses(situation, 0).front(), 0, situation, Ride());
    EXPECT_EQ(atSwitch->GetLength(), 1);
    EXPECT_EQ(atSwitch->GetPassportRadius(), 1200);
    EXPECT_TRUE(atSwitch->HasComment(L"R=1200 ", false));
    situation.objects.front().range = VInterval(5, 15, true, true);
    const auto onSwitch = MakeWearOverstep(*single.FindWearExcesses(situation, 0).front(), 0, situation, Ride());
    EXPECT_TRUE(onSwitch->HasComment(L"стр.", false));
    EXPECT_FALSE(onSwitch->RestrictsSpeed());
    EXPECT_EQ(onSwitch->GetExclusionReason(), L"Близкое к предельному");
}

// Under "ЦДИ-436/р" the deviation keeps the side-wear norm of its speeds
// (80/70) and radius: 18 mm up to 350 m, 20 mm above.
TEST_F(CurveRuns, WearDeviationKeepsTheSideWearNorm)
{
    SetDetect(L"INSTRUCTION", L"ЦДИ-436/р");
    const VCurveCalc curve = WearCurve({{{10, 30}, 24.6}, {{20, 20}, 26}});
    const std::deque<VExcessPtr> runs = curve.FindWearExcesses(situation, 4);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(MakeWearOverstep(*runs.front(), -1, situation, Ride())->GetNorm(), 18);
    situation.Set(&VTrackSituation::GetCurveRadius, 400, -1000);
    EXPECT_EQ(MakeWearOverstep(*runs.front(), -1, situation, Ride())->GetNorm(), 20);
}

// The wear condition follows the place along the run: under "ЦДИ-436/р"
// 19 mm is beyond the 18 mm norm up to a radius of 350 m, within the 20 mm
// above it.
TEST_F(CurveRuns, WearConditionFollowsTheRadiusAlongTheRun)
{
    SetDetect(L"INSTRUCTION", L"ЦДИ-436/р");
    const VCurveCalc curve = WearCurve({{{10, 30}, 19}});
    EXPECT_EQ(Spans(curve.FindWearExcesses(situation, 4)), (std::vector<std::pair<double, double>>{{10, 30}}));
    situation.Set(&VTrackSituation::GetCurveRadius, 400, VInterval(20, 25, true, false));
    EXPECT_EQ(Spans(curve.FindWearExcesses(situation, 4)),
              (std::vector<std::pair<double, double>>{{10, 19}, {25, 30}}));
}

TEST_F(CurveRuns, WearRunsAreClosedByCorruptSamples)
{
    SetDetect(L"INSTRUCTION", L"ЦП-617");
    VCurveCalc curve = WearCurve({{{10, 30}, 25}, {{60, 70}, 15.6}});
    curve.samples[20].sideWear.corrupt = true;
    EXPECT_EQ(Spans(curve.FindWearExcesses(situation, 0)),
              (std::vector<std::pair<double, double>>{{10, 19}, {21, 30}, {60, 70}}));
    // Above 15 mm, rounded: 15.6 is 16; exactly 15 never starts a run.
    EXPECT_EQ(Spans(curve.FindWearOver15()),
              (std::vector<std::pair<double, double>>{{10, 19}, {21, 30}, {60, 70}}));
    EXPECT_TRUE(WearCurve({{{10, 30}, 15.0}, {{40, 50}, 15.4}}).FindWearOver15().empty());
    // The summary wear has its own runs.
    for (VCurveSample& s : curve.samples)
        s.summaryWear.value = s.GetCoord() >= 80 ? 30 : 0;
    EXPECT_EQ(Spans(curve.FindSummaryWearExcesses(situation, 4)),
              (std::vector<std::pair<double, double>>{{80, 100}}));
}

TEST_F(CurveRuns, WearDeviationsOfACurve)
{
    SetDetect(L"INSTRUCTION", L"ЦП-617");
    SetDetect(L"SHOW_WEAR_OVER_15MM", L"Нет");
    SetDetect(L"FORCE_SUMMARY_WEAR", L"Нет");
    EXPECT_TRUE(VCurveCalc(Ride()).GetWearOversteps(situation).empty());

    // The degree-4 and degree-0 runs are the same stretch: one deviation.
    // Two of them in one kilometre restrict speed: one summary of both.
    situation.Set(&VTrackSituation::GetKmDivisionIndex, 7, -1000);
    const VCurveCalc curve = WearCurve({{{10, 30}, 25}, {{60, 70}, 22}});
    const std::deque<VOverstepPtr> result = curve.GetWearOversteps(situation);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0]->GetBegin(), 10);
    EXPECT_EQ(result[1]->GetBegin(), 60);
    const auto* summary = dynamic_cast<const VSummaryWearOverstep*>(result[2].get());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetType(), 97u);
    EXPECT_EQ(summary->GetMembers().size(), 2u);
    // From the members' coordinates (the first of their largest values), at
    // the worst: 25 mm against 22.
    EXPECT_EQ(summary->GetBegin(), 10);
    EXPECT_EQ(summary->GetEnd(), 60);
    EXPECT_EQ(summary->GetExactCoord(), 10);
    EXPECT_EQ(summary->GetLength(), 50);
    EXPECT_EQ(summary->GetPenalty(), 50);

    // Wear at a switch restricts nothing: no summary.
    situation.objects.push_back(FakeSwitch(VInterval(0, 100, true, true)));
    const std::deque<VOverstepPtr> atSwitch = curve.GetWearOversteps(situation);
    ASSERT_EQ(atSwitch.size(), 2u);
    EXPECT_FALSE(atSwitch[0]->RestrictsSpeed());

    // The summary wear joins with its comment when asked for; an overlapping
    // run of ordinary wear is less severe and left out.
    situation.objects.clear();
    SetDetect(L"FORCE_SUMMARY_WEAR", L"Да");
    VCurveCalc both = WearCurve({{{10, 30}, 22}});
    for (VCurveSample& s : both.samples)
        s.summaryWear.value = s.GetCoord() >= 5 && s.GetCoord() <= 35 ? 30 : 0;
    const std::deque<VOverstepPtr> forced = both.GetWearOversteps(situation);
    ASSERT_EQ(forced.size(), 2u);
    EXPECT_TRUE(forced[0]->HasComment(L"сумм.", false));
    EXPECT_EQ(forced[0]->GetBegin(), 5);
}

TEST_F(CurveRuns, WearAbove15UnderTheInstructionOf436)
{
    SetDetect(L"INSTRUCTION", L"ЦДИ-436/р");
    SetDetect(L"SHOW_WEAR_OVER_15MM", L"Да");
    SetDetect(L"FORCE_SUMMARY_WEAR", L"Да");
    // 16 mm is below every degree used for the candidates (degree 0 needs
    // more than 20): only the run above 15 mm may give a deviation.
    EXPECT_TRUE(WearCurve({{{10, 15}, 16}}).GetWearOversteps(situation).empty());  // extent 5
    const std::deque<VOverstepPtr> six = WearCurve({{{10, 16}, 16}}).GetWearOversteps(situation);
    ASSERT_EQ(six.size(), 1u);
    EXPECT_EQ(six.front()->GetLength(), 6);
    SetDetect(L"SHOW_WEAR_OVER_15MM", L"Нет");
    EXPECT_TRUE(WearCurve({{{10, 16}, 16}}).GetWearOversteps(situation).empty());
}

TEST(SummaryWear, NeedsMembers)
{
    EXPECT_THROW(MakeSummaryWearOverstep({}, MakeRideContext(VDetectOptions(), VCalcOptions())), std::invalid_argument);
}

}  // namespace

}  // namespace curve_runs_test
