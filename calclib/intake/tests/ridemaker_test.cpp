/*
 * Tests the ride-maker fixture. Consecutive generated frames must step coordinate, way passed,
 * counter and time consistently with the spec. A per-frame callback can change a single field of a
 * single frame. Frames written to a file must be read back by the frame-file summary with the same
 * count, version and end coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "baselib/testing/tempdir.h"
#include "calclib/intake/framefilesummary.h"
#include "calclib/intake/testing/framefile.h"
#include "calclib/intake/testing/ridemaker.h"

namespace ridemaker_test {

namespace {

using namespace testing_support;

TEST(RideMakerTest, FramesAgreeWithEachOther)
{
    VRideSpec spec;
    spec.speed = -72.0f;  // 20 m/s, coordinate falling
    spec.frameStep = 0.5;
    spec.wayStep = 0.125f;
    // The callback runs once per frame index. Only frame 3 gets a NaN width, and the checks below
    // confirm that it does not spill into frame 4.
    const VRideMaker maker(spec, [](std::size_t i, VFrameBuilder& b) {
        if (i == 3)
            b.Set(L"width", NAN);
    });
    const auto frames = maker.Frames(100);
    ASSERT_EQ(frames.size(), 100u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const VMeasurementFrame& a = frames[i - 1];
        const VMeasurementFrame& b = frames[i];
        // The negative speed makes the coordinate fall by frameStep per frame while way passed
        // still rises by it. The counter step of 4 equals 0.5 / 0.125.
        EXPECT_DOUBLE_EQ(a.absCoord() - b.absCoord(), 0.5);
        EXPECT_DOUBLE_EQ(b.wayPassed() - a.wayPassed(), 0.5);
        EXPECT_EQ(b.dpp() - a.dpp(), 4u);
        EXPECT_EQ(b.speed(), -72.0f);
        EXPECT_EQ(b.GetVersion(), 9);
    }
    // 40 frames of 0.5 m at 20 m/s: one second.
    EXPECT_EQ(frames[40].zalvirTime() - frames[0].zalvirTime(), 1u);
    // The high time field, shifted 16 bits, combined with the low field must rebuild zalvirTime.
    EXPECT_EQ((static_cast<std::uint32_t>(frames[40].timeHigh()) << 16) | frames[40].timeLow(), frames[40].zalvirTime());
    EXPECT_TRUE(std::isnan(frames[3].width()));
    EXPECT_FALSE(std::isnan(frames[4].width()));
    EXPECT_EQ(maker.Frame(7).absCoord(), frames[7].absCoord());
}

TEST(RideMakerTest, FrameFileIsReadBackBySummary)
{
    TempDir dir;
    const VRideMaker maker;
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(WriteFrameFile(path, maker, 300));
    // The size is exactly 300 frame sizes, so nothing but the frames is written.
    EXPECT_EQ(ReadBytes(path).size(), 300u * VMeasurementFrame::kSize);

    VFrameFileSummary summary;
    ASSERT_TRUE(summary.ScanFile(dir.wfile(L"ride.inm")));
    EXPECT_EQ(summary.frameCount, 300u);
    EXPECT_EQ(summary.version, 9u);
    EXPECT_DOUBLE_EQ(summary.firstCoord, maker.Coord(0));
    EXPECT_DOUBLE_EQ(summary.lastCoord, maker.Coord(299));

    // Writing into a folder that does not exist must report failure.
    EXPECT_FALSE(WriteFrameFile(dir.file("no/such/folder/ride.inm"), maker.Frames(2)));
}

}  // namespace

}  // namespace ridemaker_test
