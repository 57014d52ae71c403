/*
 * Checks the norms and line values that VSituation derives from passport records and working zero
 * lines: radius and sign, curve side, level and gauge bases near a change of norm, the unbalanced
 * acceleration norm near a speed step, the curve rules that depend on sleeper type and speed, wear
 * and rail corrections, and saving the lines to point files. Index, PlanCurve and LevelCurve build
 * passport records in the shapes the tests need. The fixture publishes the instruction and two
 * switches before each test. Several tests publish other values partway through, and the same
 * situation object then answers differently, so these queries read the published options at the
 * time of the call.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "calclib/geometry/zeroline.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace situation_norms_test {

using namespace situation_testing;

namespace {

// Builds a straight-track index record holding one value over [base, end], used for the norms, the
// straight thread and the gauge.
VAprinfoIndexRecord Index(double base, double end, int32_t value)
{
    VAprinfoIndexRecord r;
    r.base = base;
    r.end = end;
    r.value = value;
    return r;
}

// A passport plan curve with the plan value (50000 / R) on its circular part.
VAprinfoPlanCurve PlanCurve(double base, double end, double value)
{
    VAprinfoPlanCurve curve;
    curve.isThere = true;
    curve.base = base;
    curve.end = end;
    // The labels make a trapezoid with 50 m ramps, e.g. PlanCurve(1000, 1200, v) rises over
    // 1000–1050, stays at v over 1050–1150 and falls to zero at 1200.
    for (auto [x, v] : {std::pair{base, 0.0}, {base + 50, value}, {end - 50, value}, {end, 0.0}}) {
        VAprinfoCrvLabel label;
        label.coord = x;
        label.value = static_cast<float>(v);
        curve.labels.push_back(label);
    }
    return curve;
}

// Same trapezoid as PlanCurve, but as a passport level curve; the value is the elevation on the
// flat part.
VAprinfoLevelCurve LevelCurve(double base, double end, double value)
{
    VAprinfoLevelCurve curve;
    curve.isThere = true;
    curve.base = base;
    curve.end = end;
    for (auto [x, v] : {std::pair{base, 0.0}, {base + 50, value}, {end - 50, value}, {end, 0.0}}) {
        VAprinfoCrvLabel label;
        label.coord = x;
        label.value = static_cast<float>(v);
        curve.labels.push_back(label);
    }
    return curve;
}

// scope_ is a member, so it exists before SetUp publishes the three options.
class SituationNorms : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦП-617");
        SetDetectOption(L"ENABLE_PRJ", L"Да");
        SetDetectOption(L"USE_P50_CORRECTION", L"Да");
    }
    SituationScope scope_;
};

}  // namespace

TEST_F(SituationNorms, RadiusFromThePassportPlanLine)
{
    VAprinfo a = MakeAprinfo();
    a.crvPassport.curvePlanList.Add(PlanCurve(1000, 1200, 14.017381553125878));
    const VSituation s(a);
    // 10 mm on the measuring chord: 50000 / 14.0173... = 3567 m.
    EXPECT_NEAR(10.0, s.GetPassportPlanZeroLine(1100), 1e-5);
    // 50000 / 14.0173815... gives 3567 m; away from any curve, including at a negative coordinate,
    // the radius is 50000.
    EXPECT_EQ(3567.0, s.GetCurveRadius(1100));
    EXPECT_EQ(3567.0, s.GetPassportCurveRadius(1100));
    EXPECT_EQ(50000.0, s.GetCurveRadius(3000));
    EXPECT_EQ(50000.0, s.GetCurveRadius(-7000));
    EXPECT_EQ(1, s.GetPassportPlanSign(1100));
    // The ramp's break point at 1050 lies inside [1040, 1060], but only for the curve's own sign
    // 1.
    EXPECT_TRUE(s.HasPassportPlanBreakPoint(VInterval(1040, 1060, true, true), 1));
    EXPECT_FALSE(s.HasPassportPlanBreakPoint(VInterval(1040, 1060, true, true), -1));

    // The working line keeps its sign in the radius.
    VSituation w(a);
    w.SetWorkingPlanLine(VZeroLine(VPointList{{1000, 0}, {1050, -10}, {1150, -10}, {1200, 0}}));
    EXPECT_EQ(-3567.0, w.GetZeroLineRadius(1100));
    EXPECT_EQ(50000.0, w.GetZeroLineRadius(3000));
    EXPECT_EQ(-10.0, w.GetPlanZeroLine(1100));
    EXPECT_NEAR(-14.017381553125878, w.GetSymmetricPlanZeroLine(1100), 1e-9);
    EXPECT_EQ(-1, w.GetPlanSign(1100));
    // Kind 3 is the flat stretch 1050–1150 and kind 2 is the ramp 1000–1050, as the segment range
    // that follows confirms.
    EXPECT_EQ(3, w.GetPlanElementKind(1100));
    EXPECT_EQ(2, w.GetPlanElementKind(1020));
    const VInterval range = w.GetPlanSegmentRange(1100);
    EXPECT_EQ(1050.0, range.begin);
    EXPECT_EQ(1150.0, range.end);
    // All four points of the working line lie inside [900, 1300].
    EXPECT_EQ(4, w.CountPlanBreakPoints(VInterval(900, 1300, true, true)));
}

TEST_F(SituationNorms, CurveSideRules)
{
    VAprinfo a = MakeAprinfo();
    // Marks 4000–5000 as straight thread -1, which overrides the sign taken from the plan line
    // there.
    a.threadStraightList.Add(Index(4000, 5000, -1));
    VSituation s(a);
    s.SetWorkingPlanLine(VZeroLine(VPointList{{1000, 0}, {1050, -20}, {1150, -20}, {1200, 0}}));
    EXPECT_EQ(1, s.GetCurveSide(1100));  // below 0
    s.SetWorkingPlanLine(VZeroLine(VPointList{{1000, 0}, {1050, 20}, {1150, 20}, {1200, 0}}));
    EXPECT_EQ(-1, s.GetCurveSide(1100));  // above 0
    EXPECT_EQ(1, s.GetCurveSide(3000));   // no straight-thread record
    EXPECT_EQ(-1, s.GetCurveSide(4500));  // the straight thread
    EXPECT_EQ(0, s.GetCurveSide(6000));   // outside the direction
}

// The straight-track level norm steps from 0 to 30 mm at 3000 m.
TEST_F(SituationNorms, LevelBaseAroundANormStep)
{
    VAprinfo a = MakeAprinfo();
    a.nlevelStraightList.Add(Index(0, 3000, 0));
    a.nlevelStraightList.Add(Index(3000, 5000, 30));
    VSituation s(a);
    // The expected bases ramp up from the step: 0 up to 3000, 15 at 3005 and 30 from 3010, i.e. 3
    // mm per metre over the ten metres after it.
    const struct {
        double x;
        double base;
    } cases[] = {{2990, 0}, {2999, 0}, {3000, 0}, {3005, 15}, {3010, 30}, {3050, 30}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.base, s.GetLevelZero(c.x)) << c.x;
        EXPECT_DOUBLE_EQ(c.base, s.GetPassportLevelZero(c.x)) << c.x;
    }

    // A line value outside the band between 0 and the base overrides it; one
    // inside it does not.
    s.SetWorkingLevelLine(VZeroLine(VPointList{{2900, 40}, {3100, 40}}));
    EXPECT_DOUBLE_EQ(40, s.GetLevelZero(3005));
    s.SetWorkingLevelLine(VZeroLine(VPointList{{2900, 10}, {3100, 10}}));
    EXPECT_DOUBLE_EQ(15, s.GetLevelZero(3005));
    // A line against the norm's sign cancels the norm: its own value stands.
    s.SetWorkingLevelLine(VZeroLine(VPointList{{2900, -20}, {3100, -20}}));
    EXPECT_DOUBLE_EQ(-20, s.GetLevelZero(3005));
    // The passport line was not touched.
    EXPECT_DOUBLE_EQ(15, s.GetPassportLevelZero(3005));
}

TEST_F(SituationNorms, LevelLineValues)
{
    VAprinfo a = MakeAprinfo();
    a.crvPassport.curveLevelList.Add(LevelCurve(1000, 1200, 74.6));
    VSituation s(a);
    // 74.6 is rounded to 75, and the passport segment length of 100 is the flat part 1050–1150.
    EXPECT_EQ(75.0, s.GetCurveLevel(1100));
    EXPECT_EQ(75.0, s.GetPassportRoundedLevel(1100));
    EXPECT_EQ(3, s.GetPassportLevelElementKind(1100));
    EXPECT_EQ(100.0, s.GetPassportLevelSegmentLength(1100));
    EXPECT_EQ(0.0, s.GetCurveLevel(3000));
    s.SetWorkingLevelLine(VZeroLine(VPointList{{1000, 0}, {1040, -60.4}, {1160, -60.4}, {1200, 0}}));
    // The working line gives a rounded magnitude of 60 with the sign kept apart (-1); its ramp
    // 1000–1040 is 40 m long.
    EXPECT_EQ(60.0, s.GetRoundedLevel(1100));
    EXPECT_DOUBLE_EQ(-60.4, s.GetLevelZeroLine(1100));
    EXPECT_EQ(-1, s.GetLevelSign(1100));
    EXPECT_EQ(2, s.GetLevelElementKind(1020));
    EXPECT_EQ(40.0, s.GetLevelSegmentLength(1020));
    EXPECT_EQ(4, s.CountLevelBreakPoints(VInterval(900, 1300, true, true)));
    EXPECT_EQ(75.0, s.GetCurveLevel(1100));  // still the passport's
}

// 100 km/h up to 2000 m (its end included), 160 km/h after it.
TEST_F(SituationNorms, UnbalancedAccelerationNormAroundASpeedStep)
{
    VAprinfo a = MakeAprinfo();
    // The default speeds are dropped so that the only step is the one at 2000.
    a.speedList.records.clear();
    a.speedList.Add(Speed(0, 2000, 100, 80));
    VAprinfoSpeedRecord fast = Speed(2000, 5000, 160, 90);
    fast.spd = VSpeeds(VSpeed(100), VSpeed(80), VSpeed(160));
    a.speedList.Add(fast);
    VSituation s(a);
    EXPECT_DOUBLE_EQ(25, s.GetAnpNorm(1000));
    EXPECT_DOUBLE_EQ(25, s.GetAnpNorm(1980));
    // The 21 points 1 m apart around 1994.5 run from 1984.5 to 2004.5: 16 fall at or below 2000
    // (norm 25) and 5 above it (norm 35), giving (16·25 + 5·35) / 21 ≈ 27.38.
    EXPECT_DOUBLE_EQ((16 * 50 + 5 * 70) / 21.0 / 2, s.GetAnpNorm(1994.5));
    EXPECT_NEAR(27.38, s.GetAnpNorm(1994.5), 0.005);
    EXPECT_DOUBLE_EQ(35, s.GetAnpNorm(3000));
    // Passenger and freight only: the 160 km/h of category 2 does not count.
    EXPECT_DOUBLE_EQ(25, s.GetAnpNormPassFreight(1994.5));
    EXPECT_DOUBLE_EQ(25, s.GetAnpNormPassFreight(3000));
    // Outside every speed record no speed is set: the base of 30 m.
    EXPECT_DOUBLE_EQ(15, s.GetAnpNorm(8000));
}

// A 700 m curve with category 2 at 70 km/h.
TEST_F(SituationNorms, PrjCurveRules)
{
    // Both curves have a radius of 700 m. The curve at 1000 lies on sleeper type 2 and the one at
    // 3000 on type 1, and category 2 runs at 70 km/h everywhere.
    VAprinfo a = MakeAprinfo();
    a.crvPassport.curvePlanList.Add(PlanCurve(1000, 1400, 50000.0 / 700));
    a.crvPassport.curvePlanList.Add(PlanCurve(3000, 3400, 50000.0 / 700));
    a.spalaList.records.clear();
    VAprinfoSpalaRecord spala;
    spala.base = 0;
    spala.end = 2000;
    spala.value = 2;
    a.spalaList.Add(spala);
    spala.base = 2000;
    spala.end = 5000;
    spala.value = 1;
    a.spalaList.Add(spala);
    for (auto& r : a.speedList.records)
        r.spd = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(70));
    VSituation s(a);
    EXPECT_EQ(700.0, s.GetCurveRadius(1200));
    EXPECT_TRUE(s.IsPrjCurve(1200));    // sleeper type 2: up to 850 m
    EXPECT_FALSE(s.IsPrjCurve(3200));   // sleeper type 1: up to 650 m
    EXPECT_FALSE(s.IsPrjCurve(2500));   // straight track

    // The same situation object, queried again under other published options, changes its answer.
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_FALSE(s.IsPrjCurve(1200));
    SetDetectOption(L"INSTRUCTION", L"ЦП-617");
    SetDetectOption(L"ENABLE_PRJ", L"Нет");
    EXPECT_FALSE(s.IsPrjCurve(1200));
    SetDetectOption(L"ENABLE_PRJ", L"Да");

    // Category 2 at 60 km/h is not above 60.
    for (auto& r : a.speedList.records)
        r.spd = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(60));
    // s was built from the earlier speeds, so a fresh situation is made from the edited passport
    // data.
    EXPECT_FALSE(VSituation(a).IsPrjCurve(1200));
}

TEST_F(SituationNorms, GaugeAndWearNorms)
{
    VAprinfo a = MakeAprinfo();
    // The gauge records form a 1520→1535 ramp over 1000–1050, stay at 1535 up to 1150 and ramp
    // back to 1520 by 1200; rail type 4 lies before 2000 and type 5 after it.
    a.nwidthStraightList.Add(Index(0, 3000, 1520));
    a.nwidthStraightList.Add(Index(3000, 5000, 1530));
    a.crvPassport.curvePlanList.Add(PlanCurve(1000, 1200, 14.017381553125878));
    VAprinfoWidthRecord width;
    width.base = 1000;
    width.end = 1050;
    width.width_begin = 1520;
    width.width_end = 1535;
    width.wear_begin = 0;
    width.wear_end = 8;
    a.crvPassport.widthList.Add(width);
    width.base = 1050;
    width.end = 1150;
    width.width_begin = width.width_end = 1535;
    width.wear_begin = width.wear_end = 8;
    a.crvPassport.widthList.Add(width);
    width.base = 1150;
    width.end = 1200;
    width.width_begin = 1535;
    width.width_end = 1520;
    width.wear_begin = 8;
    width.wear_end = 0;
    a.crvPassport.widthList.Add(width);
    a.railsType.records.clear();
    VAprinfoRailRecord rail;
    rail.base = 0;
    rail.end = 2000;
    rail.value = 4;
    a.railsType.Add(rail);
    rail.base = 2000;
    rail.end = 5000;
    rail.value = 5;
    a.railsType.Add(rail);
    const VSituation s(a);

    EXPECT_EQ(1535.0, s.GetPassportNormWidth(1100));
    // On a ramp the maximum and minimum norms are the record's two ends.
    EXPECT_EQ(1535.0, s.GetMaxNormWidth(1020));
    EXPECT_EQ(1520.0, s.GetMinNormWidth(1020));
    EXPECT_EQ(1520.0, s.GetPassportNormWidth(2500));
    // Around the change of the straight-track norm: the mean over 11 points.
    EXPECT_DOUBLE_EQ((3 * 1520 + 8 * 1530) / 11.0, s.GetPassportNormWidth(3002));
    // At 3002 the span 2997–3007 has 3 points on 1520 and 8 on 1530, so 3000 counts with the new
    // norm; at 3005.5 every point is 1530.
    EXPECT_EQ(1530.0, s.GetPassportNormWidth(3005.5));
    EXPECT_EQ(3, s.GetNormWidthElementKind(1100));

    EXPECT_EQ(8.0, s.GetWearNorm(1100));
    EXPECT_EQ(8.0, s.GetWearNorm(1010));  // taken at the curve's larger end
    EXPECT_EQ(0.0, s.GetWearNorm(3000));

    EXPECT_FALSE(s.IsGauge1520OnSpala(1100));
    EXPECT_TRUE(s.IsGauge1520OnSpala(2500));   // type 1
    EXPECT_TRUE(s.IsGauge1520OnSpala(500));    // type 3 under ЦП-617 ...
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_FALSE(s.IsGauge1520OnSpala(500));   // ... but not under the other instruction

    // The correction follows the rail type, 3 for type 4 and 5 for type 5; it is 0 outside the
    // rail records and also whenever the switch is off.
    EXPECT_EQ(3.0, s.GetP50WearCorrection(500));
    EXPECT_EQ(5.0, s.GetP50WearCorrection(2500));
    EXPECT_EQ(0.0, s.GetP50WearCorrection(6000));
    SetDetectOption(L"USE_P50_CORRECTION", L"Нет");
    EXPECT_EQ(0.0, s.GetP50WearCorrection(500));
}

// A straight-track norm that changes and changes back within the eleven
// metres is averaged although both ends of the span agree; one metre
// further the span holds no change and the norm is taken as it is.
TEST_F(SituationNorms, PassportGaugeNormAveragesAChangeAnywhereInTheSpan)
{
    VAprinfo a = MakeAprinfo();
    a.nwidthStraightList.Add(Index(0, 4000, 1520));
    a.nwidthStraightList.Add(Index(4000, 4003, 1524));
    a.nwidthStraightList.Add(Index(4003, 5000, 1520));
    const VSituation s(a);
    // At 4001 the span 3996–4006 contains the 1524 stretch. The span at 3995.5 reaches 4000.5 and
    // so sees it, while the one at 3994.5 stops at 3999.5 and the one at 4008.5 starts at 4003.5,
    // so neither does.
    const double inside = s.GetPassportNormWidth(4001);
    EXPECT_GT(inside, 1520.0);
    EXPECT_LT(inside, 1524.0);
    EXPECT_EQ(1520.0, s.GetPassportNormWidth(3994.5));
    EXPECT_GT(s.GetPassportNormWidth(3995.5), 1520.0);
    EXPECT_EQ(1520.0, s.GetPassportNormWidth(4008.5));
}

TEST_F(SituationNorms, WorkingLinesAreSavedAsPointFiles)
{
    const auto folder = std::filesystem::temp_directory_path() / "situation_norms_save";
    std::filesystem::create_directories(folder);
    VSituation s(MakeAprinfo());
    s.SetWorkingPlanLine(VZeroLine(VPointList{{1000, 0}, {1050, -20}, {1150, -20}, {1200, 0}}));
    const auto plan = folder / "zeroLinePlan.tmp";
    const auto level = folder / "zeroLineLevel.tmp";
    EXPECT_TRUE(s.SavePlanZeroLine(plan.wstring()));
    EXPECT_TRUE(s.SaveLevelZeroLine(level.wstring()));
    // 16 bytes per point: four points for the plan line, and for the level line, which was never
    // set, only the two sentinels.
    EXPECT_EQ(4u * 16u, std::filesystem::file_size(plan));
    EXPECT_EQ(2u * 16u, std::filesystem::file_size(level));  // the two sentinels
    const LogCapture log;
    // Writing into a folder that does not exist fails and logs the file name. The temporary folder
    // is removed afterwards.
    EXPECT_FALSE(s.SavePlanZeroLine((folder / "missing" / "zeroLinePlan.tmp").wstring()));
    EXPECT_TRUE(log.Contains(L"zeroLinePlan.tmp"));
    std::filesystem::remove_all(folder);
}

}  // namespace situation_norms_test
