/*
 * Tests the curve parameters computed from a fake data set: the derived category-3 speed, ANP per
 * category group, psi, climbing speed, curve sections, level weight and weighted level, curvature
 * for the diagnostics system and its band-pass filter. Each fixture test gets a fresh
 * VFakeDataSet. The test fills it with coordinates, speed records and parameter functions of the
 * coordinate, then loads one computed parameter from it and checks chosen points. Some results are
 * put back into the set so a later parameter can read them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "baselib/fft.h"
#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/curveparams.h"
#include "calclib/geometry/planelements.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"
#include "calclib/options/testing/scopedoptions.h"

namespace curveparams_test {

namespace {

using testing_support::VFakeDataSet;

// Builds a speed record that gives the speeds from base to end, for the aprinfo speed list.
VAprinfoSpeedRecord SpeedRecord(double base, double end, const VSpeeds& speeds)
{
    VAprinfoSpeedRecord r;
    r.base = base;
    r.end = end;
    r.spd = speeds;
    return r;
}

class CurveParams : public ::testing::Test {
protected:
    // Every test starts with the INSTRUCTION detect option set and the options singleton marked
    // initialized. options_ is declared before ds, so it is constructed before the data set and
    // destroyed after it.
    void SetUp() override
    {
        testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }
    testing_support::ScopedOptions options_;
    VFakeDataSet ds;
};

TEST_F(CurveParams, Category3SpeedIsHalfEven)
{
    // The derived speed is three quarters of the given one, rounded half to even: 90 gives 67.5
    // and then 68, 70 gives 52.5 and then 52, and 100 gives exactly 75.
    EXPECT_EQ(MakeCategory3Speed(VSpeed(90)).GetValue(), 68);  // 67.5
    EXPECT_EQ(MakeCategory3Speed(VSpeed(70)).GetValue(), 52);  // 52.5
    EXPECT_EQ(MakeCategory3Speed(VSpeed(100)).GetValue(), 75);
    EXPECT_FALSE(MakeCategory3Speed(VSpeed()).IsSet());
    // The coordinates run from 0 to 100 m in 10 m steps. Position 20 falls in the first record,
    // whose second speed 90 gives 68. Position 70 falls in the second record (70 gives 52).
    // Category 0 returns the first speed, 120, unchanged.
    ds.SetCoordinates(11, 10);
    ds.EditAprinfo().speedList.Add(SpeedRecord(0, 50, VSpeeds(120, 90)));
    ds.EditAprinfo().speedList.Add(SpeedRecord(50, 100, VSpeeds(120, 70)));
    EXPECT_EQ(GetDerivedCategorySpeed(ds.GetAprinfo(), 3, 20).GetValue(), 68);
    EXPECT_EQ(GetDerivedCategorySpeed(ds.GetAprinfo(), 3, 70).GetValue(), 52);
    EXPECT_EQ(GetDerivedCategorySpeed(ds.GetAprinfo(), 0, 70).GetValue(), 120);
}

TEST_F(CurveParams, AnpByCategoryGroup)
{
    // There are 401 points 0.25 m apart, from 0 to 100 m. Index 330 lies at 82.5 m, past the last
    // speed at 80 m. Index 180 lies at 45 m, inside the side track from 40 to 50 m.
    ds.SetCoordinates(401, 0.25);
    ds.EditAprinfo().speedList.Add(SpeedRecord(0, 80, VSpeeds(80, 60, -1, 80)));
    ds.SetParameter(AWMA_CURV_LOW, [](double) { return 100.0; });
    ds.SetParameter(AWMA_LEVEL_LOW, [](double) { return 60.0; });
    ds.SetParameter(AWMA_CURV, [](double) { return 50.0; });
    ds.SetParameter(AWMA_LEVEL, [](double) { return 60.0; });
    VPlanElement side;
    side.kind = PLAN_ELEM_SIDEWAY;
    side.begin = 40;
    side.end = 50;
    ds.GetPlanElemList(PLAN_ELEM_LIST).Add(side);

    // Group 0 reads the *_LOW channels with the first speed: 80²·100/650000 − 0.0061·60 = 0.98462
    // − 0.366 = 0.61862.
    VAnpReal passenger(0);
    ASSERT_TRUE(passenger.Load(ds));
    EXPECT_EQ(passenger.GetItem(0), 0.0f);  // the first point stays 0
    EXPECT_NEAR(passenger.GetItem(100), 0.61862, 1e-5);
    EXPECT_EQ(passenger.GetItem(330), 0.0f);  // no speed beyond 80 m
    EXPECT_FALSE(passenger.GetCorrupt(330));
    EXPECT_EQ(passenger.GetItem(180), 0.0f);  // side track
    EXPECT_TRUE(passenger.GetCorrupt(180));

    VAnpReal fast(4);
    ASSERT_TRUE(fast.Load(ds));
    // Group 4 takes the fourth speed and the AWMA_CURV and AWMA_LEVEL channels, giving 0.49231 −
    // 0.366 ≈ 0.12631.
    EXPECT_NEAR(fast.GetItem(100), 80.0 * 80 * 50 / 650000 - 0.0061 * 60, 1e-5);

    // If one input channel fails to load, Load returns false and the status names the cause.
    ds.FailLoad(AWMA_LEVEL);
    VAnpReal failing(4);
    EXPECT_FALSE(failing.Load(ds));
    EXPECT_EQ(failing.GetStatus(), VDataStatusText::ParameterNotLoaded);
}

TEST_F(CurveParams, PsiOnALinearRamp)
{
    // k makes ANP = 80²·(1 + k·x)/650000 rise 0.62 per 60 m. Psi is that slope times the speed in
    // m/s.
    ds.SetCoordinates(801, 0.25);  // 0 .. 200 m
    ds.EditAprinfo().speedList.Add(SpeedRecord(0, 150, VSpeeds(80, 60)));
    // ANP rises by 0.62 every 60 m at 80 km/h.
    const double k = 0.62 / 60 * 650000 / 6400;
    ds.SetParameter(AWMA_CURV_LOW, [&](double x) { return 1 + k * x; });
    ds.SetParameter(AWMA_LEVEL_LOW, [](double) { return 0.0; });
    VPsiReal psi(0);
    ASSERT_TRUE(psi.Load(ds));
    EXPECT_NEAR(psi.GetItem(400), 0.62 / 60 * 80 / 3.6, 1e-3);  // 0.23
    // Index 74 (18.5 m) is the first point checked beyond the 17.5 m edge zone, and it already
    // carries the full slope.
    EXPECT_NEAR(psi.GetItem(74), 0.2296, 1e-3);
    // Indices 69 and 731 lie 17.25 m from the ends at 0 and 200 m. Index 700 lies at 175 m, where
    // speeds stop at 150 m.
    for (const uint64_t i : {0, 1, 69, 731, 800})
        EXPECT_EQ(psi.GetItem(i), 0.0f) << i;  // within 17.5 m of the ends
    EXPECT_EQ(psi.GetItem(700), 0.0f);         // the window reaches past the speeds: none set
}

TEST_F(CurveParams, ClimbingSpeed)
{
    // 72 km/h is 20 m/s, and LEVEL rises by 0.5 per metre. Index 150 lies at 150 m, beyond the
    // speeds that end at 100 m.
    ds.SetCoordinates(201, 1);
    ds.EditAprinfo().speedList.Add(SpeedRecord(0, 100, VSpeeds(72, 60)));
    ds.SetParameter(LEVEL, [](double x) { return 0.5 * x + 1; });
    VClimbingSpeed climbing;
    ASSERT_TRUE(climbing.Load(ds));
    EXPECT_NEAR(climbing.GetItem(50), 10.0, 1e-4);  // 0.5 mm/m at 20 m/s
    EXPECT_EQ(climbing.GetItem(150), 0.0f);         // no speed set
}

TEST_F(CurveParams, CurveSectionsNeedTurnAndLength)
{
    ds.SetCoordinates(1001, 1);
    ds.EditAprinfo().speedList.Add(SpeedRecord(0, 1000, VSpeeds(80, 60)));
    // A curve of 200 m turning 0.3 rad, a left-hand one of 200 m that does
    // not turn, and one cut by the end of the ride.
    ds.SetParameter(AWMA_CURV, [](double x) {
        if (x > 100 && x < 300)
            return 20.0;
        if (x > 500 && x < 700)
            return -20.0;
        if (x > 950)
            return 20.0;
        return 0.5;
    });
    ds.SetParameter(COURSE, [](double x) { return x < 200 ? 0.1 : 0.4; });
    VCurveSections sections;
    ASSERT_TRUE(sections.Load(ds));
    // Indices 101 and 299 are the first and last points inside the open interval from 100 to 300
    // m, where the curvature is 20.
    EXPECT_EQ(sections.GetItem(200), 1.0f);
    EXPECT_EQ(sections.GetItem(101), 1.0f);
    EXPECT_EQ(sections.GetItem(299), 1.0f);
    EXPECT_EQ(sections.GetItem(50), 0.0f);
    EXPECT_EQ(sections.GetItem(600), 0.0f);
    EXPECT_EQ(sections.GetItem(980), 0.0f);
}

TEST_F(CurveParams, LevelWeightSaturatesAndFallsOnTheWrongSide)
{
    // The expected values fit a 100-point window: three times its share of curve points (from 500
    // m on), capped at 1. At 470 the window holds 20 curve points (0.6), at 483 it holds 33
    // (0.99), and at 440 none.
    ds.SetCoordinates(1001, 1);
    ds.SetParameter(CURVE_SECTIONS, [](double x) { return x >= 500 ? 1.0 : 0.0; });
    ds.SetParameter(MID_CURV, [](double x) { return x >= 900 ? -20.0 : 20.0; });
    ds.SetParameter(MID_LEVEL, [](double) { return 30.0; });
    VLevelWeight weight;
    ASSERT_TRUE(weight.Load(ds));
    EXPECT_EQ(weight.GetItem(440), 0.0f);
    EXPECT_NEAR(weight.GetItem(470), 0.6, 1e-6);   // 20 of 100 points
    EXPECT_NEAR(weight.GetItem(483), 0.99, 1e-6);  // 33 of 100
    EXPECT_EQ(weight.GetItem(484), 1.0f);          // a third and more
    // From 900 m MID_CURV is negative while MID_LEVEL stays positive, and the weight falls to
    // 1/20.
    EXPECT_NEAR(weight.GetItem(950), 1.0 / 20, 1e-6);
    // The computed weight is stored as LEVEL_WEIGHT, so VWeightedLevel can read it. At 470 the
    // result is 40·0.6 = 24, and the corrupt flag comes from LEVEL at that point only.
    ds.PutParameter(LEVEL_WEIGHT, weight);

    VParameter& level = ds.SetParameter(LEVEL, [](double) { return 40.0; });
    level.SetCorrupt(470, true);
    VWeightedLevel weighted;
    ASSERT_TRUE(weighted.Load(ds));
    EXPECT_NEAR(weighted.GetItem(470), 24.0, 1e-4);
    EXPECT_TRUE(weighted.GetCorrupt(470));
    EXPECT_FALSE(weighted.GetCorrupt(471));
}

TEST_F(CurveParams, CurvatureForTheDiagnosticsSystem)
{
    // There are 4001 points 0.25 m apart. RICH_LEFT is 0.5 up to 500 m (index 2000), so index 10
    // gets 1/50000. Index 2500 gets the exact radius of a versine of 50. Side 1 reads a channel
    // this set never defines, so Load fails.
    ds.SetCoordinates(4001, 0.25);
    VParameter& rich = ds.SetParameter(RICH_LEFT, [](double x) { return x < 500 ? 0.5 : 50.0; });
    rich.SetCorrupt(2500, true);
    VKrivSDMI kriv;
    ASSERT_TRUE(kriv.Load(ds, -1));
    EXPECT_NEAR(kriv.GetItem(10), 1.0 / 50000, 1e-9);
    EXPECT_NEAR(kriv.GetItem(2500), 1.0 / VersineToRadiusExact(50), 1e-7);
    EXPECT_TRUE(kriv.GetCorrupt(2500));
    VKrivSDMI right;
    EXPECT_FALSE(right.Load(ds, 1));
}

TEST_F(CurveParams, BandPassKeepsA15mWaveInPlace)
{
    ds.SetCoordinates(8001, 0.25);
    const double d = 0.25;
    const VBandPassSinc kernel(d / 9, d / 6);
    const auto& taps = kernel.GetTaps();
    const double half = (static_cast<double>(taps.size()) - 1) / 2;
    // Gives the magnitude of the kernel's response to a wave of the given wavelength, with tap
    // phases measured from the kernel's centre. A symmetric kernel then gives a real response, so
    // a passed wave keeps its phase.
    auto gain = [&](double wavelength) {
        std::complex<double> g = 0;
        for (size_t k = 0; k < taps.size(); ++k)
            g += taps[k] * std::polar(1.0, -2 * MATH_PI * d / wavelength * (static_cast<double>(k) - half));
        return std::abs(g);
    };
    // The 15 m wave must come out scaled by that gain with no shift. The 7.5 m wave must stay
    // below 0.05 everywhere checked.
    for (const double wavelength : {15.0, 7.5}) {
        VFakeDataSet ride;
        ride.SetCoordinates(8001, 0.25);
        ride.SetParameter(KRIV_L_SDMI, [&](double x) { return std::sin(2 * MATH_PI * x / wavelength + 0.3); });
        VKrivFSDMI filtered;
        ASSERT_TRUE(filtered.Load(ride, -1));
        double largest = 0;
        // Indices 1000 to 6000 cover 250 to 1500 m, well inside the 2000 m ride, so the kernel
        // never reaches past the ends.
        for (uint64_t i = 1000; i < 6000; ++i) {
            ASSERT_FALSE(filtered.GetCorrupt(i)) << i;
            const double x = ride.GetAbsCoord().GetItem(i);
            if (wavelength == 15.0) {
                ASSERT_NEAR(filtered.GetItem(i), gain(15.0) * std::sin(2 * MATH_PI * x / 15.0 + 0.3), 1e-3) << x;
            }
            largest = std::max(largest, std::fabs(static_cast<double>(filtered.GetItem(i))));
        }
        if (wavelength == 7.5) {
            EXPECT_LT(largest, 0.05);
        } else {
            EXPECT_GT(gain(15.0), 0.3);  // the band's own gain, not a blocked wave
        }
    }
}

}  // namespace

}  // namespace curveparams_test
