#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "calclib/intake/framefilesummary.h"

namespace framefilesummary_test {

namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

// One synthetic 512-byte measurement frame.
struct FrameBuilder {
    std::string bytes = std::string(512, '\0');

    template <class T>
    FrameBuilder& Put(std::size_t offset, T value)
    {
        std::memcpy(&bytes[offset], &value, sizeof value);  // the build machine is little-endian
        return *this;
    }
    FrameBuilder& Coord(double x) { return Put<double>(0, x); }
    FrameBuilder& Gps(double lat, double lon, double alt, double time, std::uint16_t status)
    {
        return Put<double>(402, lat).Put<double>(410, lon).Put<double>(418, alt).Put<double>(426, time).Put<std::uint16_t>(400, status);
    }
    FrameBuilder& Counters(std::uint32_t dpp, std::uint32_t raSys, std::uint32_t zalvir)
    {
        return Put<std::uint32_t>(486, dpp).Put<std::uint32_t>(482, raSys).Put<std::uint32_t>(446, zalvir);
    }
    FrameBuilder& Time(std::uint32_t t)
    {
        return Put<std::uint16_t>(502, static_cast<std::uint16_t>(t & 0xFFFF)).Put<std::uint16_t>(510, static_cast<std::uint16_t>(t >> 16));
    }
    FrameBuilder& Version(std::uint16_t v) { return Put<std::uint16_t>(504, v); }
};

std::string Join(const std::vector<FrameBuilder>& frames, const std::string& tail = "")
{
    std::string s;
    for (const auto& f : frames)
        s += f.bytes;
    return s + tail;
}

// Sets the file's modification time so that the end-time fallback is known.
void SetMTime(const std::string& path, std::int64_t seconds)
{
    struct timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

constexpr std::int64_t kMTime = 1600000000;

class FrameFileSummaryTest : public ::testing::Test {
protected:
    std::wstring Make(const std::string& bytes)
    {
        const std::string path = dir.file("ride.inm");
        WriteBytes(path, bytes);
        SetMTime(path, kMTime);
        return dir.wfile(L"ride.inm");
    }

    TempDir dir;
    VFrameFileSummary summary;
};

TEST_F(FrameFileSummaryTest, FreshObject)
{
    EXPECT_EQ(summary.frameCount, 0u);
    EXPECT_EQ(summary.firstIndex, -1);
    EXPECT_EQ(summary.lastIndex, -1);
    EXPECT_EQ(summary.endTime, 0);
    EXPECT_EQ(summary.state, VFrameFileSummary::kStateOk);
    EXPECT_FALSE(summary.stream.is_open());
    EXPECT_FALSE(summary.Scan());  // no stream open
}

TEST_F(FrameFileSummaryTest, EmptyAndShortFilesHoldNoFrame)
{
    for (const std::string& bytes : {std::string(), std::string(511, '\x01')}) {
        const auto path = Make(bytes);
        ASSERT_TRUE(summary.ScanFile(path)) << bytes.size();
        EXPECT_EQ(summary.frameCount, 0u);
        EXPECT_EQ(summary.firstIndex, -1);
        EXPECT_EQ(summary.lastIndex, -1);
        EXPECT_EQ(summary.endTime, kMTime);
        EXPECT_EQ(summary.state, VFrameFileSummary::kStateOk);
        EXPECT_FALSE(summary.stream.is_open());
    }
}

TEST_F(FrameFileSummaryTest, NoValidCoordinate)
{
    // Coordinates 0, the upper bound itself, negative, NaN: none is valid.
    std::vector<FrameBuilder> frames(4);
    frames[1].Coord(20000000.0);
    frames[2].Coord(-5.0);
    frames[3].Coord(std::nan(""));
    for (auto& f : frames)
        f.Gps(1, 2, 3, 4, 5).Time(1700000000);
    ASSERT_TRUE(summary.ScanFile(Make(Join(frames))));
    EXPECT_EQ(summary.frameCount, 4u);
    EXPECT_EQ(summary.firstIndex, -1);
    EXPECT_EQ(summary.lastIndex, -1);
    EXPECT_EQ(summary.firstCoord, 0.0);
    EXPECT_EQ(summary.firstGps.latitude, 0.0);  // passes 2 and 4 read nothing
    EXPECT_EQ(summary.lastGps.latitude, 0.0);
    EXPECT_EQ(summary.endTime, kMTime);
}

TEST_F(FrameFileSummaryTest, OneValidFrameIsFirstAndLast)
{
    std::vector<FrameBuilder> frames(10);
    frames[3].Coord(1234.5).Counters(77, 88, 99).Time(1700000123).Version(0x8007);
    // Positions before the valid frame are not taken; the one after it is
    // the first; the last position is searched at or before frame 3.
    frames[1].Gps(0.1, 0.2, 0.3, 1.0, 1);
    frames[2].Gps(0.4, 0.5, 0.6, 2.9, 2);
    frames[6].Gps(0.7, 0.8, 0.9, -3.7, 3);
    ASSERT_TRUE(summary.ScanFile(Make(Join(frames))));
    EXPECT_EQ(summary.frameCount, 10u);
    EXPECT_EQ(summary.firstIndex, 3);
    EXPECT_EQ(summary.lastIndex, 3);
    EXPECT_EQ(summary.firstCoord, 1234.5);
    EXPECT_EQ(summary.lastCoord, 1234.5);
    EXPECT_EQ(summary.firstDpp, 77u);
    EXPECT_EQ(summary.firstRaSysCoord, 88u);
    EXPECT_EQ(summary.firstZalvirTime, 99u);
    EXPECT_EQ(summary.lastDpp, 77u);
    EXPECT_EQ(summary.version, 0x8007u);
    EXPECT_EQ(summary.endTime, 1700000123);

    EXPECT_EQ(summary.firstGps.latitude, 0.7);
    EXPECT_EQ(summary.firstGps.longitude, 0.8);
    EXPECT_EQ(summary.firstGps.altitude, 0.9);
    EXPECT_EQ(summary.firstGps.time, -3);  // truncated
    EXPECT_EQ(summary.firstGps.status, 3);
    EXPECT_EQ(summary.lastGps.latitude, 0.4);
    EXPECT_EQ(summary.lastGps.time, 2);
    EXPECT_EQ(summary.lastGps.status, 2);
}

TEST_F(FrameFileSummaryTest, FirstAndLastOfSeveralAndCoordinateBounds)
{
    std::vector<FrameBuilder> frames(6);
    frames[0].Coord(0.0);                      // not valid
    frames[1].Coord(1e-300).Counters(1, 0, 0);  // smallest valid
    frames[2].Coord(500.0);
    frames[3].Coord(19999999.99).Counters(4, 0, 0).Time(1000000000).Version(7);  // largest valid
    frames[4].Coord(20000000.0);
    // frame 5 stays empty; only a shorter tail follows it
    ASSERT_TRUE(summary.ScanFile(Make(Join(frames, std::string(100, '\x7f')))));
    EXPECT_EQ(summary.frameCount, 6u);
    EXPECT_EQ(summary.firstIndex, 1);
    EXPECT_EQ(summary.firstDpp, 1u);
    EXPECT_EQ(summary.lastIndex, 3);
    EXPECT_EQ(summary.lastCoord, 19999999.99);
    EXPECT_EQ(summary.lastDpp, 4u);
    EXPECT_EQ(summary.version, 7u);
    EXPECT_EQ(summary.endTime, 1000000000);  // exactly the limit is kept
}

TEST_F(FrameFileSummaryTest, EndTimeBelowLimitFallsBackToFileTime)
{
    std::vector<FrameBuilder> frames(2);
    frames[0].Coord(10).Time(1700000000);
    frames[1].Coord(20).Time(999999999);  // the last valid frame decides
    ASSERT_TRUE(summary.ScanFile(Make(Join(frames))));
    EXPECT_EQ(summary.endTime, kMTime);

    frames[1].Time(0x00010000u * 30000u + 5u);  // halves combine high * 65536 + low
    ASSERT_TRUE(summary.ScanFile(Make(Join(frames))));
    EXPECT_EQ(summary.endTime, 30000LL * 65536 + 5);
}

TEST_F(FrameFileSummaryTest, PositionNeedsLatitudeLongitudeAndTime)
{
    std::vector<FrameBuilder> frames(4);
    for (auto& f : frames)
        f.Coord(100);
    frames[0].Gps(1, 2, 3, 0, 9);              // no time
    frames[1].Gps(0, 2, 3, 4, 9);              // no latitude
    frames[2].Gps(std::nan(""), 2, 0, 1e12, 9);  // NaN counts as present; time out of range
    frames[3].Gps(1, 0, 3, 4, 9);              // no longitude
    ASSERT_TRUE(summary.ScanFile(Make(Join(frames))));
    EXPECT_TRUE(std::isnan(summary.firstGps.latitude));
    EXPECT_EQ(summary.firstGps.time, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(std::isnan(summary.lastGps.latitude));
}

TEST_F(FrameFileSummaryTest, MissingAndUnopenableFiles)
{
    EXPECT_FALSE(summary.ScanFile(dir.wfile(L"absent.inm")));
    EXPECT_EQ(summary.state, VFrameFileSummary::kStateMissing);

    // A folder is no frame file.
    EXPECT_FALSE(summary.ScanFile(dir.wpath()));
    EXPECT_EQ(summary.state, VFrameFileSummary::kStateNotOpened);

    if (geteuid() != 0) {
        const auto path = Make(FrameBuilder().Coord(5).bytes);
        ASSERT_EQ(chmod(dir.file("ride.inm").c_str(), 0), 0);
        EXPECT_FALSE(summary.ScanFile(path));
        EXPECT_EQ(summary.state, VFrameFileSummary::kStateNotOpened);
    }
}

TEST_F(FrameFileSummaryTest, FileCutWhileScanned)
{
    std::vector<FrameBuilder> frames(8);
    frames[2].Coord(50).Counters(3, 0, 0);
    frames[4].Gps(0, 0, 0, 7, 1);      // no position: latitude missing
    frames[5].Gps(0.5, 0.6, 0, 8, 2);  // a position, but its time will be cut off
    const auto path = Make(Join(frames));
    ASSERT_TRUE(summary.Open(VFileName(path)));
    EXPECT_EQ(summary.frameCount, 8u);
    // The file loses its last frames and the end of frame 5 after it was
    // opened: frame 5 keeps its latitude and longitude but not its time.
    ASSERT_EQ(truncate(dir.file("ride.inm").c_str(), 512 * 5 + 420), 0);
    EXPECT_FALSE(summary.Scan());
    EXPECT_EQ(summary.state, VFrameFileSummary::kStateReadFailed);
    EXPECT_FALSE(summary.stream.is_open());
    // What the passes found before the failure is kept; the half frame is
    // never taken for data.
    EXPECT_EQ(summary.firstIndex, 2);
    EXPECT_EQ(summary.firstDpp, 3u);
    EXPECT_EQ(summary.firstGps.latitude, 0.0);
    EXPECT_EQ(summary.lastIndex, -1);
}

TEST_F(FrameFileSummaryTest, ReusedForAnotherFile)
{
    std::vector<FrameBuilder> frames(3);
    frames[1].Coord(10).Time(1700000000);
    ASSERT_TRUE(summary.ScanFile(Make(Join(frames))));
    EXPECT_EQ(summary.firstIndex, 1);
    ASSERT_TRUE(summary.ScanFile(Make(Join(std::vector<FrameBuilder>(2)))));
    EXPECT_EQ(summary.frameCount, 2u);
    EXPECT_EQ(summary.firstIndex, -1);
    EXPECT_EQ(summary.lastIndex, -1);
    EXPECT_EQ(summary.endTime, kMTime);
}

}  // namespace

}  // namespace framefilesummary_test
