/*
 * Tests the acceleration conditions, the acceleration record and the acceleration detector. The
 * condition tests check tables of speeds, values and extents against expected outcomes. The record
 * test builds VExcess runs by hand. The detector tests feed frames from AccelerationFrames through
 * FeedFrames, using a VGeometryRide whose speeds and dynamics switches are set before each
 * detector is built, because each detector takes the context at construction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/acceleration.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/anpnormtable.h"
#include "calclib/oversteps/curveconditions.h"

namespace acceleration_test {

using namespace testing_support;

TEST(AccelerationCondition, SpeedAboveAndValueBeyondTheBands)
{
    struct Case {
        VSpeeds speeds;
        double value;
        bool holds;
    };
    // At 141/80 any magnitude above 0.2 holds, in either sign. A speed of 140 km/h or a value of
    // exactly 0.2 fails, while 0.201 holds.
    const Case cases[] = {
        {VSpeeds(141, 80), 0.21, true},  {VSpeeds(140, 80), 0.21, false}, {VSpeeds(141, 80), 0.2, false},
        {VSpeeds(141, 80), 0.201, true},
        {VSpeeds(141, 80), -0.21, true}, {VSpeeds(141, 80), -0.2, false}, {VSpeeds(), 5, false},
        // Categories present without a speed: the largest speed is not set.
        {VSpeeds(VSpeed()), 0.5, false},
        {VSpeeds(VSpeed(), VSpeed(160)), 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        // The horizontal and the vertical condition get different second arguments (0 and 1000),
        // yet the test expects the same outcome from both.
        EXPECT_EQ(VAccelerationHorizontalCondition(c.speeds).Check(c.value, 0), c.holds);
        EXPECT_EQ(VAccelerationVerticalCondition(c.speeds).Check(c.value, 1000), c.holds);
    }
}

TEST(AccelerationCondition, AnpAndPsiConditionsOfMismatchStretches)
{
    struct Case {
        double value;
        double extent;
        bool anp;
        bool talgo;
        bool psi;
    };
    // Read the rows as follows. ANP needs a magnitude above 0.7 over an extent above 20 (0.7 fails
    // and 0.701 holds; an extent of 20 fails). Talgo ANP needs above 1.0. PSI needs above 0.6 over
    // an extent above 20 (20.01 holds). Both PSI conditions share one column.
    const Case cases[] = {
        {0.7, 21, false, false, true},   {0.71, 21, true, false, true}, {0.71, 20, false, false, false},
        {-0.71, -21, true, false, true}, {1.0, 21, true, false, true},  {1.01, 21, true, true, true},
        {0.6, 21, false, false, false},  {0.61, 20.01, false, false, true}, {0.701, 21, true, false, true},
        {0.601, 21, false, false, true}, {1.01, 20, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.extent);
        EXPECT_EQ(VAnpConditionOld().Check(c.value, c.extent), c.anp);
        EXPECT_EQ(VAnpConditionTalgo().Check(c.value, c.extent), c.talgo);
        EXPECT_EQ(VPsiConditionOld().Check(c.value, c.extent), c.psi);
        EXPECT_EQ(VPsiConditionTalgo().Check(c.value, c.extent), c.psi);
    }
}

TEST(AccelerationCondition, CurveAnpLimitsByCategoryAndRadius)
{
    const auto options = MakeDetectOptions(L"ЦДИ-436/р");
    // For each category and radius, each condition fails exactly at its norm and holds 0.001
    // beyond it. The average condition is checked with a negative value, so it counts the
    // magnitude.
    for (const auto& [category, radius] : {std::pair<VTrainCategory, double>{0, 500}, {1, 300}, {6, 1000}}) {
        const double average = GetAnpAverageNorm(*options, category, radius);
        const double unsafe = GetAnpCloseToUnsafeNorm(*options, category, radius);
        SCOPED_TRACE(testing::Message() << category << " " << radius);
        EXPECT_FALSE(VAnpAverageCondition(*options, category, radius).Check(average, 0));
        EXPECT_TRUE(VAnpAverageCondition(*options, category, radius).Check(-(average + 0.001), 0));
        EXPECT_FALSE(VAnpCloseToUnsafeCondition(*options, category, radius).Check(unsafe, 100));
        EXPECT_TRUE(VAnpCloseToUnsafeCondition(*options, category, radius).Check(unsafe + 0.001, 0));
    }
}

TEST(AccelerationRecord, ValueOfLargerMagnitudeAndUnevennessComment)
{
    VGeometryRide ride;
    const VGeometryContext context = ride.GeometryContext();
    struct Case {
        double a;
        double b;
        double value;
    };
    // Each case gives the expected record value: the sample of larger magnitude at two places,
    // with -0.31 expected when 0.31 and -0.31 tie.
    for (const Case c : {Case{0.25, -0.31, -0.31}, Case{0.31, -0.31, -0.31}, Case{0.314, 0.2, 0.31},
                         Case{-0.315, 0.1, -0.31}}) {
        std::deque<VPoint> points = {VPoint(100, c.a), VPoint(104, c.b), VPoint(110.5, c.a)};
        // The companions carry the unevenness read by the comment; their magnitudes are 3.4, 12.5
        // and 12.5.
        std::deque<VPoint> companions = {VPoint(100, -3.4), VPoint(104, 12.5), VPoint(110.5, -12.5)};
        const VExcess run(points, companions);
        const auto record = MakeAccelerationOverstep(run, kAccelerationHorizontalOverstepType, context.Ride());
        EXPECT_DOUBLE_EQ(record->GetValue(), c.value);
        EXPECT_EQ(record->GetType(), 20100u);
        // The run spans 110.5 - 100 = 10.5 m, expected as a length of 11.
        EXPECT_EQ(record->GetLength(), 11);
        EXPECT_EQ(record->GetExactCoord(), 104);
        EXPECT_EQ(record->GetNorm(), 0.2);
        EXPECT_FALSE(record->RestrictsSpeed());
        // 12.5 is the first of the two largest magnitudes: its rounding.
        EXPECT_EQ(record->GetCommentText(), L"Макс.нер.13");
    }
    // With no companions the vertical record's comment is expected to be empty.
    const VExcess bare(std::deque<VPoint>{VPoint(0, 0.3), VPoint(5, 0.3)});
    const auto vertical = MakeAccelerationOverstep(bare, kAccelerationVerticalOverstepType, context.Ride());
    EXPECT_EQ(vertical->GetKind(), VOverstepKind::VAccelerationVerticalOverstep);
    EXPECT_EQ(vertical->GetCommentText(), L"");
}

// Frames from 1000 m on at 0.25 m with the horizontal (and vertical)
// acceleration `value` over [from, to] and 0.05 elsewhere.
std::vector<std::shared_ptr<VMvParameter>> AccelerationFrames(double from, double to, double value,
                                                              std::size_t count = 1200)
{
    // Frames every 0.25 m from 1000 m; the default 1200 frames reach 1000 + 1199 * 0.25 = 1299.75
    // m.
    VFrameStream stream({.startCoord = 1000, .frameStep = 0.25});
    stream.Tweak([=](std::size_t, VMvParameter& f) {
        const double x = f.correctedAbsCoord;
        // Both ends are closed, so a run over [1050, 1060] covers 41 frames.
        const float v = static_cast<float>(x >= from && x <= to ? value : 0.05);
        f.computed[VMvParameter::kHorAcc].value = v;
        f.computed[VMvParameter::kVertAcc].value = v;
        // The extra channels are 4 horizontally and 6 vertically, which is why the comments read
        // "Макс.нер.4" and "Макс.нер.6".
        f.computed[VMvParameter::kHorAccExtra].value = 4;
        f.computed[VMvParameter::kVertAccExtra].value = 6;
    });
    return stream.Frames(count);
}

TEST(AccelerationDetector, RunLongerThanTheLengthAtHighSpeed)
{
    VGeometryRide ride;
    ride.SetSpeeds(VSpeeds(160, 90));
    struct Case {
        double length;
        std::size_t found;
    };
    // At 160 km/h a 10 m run gives nothing and a 10.5 m run gives one record, so the run must be
    // longer than 10 m. A fresh detector is built for each case.
    for (const Case c : {Case{10, 0}, Case{10.5, 1}, Case{30, 1}}) {
        VAccelerationOverstepDetector detector(ride.Context().ride, ride.dynamics);
        const auto out = FeedFrames(detector, AccelerationFrames(1050, 1050 + c.length, 0.3));
        ASSERT_EQ(out.size(), c.found) << c.length;
        if (c.found) {
            EXPECT_EQ(out[0]->GetType(), 20100u);
            EXPECT_EQ(out[0]->GetBegin(), 1050);
            EXPECT_DOUBLE_EQ(out[0]->GetValue(), 0.3);
            EXPECT_EQ(out[0]->GetCommentText(), L"Макс.нер.4");
        }
    }
    // At 140 km/h nothing, however large.
    ride.SetSpeeds(VSpeeds(140, 90));
    VAccelerationOverstepDetector slow(ride.Context().ride, ride.dynamics);
    // Even a value of 3.0 gives nothing at 140 km/h, as the condition table requires.
    EXPECT_TRUE(FeedFrames(slow, AccelerationFrames(1050, 1100, 3.0)).empty());
}

TEST(AccelerationDetector, VerticalRunsOnlyWithTheirSwitch)
{
    VGeometryRide ride;
    ride.SetSpeeds(VSpeeds(160, 90));
    VAccelerationOverstepDetector off(ride.Context().ride, ride.dynamics);
    // With the default dynamics only horizontal records (20100) come out.
    auto out = FeedFrames(off, AccelerationFrames(1050, 1070, 0.5));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetType(), 20100u);

    ride.dynamics.verticalAccelerations = true;
    ride.dynamics.accelerationLength = 25;
    VAccelerationOverstepDetector on(ride.Context().ride, ride.dynamics);
    // With accelerationLength 25 the same 20 m run now gives no record at all, so the length
    // applies to the horizontal run as well.
    EXPECT_TRUE(FeedFrames(on, AccelerationFrames(1050, 1070, 0.5)).empty());
    // A run open at the end: Flush closes the vertical one first.
    out = FeedFrames(on, AccelerationFrames(1240, 1400, 0.5));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetType(), 20101u);
    // The vertical record's comment reads the vertical extra channel, 6.
    EXPECT_EQ(out[0]->GetCommentText(), L"Макс.нер.6");
    EXPECT_EQ(out[1]->GetType(), 20100u);
}

TEST(AccelerationDetector, RunsLeaveDuringTheDataAndFramesWithoutPlaceArePassedOver)
{
    VGeometryRide ride;
    ride.SetSpeeds(VSpeeds(160, 90));
    ride.dynamics.verticalAccelerations = true;
    VAccelerationOverstepDetector detector(ride.Context().ride, ride.dynamics);
    // 400 frames reach only 1099.75 m; frame 280 lies at 1000 + 280 * 0.25 = 1070, the run's last
    // frame.
    auto frames = AccelerationFrames(1050, 1070, 0.5, 400);
    // The last frame of the run has no place: the run ends at the one before.
    frames[280]->correctedAbsCoord = std::nan("");
    // Fed without the closing step, so both records must leave while the frames are still
    // arriving.
    const auto during = FeedFrames(detector, frames, false);
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0]->GetType(), 20101u);
    EXPECT_DOUBLE_EQ(during[0]->GetData().end, 1069.75);
    EXPECT_DOUBLE_EQ(during[1]->GetData().end, 1069.75);

    VRideContext bare = ride.Context().ride;
    bare.situation = nullptr;
    // A ride context without a situation makes the constructor throw.
    EXPECT_THROW(VAccelerationOverstepDetector(bare, ride.dynamics), std::exception);
}

TEST(AccelerationDetector, CurveOfThePlanEndsTheHorizontalRun)
{
    // Above the limit from 1050 to 1250; a plan curve over [1060, 1200).
    VGeometryRide ride;
    ride.SetSpeeds(VSpeeds(160, 90));
    // The curve is half open, so 1200 itself lies outside it.
    ride.track.Set(&VTrackSituation::IsInPlanCurve, true, VInterval(1060, 1200, true, false));
    VAccelerationOverstepDetector detector(ride.Context().ride, ride.dynamics);
    const auto out = FeedFrames(detector, AccelerationFrames(1050, 1250, 0.4));
    ASSERT_EQ(out.size(), 1u);
    // The 10 m before the curve are no deviation; the run after it starts
    // at the curve's end, not before it.
    EXPECT_EQ(out[0]->GetBegin(), 1200);
    // 1250 is the last frame above the limit, since AccelerationFrames closes both ends.
    EXPECT_EQ(out[0]->GetEnd(), 1250);
}

}  // namespace acceleration_test
