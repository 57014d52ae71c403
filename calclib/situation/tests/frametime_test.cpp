#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "baselib/testing/logcapture.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/frametime.h"

namespace frametime_test {

using testing_support::LogCapture;

namespace {

// A frame of a ride started at 1000 s, stamped by the measuring computer at
// 1100 s, imported at 1200 s, GPS time 50 s into the GPS week.
VMvImportedParameter StampedFrame()
{
    VMvImportedParameter f;
    f.rideTime = 1000;
    f.zalvirTime = 1100;
    f.importTime = 1200;
    f.gpsStat = -1;
    f.gpsTime.value = 50;
    return f;
}

uint32_t Select(const VMvImportedParameter& f, const wchar_t* source, std::optional<double> start, uint32_t now)
{
    VDetectOptions options;
    options.GetOption(L"DATE_TIME_SOURCE").SetValue(source);
    return SelectFrameTime(f, options, start, now);
}

}  // namespace

TEST(FrameTime, EachSourceTakesItsStamp)
{
    const VMvImportedParameter f = StampedFrame();
    EXPECT_EQ(Select(f, L"системное время ПЭВМ-1", 10.0, 5000), 1100u);
    EXPECT_EQ(Select(f, L"системное время", 10.0, 5000), 1200u);
    EXPECT_EQ(Select(f, L"время начала проезда", 10.0, 5000), 1000u);
    // The GPS week wraps: from 604790 to 50 s is 60 s.
    EXPECT_EQ(Select(f, L"время GPS", 604790.0, 5000), 1060u);
    EXPECT_EQ(Select(f, L"время GPS", std::nullopt, 5000), 1000u);
}

TEST(FrameTime, AutomaticChoiceTakesNoStampFromTheFuture)
{
    VMvImportedParameter f = StampedFrame();
    EXPECT_EQ(Select(f, L"авто", 10.0, 1100), 1100u);
    // The measuring computer's stamp one second ahead of the clock: the GPS time.
    EXPECT_EQ(Select(f, L"авто", 10.0, 1099), 1040u);
    // With a GPS status and a computer stamp before the start, the import
    // stamp when it is not in the future...
    f.gpsStat = 0;
    f.zalvirTime = 900;
    EXPECT_EQ(Select(f, L"авто", 10.0, 1200), 1200u);
    // ...else the ride's start.
    EXPECT_EQ(Select(f, L"авто", 10.0, 1099), 1000u);
}

// A GPS-based time that is not a number of seconds within 32 bits gives the
// ride's start, with a log line at every call of the plain selection; the
// ride's frames once stopped the program here.
TEST(FrameTime, GpsBasedTimeOutsideTheSecondsRangeGivesTheRideStart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        uint32_t rideTime;
        double gpsTime;  // the start GPS time is 10 s into the week
        uint32_t expected;
    };
    const Case cases[] = {
        {4294967285u, 20.0, 4294967295u},   // the last second of the range
        {4294967285u, 20.5, 4294967295u},   // truncated into it
        {4294967285u, 21.0, 4294967285u},   // one second beyond
        {4294967200u, 604809.0, 4294967200u},  // a week ahead
        {1000, nan, 1000},
        {1000, inf, 1000},
        {1000, -inf, 1000},
        {1000, -1e300, 1000},
        {1000, -605790.0, 0},  // 1000 s before the ride's start: second 0
        {1000, -605791.0, 1000},
    };
    for (const Case& c : cases) {
        LogCapture log;
        VMvImportedParameter f = StampedFrame();
        f.rideTime = c.rideTime;
        f.gpsTime.value = c.gpsTime;
        EXPECT_EQ(Select(f, L"время GPS", 10.0, 5000), c.expected) << c.rideTime << " " << c.gpsTime;
        EXPECT_EQ(Select(f, L"авто", 10.0, 0), c.expected) << c.rideTime << " " << c.gpsTime;
        const bool fallback = c.expected == c.rideTime;
        EXPECT_EQ(log.TextsAtLevel(VLOG_WARN).size(), fallback ? 2u : 0u) << c.rideTime << " " << c.gpsTime;
    }
    // A start GPS time that is no number.
    VMvImportedParameter f = StampedFrame();
    EXPECT_EQ(Select(f, L"время GPS", nan, 5000), 1000u);
    // "авто" goes on to the import stamp, as without a start GPS time.
    f.zalvirTime = 900;
    EXPECT_EQ(Select(f, L"авто", nan, 5000), 1200u);
    EXPECT_EQ(Select(f, L"авто", std::nullopt, 5000), 1200u);
}

}  // namespace frametime_test
