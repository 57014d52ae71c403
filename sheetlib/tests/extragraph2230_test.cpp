/*
 * Tests VMVExtraGraph2230 through VSheetFixture, with MakeSheet writing option pairs into the
 * fixture before copying its environment. The tests check the placement of seventeen areas and
 * thirteen axes, and the constant lines under each instruction. They check which lists DrawKm
 * fills under which options, how gaps and deviations are filtered, and the order of events sharing
 * one coordinate. They also check that an empty kilometre changes nothing. The last test renders a
 * synthetic kilometre and compares the PNG with a stored golden image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/situation.h"
#include "grlib/graphelements.h"
#include "grlib/linegraph.h"
#include "grlib/recordproviders.h"
#include "grlib/stripevents.h"
#include "grlib/testing/pngcompare.h"
#include "sheetlib/extragraph2230.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/testing/sheetfixture.h"
#include "sheetlib/testing/sheetprobe.h"

namespace extragraph2230_test {

using testing_support::CountElements;
using testing_support::EventRows;
using testing_support::FrameOf;
using testing_support::LinesOf;
using testing_support::PlacementOf;
using testing_support::VEventRow;
using testing_support::VSheetFixture;
using testing_support::WidthPercentOf;
using List = VMVExtraGraph2230::List;
using Options = std::vector<std::pair<std::wstring, std::wstring>>;
using Lines = std::vector<std::pair<double, std::wstring>>;

// Options go into the fixture first because Environment() copies the fixture's state; the two
// flags then overwrite that copy. inverseX defaults to true, so sheets here have a reversed x axis
// unless a test passes false.
std::unique_ptr<VMVExtraGraph2230> MakeSheet(VSheetFixture& fixture, const Options& options = {},
                                             bool showRailsType = false, bool inverseX = true)
{
    for (const auto& [key, value] : options)
        fixture.Set(key, value);
    VSheetEnvironment environment = fixture.Environment();
    environment.settings.showRailsType = showRailsType;
    environment.settings.inverseXAxis = inverseX;
    return std::make_unique<VMVExtraGraph2230>(L"", L"", L"ride", environment);
}

std::shared_ptr<VBasicOverstep> Overstep(const VSheetFixture& fixture, uint32_t type, int64_t degree, double x)
{
    return testing_support::MakeTestOverstep(fixture.Context()->detectOptions, type, degree, x);
}

// This array indexes the places table in the first test. Both must keep the same order and the
// same seventeen entries.
const wchar_t* const kAreas[] = {L"km",        L"gauge",           L"diff",
                                 L"cantRight", L"cantLeft",        L"cantGroup",
                                 L"inclinationRight", L"inclinationLeft", L"inclinationGroup",
                                 L"wearRight", L"wearLeft",        L"wearGroup",
                                 L"gapRight",  L"gapLeft",         L"gapGroup",
                                 L"events",    L"overlay"};

TEST(Extra2230Sheet, TheLayoutOfSeventeenRows)
{
    // Each row is y, height and width percent. A group row spans its right and left rows:
    // cantRight at 21 height 6 plus cantLeft at 27 height 6 give cantGroup at 21 height 12. Groups
    // take width 100 where single rows take 98.
    const double places[][3] = {{0, 5, 98},   {5, 10, 98},  {15, 6, 98},  {21, 6, 98},  {27, 6, 98},  {21, 12, 100},
                                {33, 6, 98},  {39, 6, 98},  {33, 12, 100}, {45, 6, 98}, {51, 6, 98},  {45, 12, 100},
                                {57, 8, 98},  {65, 8, 98},  {57, 16, 100}, {74, 26, 98}, {5, 69, 98}};
    VSheetFixture fixture;
    const auto sheet = MakeSheet(fixture);
    for (size_t i = 0; i < std::size(kAreas); ++i) {
        SCOPED_TRACE(WStringToUtf8(kAreas[i]));
        const auto area = sheet->GetArea(kAreas[i]);
        ASSERT_NE(area, nullptr);
        EXPECT_NEAR(PlacementOf(*area).y, places[i][0], 0.05);
        EXPECT_NEAR(PlacementOf(*area).height, places[i][1], 0.05);
        EXPECT_NEAR(WidthPercentOf(*area), places[i][2], 0.05);
    }
    // Thirteen axes serve seventeen areas, and none of them is reversed in y.
    EXPECT_EQ(sheet->GetAxesList().size(), 13u);
    for (const auto& axes : sheet->GetAxesList())
        EXPECT_FALSE(axes->IsReversedY());
    // The gauge axes centre on 1520 with y scale 30, the CL axes on 5, and the WR origin sits at
    // position 100.
    EXPECT_DOUBLE_EQ(sheet->GetAxes(L"G")->GetOriginY(), 1520);
    EXPECT_DOUBLE_EQ(sheet->GetAxes(L"G")->GetScaleY(), 30);
    EXPECT_DOUBLE_EQ(sheet->GetAxes(L"CL")->GetOriginY(), 5);
    EXPECT_DOUBLE_EQ(sheet->GetAxes(L"WR")->GetOriginPosY(), 100);
}

// Nothing but the x scale and direction changes with the options.
TEST(Extra2230Sheet, TheSameLayoutUnderEveryInstruction)
{
    // Each sheet gets its own fixture, since MakeSheet writes options into the fixture and they
    // must not carry over from one sheet to the other.
    VSheetFixture first, second;
    const auto a = MakeSheet(first, {{L"INSTRUCTION", L"ЦП-617"}});
    const auto b =
        MakeSheet(second, {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"SCALE", L"дополнительный 1"}}, false, false);
    for (const wchar_t* name : kAreas) {
        EXPECT_EQ(a->GetArea(name)->GetTop(), b->GetArea(name)->GetTop());
        EXPECT_EQ(a->GetArea(name)->GetHeight(), b->GetArea(name)->GetHeight());
        EXPECT_EQ(a->GetArea(name)->GetWidth(), b->GetArea(name)->GetWidth());
    }
    for (const wchar_t* layer : {L"Background", L"Summary", L"Frames", L"Graphs", L"Events", L"Debug"})
        EXPECT_EQ(CountElements(*a, layer), CountElements(*b, layer));
    EXPECT_EQ(CountElements(*a, L"Graphs"), 30u);
    EXPECT_EQ(CountElements<VLineGraph>(*a, L"Graphs"), 8u);
    EXPECT_EQ(CountElements<VKVLPAreaNameElement>(*a, L"Frames"), 15u);
    // Frames is written as 17 + 42; the 15 area-name elements are part of this total.
    EXPECT_EQ(CountElements(*a, L"Frames"), 17u + 42u);
    EXPECT_EQ(CountElements(*a, L"Debug"), 0u);
    for (size_t i = 0; i < a->GetAxesList().size(); ++i) {
        // The x scale follows SCALE: 40 by default, 20 for дополнительный 1. The x reversal
        // follows the inverseX argument, true for a and false for b.
        EXPECT_DOUBLE_EQ(a->GetAxesList()[i]->GetScaleX(), 40);
        EXPECT_DOUBLE_EQ(b->GetAxesList()[i]->GetScaleX(), 20);
        EXPECT_TRUE(a->GetAxesList()[i]->IsReversedX());
        EXPECT_FALSE(b->GetAxesList()[i]->IsReversedX());
    }
}

TEST(Extra2230Sheet, TheConstantLinesAndTheirLabels)
{
    // Both instructions are run. Only the labels of the negative D lines differ, which lose the
    // minus sign under ЦДИ-436/р.
    for (const bool cdi : {false, true}) {
        SCOPED_TRACE(cdi);
        VSheetFixture fixture;
        const auto sheet = MakeSheet(fixture, {{L"INSTRUCTION", cdi ? L"ЦДИ-436/р" : L"ЦП-617"}});
        const auto& lines = sheet->GetConstantLines();
        EXPECT_EQ(LinesOf(lines, L"G"),
                  (Lines{{1520, L"1520"}, {1542, L"1542"}, {1536, L"1536"}, {1524, L"1524"}, {1512, L"1512"}}));
        EXPECT_EQ(LinesOf(lines, L"D"), (Lines{{10, L"10"}, {5, L"5"}, {0, L"0"}, {-5, cdi ? L"5" : L"-5"},
                                               {-10, cdi ? L"10" : L"-10"}}));
        // All four cant and inclination axes share one set of four lines, ending with an
        // unlabelled zero.
        for (const wchar_t* axes : {L"CL", L"CR", L"NL", L"NR"}) {
            const Lines cant = LinesOf(lines, axes);
            ASSERT_EQ(cant.size(), 4u);
            // Exactly 5, 100/11 and 100/61, whatever the labels suggest.
            EXPECT_EQ(cant[0], (std::pair<double, std::wstring>{5.0, L"1/20"}));
            EXPECT_EQ(cant[1], (std::pair<double, std::wstring>{100.0 / 11, L"1/12"}));
            EXPECT_EQ(cant[2], (std::pair<double, std::wstring>{100.0 / 61, L"1/60"}));
            EXPECT_EQ(cant[3], (std::pair<double, std::wstring>{0.0, L""}));
            // These bounds pin the values: 100/11 is 9.0909, not 100/12 = 8.3333, and 100/61 is
            // 1.6393, not 100/60 = 1.6667.
            EXPECT_NEAR(cant[1].first, 9.0909, 1e-4);
            EXPECT_NEAR(cant[2].first, 1.6393, 1e-4);
        }
        EXPECT_EQ(LinesOf(lines, L"WL"), (Lines{{0, L"0"}, {8, L"8"}, {12, L"12"}, {15, L"15"}}));
        EXPECT_EQ(LinesOf(lines, L"ZR"), (Lines{{0, L"0"}, {25, L"25"}, {30, L"30"}, {35, L"35"}}));
        // The line at 5 of a cant row is the dashed one.
        for (const VSheetConstantLine& line : lines) {
            if (line.axes == L"CL") {
                // The line at 5 gets the dash pair {1, 1}; every other CL line gets {0.25, 1}.
                EXPECT_EQ(line.dash, line.value == 5 ? (std::pair<double, double>{1, 1})
                                                     : (std::pair<double, double>{0.25, 1}));
            }
        }
    }
}

TEST(Extra2230Sheet, EachRowFillsOnlyUnderItsOption)
{
    struct Row {
        const wchar_t* key;
        List off;
        List on;
    };
    // Each row turns one option off with Нет. The off list must stay empty, while the on list,
    // which that option does not govern, gets all 10 frames of 1000-1009 to show the kilometre was
    // drawn. USE_WIDTH_FRONT appears twice because it empties both Gauge and GaugeDifference.
    const Row rows[] = {{L"USE_CANTING_LEFT_PPR", List::LeftCant, List::RightCant},
                        {L"USE_CANTING_RIGHT_PPR", List::RightCant, List::LeftCant},
                        {L"USE_NPK_LEFT_PPR", List::LeftInclination, List::RightInclination},
                        {L"USE_NPK_RIGHT_PPR", List::RightInclination, List::LeftInclination},
                        {L"USE_WEAR_INT_LEFT_PPR", List::LeftWear, List::RightWear},
                        {L"USE_WEAR_INT_RIGHT_PPR", List::RightWear, List::LeftWear},
                        {L"USE_WIDTH_FRONT", List::Gauge, List::LeftCant},
                        {L"USE_WIDTH_FRONT", List::GaugeDifference, List::RightWear}};
    for (const Row& row : rows) {
        SCOPED_TRACE(WStringToUtf8(row.key));
        VSheetFixture fixture;
        const auto sheet = MakeSheet(fixture, {{row.key, L"Нет"}});
        sheet->DrawKm(*fixture.MakeKm(11, 1000, 1009), fixture.Situation());
        EXPECT_EQ(sheet->GetList(row.off).GetCount(), 0u);
        EXPECT_EQ(sheet->GetList(row.on).GetCount(), 10u);
    }
}

TEST(Extra2230Sheet, GapsOfAtLeastZero)
{
    VSheetFixture fixture;
    const auto sheet = MakeSheet(fixture);
    const auto km = fixture.MakeKm(11, 1000, 1009);
    // Frame i lies at x 1000 + i. Right gaps 0 and 30 are kept and -1 and -0.5 are dropped, so
    // exactly two points remain, at 1001 and 1004.
    for (const auto& [i, value] : {std::pair{1, 0.0f}, {2, -1.0f}, {3, -0.5f}, {4, 30.0f}}) {
        FrameOf(*km, i).zazorRight.value = value;
        FrameOf(*km, i).zazorRight.corrupt = false;
    }
    sheet->DrawKm(*km, fixture.Situation());
    const auto& right = sheet->GetList(List::RightGaps);
    ASSERT_EQ(right.GetCount(), 2u);
    EXPECT_EQ(right.GetX(0), 1001);
    EXPECT_EQ(right.GetX(1), 1004);
    // No left gap slot was written, and the left list stays empty.
    EXPECT_EQ(sheet->GetList(List::LeftGaps).GetCount(), 0u);
}

TEST(Extra2230Sheet, DeviationsByTypeCategoryAndDegree)
{
    struct Row {
        uint32_t type;
        int64_t degree;
        const wchar_t* degree1;
        bool gauge;
        bool event;
    };
    // Each row gives the overstep type, the degree, the SHOW_DEGREE1_GEOMETRY value, whether the
    // overstep lands in GaugeOversteps and whether it becomes an event. Type 1 at degree 1 shows
    // only when the option is Да. Type 3 at degree 2 and type 96 at degree 4 show nowhere.
    const Row rows[] = {
        {1, 2, L"Нет", true, true},  {2, 3, L"Нет", true, true},    {4, 2, L"Нет", false, true},
        {21, 2, L"Нет", false, true}, {3, 2, L"Нет", false, false}, {96, 4, L"Нет", false, false},
        {1, 1, L"Нет", false, false}, {1, 1, L"Да", true, true},    {4, 1, L"Да", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " degree " << row.degree << WStringToUtf8(row.degree1));
        VSheetFixture fixture(testing_support::VFixtureWay::Plain());
        const auto sheet = MakeSheet(fixture, {{L"SHOW_DEGREE1_GEOMETRY", row.degree1}});
        const auto km = fixture.MakeKm(11, 1000, 1009);
        km->AddOverstep(Overstep(fixture, row.type, row.degree, 1005));
        sheet->DrawKm(*km, fixture.Situation());
        EXPECT_EQ(sheet->GetList(List::GaugeOversteps).GetCount(), row.gauge ? 1u : 0u);
        EXPECT_EQ(sheet->GetEvents().GetCount(), row.event ? 1u : 0u);
    }
}

// At one coordinate: the rail-type end, the corrections, the rail-type
// begin, whatever the order they were found in.
TEST(Extra2230Sheet, EventsAtOneCoordinateByKind)
{
    VAprinfo way = testing_support::VFixtureWay::Full();
    const auto rail = testing_support::MakeRailRecord;
    // Р65 ends and Р50 begins exactly at 1903, where a joint correction is also placed, so three
    // events share one coordinate.
    way.railsType.records = {rail(1200, 1903, L"Р65"), rail(1903, 2100, L"Р50")};
    VSheetFixture fixture(way);
    fixture.Situation().CorrectJoint(1903, 0);
    // The third argument turns showRailsType on, which the rail-type events need.
    const auto sheet = MakeSheet(fixture, {}, true);
    sheet->DrawKm(*fixture.MakeKm(11, 1000, 1999), fixture.Situation());
    std::vector<VEventRow> atJoint;
    for (const VEventRow& row : EventRows(sheet->GetEvents()))
        if (row.coord == 1903)
            atJoint.push_back(row);
    // The third field runs 0, 1, 2 in this order: Р65's end, then the correction, then Р50's
    // start.
    EXPECT_EQ(atJoint, (std::vector<VEventRow>{{1903, L"Тип рельсов: Р65", 0},
                                               {1903, fixture.Situation().GetCorrectionEvent(0).text, 1},
                                               {1903, L"Тип рельсов: Р50", 2}}));
}

TEST(Extra2230Sheet, AKilometreWithoutFramesTouchesNothing)
{
    VSheetFixture fixture;
    const auto sheet = MakeSheet(fixture);
    // A marker value is set before drawing, and the empty kilometre must leave it in place.
    sheet->GetHeader().comment = L"прежний";
    sheet->DrawKm(*fixture.MakeEmptyKm(11), fixture.Situation());
    EXPECT_EQ(sheet->GetHeader().comment, L"прежний");
    EXPECT_EQ(sheet->GetEvents().GetCount(), 0u);
    // The loop walks every List value from 0 up to GaugeOversteps, treating the enum as contiguous
    // from zero.
    for (int list = 0; list <= static_cast<int>(List::GaugeOversteps); ++list)
        EXPECT_EQ(sheet->GetList(static_cast<List>(list)).GetCount(), 0u);
}

TEST(Extra2230SheetGolden, TheFixtureKilometre)
{
    VSheetFixture fixture;
    testing_support::TempDir dir;
    const auto sheet = MakeSheet(fixture);
    const auto km = fixture.MakeKm(11, 1000, 1999);
    // Every frame gets gauge 1530 in all four gauge slots, each marked valid.
    for (size_t i = 0; i < km->GetFrameCount(); ++i) {
        VMvParameter& frame = FrameOf(*km, i);
        for (VFloatSlot* slot : {&frame.width, &frame.widthFront, &frame.widthBack, &frame.ppr.width}) {
            slot->value = 1530;
            slot->corrupt = false;
        }
        const auto set = [](VFloatSlot& slot, double value) {
            slot.value = static_cast<float>(value);
            slot.corrupt = false;
        };
        set(frame.ppr.podLeft, 100.0 / 20);
        set(frame.ppr.podRight, 100.0 / 12 + (i % 100) / 50.0);
        set(frame.ppr.nakLeft, 100.0 / 60);
        set(frame.ppr.nakRight, 3);
        // Wear ramps from 4 by (i % 200)/40, so it runs from 4 to 8.975 over each 200 frames.
        for (VFloatSlot* slot : {&frame.ppr.iznIntLeft, &frame.ppr.iznIntRight, &frame.wearLeft, &frame.wearRight})
            set(*slot, 4 + (i % 200) / 40.0);
        // Every 25th frame gets gaps of 10 + i % 30 on the left and 20 + i % 20 on the right; at i
        // = 25 that is 35 and 25.
        if (i % 25 == 0) {
            set(frame.zazorLeft, 10 + i % 30);
            set(frame.zazorRight, 20 + i % 20);
        }
    }
    km->AddOverstep(Overstep(fixture, 1, 2, 1300));
    km->AddOverstep(Overstep(fixture, 4, 2, 1700));
    sheet->DrawKm(*km, fixture.Situation());
    // The time and the x origin are fixed after drawing so that the rendered page can match the
    // golden image from run to run.
    sheet->GetHeader().kmTime = testing_support::TestClock();
    for (const auto& axes : sheet->GetAxesList())
        axes->SetOriginX(1000);
    const std::string file = dir.file("extra2230.png");
    sheet->SavePNG(file);
    EXPECT_TRUE(testing_support::MatchesGolden(file, "sheetlib/tests/golden/extra2230_page.png"));
}

}  // namespace extragraph2230_test
