#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "calclib/detection/levelweight.h"
#include "calclib/detection/testing/detectiontesting.h"

namespace levelweight_test {

using testing_support::DrainAfterFlush;
using testing_support::TakeReady;

using Frame = std::shared_ptr<VMvParameter>;

Frame FrameAt(double x, int curveSide = 0)
{
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = x;
    f->curveSide = curveSide;
    return f;
}

// Frames every metre over [0, 300] through a calculator of the sign; the
// curves of the frames are [begin, end] stretches with their signs. The
// weight of each frame (its sign's slot) by coordinate.
struct Curve {
    double begin, end;
    int side;
};
std::map<double, float> Weigh(int sign, const std::vector<Curve>& curves)
{
    VLevelWeightCalculator calculator(sign);
    std::vector<Frame> out;
    for (double x = 0; x <= 300; x += 1) {
        int side = 0;
        for (const Curve& c : curves)
            if (x >= c.begin && x <= c.end)
                side = c.side;
        calculator.Put(FrameAt(x, side));
        for (const auto& f : TakeReady(calculator))
            out.push_back(f);
    }
    for (const auto& f : DrainAfterFlush(calculator))
        out.push_back(f);
    std::map<double, float> weights;
    const std::size_t slot = sign == -1 ? 1 : sign == 1 ? 2 : 0;
    for (const auto& f : out) {
        EXPECT_TRUE(f->levelWeighted[slot]) << f->absCoord;
        EXPECT_FALSE(f->levelWeights[slot].corrupt);
        weights[f->absCoord] = f->levelWeights[slot].value;
    }
    EXPECT_EQ(weights.size(), 301u);
    return weights;
}

TEST(LevelWeightCalculator, WeighsByTheShareOfTheCurvesFramesAround)
{
    const auto w = Weigh(1, {{100, 200, 1}});
    EXPECT_EQ(w.at(150), 1.0f);
    EXPECT_EQ(w.at(100), 1.0f);
    EXPECT_EQ(w.at(20), 0.0f);  // no frame of the sign within 50 m
    // 20 m before the curve: frames 80 ... 131 ahead, 100 ... 131 in it.
    EXPECT_NEAR(w.at(80), 32.0 / 52.0, 1e-6);
    EXPECT_NEAR(w.at(49), 1.0 / 52.0, 1e-6);  // weighed when 100 arrives
    EXPECT_EQ(w.at(48), 0.0f);                // weighed when 99 arrives
    // After the curve the share behind counts: 169 ... 220 held, 169 ... 200
    // in the curve.
    EXPECT_NEAR(w.at(220), 32.0 / 52.0, 1e-6);
}

TEST(LevelWeightCalculator, BetweenTwoCurvesWeighsTheBalanceOfTheStraightFrames)
{
    // d = 150 is weighed when 201 arrives, before the frames behind it are
    // released: the buffer holds 99 ... 201, before 99 ... 150 (11 straight
    // frames, d included), after 150 ... 201 (10 with the second curve from
    // 160 on, 11 with it from 161 on).
    EXPECT_NEAR(Weigh(1, {{100, 140, 1}, {160, 210, 1}}).at(150), 1.0 / 21.0, 1e-6);
    EXPECT_EQ(Weigh(1, {{100, 140, 1}, {161, 210, 1}}).at(150), 0.0f);
}

TEST(LevelWeightCalculator, EachSignWritesItsOwnSlotAndIgnoresTheOther)
{
    const auto right = Weigh(1, {{100, 200, -1}});
    EXPECT_EQ(right.at(150), 0.0f);
    const auto left = Weigh(-1, {{100, 200, -1}});
    EXPECT_EQ(left.at(150), 1.0f);
    const auto none = Weigh(0, {{100, 200, 1}});
    EXPECT_EQ(none.at(150), 0.0f);
}

TEST(LevelWeightCalculator, WeighsOnceAFrameIsMoreThanTheBaseAheadAndReleasesLater)
{
    VLevelWeightCalculator calculator(1);
    std::vector<Frame> frames;
    for (int x = 0; x <= 50; ++x) {
        frames.push_back(FrameAt(x));
        calculator.Put(frames.back());
    }
    EXPECT_FALSE(frames[0]->levelWeighted[2]);  // 50 m ahead: not more
    frames.push_back(FrameAt(51));
    calculator.Put(frames.back());
    EXPECT_TRUE(frames[0]->levelWeighted[2]);
    EXPECT_FALSE(frames[1]->levelWeighted[2]);
    for (int x = 52; x <= 101; ++x)
        calculator.Put(FrameAt(x));
    EXPECT_FALSE(calculator.Ready());  // the first unweighted, 51, is 51 m past frame 0 only at the next
    calculator.Put(FrameAt(102));
    const auto out = TakeReady(calculator);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], frames[0]);
}

TEST(LevelWeightCalculator, ResetsTheSlotOfAFrameComingIn)
{
    VLevelWeightCalculator calculator(-1);
    auto f = FrameAt(0, -1);
    f->levelWeights[1].code = 77;
    f->levelWeights[1].value = 0.25f;
    f->levelWeights[1].corrupt = true;
    f->levelWeighted[1] = true;
    calculator.Put(f);
    EXPECT_FALSE(f->levelWeighted[1]);
    EXPECT_FALSE(f->levelWeights[1].corrupt);
    EXPECT_EQ(f->levelWeights[1].code, 77);
    DrainAfterFlush(calculator);
    EXPECT_EQ(f->levelWeights[1].value, 1.0f);
}

TEST(LevelWeightCalculator, AFrameWithoutANumberForItsCoordinateHoldsNothingBack)
{
    VLevelWeightCalculator calculator(1);
    VMvParameterDelay delay(250.0);
    for (int i = 0; i <= 2000; ++i) {
        const double x = i == 400 ? NAN : 0.25 * i;
        calculator.Put(FrameAt(x));
        delay.Put(FrameAt(x));
        TakeReady(calculator);
        TakeReady(delay);
    }
    EXPECT_LE(calculator.GetHeldCount(), 402u);
    EXPECT_LE(delay.GetHeldCount(), 1002u);
}

TEST(MvParameterDelay, ReleasesAFrameOnceTheNewestIsMoreThanTheDistanceAway)
{
    for (double direction : {1.0, -1.0}) {
        VMvParameterDelay delay(250.0);
        for (double x = 0; x <= 250; x += 0.5)
            delay.Put(FrameAt(direction * x));
        EXPECT_FALSE(delay.Ready()) << direction;
        delay.Put(FrameAt(direction * 250.5));
        const auto out = TakeReady(delay);
        ASSERT_EQ(out.size(), 1u) << direction;
        EXPECT_EQ(out[0]->absCoord, 0.0);
        EXPECT_EQ(DrainAfterFlush(delay).size(), 501u);
        EXPECT_TRUE(delay.Empty());
    }
}

}  // namespace levelweight_test
