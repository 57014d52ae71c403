/*
 * Tests the derived-overstep list. It covers the jaggy-plan degree table, plan irregularities
 * found one per half-wave of JAGGY_PLAN, bridge and switch comments, degree letters of plan and
 * profile records, and horizontal and vertical acceleration runs. The fixture builds a 500 m fake
 * data set at 0.25 m steps with one 150 km/h speed record and a constant course, which tests
 * override as needed. The Load methods read the data set and fill the list; AddJaggyPlanOversteps
 * and the Make...Data helpers are called directly with hand-built inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/geometry/planelements.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/oversteps/derivedoversteps.h"
#include "vztlib/paramtypes.h"

namespace derivedoversteps_test {

namespace {

using testing_support::VFakeDataSet;

VAprinfoSpeedRecord SpeedRecord(double base, double end, int pass)
{
    VAprinfoSpeedRecord r;
    r.base = base;
    r.end = end;
    r.spd = VSpeeds(pass, 80);
    return r;
}

const VJaggyPlanOverstep& Jaggy(const VOverstepPtr& p)
{
    // A deviation of any other class makes the reference cast throw, which fails the test.
    return dynamic_cast<const VJaggyPlanOverstep&>(*p);
}

TEST(JaggyPlanDegree, TableBounds)
{
    const struct {
        int speed;
        double length;
        double amplitude;
        int degree;
    } cases[] = {
        {150, 10, 34.9, 0},  {150, 10, 35, 1},    {150, 10, 59.9, 1},  {150, 10, 60, 2},  {150, 500, -60, 2},
        {180, 99.9, 50, 2},  {180, 100, 50, 1},   {180, 99.9, 25, 1},  {180, 100, 29.9, 0}, {180, 100, 80, 2},
        {230, 149.9, 30, 1}, {230, 149.9, 60, 2}, {230, 150, 60, 1},   {230, 150, 90, 2},
        {140, 10, 100, 0},   {251, 10, 100, 0},   {141, 10, 35, 1},    {250, 10, 30, 1},
    };
    // Each bound is probed from both sides, e.g. at 150 km/h 34.9 gives 0 and 35 gives 1. An
    // amplitude of -60 rates like 60. The length shifts the bounds at 180 and 230 km/h. Speeds of
    // 140 and 251 give 0 however large the amplitude.
    for (const auto& c : cases)
        EXPECT_EQ(GetJaggyPlanDegree(c.speed, c.length, c.amplitude), c.degree)
            << c.speed << " " << c.length << " " << c.amplitude;
}

// 500 m every 0.25 m at 150 km/h with a straight course.
class DerivedOversteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 2001 points 0.25 m apart span 0..500 m.
        ds.SetCoordinates(2001, 0.25);
        ds.EditAprinfo().speedList.Add(SpeedRecord(0, 1000, 150));
        ds.SetParameter(COURSE, [](double) { return 0.1; });
    }
    VFakeDataSet ds;
};

TEST_F(DerivedOversteps, OneDeviationPerHalfWave)
{
    // With a 50 m period and a phase of 0.1, zero crossings fall at 25k - 0.8 m for k = 1..20, off
    // the sample grid. The 500 m then hold 20 closed half-waves plus an open one after 499.2 m.
    ds.SetParameter(JAGGY_PLAN, [](double x) { return 40 * std::sin(2 * MATH_PI * x / 50 + 0.1); });
    VDerivedOverstepList list;
    ASSERT_TRUE(list.LoadJaggyPlan(ds));
    ASSERT_EQ(list.GetOversteps().size(), 20u);  // the open last half-wave is not counted
    for (const VOverstepPtr& p : list.GetOversteps()) {
        const VJaggyPlanOverstep& o = Jaggy(p);
        // An amplitude of 40 at 150 km/h lies between the table's 35 and 60 bounds, so the jaggy
        // degree is 1 while the record's own degree stays 0.
        EXPECT_EQ(o.GetJaggyDegree(), 1);
        EXPECT_EQ(o.GetDegree(), 0);
        EXPECT_EQ(o.GetDegreeText(), L"В");
        EXPECT_NEAR(std::fabs(o.GetValue()), 40, 0.05);
        EXPECT_EQ(o.GetType() & 0xFFFF, 10013u);
        EXPECT_GT(o.GetSteepestSlope(), 0);
    }
    const VJaggyPlanOverstep& second = Jaggy(list.GetOversteps()[1]);
    // The second half-wave lies between crossings 25 m apart and below zero.
    EXPECT_NEAR(second.GetLength(), 25, 0.3);
    EXPECT_LT(second.GetValue(), 0);
    EXPECT_TRUE(list.LoadJaggyPlan(ds));  // once per data set
    EXPECT_EQ(list.GetOversteps().size(), 20u);
}

TEST_F(DerivedOversteps, NoDeviationWhereTheCourseTurns)
{
    ds.SetParameter(JAGGY_PLAN, [](double x) { return 40 * std::sin(2 * MATH_PI * x / 50 + 0.1); });
    // 21 arc minutes every 25 m.
    ds.SetParameter(COURSE, [](double x) { return 0.1 + x / 25 * 21.0 / 60 * MATH_PI / 180; });
    VDerivedOverstepList list;
    // JAGGY_PLAN is unchanged from the previous test, so the turning course alone removes every
    // half-wave.
    ASSERT_TRUE(list.LoadJaggyPlan(ds));
    EXPECT_TRUE(list.GetOversteps().empty());
}

TEST_F(DerivedOversteps, ExcludedStretchSeparatesHalfWaves)
{
    // Values are 0 on [50, 60], 45 on two plateaus, -1 beyond 120 and 1 elsewhere.
    VParameter& j = ds.SetParameter(JAGGY_PLAN, [](double x) {
        if (x >= 50 && x <= 60)
            return 0.0;
        if (x > 120)
            return -1.0;
        return (x > 10 && x < 40) || (x > 70 && x < 100) ? 45.0 : 1.0;
    });
    // Indices 200..240 are 50..60 m, the stretch that is already 0, now also marked corrupt.
    for (uint64_t i = 200; i <= 240; ++i)
        j.SetCorrupt(i, true);
    VDerivedOverstepList list;
    ASSERT_TRUE(list.LoadJaggyPlan(ds));
    ASSERT_EQ(list.GetOversteps().size(), 2u);
    const VJaggyPlanOverstep& first = Jaggy(list.GetOversteps()[0]);
    EXPECT_DOUBLE_EQ(first.GetData().begin, 0);
    // The first half-wave ends at 49.75, the last sample before the corrupt stretch, so the
    // positive plateau at 70..100 starts a second half-wave instead of extending it.
    EXPECT_DOUBLE_EQ(first.GetData().end, 49.75);
    const VJaggyPlanOverstep& second = Jaggy(list.GetOversteps()[1]);
    EXPECT_DOUBLE_EQ(second.GetData().begin, 60.25);
    // The second begins at 60.25, just after the stretch, and ends at 120.25, the first sample of
    // -1. The negative tail to 500 m stays open and is not reported.
    EXPECT_DOUBLE_EQ(second.GetData().end, 120.25);
    EXPECT_DOUBLE_EQ(second.GetValue(), 45);
}

TEST_F(DerivedOversteps, BridgeAndSwitchComments)
{
    VAprinfo& aprinfo = ds.EditAprinfo();
    VAprinfoIndexRecord bridge;
    bridge.base = 95;
    bridge.end = 105;
    bridge.value = 1;
    aprinfo.bridgeList.Add(bridge);
    VAprinfoSwitchRecord sw;
    sw.base = 120;
    sw.end = 130;
    sw.isThere = true;
    aprinfo.switchList.Add(sw);
    VDerivedOverstepList list;
    list.AddJaggyPlanOversteps(aprinfo, 100, 125, 110, 50, 1.5);  // begin on the bridge, end on the switch
    list.AddJaggyPlanOversteps(aprinfo, 300, 325, 310, 20, 1.5);  // too small
    ASSERT_EQ(list.GetOversteps().size(), 1u);
    const VJaggyPlanOverstep& o = Jaggy(list.GetOversteps()[0]);
    EXPECT_TRUE(o.IsOnBridge());
    EXPECT_TRUE(o.IsOnSwitch());
    EXPECT_FALSE(o.IsAtStation());
    // The bridge comment comes before the switch comment, and the debug string puts the degree
    // letter and a space before them.
    EXPECT_EQ(o.GetCommentText(), L"[мост] [стрелка]");
    EXPECT_EQ(o.GetDebugString(), L"В [мост] [стрелка]");
    // The slope argument is stored as given.
    EXPECT_DOUBLE_EQ(o.GetSteepestSlope(), 1.5);
}

// Plan and profile irregularities name their degrees by letter, whatever
// the record's exclusion, and describe themselves by that letter and their
// comments.
TEST(JaggyDegreeTexts, PlanAndProfile)
{
    struct Case {
        int64_t degree;
        const wchar_t* text;
    };
    // Only degrees 1 and 2 have letters; 0, 3 and -1 all give an empty text.
    const Case cases[] = {{0, L""}, {1, L"В"}, {2, L"П"}, {3, L""}, {-1, L""}};
    for (const Case& c : cases) {
        VOverstepData d;
        d.degree = c.degree;
        d.comments = {L"[мост]"};
        VJaggyPlanOverstep plan(d);
        VJaggyProfileOverstep profile(d);
        // Excluding the plan record must leave its degree text and debug string as they are.
        plan.Exclude(L"r");
        for (const VBasicOverstep* o : {static_cast<const VBasicOverstep*>(&plan), static_cast<const VBasicOverstep*>(&profile)}) {
            EXPECT_EQ(o->GetDegreeText(), c.text) << c.degree;
            // Even with an empty letter, the debug string keeps the space before the comment.
            EXPECT_EQ(o->GetDebugString(), std::wstring(c.text) + L" [мост]") << c.degree;
        }
    }
    EXPECT_EQ(VJaggyProfileOverstep().GetKind(), VOverstepKind::VJaggyProfileOverstep);
}

TEST_F(DerivedOversteps, HorizontalAccelerationRunsLongerThan10m)
{
    ds.EditAprinfo().speedList.records.clear();
    ds.EditAprinfo().speedList.Add(SpeedRecord(0, 1000, 200));
    ds.SetParameter(JAGGY_ACCELERATION_HORIZONTAL, [](double x) {
        if (x >= 100 && x < 130)
            return x < 110 ? 0.25 : -0.31;
        if (x >= 200 && x < 205)
            return 0.5;  // too short
        if (x >= 300 && x < 400)
            return 0.5;  // on a curve
        if (x >= 480)
            return 0.5;  // still open at the end
        return 0.0;
    });
    // The curve element covers 290..410 and so encloses the run at 300..400.
    VPlanElement curve;
    curve.kind = PLAN_ELEM_CURVE;
    curve.begin = 290;
    curve.end = 410;
    VPlanElemList& elements = ds.GetPlanElemList(PLAN_ELEM_LIST);
    elements.Add(curve);
    elements.SetLoaded(2001);
    VDerivedOverstepList list;
    ASSERT_TRUE(list.LoadAccelerationHorizontal(ds));
    ASSERT_EQ(list.GetOversteps().size(), 1u);
    const VBasicOverstep& o = *list.GetOversteps()[0];
    EXPECT_DOUBLE_EQ(o.GetData().begin, 100);
    // The end is 129.75, the last sample below 130. The length of 30 is 129.75 - 100 plus one 0.25
    // m step.
    EXPECT_DOUBLE_EQ(o.GetData().end, 129.75);
    // The value is the reading of largest magnitude, -0.31, not the first reading 0.25.
    EXPECT_DOUBLE_EQ(o.GetValue(), -0.31);
    EXPECT_DOUBLE_EQ(o.GetLength(), 30);
    EXPECT_EQ(o.GetType() & 0xFFFF, 20100u);
    EXPECT_EQ(o.GetKind(), VOverstepKind::VAccelerationHorizontalOverstep);
}

TEST_F(DerivedOversteps, AccelerationValueOfEqualMagnitudesIsTheSmallest)
{
    struct Case {
        double a;
        double b;
        double value;
    };
    // Equal magnitudes resolve to the negative reading; otherwise the larger magnitude wins, and
    // 0.314 is reported as 0.31. Horizontal and vertical data differ only in type.
    for (const Case c : {Case{0.31, -0.31, -0.31}, Case{0.25, -0.31, -0.31}, Case{0.314, -0.2, 0.31},
                         Case{-0.31, 0.31, -0.31}}) {
        // Three points at 100, 104 and 110.5, with the two outer ones equal.
        const VExcess run(std::deque<VPoint>{VPoint(100, c.a), VPoint(104, c.b), VPoint(110.5, c.a)});
        const VOverstepData horizontal = MakeAccelerationHorizontalData(run, ds.GetAprinfo());
        const VOverstepData vertical = MakeAccelerationVerticalData(run, ds.GetAprinfo());
        EXPECT_DOUBLE_EQ(horizontal.value, c.value) << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(vertical.value, c.value);
        EXPECT_EQ(horizontal.type, 20100u);
        EXPECT_EQ(vertical.type, 20101u);
        // A 10.5 m span gives a length of 11. The coordinate stays 104 in every case, even where
        // the largest magnitude sits at 100 and 110.5.
        EXPECT_EQ(vertical.length, 11);
        EXPECT_EQ(vertical.coord, 104);
    }
}

}  // namespace

}  // namespace derivedoversteps_test
