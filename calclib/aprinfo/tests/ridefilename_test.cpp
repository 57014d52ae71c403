/*
 * Checks MakeRideFileName, which joins the direction code, way name and a time stamp with
 * underscores and can put the car number in front.
 */
#include <gtest/gtest.h>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/ridefilename.h"
#include "calclib/options/detectoptions.h"

namespace ridefilename_test {

TEST(RideFileName, CarOnlyWhenAskedForAndKnown)
{
    VAprinfo aprinfo(1);
    aprinfo.dirCode = L"15201";
    aprinfo.wayName = L"1";
    struct Case {
        const wchar_t* append;
        const wchar_t* car;
        time64_t time;
        const wchar_t* expected;
    };
    // The time is written in lowercase base 36, so 35 gives z and 36 gives 10. The car prefix
    // appears only when APPEND_VPS_TO_FILENAME is Да and VPS is not empty.
    for (const Case& c : {
             Case{L"Да", L"1234", 35, L"1234_15201_1_z"},
             Case{L"Да", L"", 35, L"15201_1_z"},
             Case{L"Нет", L"1234", 36, L"15201_1_10"},
             Case{L"Да", L"1234", 1700000000, L"1234_15201_1_s44we8"},
             // An unset clock gives 0, not a wrapped count.
             Case{L"Нет", L"", -1, L"15201_1_0"},
         }) {
        SCOPED_TRACE(testing::Message() << c.time);
        VDetectOptions options;
        options.GetOption(L"APPEND_VPS_TO_FILENAME").SetValue(c.append);
        options.GetOption(L"VPS").SetValue(c.car);
        EXPECT_EQ(MakeRideFileName(aprinfo, c.time, options), c.expected);
    }
}

}  // namespace ridefilename_test
