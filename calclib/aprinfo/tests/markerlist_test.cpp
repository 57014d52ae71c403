#include <gtest/gtest.h>

#include "calclib/aprinfo/markerlist.h"
#include "calclib/options/detectoptions.h"

namespace {

TEST(MarkerKindTest, KindsByCorrectionOptions)
{
    struct Case {
        const wchar_t* rfid;
        const wchar_t* gps;
        bool enabled[10];  // kinds 0 ... 9
    } cases[] = {
        {L"Нет", L"Нет", {false, true, true, true, false, false, false, false, false, false}},
        {L"Да", L"Нет", {false, true, true, true, false, true, false, false, false, false}},
        {L"Нет", L"Да", {false, true, true, true, false, false, true, true, true, false}},
        {L"Да", L"Да", {false, true, true, true, false, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        VDetectOptions options;
        options.GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(c.rfid);
        options.GetOption(L"COORDINATES_CORRECTION_GPS").SetValue(c.gps);
        for (int kind = 0; kind < 10; ++kind)
            EXPECT_EQ(IsMarkerKindEnabled(kind, options), c.enabled[kind]) << kind;
        EXPECT_FALSE(IsMarkerKindEnabled(-1, options));
    }
}

}  // namespace
