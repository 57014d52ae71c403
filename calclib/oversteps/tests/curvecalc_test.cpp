/*
 * Tests the curve calculator on small synthetic rides. Each test fills a VCurveCalc, either
 * through Add or by pushing straight into samples, then checks its ANP, PSI, tap, radius, length,
 * median and switch queries against worked values. Queries that take a situation read speeds and
 * the zero-line radius from a FakeTrackSituation set up by the fixture, unless a test sets more.
 * The sign series turns the orientation of ANP results round, and Clear resets both the samples
 * and sign.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/curvecalc.h"
#include "calclib/oversteps/testing/fakes.h"

namespace curvecalc_test {

namespace {

using testing_support::FakeSwitch;
using testing_support::FakeTrackSituation;

// A ride with USE_COURSE on or off.
VRideContext Ride(bool useCourse = true)
{
    VDetectOptions options;
    options.GetOption(L"USE_COURSE").SetValue(useCourse ? L"Да" : L"Нет");
    return MakeRideContext(options, VCalcOptions());
}

VCurveSample Sample(double x, double curvature, double level)
{
    VCurveSample s;
    s.position = VPoint(x, 0);
    // Sides A and B get equal readings, so no result depends on which side a method reads; x is
    // also the sample's coordinate.
    s.curvatureA = s.curvatureB = VPoint(x, curvature);
    s.levelA = s.levelB = VPoint(x, level);
    return s;
}

// ANP from 0 to 0.62 over 60 m at 80 km/h, one sample a metre.
VCurveCalc Ramp(const VRideContext& ride = Ride())
{
    VCurveCalc run(ride);
    // k is chosen so that the curvature at x = 60, k * 60, converts to the expected ANP of 0.62 at
    // 80 km/h; the ramp is linear, so its maximum is at x = 60 and its mean is 0.31.
    const double k = 0.62 / 60 * 650000 / 6400;
    for (int x = 0; x <= 60; ++x)
        run.samples.push_back(Sample(x, k * x, 0));
    return run;
}

class CurveCalc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every query that takes the situation sees speeds 80 and 60 and a 700 m zero-line radius
        // unless a test overrides them.
        situation.Set(&VTrackSituation::GetSpeeds, VSpeeds(80, 60), -1000);
        situation.Set(&VTrackSituation::GetZeroLineRadius, 700, -1000);
    }
    FakeTrackSituation situation;
};

TEST_F(CurveCalc, MaximumAnpAndItsOrientation)
{
    VCurveCalc run = Ramp();
    EXPECT_EQ(run.GetMaxAnpPoint(0, situation).y, 0.62);
    EXPECT_EQ(run.GetMaxAnpPoint(0, situation).x, 60);
    EXPECT_EQ(run.GetMaxAnpPointAtSpeed(0, VSpeed(80)).y, 0.62);
    // With a default VSpeed no ANP comes out and the answer is 0.
    EXPECT_EQ(run.GetMaxAnpPointAtSpeed(0, VSpeed()).y, 0);
    // Limiting the search to [0, 30] moves the maximum to the end of the range.
    EXPECT_EQ(run.GetMaxAnpPointInRange(0, VSpeed(80), VInterval(0, 30, true, true)).x, 30);
    // The mean over a linear ramp is half its peak: (0 + 0.62) / 2 = 0.31.
    EXPECT_EQ(run.GetMeanAnp(0, VSpeed(80), situation), 0.31);
    // Category 4 has no speed here.
    EXPECT_EQ(run.GetMaxAnpPoint(4, situation).y, 0);

    run.sign.Add(-1);  // every value turned round: nothing positive
    const point_t none = run.GetMaxAnpPoint(0, situation);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST_F(CurveCalc, AddClearAndTheAnpSpreadFromTheZeroLines)
{
    VCurveCalc run(Ride());
    VCurveSample s = Sample(10, 5, 0);
    // Add feeds the sample's position value into sign, so one sample at -3 gives a mean of -3.
    s.position.value = -3;
    run.Add(s);
    EXPECT_EQ(run.sign.GetMean(), -3);
    // The working plan line rises to a versine that gives 0.5 at 80 km/h
    // on [20, 40); the cant stays 0.
    situation.Set(&VTrackSituation::GetPlanZeroLine, SymmetricToAsymmetricVersine(0.5 * 650000 / 6400),
                  VInterval(20, 40, true, false));
    situation.Set(&VTrackSituation::GetMinSpeeds, VSpeeds(80, 60));
    for (int x = 11; x < 50; ++x)
        run.Add(Sample(x, 5, 0));
    // Samples cover x = 10..49 with a constant curvature of 5, so the spread comes only from the
    // zero line stepping up on [20, 40): 0.5 - 0 = 0.5.
    EXPECT_EQ(run.GetAnpRange(0, situation), 0.5);
    // A corrupt sample does not count; without a speed there is no spread.
    run.samples[25].levelB.corrupt = true;
    EXPECT_EQ(run.GetAnpRange(0, situation), 0.5);
    EXPECT_EQ(run.GetAnpRange(4, situation), 0);
    // Clear empties samples and resets sign, so with no samples the spread falls to 0.
    run.Clear();
    EXPECT_TRUE(run.samples.empty());
    EXPECT_EQ(run.sign.GetMean(), 0);
    EXPECT_EQ(run.GetAnpRange(0, situation), 0);
}

TEST_F(CurveCalc, MaximumPsiAndTap)
{
    VCurveCalc run = Ramp();
    // On this ramp the PSI is flat at 0.23 over x = 15..45, so the two lookups differ only in
    // which of the equal maxima they keep.
    EXPECT_EQ(run.GetMaxPsiPointAtSpeed(0, VSpeed(80)).y, 0.23);
    EXPECT_EQ(run.GetMaxPsiPoint(0, situation).y, 0.23);
    EXPECT_EQ(run.GetMaxPsiPoint(0, situation).x, 45);  // the last of equal maxima
    EXPECT_EQ(run.GetMaxPsiPointAtSpeed(0, VSpeed(80)).x, 15);  // the first
    EXPECT_EQ(run.GetMaxPsiPointAtSpeed(0, VSpeed()).y, 0);
    run.sign.Add(-1);  // a magnitude whatever the orientation
    EXPECT_EQ(run.GetMaxPsiPointAtSpeed(0, VSpeed(80)).y, 0.23);

    VCurveCalc tap(Ride());
    // The level climbs 2 per metre up to x = 30 and then holds at 60, so the steepest tap is 2.0;
    // it is reported at x = 15, not at the first sample. An empty calculator answers 0.
    for (int x = 0; x <= 60; ++x)
        tap.samples.push_back(Sample(x, 0, x < 30 ? 2.0 * x : 60));
    EXPECT_EQ(tap.GetMaxTapPoint(0).y, 2.0);
    EXPECT_EQ(tap.GetMaxTapPoint(0).x, 15);
    EXPECT_EQ(VCurveCalc(Ride()).GetMaxTapPoint(0).y, 0);
}

TEST_F(CurveCalc, ValidShareAndCurveInfoValue)
{
    VCurveCalc run(Ride());
    for (int i = 0; i < 5; ++i)
        run.samples.push_back(Sample(i, 0, 0));
    // One corrupt sample in five leaves 4 valid, which is 80 %: a share of 80 passes and 81 fails,
    // so the bound is inclusive. An empty run fails even at 0.
    run.samples[2].check.corrupt = true;
    EXPECT_EQ(run.CountValid(), 4u);
    EXPECT_TRUE(run.HasValidShare(80));
    EXPECT_FALSE(run.HasValidShare(81));
    EXPECT_FALSE(VCurveCalc(Ride()).HasValidShare(0));

    VCurveCalc wear(Ride());
    for (const double w : {2, 4, 4, 4, 5, 5, 7, 9, 100}) {
        VCurveSample s = Sample(0, 0, 0);
        // The third argument marks the reading 100 corrupt, so only the other eight readings
        // count.
        s.sideWear = VPoint(0, w, w == 100);
        wear.samples.push_back(s);
    }
    // The eight valid readings have a mean of 40 / 8 = 5 and a population deviation of sqrt(32 /
    // 8) = 2.
    EXPECT_EQ(wear.GetCurveInfoValue(), 8);  // 5 + 1.5 * 2, rounded
    EXPECT_EQ(VCurveCalc(Ride()).GetCurveInfoValue(), 0);
}

TEST_F(CurveCalc, RadiusPlaceAndSwitch)
{
    VCurveCalc run = Ramp();
    // The course turns 0.12 over 60 m, which gives 60 / 0.12 = 500 m.
    for (VCurveSample& s : run.samples)
        s.course.value = 0.12 * s.GetCoord() / 60;
    EXPECT_EQ(run.GetRadius(situation), 500);
    for (VCurveSample& s : run.samples)
        s.course.value = 0.5;  // no turn: the zero line answers
    EXPECT_EQ(run.GetRadius(situation), 700);
    VCurveCalc twenty(Ride());
    // A 20 m run turning 0.1 would give 200 m, yet the zero-line radius of 700 is expected.
    twenty.samples = {Sample(0, 0, 0), Sample(20, 0, 0)};
    twenty.samples.back().course.value = 0.1;
    EXPECT_EQ(twenty.GetRadius(situation), 700);
    // With USE_COURSE off the ramp also reports the zero-line radius.
    EXPECT_EQ(Ramp(Ride(false)).GetRadius(situation), 700);

    // For samples at 0..60 the length is 60 and the middle 30; an empty run has length 0.
    EXPECT_EQ(run.GetLength(), 60);
    EXPECT_EQ(run.GetMiddleCoord(), 30);
    EXPECT_EQ(VCurveCalc(Ride()).GetLength(), 0);
    EXPECT_EQ(run.GetMedianCoord(0, VSpeed(100), situation), 30);  // none faster: the midpoint

    VCurveCalc shortRun(Ride());
    shortRun.samples = {Sample(100, 0, 0), Sample(120, 0, 0)};
    // The switch starts 5 m past the end of the 20 m run at 100..120.
    situation.objects.push_back(FakeSwitch(VInterval(125, 128, true, true)));
    EXPECT_TRUE(shortRun.IsNearSwitch(situation));
    FakeTrackSituation empty;
    EXPECT_TRUE(shortRun.IsNearSwitch(empty));  // the first answer is kept
    EXPECT_FALSE(run.IsNearSwitch(situation));  // 60 m long
}

}  // namespace

}  // namespace curvecalc_test
