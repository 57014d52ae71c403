/*
 * Checks the ride event helpers. RouteDeviation maps a deviation's group, whether it restricts
 * speed and two bell settings to a route: a list, a dialog, a control area, an incident export and
 * a bell. MakeRideTimeUpdateText builds the notice for a changed ride time. VTickFaultGate decides
 * whether a fault text is shown and whether it is logged. The gate's expectations run in order
 * against one object, so each result depends on the calls before it.
 */
#include <gtest/gtest.h>

#include "mv/core/rideevents.h"

namespace rideevents_test {

TEST(RideEventsTest, DeviationsGoByGroupRestrictionAndBells)
{
    // Each case gives the expected fields of VDeviationRoute. In these cases, -1 in list, dialog
    // and dialogList goes with groups the routing sends to no list.
    struct Case {
        const char* name;
        int group;
        bool restricting;
        int list;
        int dialog;
        int dialogList;
        bool controlArea;
        bool exportIncident;
        bool bell;  // with both bells on
    };
    const Case cases[] = {
        {"group 1, restricting", 1, true, 0, 0, 0, false, true, true},
        {"group 1", 1, false, 0, 0, 0, false, false, false},
        {"group 3, restricting", 3, true, 0, 0, 0, false, true, true},
        {"group 2", 2, false, 1, 0, 1, false, false, false},
        {"group 4, restricting", 4, true, 1, 0, 1, false, true, true},
        {"group 5, restricting", 5, true, 2, 1, 0, false, false, true},
        {"group 5", 5, false, 2, 1, 0, false, false, true},
        {"group 6, restricting", 6, true, 3, 1, 1, false, false, false},
        {"group 8, restricting", 8, true, -1, -1, -1, true, true, false},
        {"group 8", 8, false, -1, -1, -1, true, false, false},
        {"group 0", 0, false, -1, -1, -1, false, false, false},
        {"group 0, restricting", 0, true, -1, -1, -1, false, false, false},
        // The groups around those that have a list go to none.
        {"group 7, restricting", 7, true, -1, -1, -1, false, true, false},
        {"group 9, restricting", 9, true, -1, -1, -1, false, true, false},
        {"group -1, restricting", -1, true, -1, -1, -1, false, true, false},
    };
    for (const Case& c : cases) {
        // exportIncident follows the restricting flag in groups 1, 3, 4 and 8 and in the
        // out-of-table groups 7, 9 and -1. It never does so in groups 5, 6 and 0.
        const VDeviationRoute r = RouteDeviation(c.group, c.restricting, true, true);
        EXPECT_EQ(r.list, c.list) << c.name;
        EXPECT_EQ(r.dialog, c.dialog) << c.name;
        EXPECT_EQ(r.dialogList, c.dialogList) << c.name;
        EXPECT_EQ(r.controlArea, c.controlArea) << c.name;
        EXPECT_EQ(r.exportIncident, c.exportIncident) << c.name;
        EXPECT_EQ(r.bell, c.bell) << c.name;
    }
}

TEST(RideEventsTest, EachBellHasItsOwnSetting)
{
    // The third argument gates the bell of restricting groups 1, 3 and 4. The fourth gates group
    // 5, restricting or not. Group 2 has no bell either way.
    EXPECT_FALSE(RouteDeviation(1, true, false, true).bell);
    EXPECT_FALSE(RouteDeviation(2, true, false, true).bell);
    EXPECT_TRUE(RouteDeviation(1, true, true, false).bell);
    EXPECT_FALSE(RouteDeviation(5, true, true, false).bell);
    EXPECT_TRUE(RouteDeviation(5, false, false, true).bell);
}

TEST(RideEventsTest, RideTimeUpdateText)
{
    const VTime old(time64_t{1797226200});
    const VTime updated(time64_t{1797229800});
    // The two times are 3600 s apart. Both are written by FormatTimeRuW with the same second
    // argument and joined by an arrow.
    EXPECT_EQ(MakeRideTimeUpdateText(old, updated),
              L"Обновлено время поездки: " + FormatTimeRuW(old, 2) + L" --> " + FormatTimeRuW(updated, 2));
}

TEST(RideEventsTest, FaultShownOncePerTextAndRideLoggedAtMostOnceASecond)
{
    // Trace of one gate: "a" at 10.0 is shown and logged. At 10.5 and 10.999, less than a second
    // has passed, so nothing happens. At 11.0, exactly one second has passed, so it is logged
    // again but not shown twice. A new text "b" is shown. After NewRide, "a" at 11.3 is both shown
    // and logged, although only 0.3 s have passed since it was last logged.
    VTickFaultGate gate;
    const auto take = [&](const wchar_t* text, double now) {
        const VTickFaultGate::Decision d = gate.Take(text, now);
        return std::make_pair(d.show, d.log);
    };
    EXPECT_EQ(take(L"a", 10.0), std::make_pair(true, true));
    EXPECT_EQ(take(L"a", 10.5), std::make_pair(false, false));
    EXPECT_EQ(take(L"a", 10.999), std::make_pair(false, false));
    EXPECT_EQ(take(L"a", 11.0), std::make_pair(false, true));
    EXPECT_EQ(take(L"b", 11.1), std::make_pair(true, true));
    EXPECT_EQ(take(L"a", 11.2), std::make_pair(false, false));
    gate.NewRide();
    EXPECT_EQ(take(L"a", 11.3), std::make_pair(true, true));
}

}  // namespace rideevents_test
