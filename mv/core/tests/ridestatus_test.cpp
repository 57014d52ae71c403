/*
 * Tests the six status texts of a running ride: state, position, data source, distance with time,
 * ride date and identity. MakeRideStatusTexts builds all six from a VRideStatusInput on every
 * call. VRideStatusTexts keeps them across timer runs, and its Update returns a mask in which bit
 * i names field i when that field's text changed. VRideStopwatch supplies the ride seconds from an
 * injected clock and counts only the time it is resumed.
 */
#include <gtest/gtest.h>

#include "baselib/testing/allocationcounter.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/ridecontrol/ridestate.h"
#include "mv/core/ridestatus.h"

namespace ridestatus_test {

namespace {

// A decoding network ride with link kind 1 and three frames held. Fields 0 to 3 always have text,
// while the date and identity have none until given.
VRideStatusInput Network()
{
    VRideStatusInput in;
    in.rideState = kRideDecoding;
    in.dataSource = kDataSourceNetwork;
    in.linkKind = 1;
    in.framesHeld = 3;
    return in;
}

}  // namespace

// Below 10000 m the distance shows rounded whole metres, so 9999.4 gives 9999. From 10000 m it
// shows kilometres with one decimal, so 12345 gives 12.3. Zero seconds shows no time, 100 s shows
// 1 min 40 s, and 6000 s shows 1 h 40 min 0 s.
TEST(RideStatusTest, DistanceAndTime)
{
    struct Case {
        double metres;
        int64_t seconds;
        const wchar_t* text;
    };
    const Case cases[] = {
        {9999, 0, L"Пройдено: 9999 м"},
        {9999.4, 0, L"Пройдено: 9999 м"},
        {10000, 0, L"Пройдено: 10.0 км"},
        {12345, 99, L"Пройдено: 12.3 км / 99 сек"},
        {0, 100, L"Пройдено: 0 м / 1 мин 40 сек"},
        {0, 6000, L"Пройдено: 0 м / 1 ч 40 мин 0 сек"},
    };
    for (const Case& c : cases) {
        VRideStatusInput in = Network();
        in.distance = c.metres;
        in.rideSeconds = c.seconds;
        EXPECT_EQ(MakeRideStatusTexts(in)[3], c.text) << c.metres << " " << c.seconds;
    }
}

// The developer's speed appears only past 10 seconds and past 500 metres. For example, 1000 m in
// 20 s is 50 m/s, or 180 km/h, and 1000 m in 11 s shows 327.
TEST(RideStatusTest, DeveloperSpeedOnlyPastTenSecondsAndHalfAKilometre)
{
    struct Case {
        double metres;
        int64_t seconds;
        bool developer;
        const wchar_t* text;
    };
    const Case cases[] = {
        {1000, 20, true, L"Пройдено: 1000 м / 20 сек [180 км/ч]"},
        {1000, 10, true, L"Пройдено: 1000 м / 10 сек"},
        {1000, 11, true, L"Пройдено: 1000 м / 11 сек [327 км/ч]"},
        {500, 20, true, L"Пройдено: 500 м / 20 сек"},
        {501, 20, true, L"Пройдено: 501 м / 20 сек [90 км/ч]"},
        {1000, 20, false, L"Пройдено: 1000 м / 20 сек"},
    };
    for (const Case& c : cases) {
        VRideStatusInput in = Network();
        in.distance = c.metres;
        in.rideSeconds = c.seconds;
        in.developer = c.developer;
        EXPECT_EQ(MakeRideStatusTexts(in)[3], c.text) << c.metres << " " << c.seconds;
    }
}

// The network source shows whether the link is the original or a duplicate. The developer sees it
// after a slash, followed by the held-frame count Q; others see it in brackets. File sources show
// the file name and the progress with one decimal.
TEST(RideStatusTest, DataSource)
{
    VRideStatusInput in = Network();
    in.developer = true;
    EXPECT_EQ(MakeRideStatusTexts(in)[2], L"Сеть / оригинал [Q=3]");
    in.linkKind = 2;
    EXPECT_EQ(MakeRideStatusTexts(in)[2], L"Сеть / дубликат [Q=3]");
    in.developer = false;
    EXPECT_EQ(MakeRideStatusTexts(in)[2], L"Сеть [дубликат]");
    in.linkKind = 1;
    EXPECT_EQ(MakeRideStatusTexts(in)[2], L"Сеть [оригинал]");
    for (int source : {kDataSourceInmFast, kDataSourceInmRide}) {
        in.dataSource = source;
        in.inmFileName = L"ride.inm";
        in.progress = 42.5f;
        EXPECT_EQ(MakeRideStatusTexts(in)[2], L"ride.inm [42.5%]");
    }
}

// The position reads undetermined while both directions are 0. A nonzero move direction is added
// after a slash, forward for 1 and backward for -1, even when the kilometre direction is 0.
TEST(RideStatusTest, StateAndPosition)
{
    VRideStatusInput in = Network();
    std::array<std::wstring, 6> texts = MakeRideStatusTexts(in);
    EXPECT_EQ(texts[0], L"Расшифровка");
    EXPECT_EQ(texts[1], L"Положение: не определено");
    in.kmDirection = 1;
    in.moveDirection = -1;
    EXPECT_EQ(MakeRideStatusTexts(in)[1], L"Положение: на нарастание / назад");
    in.kmDirection = 0;
    in.moveDirection = 1;
    EXPECT_EQ(MakeRideStatusTexts(in)[1], L"Положение: не определено / вперед");
    in.rideState = kRideStopped;
    EXPECT_EQ(MakeRideStatusTexts(in)[0], L"Останов");
}

TEST(RideStatusTest, DateAndIdentityOnlyWhenGivenAndKeptFromRunToRun)
{
    VRideStatusInput in = Network();
    std::array<std::wstring, 6> texts = MakeRideStatusTexts(in);
    EXPECT_TRUE(texts[4].empty());
    EXPECT_TRUE(texts[5].empty());
    const VTime date(time64_t{1797226200});
    VHostInfo id;
    id.guid = L"G-1";
    id.fragment = L"F-2";
    in.rideDate = &date;
    in.rideId = &id;
    texts = MakeRideStatusTexts(in);
    EXPECT_EQ(texts[4], L"Дата поездки: " + FormatTimeRuW(date, 2));
    EXPECT_EQ(texts[5], L"GUID: G-1 / FRAG: F-2");

    // Kept from one run to the next: made when given and differing from
    // those shown; a reset names again every field that has a text.
    VRideStatusTexts kept;
    in.rideDate = nullptr;
    in.rideId = nullptr;
    // A fresh holder names fields 0 to 3 (0xF) on its first update, while the date and identity,
    // not given, stay unnamed.
    EXPECT_EQ(kept.Update(in), 0xFu);
    in.rideDate = &date;
    in.rideId = &id;
    // When the date and identity are given for the first time, they are named as bits 4 and 5.
    EXPECT_EQ(kept.Update(in), (1u << 4) | (1u << 5));
    EXPECT_EQ(kept.GetText(4), texts[4]);
    EXPECT_EQ(kept.GetText(5), texts[5]);
    EXPECT_EQ(kept.Update(in), 0u);
    id.fragment = L"F-3";
    EXPECT_EQ(kept.Update(in), 1u << 5);
    EXPECT_EQ(kept.GetText(5), L"GUID: G-1 / FRAG: F-3");
    const VTime later(time64_t{1797229800});
    in.rideDate = &later;
    EXPECT_EQ(kept.Update(in), 1u << 4);
    // Not given: left as they are.
    in.rideDate = nullptr;
    in.rideId = nullptr;
    // When not given, the kept date and identity stay as they are and are not named.
    EXPECT_EQ(kept.Update(in), 0u);
    EXPECT_EQ(kept.GetText(4), L"Дата поездки: " + FormatTimeRuW(later, 2));
    kept.Reset();
    // After Reset, every field that has a text is named again, which is now all six (0x3F).
    EXPECT_EQ(kept.Update(in), 0x3Fu);
    EXPECT_EQ(kept.Update(in), 0u);
}

// The clock lambda lets the test move time by hand: 30 s resumed, 500 s paused and 70 s resumed
// give 100 s, shown as 1 min 40 s.
TEST(RideStatusTest, TimeDoesNotGrowWhilePaused)
{
    time64_t now = 1000;
    VRideStopwatch watch([&now] { return now; });
    watch.Resume();
    now += 30;
    watch.Suspend();
    now += 500;
    VRideStatusInput in = Network();
    in.rideSeconds = watch.GetSeconds();
    EXPECT_EQ(MakeRideStatusTexts(in)[3], L"Пройдено: 0 м / 30 сек");
    watch.Resume();
    now += 70;
    in.rideSeconds = watch.GetSeconds();
    EXPECT_EQ(MakeRideStatusTexts(in)[3], L"Пройдено: 0 м / 1 мин 40 сек");
}

// A run of the timer in which nothing changed makes no text; a change of
// one value makes its own field only, and names it only when the text
// differs.
TEST(RideStatusTextsTest, MakesAndNamesOnlyTheFieldsWhoseValuesChanged)
{
    const VRideStatusInput base = Network();
    struct Case {
        const char* name;
        void (*change)(VRideStatusInput&);
        unsigned named;
    };
    // Each case changes one value of the base input. The kilometre and move directions share field
    // 1; link, developer and source share field 2; distance and time share field 3. Frames held
    // are shown only to the developer, so changing them names nothing, and 0.2 m still reads 0 m.
    const Case cases[] = {
        {"nothing", [](VRideStatusInput&) {}, 0},
        {"state", [](VRideStatusInput& in) { in.rideState = kRideStopped; }, 1u << 0},
        {"km direction", [](VRideStatusInput& in) { in.kmDirection = 1; }, 1u << 1},
        {"move direction", [](VRideStatusInput& in) { in.moveDirection = -1; }, 1u << 1},
        {"link", [](VRideStatusInput& in) { in.linkKind = 2; }, 1u << 2},
        {"frames held, not shown", [](VRideStatusInput& in) { in.framesHeld = 4; }, 0},
        {"developer", [](VRideStatusInput& in) { in.developer = true; }, 1u << 2},
        {"file source", [](VRideStatusInput& in) { in.dataSource = kDataSourceInmRide; }, 1u << 2},
        {"distance", [](VRideStatusInput& in) { in.distance = 12.0; }, 1u << 3},
        {"distance, same metres", [](VRideStatusInput& in) { in.distance = 0.2; }, 0},
        {"time", [](VRideStatusInput& in) { in.rideSeconds = 5; }, 1u << 3},
    };
    for (const Case& c : cases) {
        VRideStatusTexts texts;
        // Every case starts from a fresh holder, so the first update names fields 0 to 3.
        ASSERT_EQ(texts.Update(base), 0xFu) << c.name;
        VRideStatusInput in = base;
        c.change(in);
        const std::array<std::wstring, 6> expected = MakeRideStatusTexts(in);
        EXPECT_EQ(texts.Update(in), c.named) << c.name;
        for (int field = 0; field < 4; ++field)
            EXPECT_EQ(texts.GetText(field), expected[field]) << c.name << " " << field;
        // A second update with the same input must name nothing.
        EXPECT_EQ(texts.Update(in), 0u) << c.name;
    }

    VRideStatusInput file = base;
    file.dataSource = kDataSourceInmRide;
    const std::wstring name = L"ride.inm";
    file.inmFileName = name;
    file.progress = 42.5f;
    VRideStatusTexts texts;
    texts.Update(file);
    // The count is taken after the first update has built the texts, so the repeated unchanged
    // updates must not allocate at all.
    const long before = testing_support::CountAllocations();
    unsigned named = 0;
    for (int run = 0; run < 3; ++run)
        named |= texts.Update(file);
    EXPECT_EQ(testing_support::CountAllocations(), before);
    EXPECT_EQ(named, 0u);
    file.progress = 42.6f;
    EXPECT_EQ(texts.Update(file), 1u << 2);
    EXPECT_EQ(texts.GetText(2), L"ride.inm [42.6%]");
    const std::wstring other = L"other.inm";
    file.inmFileName = other;
    // A different file name with the same progress also names field 2 again.
    EXPECT_EQ(texts.Update(file), 1u << 2);
    EXPECT_EQ(texts.GetText(2), L"other.inm [42.6%]");

    // The identity is named again when either of its parts changes alone.
    VHostInfo id;
    id.guid = L"g1";
    id.fragment = L"f1";
    file.rideId = &id;
    EXPECT_EQ(texts.Update(file), 1u << 5);
    EXPECT_EQ(texts.Update(file), 0u);
    id.fragment = L"f2";
    EXPECT_EQ(texts.Update(file), 1u << 5);
    EXPECT_EQ(texts.GetText(5), id.GetGuidText());
    id.guid = L"g2";
    EXPECT_EQ(texts.Update(file), 1u << 5);
    EXPECT_EQ(texts.GetText(5), id.GetGuidText());

    // A date and an identity given again unchanged, as every run after an
    // update gives them, name nothing.
    const VTime date(time64_t{1700000000});
    file.rideDate = &date;
    // This first update with the date names it; only the repeats after it must name nothing.
    texts.Update(file);
    EXPECT_EQ(texts.Update(file), 0u);
    EXPECT_EQ(texts.Update(file), 0u);
}

}  // namespace ridestatus_test
