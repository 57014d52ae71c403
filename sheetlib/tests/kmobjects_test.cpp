/*
 * Fills a test sheet with the objects of kilometre 11 of the fixture's way, spanning x 1000 to
 * 1999 with one frame per metre. Each test then inspects three outputs: the event list, the named
 * data providers and the tick lines. Events are read back as x, two texts and a flags value.
 * Across these tests, the flags value is 2 where an object starts, 0 where it ends, and 1 for a
 * single-point event such as a switch or a limit's reason. Fixture options, situation corrections
 * and frame edits must all happen before Fill, because Fill reads them once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/recordproviders.h"
#include "sheetlib/testing/sheetfixture.h"
#include "sheetlib/testing/testsheet.h"

namespace kmobjects_test {

using testing_support::VSheetFixture;
using testing_support::VTestSheet;
using Options = std::vector<std::pair<std::wstring, std::wstring>>;

struct Event {
    double x;
    std::wstring text1, text2;
    uint64_t kind;
};

// Compares x exactly as a double, so callers must pass the exact stored coordinate. The result
// keeps the provider's order, which is why tests can index the events at one x.
std::vector<Event> EventsAt(const VMVEventInfoData& events, double x)
{
    std::vector<Event> found;
    for (uint64_t i = 0; i < events.GetCount(); ++i)
        if (events.GetX(i) == x)
            found.push_back({x, events.GetText(i, 1), events.GetText(i, 2), events.GetFlags(i)});
    return found;
}

std::vector<double> Xs(const VDataProvider& data)
{
    std::vector<double> xs;
    for (uint64_t i = 0; i < data.GetCount(); ++i)
        xs.push_back(data.GetX(i));
    return xs;
}

std::vector<std::wstring> Labels(const VDataProvider& data)
{
    std::vector<std::wstring> labels;
    for (uint64_t i = 0; i < data.GetCount(); ++i)
        labels.push_back(data.GetLabel(i));
    return labels;
}

// A tick is any x present in the sheet's Lines provider.
bool HasTick(const VTestSheet& sheet, double x)
{
    const std::vector<double> ticks = Xs(sheet.Lines());
    return std::find(ticks.begin(), ticks.end(), x) != ticks.end();
}

// Kilometre 11 of the fixture's way, frames every metre over it.
struct Filled {
    // Options go into the fixture before Environment() is copied, so the sheet sees them. The
    // given settings then replace the copied ones wholesale. Frame index i of km lies at x 1000 +
    // i.
    explicit Filled(const Options& options = {},
                    VSheetSettings settings = {})
    {
        for (const auto& [key, value] : options)
            fixture.Set(key, value);
        VSheetEnvironment environment = fixture.Environment();
        environment.settings = settings;
        sheet = std::make_unique<VTestSheet>(L"/out", L"", L"ride", environment);
        km = fixture.MakeKm(11, 1000, 1999);
    }
    void Fill() { sheet->FillKmObjects(*km, fixture.Situation()); }

    VSheetFixture fixture;
    std::unique_ptr<VTestSheet> sheet;
    std::shared_ptr<VMVKmData> km;
};

TEST(KmObjects, CurveFromThePreviousKilometreGivesOneEventAtItsEnd)
{
    Filled f;
    f.Fill();
    // The curve began on kilometre 10, so only its end at 1050 appears. No start event is made at
    // 920.
    const auto at1050 = EventsAt(f.sheet->Events(), 1050);
    ASSERT_EQ(at1050.size(), 1u);
    EXPECT_EQ(at1050[0].text1, L"50");
    EXPECT_EQ(at1050[0].text2, L"R:650 H:0 Ш:1530 И:6");
    EXPECT_EQ(at1050[0].kind, 0u);
    EXPECT_TRUE(EventsAt(f.sheet->Events(), 920).empty());
}

TEST(KmObjects, TemporaryLimitGivesItsTextAndItsReasonAtOneTick)
{
    Filled f;
    f.Fill();
    const auto at1200 = EventsAt(f.sheet->Events(), 1200);
    // The limit event comes before its reason. The reason carries kind 1 and an empty second text.
    ASSERT_EQ(at1200.size(), 2u);
    EXPECT_EQ(at1200[0].text1, L"200");
    EXPECT_EQ(at1200[0].text2.rfind(L"Врем. ", 0), 0u);
    EXPECT_NE(at1200[0].text2.find(L" до 31.12.2026"), std::wstring::npos);
    EXPECT_EQ(at1200[0].kind, 2u);
    EXPECT_EQ(at1200[1].text1, L"Ремонт пути");
    EXPECT_EQ(at1200[1].text2, L"");
    EXPECT_EQ(at1200[1].kind, 1u);
    const auto at1400 = EventsAt(f.sheet->Events(), 1400);
    ASSERT_EQ(at1400.size(), 1u);
    EXPECT_EQ(at1400[0].kind, 0u);
    EXPECT_TRUE(HasTick(*f.sheet, 1200));
    EXPECT_TRUE(HasTick(*f.sheet, 1400));
}

TEST(KmObjects, RepairsTestRunsStationsSpeedsAndDivisions)
{
    Filled f;
    f.Fill();
    struct Case {
        double x;
        const wchar_t* text;
        uint64_t kind;
        bool tick;
    };
    // Text is matched as a prefix, so a trailing space in the expected text is part of the match.
    const Case cases[] = {
        {1500, L"Капремонт 9.2025", 2, true},
        {1600, L"Капремонт 9.2025", 0, true},
        {1620, L"ВПО или ВПР ", 2, true},
        {1680, L"ВПО или ВПР ", 0, true},
        {1800, L"Липки", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const auto events = EventsAt(f.sheet->Events(), c.x);
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const Event& e) {
            return e.text2.rfind(c.text, 0) == 0 && e.kind == c.kind;
        }));
        EXPECT_EQ(HasTick(*f.sheet, c.x), c.tick);
    }
    // The station ends on the next kilometre: no end event here.
    EXPECT_TRUE(EventsAt(f.sheet->Events(), 2300).empty());
    // Order speeds change at 1600: the end of the first record, the start of
    // the second.
    const auto at1600 = EventsAt(f.sheet->Events(), 1600);
    EXPECT_TRUE(std::any_of(at1600.begin(), at1600.end(),
                            [](const Event& e) { return e.text2.rfind(L"Уст. ", 0) == 0 && e.kind == 2; }));
    EXPECT_TRUE(std::any_of(at1600.begin(), at1600.end(),
                            [](const Event& e) { return e.text2.rfind(L"Уст. ", 0) == 0 && e.kind == 0; }));
    // The division starts on the kilometre's first metre.
    const auto at1000 = EventsAt(f.sheet->Events(), 1000);
    ASSERT_FALSE(at1000.empty());
    EXPECT_EQ(at1000[0].text1, L"0");
}

TEST(KmObjects, StatusStripsAreSampledOverTheKilometre)
{
    // The same fill runs under each instruction. The instruction changes only the sleeper value
    // and the sign of the thread strip.
    for (const wchar_t* instruction : {L"ЦП-617", L"ЦДИ-436/р"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(instruction)));
        Filled f(Options{{L"INSTRUCTION", instruction}});
        f.Fill();
        const VDataProvider& passport = f.sheet->Provider(L"passport");
        const VDataProvider& spala = f.sheet->Provider(L"spala");
        const VDataProvider& thread = f.sheet->Provider(L"thread");
        // Passport and thread strips have 200 samples over 1000 m, which is one every 5 m with the
        // last at 1995. The sleeper strip has 50 samples, one every 20 m with the last at 1980.
        ASSERT_EQ(passport.GetCount(), 200u);
        ASSERT_EQ(spala.GetCount(), 50u);
        ASSERT_EQ(thread.GetCount(), 200u);
        EXPECT_EQ(passport.GetX(199), 1995);
        EXPECT_EQ(spala.GetX(49), 1980);
        EXPECT_EQ(passport.GetFlags(0), 1u);
        const bool cp617 = std::wstring(instruction) == L"ЦП-617";
        EXPECT_EQ(spala.GetY(0), cp617 ? 3 : 0);
        EXPECT_EQ(spala.GetFlags(0), cp617 ? 3u : 0u);
        const bool cdi436 = std::wstring(instruction) == L"ЦДИ-436/р";
        const int side = f.fixture.Situation().GetCurveSide(1000);
        ASSERT_NE(side, 0);
        EXPECT_EQ(thread.GetY(0), cdi436 ? -side : side);
        // Flags hold the 32-bit pattern of the signed side widened without sign, so a side of -1
        // becomes 0xFFFFFFFF.
        EXPECT_EQ(thread.GetFlags(0), uint64_t(uint32_t(cdi436 ? -side : side)));
    }
}

TEST(KmObjects, SwitchesBySideAndDirectionAndTheirCorrection)
{
    Filled f;
    // The correction for switch 7 at 1852 adds the "Положение стрелки" event after the switch's
    // own event at the same x.
    f.fixture.Situation().AddSwitchCorrection(VSwitchCorrectionEvent(1, 1852, 0));
    f.Fill();
    EXPECT_EQ(f.sheet->Switches().GetCount(), 2u);
    const auto at1700 = EventsAt(f.sheet->Events(), 1700);
    ASSERT_EQ(at1700.size(), 1u);
    EXPECT_EQ(at1700[0].text2, L"Стр. 5 1/11");
    EXPECT_EQ(at1700[0].kind, 1u);
    const auto at1852 = EventsAt(f.sheet->Events(), 1852);
    ASSERT_EQ(at1852.size(), 2u);
    EXPECT_EQ(at1852[0].text2, L"Стр. 7 1/9");
    EXPECT_EQ(at1852[1].text2, L"Положение стрелки 7 (2 м)");
    EXPECT_EQ(at1852[1].kind, 1u);
    // Switch 5 (side 1, direction -1) on one side only; switch 7 (no side) on
    // both.
    EXPECT_EQ(Xs(f.sheet->Provider(L"section1")), std::vector<double>{1852});
    ASSERT_EQ(f.sheet->Provider(L"section2").GetCount(), 2u);
    EXPECT_EQ(f.sheet->Provider(L"section2").GetX(1), 1852);
    // Developer mode is off: no letters.
    EXPECT_EQ(f.sheet->Provider(L"mark2").GetCount(), 0u);
    EXPECT_EQ(f.sheet->Provider(L"section3").GetCount(), 0u);
    EXPECT_EQ(Labels(f.sheet->Provider(L"joints")), std::vector<std::wstring>{L"ис"});
}

TEST(KmObjects, DeveloperModeLettersBySide)
{
    VSheetSettings settings;
    settings.developerMode = true;
    Filled f({}, settings);
    f.Fill();
    // With developer mode on, mark2 gets six letters while mark3 gets only the last two, and
    // section3 fills up.
    EXPECT_EQ(Labels(f.sheet->Provider(L"mark2")), (std::vector<std::wstring>{L"о", L"x", L"о", L"x", L"j", L"t"}));
    EXPECT_EQ(Labels(f.sheet->Provider(L"mark3")), (std::vector<std::wstring>{L"j", L"t"}));
    EXPECT_EQ(f.sheet->Provider(L"section3").GetCount(), 2u);
}

TEST(KmObjects, StretchesOfWeldedRailAndObjectDescriptions)
{
    Filled f;
    f.Fill();
    const VDataProvider& left = f.sheet->Provider(L"wobLeft");
    ASSERT_EQ(left.GetCount(), 1u);
    // The left welded stretch covers 1000 to 1400 with y -1, and the right one uses y 1.
    EXPECT_EQ(left.GetX(0), 1000);
    EXPECT_EQ(left.GetSizeX(0), 400);
    EXPECT_EQ(left.GetY(0), -1);
    EXPECT_EQ(left.GetLabel(0), L"12");
    EXPECT_EQ(f.sheet->Provider(L"wobRight").GetY(0), 1);
    EXPECT_EQ(f.sheet->Provider(L"subgrade").GetSizeX(0), 50);
}

TEST(KmObjects, RfidAndOperatorMarksOfTheFrames)
{
    for (const wchar_t* show : {L"Нет", L"Да"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(show)));
        Filled f(Options{{L"SHOW_OPERATOR_MARKS", show}});
        // The frame is edited in place through const_cast before Fill. Frame 500 maps to x 1500.
        auto& frame = const_cast<VMvParameter&>(f.km->GetFrame(500));
        frame.rfidTag = 17;
        frame.marks[1] = true;
        frame.marks[3] = true;
        f.Fill();
        // The RFID tag is shown whatever the option says. Only the operator marks at indices 1 and
        // 3, as "м" and "в", depend on SHOW_OPERATOR_MARKS being "Да".
        EXPECT_EQ(Labels(f.sheet->Provider(L"rfid")), std::vector<std::wstring>{L"17"});
        EXPECT_EQ(Xs(f.sheet->Provider(L"rfid")), std::vector<double>{1500});
        const std::vector<std::wstring> marks =
            std::wstring(show) == L"Да" ? std::vector<std::wstring>{L"м", L"в"} : std::vector<std::wstring>{};
        EXPECT_EQ(Labels(f.sheet->Provider(L"mark")), marks);
    }
}

TEST(KmObjects, SideTrackStretchesOfTheFrames)
{
    Filled f;
    // Frames 300 through 350 are flagged, which is 51 frames. The stretch is expected at 1300 with
    // size 50, since it runs from the first flagged x to the last.
    for (size_t i = 300; i <= 350; ++i)
        const_cast<VMvParameter&>(f.km->GetFrame(i)).sideway = true;
    f.Fill();
    const VDataProvider& stretches = f.sheet->Provider(L"section4");
    ASSERT_EQ(stretches.GetCount(), 1u);
    EXPECT_EQ(stretches.GetX(0), 1300);
    EXPECT_EQ(stretches.GetSizeX(0), 50);
    // The side-track stretch gives a start event and an end event, both with empty text, and each
    // also gets a tick.
    for (const auto& [x, kind] : {std::pair{1300.0, 2u}, std::pair{1350.0, 0u}}) {
        const auto events = EventsAt(f.sheet->Events(), x);
        EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                                [&](const Event& e) { return e.text2.empty() && e.kind == kind; }))
            << x;
        EXPECT_TRUE(HasTick(*f.sheet, x));
    }
}

TEST(KmObjects, TheLastTickIsTheKilometresEndAndClearingEmptiesTheProviders)
{
    Filled f;
    f.Fill();
    const std::vector<double> ticks = Xs(f.sheet->Lines());
    ASSERT_FALSE(ticks.empty());
    // The last tick is 2000, one metre past the last frame, which marks the kilometre's end.
    EXPECT_EQ(ticks.back(), 2000);
    f.sheet->ClearData();
    for (const wchar_t* name : {L"passport", L"spala", L"thread", L"wobLeft", L"rfid", L"section1", L"lines", L"mark2"})
        EXPECT_EQ(f.sheet->Provider(name).GetCount(), 0u) << testing::PrintToString(std::wstring(name));
    EXPECT_EQ(f.sheet->Switches().GetCount(), 0u);
    // Events not drawn on a page stay for the event pages.
    EXPECT_GT(f.sheet->Events().GetCount(), 0u);
}

}  // namespace kmobjects_test
