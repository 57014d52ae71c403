#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "calclib/detection/testing/framestream.h"

namespace framestream_test {

using namespace testing_support;

TEST(FrameStream, ShapesFollowTheCoordinateInEitherDirection)
{
    for (const float speed : {60.0f, -60.0f}) {
        SCOPED_TRACE(speed);
        VFrameStream stream({.startCoord = 1000, .frameStep = 0.25, .speed = speed});
        stream.Slot(&VMvImportedParameter::pitLeft, Sum({Trend(0.001), Dip(speed > 0 ? 1010 : 970, 4, 12)}));
        stream.Slot(&VMvImportedParameter::level, Plateau(1005, 1006, 3, 1));
        stream.Corrupt(&VMvImportedParameter::level, [](double x) { return x < 1001; });
        const auto frames = stream.Frames(200);
        ASSERT_EQ(frames.size(), 200u);
        EXPECT_EQ(frames[0]->absCoord, 1000);
        EXPECT_EQ(frames[4]->absCoord, speed > 0 ? 1001 : 999);
        // The dip's extremes lie 4 m apart: 0 at its start, -12 at 4 m.
        const double start = speed > 0 ? 1010 : 970;
        for (const auto& f : frames) {
            const double x = f->absCoord;
            EXPECT_NEAR(f->pitLeft.value, 0.001 * x + Dip(start, 4, 12)(x), 1e-3);
            EXPECT_FALSE(f->pitLeft.corrupt);
            EXPECT_EQ(f->level.corrupt, x < 1001);
        }
        if (speed > 0) {
            const auto lowest = std::min_element(frames.begin(), frames.end(), [](const auto& a, const auto& b) {
                return a->pitLeft.value < b->pitLeft.value;
            });
            EXPECT_EQ((*lowest)->absCoord, 1014);
            EXPECT_EQ(frames[stream.IndexAt(1005.5)]->level.value, 3);
            EXPECT_EQ(frames[stream.IndexAt(1004.5)]->level.value, 1.5f);
            EXPECT_EQ(frames[stream.IndexAt(1003.9)]->level.value, 0);
        }
    }
}

TEST(FrameStream, ShapesAtTheirEdges)
{
    EXPECT_EQ(Step(10, 5)(9.999), 0);
    EXPECT_EQ(Step(10, 5)(10), 5);
    const auto s = STurn(0, 10, 2);
    EXPECT_NEAR(s(5), 2, 1e-12);
    EXPECT_NEAR(s(15), -2, 1e-12);
    EXPECT_EQ(s(-0.1), 0);
    EXPECT_EQ(s(20.1), 0);
    EXPECT_EQ(Dip(0, 3, 6)(6.01), 0);
    EXPECT_NEAR(Dip(0, 3, 6)(3), -6, 1e-12);
    EXPECT_EQ(Plateau(10, 20, 4)(9.99), 0);
    EXPECT_EQ(Constant(7)(-1e9), 7);
}

TEST(FrameStream, TweaksAndIndexes)
{
    VFrameStream stream({.startCoord = 500, .frameStep = 0.5});
    stream.Tweak([](std::size_t i, VMvParameter& f) { f.rfid = static_cast<uint32_t>(i); });
    const auto frames = stream.Frames(3, 10);
    EXPECT_EQ(frames[0]->rfid, 10u);
    EXPECT_EQ(frames[2]->absCoord, 506);
    EXPECT_EQ(stream.IndexAt(505), 10u);
    EXPECT_EQ(stream.IndexAt(505.1), 11u);
    EXPECT_EQ(stream.IndexAt(0), 0u);
}

}  // namespace framestream_test
