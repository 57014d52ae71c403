#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/chain/richcalculator.h"
#include "calclib/intake/framedecoder.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/testing/ridemaker.h"

namespace richcalculator_test {

namespace {

using FramePtr = std::shared_ptr<VMvParameter>;

constexpr double kStep = 0.25;  // m between frames

// A chain frame at x with the two measured alignment values and the
// curvature, every slot valid.
FramePtr MakeFrame(double x, double left, double right, float speed = 60.0f, double curv = 0.0)
{
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = x;
    f->speed = speed;
    f->richLeft.value = static_cast<float>(left);
    f->richLeft.corrupt = false;
    f->richRight.value = static_cast<float>(right);
    f->richRight.corrupt = false;
    f->curv.value = static_cast<float>(curv);
    f->curv.corrupt = false;
    return f;
}

// The frames of a ride of the length from x = 0 at 0.25 m, the measured
// versine of both rails given by the function of x.
std::vector<FramePtr> Ride(double length, const std::function<double(double)>& versine)
{
    std::vector<FramePtr> frames;
    for (std::size_t i = 0; i * kStep <= length; ++i) {
        const double x = i * kStep;
        const double a = versine(x);
        frames.push_back(MakeFrame(x, a, a));
    }
    return frames;
}

// Puts every frame, takes what is ready after each, flushes and takes the rest.
std::vector<FramePtr> PassThrough(VRichCalculator& stage, const std::vector<FramePtr>& frames)
{
    std::vector<FramePtr> out;
    for (const FramePtr& f : frames) {
        stage.Put(f);
        while (stage.Ready()) {
            out.push_back(stage.Front());
            stage.Pop();
        }
    }
    stage.Flush();
    while (!stage.Empty()) {
        out.push_back(stage.Front());
        stage.Pop();
    }
    return out;
}

// The asymmetric versine (mm) of a line displaced sideways by y(x) metres
// (small displacements, to the left positive), for the chord whose arms
// reach back p and ahead q metres.
double ChordVersine(const std::function<double(double)>& y, double x, double p, double q)
{
    return 1000.0 * (y(x) - (q * y(x - p) + p * y(x + q)) / (p + q));
}

TEST(RichCalculatorTest, WindowAndThresholds)
{
    testing_support::LogCapture log;
    VRichCalculator stage;
    EXPECT_NEAR(stage.GetWindow(), 27.4, 1e-12);
    std::size_t released = 0;
    std::size_t i = 0;
    // No recomputation while the span is 209.6 m or less.
    for (; i * kStep <= 209.6; ++i) {
        stage.Put(MakeFrame(i * kStep, 0, 0));
        ASSERT_FALSE(stage.Ready()) << i;
    }
    EXPECT_EQ(stage.GetRecomputationCount(), 0u);
    stage.Put(MakeFrame(i * kStep, 0, 0));  // 209.75 m
    EXPECT_EQ(stage.GetRecomputationCount(), 1u);
    // Released down to a span of at most 117.6 m: the frames before 92.15 m.
    for (; stage.Ready(); stage.Pop())
        ++released;
    EXPECT_EQ(released, 369u);  // 0 .. 92.0 m
    // Straight track: the refinement ends after one pass.
    EXPECT_EQ(stage.GetMaxPasses(), 1u);
    EXPECT_EQ(stage.GetMinPasses(), 1u);
}

TEST(RichCalculatorTest, StraightTrackGivesZeroAfterTheFirst55_8Metres)
{
    testing_support::LogCapture log;
    VRichCalculator stage;
    const auto out = PassThrough(stage, Ride(1000.0, [](double) { return 0.0; }));
    ASSERT_EQ(out.size(), 4001u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double x = out[i]->absCoord;
        EXPECT_EQ(x, i * kStep);  // in order, unchanged
        const bool computed = x >= 55.8 && x <= 1000.0 - 55.8;
        EXPECT_EQ(out[i]->richLeft.corrupt, !computed) << x;
        EXPECT_EQ(out[i]->richRight.corrupt, !computed) << x;
        EXPECT_EQ(out[i]->richLeft.value, 0.0f) << x;
        EXPECT_EQ(out[i]->richRight.value, 0.0f) << x;
    }
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
}

TEST(RichCalculatorTest, CircleOf1000MetresGives50Millimetres)
{
    testing_support::LogCapture log;
    VRichCalculator stage;
    const auto out = PassThrough(stage, Ride(1000.0, [](double) { return 35.67; }));
    std::size_t computed = 0;
    for (const FramePtr& f : out) {
        if (f->richLeft.corrupt) {
            EXPECT_EQ(f->richLeft.value, 0.0f);
            continue;
        }
        ++computed;
        EXPECT_NEAR(f->richLeft.value, 50.0, 0.25) << f->absCoord;
        EXPECT_NEAR(f->richRight.value, 50.0, 0.25) << f->absCoord;
    }
    EXPECT_GT(computed, 3500u);
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
}

TEST(RichCalculatorTest, ShortRideLeavesCorruptAfterFlush)
{
    testing_support::LogCapture log;
    VRichCalculator stage;
    const auto out = PassThrough(stage, Ride(54.5, [](double) { return 35.67; }));
    ASSERT_EQ(out.size(), 219u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i]->absCoord, i * kStep);
        EXPECT_TRUE(out[i]->richLeft.corrupt && out[i]->richRight.corrupt);
        EXPECT_EQ(out[i]->richLeft.value, 0.0f);
        EXPECT_EQ(out[i]->richRight.value, 0.0f);
    }
    EXPECT_EQ(stage.GetRecomputationCount(), 0u);
}

TEST(RichCalculatorTest, FirstSpeedChoosesTheArms)
{
    VRichCalculator backwards;
    backwards.Put(MakeFrame(0.0, 0, 0, -10.0f));
    EXPECT_DOUBLE_EQ(backwards.GetArm1(), 4.1);
    EXPECT_DOUBLE_EQ(backwards.GetArm2(), 17.4);
    backwards.Put(MakeFrame(0.25, 0, 0, 10.0f));
    backwards.Put(MakeFrame(0.5, 0, 0, -10.0f));
    EXPECT_DOUBLE_EQ(backwards.GetArm1(), 4.1);

    VRichCalculator forwards;
    forwards.Put(MakeFrame(0.0, 0, 0, 10.0f));
    forwards.Put(MakeFrame(0.25, 0, 0, -10.0f));
    EXPECT_DOUBLE_EQ(forwards.GetArm1(), 17.4);
    EXPECT_DOUBLE_EQ(forwards.GetArm2(), 4.1);
    testing_support::LogCapture log;
    backwards.Flush();
    forwards.Flush();
}

TEST(RichCalculatorTest, CorruptAlignmentComesFromTheCurvature)
{
    testing_support::LogCapture log;
    VRichCalculator stage;
    FramePtr f = MakeFrame(0.0, 99.0, 5.0, 60.0f, 10.0);
    f->richLeft.corrupt = true;
    stage.Put(f);
    ASSERT_EQ(stage.GetBuffer().size(), 1u);
    EXPECT_NEAR(stage.GetBuffer().front().left.a, 7.134, 1e-5);
    EXPECT_DOUBLE_EQ(stage.GetBuffer().front().right.a, 5.0);
    stage.Flush();

    // A whole circle measured only by its curvature comes out as the same circle.
    VRichCalculator circle;
    std::vector<FramePtr> frames;
    for (std::size_t i = 0; i * kStep <= 400.0; ++i) {
        FramePtr g = MakeFrame(i * kStep, 0.0, 35.67, 60.0f, 50.0);
        g->richLeft.corrupt = true;
        frames.push_back(g);
    }
    for (const FramePtr& g : PassThrough(circle, frames)) {
        if (!g->richLeft.corrupt) {
            EXPECT_NEAR(g->richLeft.value, g->richRight.value, 0.01) << g->absCoord;
        }
    }
}

TEST(RichCalculatorTest, GeneratedRideRunningBackwards)
{
    // A generated ride that starts running backwards: received frames
    // decoded as the intake does, then through the stage.
    testing_support::VRideSpec spec;
    spec.speed = -60.0f;
    const testing_support::VRideMaker maker(spec);
    VFrameDecodeContext context;
    std::vector<FramePtr> frames;
    for (const VMeasurementFrame& raw : maker.Frames(1200)) {
        VMvImportedParameter received;
        DecodeFrameFull(received, raw, context);
        frames.push_back(std::make_shared<VMvParameter>(received));
    }
    testing_support::LogCapture log;
    VRichCalculator stage;
    const auto out = PassThrough(stage, frames);
    EXPECT_DOUBLE_EQ(stage.GetArm1(), 4.1);
    ASSERT_EQ(out.size(), frames.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], frames[i]);
        const double fromStart = std::fabs(out[i]->absCoord - frames.front()->absCoord);
        if (fromStart < 55.8) {
            EXPECT_TRUE(out[i]->richLeft.corrupt) << fromStart;
            EXPECT_EQ(out[i]->richLeft.value, 0.0f);
        }
    }
    EXPECT_GE(stage.GetRecomputationCount(), 1u);
}

// Short alignment waves in the middle of a straight stretch: the measured
// asymmetric versines of a known line, the outputs against the 20 m chord
// versines of the same line. Placed after a curve that turns the heading by
// 90 degrees, the waves must give the same outputs: the refinement moves
// points across the track whatever way the track runs.
TEST(RichCalculatorTest, RefinementWorksAcrossTheTrackAtAnyHeading)
{
    const double waveBegin = 1300.0;
    const double waveEnd = 1400.0;
    // Sideways displacement of the rail, m: 8 mm waves of 13 m, faded in and out.
    const auto wave = [=](double x) {
        if (x <= waveBegin || x >= waveEnd)
            return 0.0;
        const double fade = std::sin(std::numbers::pi * (x - waveBegin) / (waveEnd - waveBegin));
        return 0.008 * fade * fade * std::sin(2 * std::numbers::pi * x / 13.0);
    };
    const double radius = 500.0;
    const double curveBegin = 200.0;
    const double curveEnd = curveBegin + radius * std::numbers::pi / 2;  // 90 degrees
    const double curveVersine = 1000.0 * 17.4 * 4.1 / (2 * radius);

    const auto straight = [&](double x) { return ChordVersine(wave, x, 17.4, 4.1); };
    const auto curved = [&](double x) {
        return straight(x) + (x >= curveBegin && x < curveEnd ? curveVersine : 0.0);
    };

    testing_support::LogCapture log;
    VRichCalculator a;
    const auto outA = PassThrough(a, Ride(1600.0, straight));
    VRichCalculator b;
    const auto outB = PassThrough(b, Ride(1600.0, curved));
    ASSERT_EQ(outA.size(), outB.size());
    EXPECT_GT(a.GetMaxPasses(), 1u);  // the waves gave the refinement work

    double largest = 0.0;
    double worstTruth = 0.0;
    for (std::size_t i = 0; i < outA.size(); ++i) {
        const double x = outA[i]->absCoord;
        if (x < waveBegin - 30 || x > waveEnd + 30)
            continue;
        ASSERT_FALSE(outA[i]->richLeft.corrupt || outB[i]->richLeft.corrupt) << x;
        EXPECT_NEAR(outA[i]->richLeft.value, outB[i]->richLeft.value, 0.5) << x;
        EXPECT_NEAR(outA[i]->richRight.value, outB[i]->richRight.value, 0.5) << x;
        largest = std::max(largest, std::fabs(double(outA[i]->richLeft.value)));
        worstTruth = std::max(worstTruth, std::fabs(outA[i]->richLeft.value - ChordVersine(wave, x, 10.0, 10.0)));
    }
    EXPECT_GT(largest, 5.0);
    // Close to the line's own 20 m chord versines.
    EXPECT_LT(worstTruth, 1.0);
    for (const std::wstring& text : log.TextsAtLevel(VLOG_ERROR))
        ADD_FAILURE() << "error record: " << std::string(text.begin(), text.end());
}

TEST(RichCalculatorTest, DestructorRecords)
{
    const std::wstring none = L"Статистика числа итераций при пересчете рихтовок: макс. 0,  мин. 18446744073709551615, мед. 0";
    {
        testing_support::LogCapture log;
        { VRichCalculator idle; }
        EXPECT_TRUE(log.Contains(VLOG_DEBUG, none));
        EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
    }
    {
        testing_support::LogCapture log;
        {
            VRichCalculator held;
            held.Put(MakeFrame(0.0, 0, 0));
        }
        EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR), std::vector<std::wstring>{L"VRichCalculator: Необработанные данные на входе..."});
    }
    {
        testing_support::LogCapture log;
        {
            VRichCalculator notTaken;
            for (std::size_t i = 0; i * kStep <= 300.0; ++i)
                notTaken.Put(MakeFrame(i * kStep, 0, 0));
        }
        EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
                  (std::vector<std::wstring>{L"VRichCalculator: Необработанные данные на входе...",
                                             L"VRichCalculator: Необработанные данные на выходе..."}));
        EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"Статистика числа итераций при пересчете рихтовок: макс. 1,  мин. 1, мед. 0"));
    }
}

TEST(RichCalculatorTest, PointLineDistanceKeepsItsSideThroughTheHorizontal)
{
    // The same point left of chords turning through the horizontal.
    EXPECT_NEAR(PointLineDistance(5, 1, 0, 0, 10, 1e-9), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(PointLineDistance(5, 1, 0, 0, 10, 0), 1.0);
    EXPECT_NEAR(PointLineDistance(5, 1, 0, 0, 10, -1e-9), 1.0, 1e-9);
    // Running the other way the point is on the right.
    EXPECT_DOUBLE_EQ(PointLineDistance(5, 1, 10, 0, 0, 0), -1.0);
    EXPECT_DOUBLE_EQ(PointLineDistance(1, 5, 0, 0, 0, 10), -1.0);
}

}  // namespace

}  // namespace richcalculator_test
