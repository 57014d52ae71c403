#include <gtest/gtest.h>

#include <optional>

#include "calclib/intake/importedparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/frametime.h"

namespace frametime_test {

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

}  // namespace frametime_test
