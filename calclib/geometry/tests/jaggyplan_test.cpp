/*
 * Tests VJaggyPlan and VAccelerationHorizontal on a fake data set: 2 km of coordinates every 0.25
 * m, with a 150/80 speed record. Each test sets a PLAN_OFFSET or JAGGY_PLAN parameter, and
 * sometimes plan elements, then loads the calculation and checks its values and corrupt flags. The
 * JAGGY_PLAN_ON_CURVES option is set in SetUp and switched in one test to compare curve handling.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/jaggyplan.h"
#include "calclib/geometry/planelements.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "vztlib/paramtypes.h"
#include "calclib/options/testing/scopedoptions.h"

namespace jaggyplan_test {

namespace {

using testing_support::SetDetectOption;
using testing_support::VFakeDataSet;

// Builds a speed record over [base, end] with the given passenger and freight speeds.
VAprinfoSpeedRecord SpeedRecord(double base, double end, int pass, int freight)
{
    VAprinfoSpeedRecord r;
    r.base = base;
    r.end = end;
    r.spd = VSpeeds(pass, freight);
    return r;
}

// A ride of 2 km every 0.25 m at 150 km/h.
class JaggyPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"JAGGY_PLAN_ON_CURVES", L"Нет");
        // 8001 points at 0.25 m cover 0 to 2000 m, so index i lies at i / 4 metres; the tests
        // convert metres to indices by multiplying by 4.
        ds.SetCoordinates(8001, 0.25);
        ds.EditAprinfo().speedList.Add(SpeedRecord(0, 2000, 150, 80));
    }
    testing_support::ScopedOptions options_;

    // Appends to the list without clearing, so elements from several calls add up, and it marks
    // the list loaded over every coordinate.
    void AddElement(int32_t kind, double begin, double end)
    {
        VPlanElement e;
        e.kind = kind;
        e.begin = begin;
        e.end = end;
        VPlanElemList& list = ds.GetPlanElemList(PLAN_ELEM_LIST);
        list.Add(e);
        list.SetLoaded(ds.GetAbsCoord().GetCount());
    }

    VFakeDataSet ds;
};

TEST_F(JaggyPlan, WaveOfTheOffsetAroundItsMean)
{
    // A 50 m wave of amplitude 4 around a mean of 1: the jaggy plan is expected to drop the mean
    // and give 40 sin(2πx/50).
    ds.SetParameter(PLAN_OFFSET, [](double x) { return 1 + 4 * std::sin(2 * MATH_PI * x / 50); });
    EXPECT_DOUBLE_EQ(GetJaggyPlanBase(ds.GetAprinfo(), 1000), 100.0);
    VJaggyPlan jaggy;
    ASSERT_TRUE(jaggy.Load(ds));
    double largest = 0;
    // Indices 800 to 7199 are 200 m to 1800 m, clear of the 100 m base at both ends of the ride.
    for (uint64_t i = 800; i < 7200; ++i) {
        const double x = ds.GetAbsCoord().GetItem(i);
        ASSERT_NEAR(jaggy.GetItem(i), 40 * std::sin(2 * MATH_PI * x / 50), 0.5) << x;
        largest = std::max(largest, std::fabs(static_cast<double>(jaggy.GetItem(i))));
        ASSERT_FALSE(jaggy.GetCorrupt(i));
    }
    EXPECT_NEAR(largest, 40, 0.1);
    EXPECT_EQ(jaggy.GetItem(8000), 0.0f);  // the last defined point gets no value
    EXPECT_TRUE(jaggy.GetDescription().empty());
}

TEST_F(JaggyPlan, CurvesAndSideTracksExcludeTheirNeighbourhood)
{
    ds.SetParameter(PLAN_OFFSET, [](double x) { return 1 + std::sin(x); });
    AddElement(PLAN_ELEM_CURVE, 1000, 1100);
    AddElement(PLAN_ELEM_SIDEWAY, 1500, 1600);
    VJaggyPlan off;
    ASSERT_TRUE(off.Load(ds));
    // Base 100 m: a point within 50 m of an element is excluded.
    for (const double x : {950.0, 1050.0, 1150.0, 1450.0, 1650.0}) {
        const uint64_t i = static_cast<uint64_t>(x * 4);
        EXPECT_TRUE(off.GetCorrupt(i)) << x;
        EXPECT_EQ(off.GetItem(i), 0.0f) << x;
    }
    // 949 m is 51 m from the curve start at 1000 m, one metre beyond the 50 m half-base; 1151 m is
    // likewise 51 m past its end.
    for (const double x : {949.0, 1151.0, 1449.0, 1651.0})
        EXPECT_FALSE(off.GetCorrupt(static_cast<uint64_t>(x * 4))) << x;

    SetDetectOption(L"JAGGY_PLAN_ON_CURVES", L"Да");
    VJaggyPlan on;
    ASSERT_TRUE(on.Load(ds));
    // With the option switched on, a point inside the curve is no longer excluded.
    EXPECT_FALSE(on.GetCorrupt(1050 * 4));
    EXPECT_TRUE(on.GetCorrupt(1550 * 4));  // side tracks stay excluded
}

TEST_F(JaggyPlan, AccelerationIsTheSecondDifferenceAtSpeed)
{
    const double a = 10;
    const double k = 2 * MATH_PI / 60;
    // A 60 m wave of amplitude 10; the 0.001 keeps values away from zero.
    VParameter& j = ds.SetParameter(JAGGY_PLAN, [&](double x) { return a * std::sin(k * x) + 0.001; });
    VAccelerationHorizontal acceleration;
    ASSERT_TRUE(acceleration.Load(ds));
    // b is the step of the second difference in metres, and v is 150 km/h in m/s.
    const double b = 20;
    const double v = 150 / 3.6;
    for (uint64_t i = 400; i < 7600; i += 7) {
        const double x = ds.GetAbsCoord().GetItem(i);
        // Points near zero crossings are skipped, where a 1% tolerance on a near-zero expectation
        // would be too tight.
        if (std::fabs(std::sin(k * x)) < 0.5)
            continue;
        // The second difference of a·sin(kx) over step b is a(2cos(kb) − 2)/b² · sin(kx); it is
        // scaled by v² and divided by 1000.
        const double expected = a * (2 * std::cos(k * b) - 2) / (b * b) * std::sin(k * x) * v * v / 1000;
        ASSERT_NEAR(acceleration.GetItem(i), expected, std::fabs(expected) * 0.01) << x;
    }

    // A corrupt irregularity point blanks the acceleration within 10 m.
    j.SetCorrupt(4000, true);
    VAccelerationHorizontal blanked;
    ASSERT_TRUE(blanked.Load(ds));
    // 39 indices are 9.75 m, inside the 10 m reach; 41 indices are 10.25 m, outside it.
    EXPECT_TRUE(blanked.GetCorrupt(4000 + 39));
    EXPECT_EQ(blanked.GetItem(4000 - 39), 0.0f);
    EXPECT_FALSE(blanked.GetCorrupt(4000 + 41));
}

TEST_F(JaggyPlan, MissingInputsGiveFalse)
{
    // Nothing is set on the data set, so both loads fail.
    VJaggyPlan jaggy;
    EXPECT_FALSE(jaggy.Load(ds));
    VAccelerationHorizontal acceleration;
    EXPECT_FALSE(acceleration.Load(ds));
    EXPECT_FALSE(acceleration.IsLoaded());
}

}  // namespace

}  // namespace jaggyplan_test
