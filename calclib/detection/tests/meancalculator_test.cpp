/*
 * Checks the moving-mean stage in both variants, classic and experiment, by feeding synthetic
 * frames whose channels follow a shape function and comparing the means and corrupt marks at
 * chosen coordinates. FrameAt builds one valid frame from a shape. Ride turns a fake situation
 * into a stage through MakeTestRideContext. RunRide puts frames in coordinate order, collects
 * whatever TakeReady releases after each Put, then flushes and drains, keying every frame by its
 * coordinate. Most tests use the linear shape, so a window lying evenly around a frame averages to
 * that frame's own shape value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "calclib/detection/meancalculator.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"

namespace meancalculator_test {

using testing_support::FakeRideSituation;
using testing_support::MakeTestRideContext;
using testing_support::TakeReady;

using Frame = std::shared_ptr<VMvParameter>;
using Shape = std::function<double(double)>;

// Clears both corrupt flags along with the value, so the slot enters the stage as valid input; a
// slot left unset keeps whatever flags a new frame starts with.
void Set(VFloatSlot& slot, double value)
{
    slot.value = static_cast<float>(value);
    slot.corruptIn = slot.corrupt = false;
}

// A frame whose channels all take the shape's value (each offset so that
// they differ), valid.
Frame FrameAt(double x, const Shape& shape)
{
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = x;
    // Each channel is offset from v by its own constant, so the means of different channels differ
    // by known amounts; at 35 m on the linear shape, curv averages 0.35, level 1.35 and width
    // 1520.35.
    const double v = shape(x);
    Set(f->curv, v);
    Set(f->level, v + 1);
    Set(f->richLeft, v + 2);
    Set(f->richRight, v + 3);
    Set(f->width, 1520 + v);
    Set(f->widthFront, 1521 + v);
    Set(f->widthBack, 1522 + v);
    Set(f->ppr.width, 1523 + v);
    Set(f->computed[VMvParameter::kProfile], v + 4);
    Set(f->wearLeft, v + 5);
    // Only the value is set here and the flags are not touched, which is why
    // TheWearFieldsAreAlwaysCopies expects the right wear mean to be 7 and corrupt.
    f->wearRight.value = 7;  // corrupt, as a new slot is
    return f;
}

// The experiment flag picks the concrete class. Each Stage call builds a new stage from the same
// situation, so the mirrored test can run two stages with equal settings.
struct Ride {
    FakeRideSituation situation;
    bool experiment = false;

    std::unique_ptr<VMeanCalculatorStage> Stage()
    {
        const VRideContext context = MakeTestRideContext(situation);
        if (experiment)
            return std::make_unique<VMeanCalculatorExperiment>(context);
        return std::make_unique<VMeanCalculator>(context);
    }
};

// Every frame of the ride after the stage, by coordinate; tweak changes
// each frame before it goes in.
std::map<double, Frame> RunRide(VMeanCalculatorStage& stage, double from, double to, double step, const Shape& shape,
                            const std::function<void(VMvParameter&)>& tweak = {})
{
    std::map<double, Frame> out;
    // The frame count is rounded from the span, and coordinates are computed as from + sign * i *
    // step rather than by summing steps. For example, 2000 / 0.0625 gives 32000 steps, and keys
    // such as 1207.5625 come out exact enough for at() lookups.
    const int n = static_cast<int>(std::lround(std::fabs(to - from) / step));
    // The sign lets the same loop run backwards, as in the mirrored test from 400 down to 0.
    const double sign = to >= from ? 1 : -1;
    for (int i = 0; i <= n; ++i) {
        auto f = FrameAt(from + sign * i * step, shape);
        if (tweak)
            tweak(*f);
        stage.Put(f);
        // Taking ready frames after every Put mimics streaming use. Keying by coordinate makes the
        // release order irrelevant to the checks.
        for (const auto& g : TakeReady(stage))
            out[g->absCoord] = g;
    }
    for (const auto& g : testing_support::DrainAfterFlush(stage))
        out[g->absCoord] = g;
    // Every frame must come out exactly once: n + 1 distinct coordinates, with none lost and none
    // released twice.
    EXPECT_EQ(out.size(), static_cast<std::size_t>(n + 1));
    return out;
}

// Reads the computed array by slot index; the same array also holds input-derived slots such as
// kProfile.
const VFloatSlot& Mean(const Frame& f, std::size_t slot)
{
    return f->computed[slot];
}

Shape Linear()
{
    // With a slope of 0.01, a symmetric window around x averages to exactly 0.01 * x, so the
    // expected mean is the centre's own value.
    return [](double x) { return 0.01 * x; };
}

TEST(MeanCalculator, ARideShorterThanHalfTheBufferGetsItsMeansAtFlush)
{
    Ride ride;
    auto stage = ride.Stage();
    // 70 m in 0.25 m steps is 281 frames, and the stage keeps them all. It reports nothing ready
    // until the flush.
    for (double x = 0; x <= 70; x += 0.25)
        stage->Put(FrameAt(x, Linear()));
    EXPECT_FALSE(stage->Ready());
    const auto frames = testing_support::DrainAfterFlush(*stage);
    ASSERT_EQ(frames.size(), 281u);
    for (const auto& f : frames)
        EXPECT_TRUE(f->computedFlag);
    // The edge windows reach the first or the last frame.
    EXPECT_TRUE(Mean(frames.front(), VMvParameter::kMidCurv).corrupt);
    EXPECT_TRUE(Mean(frames.back(), VMvParameter::kMidCurv).corrupt);
    EXPECT_TRUE(Mean(frames[4 * 14], VMvParameter::kMidCurv).corrupt);  // 14 m: 15 m window reaches 0
    // Frame index 140 is at 35 m. Its 15 m curvature window [20, 50] lies clear of both ends, so
    // the mean equals 0.35.
    const Frame& middle = frames[4 * 35];
    EXPECT_FALSE(Mean(middle, VMvParameter::kMidCurv).corrupt);
    EXPECT_NEAR(Mean(middle, VMvParameter::kMidCurv).value, 0.35, 1e-5);
    EXPECT_NEAR(Mean(middle, VMvParameter::kMidLevel).value, 1.35, 1e-5);
    EXPECT_NEAR(Mean(middle, VMvParameter::kMidWidth).value, 1520.35, 1e-3);
    EXPECT_FALSE(Mean(middle, VMvParameter::kMidWidth).corrupt);
    // The profile window (30 m each side) reaches the first frame from 25
    // m: the own value, corrupt.
    EXPECT_FALSE(Mean(middle, VMvParameter::kMidProfile).corrupt);
    // Frame index 100 is at 25 m. The 30 m profile window reaches below the first frame, while the
    // 15 m curvature window [10, 40] does not.
    const Frame& early = frames[4 * 25];
    EXPECT_TRUE(Mean(early, VMvParameter::kMidProfile).corrupt);
    EXPECT_EQ(Mean(early, VMvParameter::kMidProfile).value, early->computed[VMvParameter::kProfile].value);
    EXPECT_FALSE(Mean(early, VMvParameter::kMidCurv).corrupt);
}

TEST(MeanCalculator, ACorruptAlignmentWidensOntoFramesWithinHalfTheWidening)
{
    // In 0.5 m steps, marks at 107 and 107.5 lie within 7.5 m of frame 100 and must reach it,
    // while 108 must not. Widening stays on the marked channel, so richRight stays valid.
    for (const double distance : {7.0, 7.5, 8.0}) {
        Ride ride;
        auto stage = ride.Stage();
        const auto out = RunRide(*stage, 0, 300, 0.5, Linear(), [&](VMvParameter& f) {
            if (f.absCoord == 100 + distance)
                f.richLeft.corruptIn = f.richLeft.corrupt = true;
        });
        EXPECT_EQ(out.at(100)->richLeft.corrupt, distance <= 7.5) << distance;
        EXPECT_FALSE(out.at(100)->richRight.corrupt);
    }
}

TEST(MeanCalculator, AFrameExactlyHalfAWindowAwayIsInside)
{
    for (const bool experiment : {false, true})
        for (const double distance : {15.0, 15.25}) {
            Ride ride;
            ride.experiment = experiment;
            auto stage = ride.Stage();
            const auto out = RunRide(*stage, 0, 300, 0.25, Linear(), [&](VMvParameter& f) {
                if (f.absCoord == 150 + distance)
                    f.curv.corrupt = true;
            });
            EXPECT_EQ(Mean(out.at(150), VMvParameter::kMidCurv).corrupt, distance == 15.0)
                << experiment << ' ' << distance;
        }
}

// 0.0625 m apart, 160 m holds 2561 frames: more than the stage first makes
// room for, and the marks fall after it has let thousands of frames go.
TEST(MeanCalculator, ALongDenseRideKeepsItsMeansAndMarksAtTheWindowEdges)
{
    for (const bool experiment : {false, true}) {
        Ride ride;
        ride.experiment = experiment;
        auto stage = ride.Stage();
        // 2000 m in 0.0625 m steps is 32001 frames. The curvature mark at 1500 corrupts means up
        // to exactly 15 m past it, 1515, and not 1515.0625.
        const auto out = RunRide(*stage, 0, 2000, 0.0625, Linear(), [](VMvParameter& f) {
            if (f.absCoord == 1500)
                f.curv.corrupt = true;
            if (f.absCoord == 1200)
                f.richLeft.corruptIn = true;
        });
        EXPECT_NEAR(Mean(out.at(1000), VMvParameter::kMidCurv).value, 10.0, 1e-4) << experiment;
        // The width channel is 1520 + 0.01 * x, so at 1000 m it averages 1530.
        EXPECT_NEAR(Mean(out.at(1000), VMvParameter::kMidWidth).value, 1530.0, 1e-3) << experiment;
        EXPECT_FALSE(Mean(out.at(1000), VMvParameter::kMidCurv).corrupt) << experiment;
        EXPECT_TRUE(Mean(out.at(1515), VMvParameter::kMidCurv).corrupt) << experiment;
        EXPECT_FALSE(Mean(out.at(1515.0625), VMvParameter::kMidCurv).corrupt) << experiment;
        // The classic means widen the measured mark 7.5 m onto the
        // alignment, and the widened marks count in the means of the frames
        // computed after them; the experiment reads the marks as they came.
        EXPECT_EQ(out.at(1207.5)->richLeft.corrupt, !experiment);
        EXPECT_FALSE(out.at(1207.5625)->richLeft.corrupt);
        // For the classic variant, the widened alignment mark at 1207.5 lies exactly 15 m behind
        // 1222.5 and so falls inside its window. One step further on, the window no longer reaches
        // it.
        EXPECT_EQ(Mean(out.at(1222.5), VMvParameter::kMidRichLeft).corrupt, !experiment);
        EXPECT_FALSE(Mean(out.at(1222.5625), VMvParameter::kMidRichLeft).corrupt);
        EXPECT_FALSE(Mean(out.at(1222.5), VMvParameter::kMidRichRight).corrupt);
    }
}

TEST(MeanCalculator, AMirroredRideGivesEqualMeans)
{
    // The sine plus the quadratic term makes the shape non-linear, so equal means forward and
    // backward show the windows are placed symmetrically. Checking at 0 and 399.75 also compares
    // how the two ends are handled.
    const Shape wave = [](double x) { return 10 * std::sin(x / 7.0) + 0.001 * x * x; };
    for (const bool experiment : {false, true}) {
        Ride ride;
        ride.experiment = experiment;
        auto forward = ride.Stage();
        auto backward = ride.Stage();
        const auto a = RunRide(*forward, 0, 400, 0.25, wave);
        const auto b = RunRide(*backward, 400, 0, 0.25, wave);
        for (const std::size_t slot : {VMvParameter::kMidCurv, VMvParameter::kAnpLevel, VMvParameter::kAnpMaxRichLeft,
                                       VMvParameter::kMidProfile, VMvParameter::kMidPprWidth})
            for (const double x : {0.0, 20.0, 123.5, 200.0, 399.75}) {
                EXPECT_NEAR(Mean(a.at(x), slot).value, Mean(b.at(x), slot).value, 1e-3) << experiment << ' ' << x;
                EXPECT_EQ(Mean(a.at(x), slot).corrupt, Mean(b.at(x), slot).corrupt) << experiment << ' ' << x;
            }
    }
}

TEST(MeanCalculator, WithoutSpeedsTheGreatestSpeedFieldsAreCopies)
{
    for (const bool experiment : {false, true}) {
        Ride ride;
        ride.experiment = experiment;
        // The situation reports no speeds through a member-pointer override. The greatest-speed
        // slots then copy the input channel, value and corrupt flag alike, as the level mark at
        // 150 shows.
        ride.situation.Set(&VTrackSituation::HasSpeeds, false);
        auto stage = ride.Stage();
        const auto out = RunRide(*stage, 0, 300, 0.5, Linear(), [](VMvParameter& f) {
            if (f.absCoord == 150)
                f.level.corrupt = true;
        });
        for (const double x : {100.0, 150.0}) {
            const auto& f = out.at(x);
            EXPECT_EQ(Mean(f, VMvParameter::kAnpMaxCurv).value, f->curv.value);
            EXPECT_EQ(Mean(f, VMvParameter::kAnpMaxLevel).corrupt, x == 150.0);
            EXPECT_EQ(Mean(f, VMvParameter::kAnpMaxRichRight).value, f->richRight.value);
        }
    }
}

TEST(MeanCalculator, TheWearFieldsAreAlwaysCopies)
{
    Ride ride;
    auto stage = ride.Stage();
    const auto out = RunRide(*stage, 0, 200, 0.5, Linear());
    for (const auto& [x, f] : out) {
        EXPECT_EQ(Mean(f, VMvParameter::kMidWearLeft).value, f->wearLeft.value);
        EXPECT_FALSE(Mean(f, VMvParameter::kMidWearLeft).corrupt);
        EXPECT_EQ(Mean(f, VMvParameter::kMidWearRight).value, 7.0f);
        EXPECT_TRUE(Mean(f, VMvParameter::kMidWearRight).corrupt);
    }
}

TEST(MeanCalculator, TheGreatestSpeedWindowReachingAnEndTakesThePassengerMeans)
{
    Ride ride;
    // The two norms give windows of 10 m and 60 m. At 40 m only the 60 m one reaches past the
    // first frame, and the greatest-speed slot there is expected corrupt and holding the passenger
    // slot's value. At 150 m nothing reaches an end.
    ride.situation.Set(&VTrackSituation::GetAnpNormPassFreight, 10, 0);
    ride.situation.Set(&VTrackSituation::GetAnpNorm, 60, 0);
    auto stage = ride.Stage();
    const auto out = RunRide(*stage, 0, 300, 0.5, Linear());
    const auto& f = out.at(40);  // 60 m reaches the first frame, 10 m does not
    EXPECT_FALSE(Mean(f, VMvParameter::kAnpCurv).corrupt);
    EXPECT_TRUE(Mean(f, VMvParameter::kAnpMaxCurv).corrupt);
    EXPECT_EQ(Mean(f, VMvParameter::kAnpMaxCurv).value, Mean(f, VMvParameter::kAnpCurv).value);
    EXPECT_FALSE(Mean(out.at(150), VMvParameter::kAnpMaxCurv).corrupt);
}

TEST(MeanCalculator, TheEndOfDataLeavesComputedMeansAlone)
{
    Ride ride;
    auto stage = ride.Stage();
    const auto out = RunRide(*stage, 0, 200, 1.0, Linear());
    // Computed when 131 arrived, its window [35, 65] clear of the ends; the
    // end of data holds frames from 39 on, which would reach it again.
    EXPECT_FALSE(Mean(out.at(50), VMvParameter::kMidCurv).corrupt);
}

TEST(MeanCalculatorExperiment, StartsFromTheFramesOwnValuesAndMarksShrunkAccelerationWindows)
{
    Ride ride;
    ride.experiment = true;
    auto stage = ride.Stage();
    const auto out = RunRide(*stage, 0, 300, 0.5, Linear());
    const auto& first = out.at(0);
    // Unlike the classic edge frames, the experiment's first frame takes its own value and stays
    // valid.
    EXPECT_EQ(Mean(first, VMvParameter::kMidCurv).value, first->curv.value);
    EXPECT_FALSE(Mean(first, VMvParameter::kMidCurv).corrupt);
    // Acceleration half-width 20: at 9.5 m it shrinks to 9.5 (below 10), at
    // 10 m to 10.
    EXPECT_TRUE(Mean(out.at(9.5), VMvParameter::kAnpCurv).corrupt);
    EXPECT_FALSE(Mean(out.at(10), VMvParameter::kAnpCurv).corrupt);
    EXPECT_FALSE(Mean(out.at(9.5), VMvParameter::kMidCurv).corrupt);

    // A ride through coordinate 0: no window is summed before the first, so
    // the frame at 0 is not taken out of an empty sum.
    Ride through;
    through.experiment = true;
    auto second = through.Stage();
    // The shape is offset by 5, so at 100 m the mean must be 5 + 0.01 * 100 = 6. This checks that
    // the running sums stay right across coordinate 0.
    const auto crossing = RunRide(*second, -10, 300, 0.5, [](double x) { return 5 + 0.01 * x; });
    EXPECT_EQ(Mean(crossing.at(-10), VMvParameter::kMidCurv).value, crossing.at(-10)->curv.value);
    EXPECT_NEAR(Mean(crossing.at(100), VMvParameter::kMidCurv).value, 6.0, 1e-4);
}

TEST(MeanCalculatorExperiment, EqualsTheClassicMeansInsideAndDoesNotDriftOverFiftyKilometres)
{
    // Values near 1000 make float rounding in the experiment's running sums visible, and 50 km
    // gives the error room to build up. Only the last 1000 m are kept, to bound memory.
    const Shape wave = [](double x) { return 1000 + 20 * std::sin(x / 13.0); };
    Ride classicRide;
    Ride experimentRide;
    experimentRide.experiment = true;
    auto classic = classicRide.Stage();
    auto experiment = experimentRide.Stage();
    const double end = 50000;
    std::map<double, Frame> a;
    std::map<double, Frame> b;
    for (double x = 0; x <= end; x += 1.0) {
        classic->Put(FrameAt(x, wave));
        experiment->Put(FrameAt(x, wave));
        for (const auto& f : TakeReady(*classic))
            if (x > end - 1000)
                a[f->absCoord] = f;
        for (const auto& f : TakeReady(*experiment))
            if (x > end - 1000)
                b[f->absCoord] = f;
    }
    for (const double x : {end - 700, end - 500.0, end - 300.0}) {
        for (const std::size_t slot :
             {VMvParameter::kMidCurv, VMvParameter::kAnpRichLeft, VMvParameter::kMidProfile, VMvParameter::kMidWidth}) {
            // The experiment must match the classic mean within 1e-3 and stay valid far from both
            // ends.
            EXPECT_NEAR(Mean(a.at(x), slot).value, Mean(b.at(x), slot).value, 1e-3) << x << ' ' << slot;
            EXPECT_FALSE(Mean(b.at(x), slot).corrupt);
        }
    }
}

TEST(MeanCalculator, AFrameWithoutANumberForItsCoordinateHoldsNothingBack)
{
    for (bool experiment : {false, true}) {
        Ride ride;
        ride.experiment = experiment;
        auto stage = ride.Stage();
        std::size_t released = 0;
        for (int i = 0; i <= 2000; ++i) {
            // Frame 400 has a NaN coordinate. The stage must still release the frames behind it
            // instead of holding everything from there on.
            stage->Put(FrameAt(i == 400 ? NAN : 0.25 * i, [](double) { return 1.0; }));
            released += TakeReady(*stage).size();
        }
        // Everything but the last 160 m and a frame has left.
        EXPECT_GE(released, 2001u - 642u) << experiment;
        // 160 m at 0.25 m is 641 frames, and one more gives the 642 bound on what may stay held.
        EXPECT_LE(stage->GetHeldCount(), 642u) << experiment;
    }
}

TEST(MeanCalculator, TheRidesOptionChoosesTheVariant)
{
    FakeRideSituation situation;
    // MakeMeanCalculator reads the MEAN_CALC_EXPERIMENT option from the ride context. The
    // dynamic_cast checks which concrete class each option value produced.
    const auto yes = MakeMeanCalculator(
        MakeTestRideContext(situation, {.values = {{L"MEAN_CALC_EXPERIMENT", L"Да"}}}), VMeanTuning{});
    const auto no = MakeMeanCalculator(
        MakeTestRideContext(situation, {.values = {{L"MEAN_CALC_EXPERIMENT", L"Нет"}}}), VMeanTuning{});
    EXPECT_NE(dynamic_cast<VMeanCalculatorExperiment*>(yes.get()), nullptr);
    EXPECT_NE(dynamic_cast<VMeanCalculator*>(no.get()), nullptr);
}

}  // namespace meancalculator_test
