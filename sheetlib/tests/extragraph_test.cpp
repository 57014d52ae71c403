/*
 * Tests VMVExtraGraph through VSheetFixture. The tests cover the layouts chosen by SHOW_DIFF_WIDTH
 * and the instruction, acceleration mode, and scales. They also cover the lists and events DrawKm
 * fills from gaps, magnetic gaps, butt straps, deviations, rail types and coordinate corrections,
 * plus the header and stage texts. VFailingSheet wraps a sheet to throw after drawing, letting the
 * processor test check that VMVGraphProcessor empties what a failed kilometre left in three sheets
 * at once. A golden test renders a synthetic kilometre to PNG and compares it with a stored image.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <functional>
#include <mutex>
#include <tuple>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/graphelements.h"
#include "grlib/linegraph.h"
#include "grlib/recordproviders.h"
#include "grlib/stripevents.h"
#include "grlib/testing/pngcompare.h"
#include "sheetlib/extragraph.h"
#include "sheetlib/extragraph2230.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/testing/sheetfixture.h"
#include "sheetlib/testing/sheetprobe.h"
#include "sheetlib/testing/testsheet.h"

namespace extragraph_test {

using testing_support::CountElements;
using testing_support::EventRows;
using testing_support::FrameOf;
using testing_support::LinesOf;
using testing_support::PlacementOf;
using testing_support::VEventRow;
using testing_support::VSheetFixture;
using List = VMVExtraGraph::List;
using Options = std::vector<std::pair<std::wstring, std::wstring>>;

// Options are written into the fixture before Environment() copies it. The two display flags then
// overwrite the copy, with the gauge difference strip on by default.
std::unique_ptr<VMVExtraGraph> MakeSheet(VSheetFixture& fixture, const Options& options = {},
                                         bool showDiffWidth = true, bool showRailsType = false)
{
    for (const auto& [key, value] : options)
        fixture.Set(key, value);
    VSheetEnvironment environment = fixture.Environment();
    environment.settings.showDiffWidth = showDiffWidth;
    environment.settings.showRailsType = showRailsType;
    return std::make_unique<VMVExtraGraph>(L"", L"", L"ride", environment);
}

std::shared_ptr<VBasicOverstep> Overstep(const VSheetFixture& fixture, uint32_t type, int64_t degree, double x)
{
    return testing_support::MakeTestOverstep(fixture.Context()->detectOptions, type, degree, x);
}

// The two layouts by SHOW_DIFF_WIDTH, each with the gap strips in either
// order by the instruction.
TEST(ExtraSheet, LayoutByTheGaugeDifferenceSwitchAndTheInstruction)
{
    struct Row {
        bool diff;
        const wchar_t* instruction;
        // y and height of plan, gauge, diff, wear, left gaps, right gaps,
        // profile, ANP.
        std::vector<std::pair<double, double>> places;
    };
    // A height of 0 marks an area that must not exist. With the diff strip, seven 9-high strips
    // run from 5 and ANP follows at 68, height 3. Without it the strips are 10 high and ANP sits
    // at 65. Under ЦДИ-436/р the two gap strips swap places: left at 50 and right at 41 instead of
    // 41 and 50.
    const Row rows[] = {
        {true, L"ЦП-617", {{5, 9}, {14, 9}, {23, 9}, {32, 9}, {41, 9}, {50, 9}, {59, 9}, {68, 3}}},
        {true, L"ЦДИ-436/р", {{5, 9}, {14, 9}, {23, 9}, {32, 9}, {50, 9}, {41, 9}, {59, 9}, {68, 3}}},
        {false, L"ЦП-617", {{5, 10}, {15, 10}, {0, 0}, {25, 10}, {35, 10}, {45, 10}, {55, 10}, {65, 3}}},
        {false, L"ЦДИ-436/р", {{5, 10}, {15, 10}, {0, 0}, {25, 10}, {45, 10}, {35, 10}, {55, 10}, {65, 3}}},
    };
    const wchar_t* areas[] = {L"plan", L"gauge", L"diff", L"wear", L"gapLeft", L"gapRight", L"profile", L"anp"};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.diff << " " << WStringToUtf8(row.instruction));
        VSheetFixture fixture;
        const auto sheet = MakeSheet(fixture, {{L"INSTRUCTION", row.instruction}}, row.diff);
        for (size_t i = 0; i < std::size(areas); ++i) {
            SCOPED_TRACE(WStringToUtf8(areas[i]));
            const auto area = sheet->GetArea(areas[i]);
            if (row.places[i].second == 0) {
                EXPECT_EQ(area, nullptr);
                continue;
            }
            ASSERT_NE(area, nullptr);
            EXPECT_NEAR(PlacementOf(*area).y, row.places[i].first, 0.05);
            EXPECT_NEAR(PlacementOf(*area).height, row.places[i].second, 0.05);
        }
        // The km, events and overlay areas sit the same in all four layouts.
        for (const auto& [name, y, height] : {std::tuple{L"km", 0, 5}, {L"events", 74, 26}, {L"overlay", 5, 69}}) {
            EXPECT_NEAR(PlacementOf(*sheet->GetArea(name)).y, y, 0.05);
            EXPECT_NEAR(PlacementOf(*sheet->GetArea(name)).height, height, 0.05);
        }
        // The ANP marks lie in their strip, below the header.
        EXPECT_GT(sheet->GetArea(L"anp")->GetTop(), sheet->GetArea(L"profile")->GetTop());
    }
}

TEST(ExtraSheet, WithoutTheGaugeDifferenceStripNothingOfItIsBuiltOrFilled)
{
    for (const bool diff : {true, false}) {
        SCOPED_TRACE(diff);
        VSheetFixture fixture;
        const auto sheet = MakeSheet(fixture, {}, diff);
        EXPECT_EQ(sheet->GetAxes(L"D") != nullptr, diff);
        EXPECT_EQ(sheet->GetAxesList().size(), diff ? 13u : 12u);
        EXPECT_EQ(CountElements<VKVLPAreaNameElement>(*sheet, L"Frames"), diff ? 8u : 7u);
        EXPECT_EQ(CountElements<VLineGraph>(*sheet, L"Graphs"), diff ? 6u : 5u);
        EXPECT_EQ(LinesOf(sheet->GetConstantLines(), L"D").size(), diff ? 3u : 0u);
        EXPECT_EQ(sheet->GetConstantLines().size(), diff ? 23u : 20u);

        const auto km = fixture.MakeKm(11, 1000, 1099);
        sheet->DrawKm(*km, fixture.Situation());
        // Frames 1000-1099 give 100 gauge points either way; only the difference list follows the
        // switch.
        EXPECT_EQ(sheet->GetList(List::Gauge).GetCount(), 100u);
        EXPECT_EQ(sheet->GetList(List::GaugeDifference).GetCount(), diff ? 100u : 0u);
    }
}

// Acceleration mode needs both options and the situation's order speeds; it
// decides the strip at construction, and the list at every kilometre.
TEST(ExtraSheet, AccelerationModeByTheTwoOptionsAndTheOrderSpeeds)
{
    struct Row {
        const wchar_t* apply;
        const wchar_t* show;
        bool speeds;
        bool acceleration;
    };
    // Only the first row has both options at Да together with the Full way. Each other row lacks
    // at least one of the three and falls back to the plan strip.
    const Row rows[] = {
        {L"Да", L"Да", true, true},   {L"Да", L"Да", false, false}, {L"Нет", L"Да", true, false},
        {L"Да", L"Нет", true, false}, {L"Нет", L"Нет", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << WStringToUtf8(row.apply) << WStringToUtf8(row.show) << row.speeds);
        VSheetFixture fixture(row.speeds ? testing_support::VFixtureWay::Full() : testing_support::VFixtureWay::Plain());
        const auto sheet =
            MakeSheet(fixture, {{L"APPLY_PLAN_PROFILE_OVERSTEPS", row.apply}, {L"SHOW_ACCELERATION_HORIZONTAL_GRAPH", row.show}});
        // The mode decides at construction whether the A axes (y scale 0.7) or the P axes (y scale
        // 150) exists; exactly one of them does.
        EXPECT_EQ(sheet->IsAccelerationMode(fixture.Situation()), row.acceleration);
        const auto a = sheet->GetAxes(L"A");
        const auto p = sheet->GetAxes(L"P");
        ASSERT_EQ(a != nullptr, row.acceleration);
        ASSERT_EQ(p == nullptr, row.acceleration);
        EXPECT_DOUBLE_EQ((row.acceleration ? a : p)->GetScaleY(), row.acceleration ? 0.7 : 150);
        EXPECT_EQ(LinesOf(sheet->GetConstantLines(), row.acceleration ? L"A" : L"P").size(), 3u);

        const auto km = fixture.MakeKm(11, 1000, 1009);
        sheet->DrawKm(*km, fixture.Situation());
        // The 10 points for frames 1000-1009 go either to Acceleration or to Curvature, never to
        // both.
        EXPECT_EQ(sheet->GetList(List::Acceleration).GetCount(), row.acceleration ? 10u : 0u);
        EXPECT_EQ(sheet->GetList(List::Curvature).GetCount(), row.acceleration ? 0u : 10u);
    }
}

TEST(ExtraSheet, UnderCdiThePlanAxesAreInvertedAndTheLabelsAbsolute)
{
    for (const bool acceleration : {false, true}) {
        VSheetFixture fixture;
        const auto sheet = MakeSheet(fixture, {{L"INSTRUCTION", L"ЦДИ-436/р"},
                                               {L"APPLY_PLAN_PROFILE_OVERSTEPS", acceleration ? L"Да" : L"Нет"}});
        const auto axes = sheet->GetAxes(acceleration ? L"A" : L"P");
        ASSERT_NE(axes, nullptr);
        EXPECT_TRUE(axes->IsReversedY());
        using Lines = std::vector<std::pair<double, std::wstring>>;
        // Under ЦДИ-436/р the negative lines are labelled without sign, -0.2 as 0.2 and -50 as 50.
        // The zero label keeps each axes' own format, 0.0 against 0.
        EXPECT_EQ(LinesOf(sheet->GetConstantLines(), acceleration ? L"A" : L"P"),
                  acceleration ? (Lines{{0.2, L"0.2"}, {0, L"0.0"}, {-0.2, L"0.2"}})
                               : (Lines{{50, L"50"}, {0, L"0"}, {-50, L"50"}}));
    }
    // The default instruction serves as contrast: the plan axes is not reversed and -50 keeps its
    // sign.
    VSheetFixture fixture;
    const auto sheet = MakeSheet(fixture);
    EXPECT_FALSE(sheet->GetAxes(L"P")->IsReversedY());
    EXPECT_EQ(LinesOf(sheet->GetConstantLines(), L"P").back().second, L"-50");
}

// The list is filled whenever the mode holds at the kilometre, even on a
// sheet made with the plan strip.
TEST(ExtraSheet, TheAccelerationListFollowsTheModeOfTheKilometre)
{
    VSheetFixture fixture;
    const auto sheet = MakeSheet(fixture);
    ASSERT_NE(sheet->GetAxes(L"P"), nullptr);
    // The option changes after construction, so the sheet keeps its P axes. DrawKm still reads the
    // option anew and fills Acceleration instead of Curvature.
    fixture.Set(L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Да");
    const auto km = fixture.MakeKm(11, 1000, 1009);
    sheet->DrawKm(*km, fixture.Situation());
    EXPECT_EQ(sheet->GetList(List::Acceleration).GetCount(), 10u);
    EXPECT_EQ(sheet->GetList(List::Curvature).GetCount(), 0u);
}

TEST(ExtraSheet, ScalesBySCALE)
{
    struct Row {
        const wchar_t* scale;
        double gauge;
        double x;
    };
    // SCALE picks the gauge y scale and the x scale: основной gives 20 and 40, дополнительный 1
    // gives 10 and 20, дополнительный 2 gives 10 and 40. An unknown value such as иной falls back
    // to the основной pair.
    for (const Row& row : {Row{L"основной", 20, 40}, Row{L"дополнительный 1", 10, 20},
                           Row{L"дополнительный 2", 10, 40}, Row{L"иной", 20, 40}}) {
        SCOPED_TRACE(WStringToUtf8(row.scale));
        VSheetFixture fixture;
        const auto sheet = MakeSheet(fixture, {{L"SCALE", row.scale}});
        EXPECT_DOUBLE_EQ(sheet->GetAxes(L"G")->GetScaleY(), row.gauge);
        for (const auto& axes : sheet->GetAxesList())
            EXPECT_DOUBLE_EQ(axes->GetScaleX(), row.x);
        // The element counts do not depend on SCALE.
        EXPECT_EQ(CountElements(*sheet, L"Graphs"), 36u);
        EXPECT_EQ(CountElements(*sheet, L"Frames"), 33u);
    }
}

TEST(ExtraSheet, GapsMagneticGapsAndButtStraps)
{
    VSheetFixture fixture;
    // Butt straps are enabled for the left rail only.
    const auto sheet = MakeSheet(fixture, {{L"USE_BUTT_STRAP_LEFT", L"Да"}, {L"USE_BUTT_STRAP_RIGHT", L"Нет"}});
    const auto km = fixture.MakeKm(11, 1000, 1009);
    const auto set = [](VFloatSlot& slot, float value) {
        slot.value = value;
        slot.corrupt = false;
    };
    set(FrameOf(*km, 1).zazorLeft, 0);
    set(FrameOf(*km, 2).zazorLeft, -1);
    set(FrameOf(*km, 3).zazorRight, 12);
    set(FrameOf(*km, 4).magZazorLeft, 0);
    set(FrameOf(*km, 5).magZazorLeft, -1);
    set(FrameOf(*km, 6).magZazorRight, 7);
    FrameOf(*km, 6).magZazorRight.corrupt = true;
    FrameOf(*km, 7).marks[VMvParameter::kButtStrapLeftFlag] = true;
    FrameOf(*km, 8).marks[VMvParameter::kButtStrapRightFlag] = true;
    sheet->DrawKm(*km, fixture.Situation());

    const auto& left = sheet->GetList(List::LeftGaps);
    ASSERT_EQ(left.GetCount(), 1u);
    EXPECT_EQ(left.GetX(0), 1001);
    EXPECT_EQ(left.GetY(0), 0);
    ASSERT_EQ(sheet->GetList(List::RightGaps).GetCount(), 1u);
    EXPECT_EQ(sheet->GetList(List::RightGaps).GetY(0), 12);

    // The corrupt right magnetic gap is still listed, with flag 1, while the valid left one has
    // flag 0.
    const auto& magnetic = sheet->GetList(List::LeftMagneticGaps);
    ASSERT_EQ(magnetic.GetCount(), 1u);
    EXPECT_EQ(magnetic.GetX(0), 1004);
    EXPECT_EQ(magnetic.GetFlags(0), 0u);
    ASSERT_EQ(sheet->GetList(List::RightMagneticGaps).GetCount(), 1u);
    EXPECT_EQ(sheet->GetList(List::RightMagneticGaps).GetFlags(0), 1u);

    const auto& straps = sheet->GetList(List::LeftButtStraps);
    ASSERT_EQ(straps.GetCount(), 1u);
    EXPECT_EQ(straps.GetX(0), 1007);
    // The left butt strap is plotted at 1007 with y -3. Frame 8's right strap is not listed
    // because USE_BUTT_STRAP_RIGHT is Нет.
    EXPECT_EQ(straps.GetY(0), -3);
    EXPECT_EQ(sheet->GetList(List::RightButtStraps).GetCount(), 0u);
}

TEST(ExtraSheet, TheOptionsOfTheKilometreChooseTheLists)
{
    VSheetFixture fixture;
    const auto sheet = MakeSheet(fixture);
    // These options are set after the sheet is built and still take effect, because DrawKm reads
    // them for each kilometre.
    for (const auto& [key, value] : Options{{L"USE_CURV", L"Нет"}, {L"USE_WIDTH_FRONT", L"Нет"}, {L"USE_GRADIENT", L"Нет"},
                                            {L"USE_MAG_ZAZOR_LEFT", L"Нет"}})
        fixture.Set(key, value);
    const auto km = fixture.MakeKm(11, 1000, 1009);
    FrameOf(*km, 4).magZazorLeft.value = 3;
    sheet->DrawKm(*km, fixture.Situation());
    for (const List list : {List::Curvature, List::Gauge, List::GaugeDifference, List::Profile,
                            List::LeftMagneticGaps})
        EXPECT_EQ(sheet->GetList(list).GetCount(), 0u);
    // Neither wear list has an option turned off, so both keep all 10 frames.
    EXPECT_EQ(sheet->GetList(List::Wear).GetCount(), 10u);
    EXPECT_EQ(sheet->GetList(List::WearAboveBase).GetCount(), 10u);
}

TEST(ExtraSheet, DeviationsGoToTheEventsAndTheirStrips)
{
    struct Row {
        uint32_t type;
        int64_t degree;
        bool event;
        bool wear;
        bool anp;
    };
    // Each row gives the overstep type, the degree, and whether it becomes an event, a wear-strip
    // deviation and an ANP-strip deviation. With the default options, types 1 and 96 at degree 2
    // and type 4 at degree 1 show nowhere.
    const Row rows[] = {
        {4, 2, true, true, false},      {21, 2, true, false, false},   {20100, 3, true, false, true},
        {20101, 2, true, false, true},  {83, 2, true, false, false},    {73, 2, true, false, false},
        {4, 1, false, false, false},    {1, 2, false, false, false},   {96, 2, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " degree " << row.degree);
        VSheetFixture fixture(testing_support::VFixtureWay::Plain());
        const auto sheet = MakeSheet(fixture);
        const auto km = fixture.MakeKm(11, 1000, 1009);
        km->AddOverstep(Overstep(fixture, row.type, row.degree, 1005));
        sheet->DrawKm(*km, fixture.Situation());
        EXPECT_EQ(sheet->GetEvents().GetCount(), row.event ? 1u : 0u);
        EXPECT_EQ(sheet->GetList(List::WearOversteps).GetCount(), row.wear ? 1u : 0u);
        EXPECT_EQ(sheet->GetList(List::AnpOversteps).GetCount(), row.anp ? 1u : 0u);
    }
    // The sheet's set of event types has seventeen entries.
    EXPECT_EQ(ExtraSheetEventTypes.size(), 17u);
}

TEST(ExtraSheet, ADegreeOneDeviationIsShownOnlyWhenAsked)
{
    VSheetFixture fixture(testing_support::VFixtureWay::Plain());
    const auto sheet = MakeSheet(fixture, {{L"SHOW_DEGREE1_GEOMETRY", L"Да"}});
    const auto km = fixture.MakeKm(11, 1000, 1009);
    // The type 4, degree 1 overstep that the table above drops is kept once SHOW_DEGREE1_GEOMETRY
    // is Да, both as an event and in the wear strip.
    km->AddOverstep(Overstep(fixture, 4, 1, 1005));
    sheet->DrawKm(*km, fixture.Situation());
    EXPECT_EQ(sheet->GetEvents().GetCount(), 1u);
    EXPECT_EQ(sheet->GetList(List::WearOversteps).GetCount(), 1u);
}

TEST(ExtraSheet, AKilometreWithoutFramesTouchesNothing)
{
    VSheetFixture fixture;
    const auto sheet = MakeSheet(fixture);
    sheet->GetHeader().instruction = L"прежняя";
    sheet->DrawKm(*fixture.MakeEmptyKm(11), fixture.Situation());
    EXPECT_EQ(sheet->GetHeader().instruction, L"прежняя");
    EXPECT_EQ(sheet->GetEvents().GetCount(), 0u);
    // The loop covers every List value up to AnpOversteps, treating the enum as contiguous from
    // zero.
    for (int list = 0; list <= static_cast<int>(List::AnpOversteps); ++list)
        EXPECT_EQ(sheet->GetList(static_cast<List>(list)).GetCount(), 0u);
}

TEST(ExtraSheet, TheHeaderTheStageAndTheSummaryOfTheKilometre)
{
    VSheetFixture fixture;
    const auto sheet = MakeSheet(fixture, {{L"INSTRUCTION", L"ЦП-617"}});
    // The frames run from 1999 down to 1000, which gives frameDirection -1.
    const auto km = fixture.MakeKm(11, 1999, 1000);
    sheet->DrawKm(*km, fixture.Situation());
    EXPECT_EQ(sheet->GetHeader().instruction, L"ЦП-617");
    EXPECT_EQ(sheet->GetHeader().frameDirection, -1);
    // DrawKm alone does not advance the page number.
    EXPECT_EQ(sheet->GetPageNumber(), 0u);
    sheet->ClearData();
    sheet->ClearTexts();

    const auto side = fixture.MakeKm(11, 1000, 1009);
    // Marking the first frame as a side track changes the stage text of this kilometre.
    FrameOf(*side, 0).sideway = true;
    sheet->DrawKm(*side, fixture.Situation());
    sheet->ClearTexts();
    // The texts are checked through the sheet's pages in the golden test;
    // here the stage text's two forms.
    VUserTextProvider stage;
    // FillStageText appends to the same provider, so the side-track text lands at index 0 and the
    // main-track text, ending in the kilometre number, lands at index 1.
    FillStageText(stage, *side);
    EXPECT_EQ(stage.GetText(0), side->GetTitle() + L" [боковой путь]");
    FillStageText(stage, *km);
    EXPECT_EQ(stage.GetText(1), km->GetTitle() + L" Км: 11");
}

// Rail types on the kilometre 1000-2000: one begun on the previous
// kilometre, one wholly inside, one only touching the end.
TEST(ExtraSheet, RailTypeEventsWithTheSwitch)
{
    VAprinfo way = testing_support::VFixtureWay::Plain();
    const auto rail = testing_support::MakeRailRecord;
    // Р65 begins before 1000 and ends at 1200, Р50 lies inside at 1300-1500, and Р43 begins at
    // 2000, where the kilometre ends.
    way.railsType.records = {rail(500, 1200, L"Р65"), rail(1300, 1500, L"Р50"), rail(2000, 2500, L"Р43")};
    for (const bool on : {true, false}) {
        VSheetFixture fixture(way);
        const auto sheet = MakeSheet(fixture, {}, true, on);
        sheet->DrawKm(*fixture.MakeKm(11, 1000, 1009), fixture.Situation());
        std::vector<VEventRow> rails;
        for (const VEventRow& row : EventRows(sheet->GetEvents()))
            if (row.text.starts_with(L"Тип рельсов: "))
                rails.push_back(row);
        // With the switch on, Р65 gets a start event at the kilometre's start of 1000 and an end
        // event at 1200. Р50 gets both of its own, and Р43 gets none. Start events carry 2 in the
        // third field and end events carry 0.
        EXPECT_EQ(rails, on ? (std::vector<VEventRow>{{1000, L"Тип рельсов: Р65", 2},
                                                      {1200, L"Тип рельсов: Р65", 0},
                                                      {1300, L"Тип рельсов: Р50", 2},
                                                      {1500, L"Тип рельсов: Р50", 0}})
                            : std::vector<VEventRow>{});
        for (uint64_t i = 0; i < sheet->GetEvents().GetCount(); ++i) {
            if (sheet->GetEvents().GetEvent(i).coord == 1200) {
                EXPECT_EQ(sheet->GetEvents().GetText(i, 1), L"200");
            }
        }
    }
}

// The correction's messages and the situation's joint corrections of the
// kilometre only, each once.
TEST(ExtraSheet, CorrectionMessagesAndEventsOfTheKilometreOnly)
{
    VSheetFixture fixture;
    VAprinfo posts = testing_support::VFixtureWay::Plain();
    // Passport posts are placed at 0, 1000 and 2000 for kilometres 10-12.
    for (int km = 10; km <= 12; ++km)
        posts.markers_passport.markers.push_back(
            VMarker(-1, (km - 10) * 1000.0, km, MARKER_KM, 0, 0, VTime::Zero(), L"паспорт"));
    VCoordCorrection correction;
    correction.Init(posts, 18, 30);
    VDetectOptions options;
    // With NO_CORRECTION_DELAY at Да, the two bindings at 1005 and 2004 must produce two messages,
    // as asserted.
    options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
    correction.BindMarkers(VMarker(-1, 1005, 11, MARKER_KM, 0, 0, VTime::Zero(), L""), options);
    correction.BindMarkers(VMarker(-1, 2004, 12, MARKER_KM, 0, 0, VTime::Zero(), L""), options);
    ASSERT_EQ(correction.GetMessageCount(), 2u);
    std::mutex mutex;
    // The sheet reaches the correction through the context, paired with a mutex.
    fixture.Context()->correction = VCoordCorrectionAccess{&correction, &mutex};
    fixture.Situation().CorrectJoint(1903, 0);
    ASSERT_EQ(fixture.Situation().GetCorrectionCount(), 1u);
    const auto sheet = MakeSheet(fixture);
    sheet->DrawKm(*fixture.MakeKm(11, 1000, 1999), fixture.Situation());
    std::vector<VEventRow> rows;
    for (const VEventRow& row : EventRows(sheet->GetEvents()))
        if (row.text.starts_with(L"Привязка") || row.text.starts_with(L"Положение изостыка"))
            rows.push_back(row);
    // Kilometre 11 (1000-1999) gets the message at 1005 and the joint correction at 1903, each
    // once and with third field 1. The message at 2004 belongs to the next kilometre.
    EXPECT_EQ(rows, (std::vector<VEventRow>{{1005, correction.GetMessage(0).second, 1},
                                            {1903, fixture.Situation().GetCorrectionEvent(0).text, 1}}));
    // The kilometre after: the other message, not the joint.
    sheet->ClearData();
    // The events are cleared separately from ClearData before the next kilometre is drawn.
    sheet->GetEvents().Clear();
    sheet->DrawKm(*fixture.MakeKm(12, 2000, 2999), fixture.Situation());
    rows.clear();
    for (const VEventRow& row : EventRows(sheet->GetEvents()))
        if (row.text.starts_with(L"Привязка") || row.text.starts_with(L"Положение изостыка"))
            rows.push_back(row);
    // Only the second message appears; the joint at 1903 lies outside 2000-2999 and is not
    // repeated.
    EXPECT_EQ(rows, (std::vector<VEventRow>{{2004, correction.GetMessage(1).second, 1}}));
}

// A failure inside DrawKm leaves the lists filled as far as it got; the
// processor empties them before the next kilometre.
template <class Sheet>
class VFailingSheet : public Sheet {
public:
    using Sheet::Sheet;
    // before sees the sheet as it stands when the kilometre arrives, i.e. whatever the previous
    // kilometre and any cleanup left. The throw comes after the base draw, so the lists are
    // already filled at that point.
    void DrawKm(const VMVKmData& km, const VSituation& situation) override
    {
        if (before)
            before(*this);
        Sheet::DrawKm(km, situation);
        if (fail)
            throw std::runtime_error("сбой листа");
    }
    // The sheet fails by default; the test turns this off for the second kilometre.
    bool fail = true;
    std::function<void(Sheet&)> before;
};

TEST(ExtraSheet, TheProcessorEmptiesWhatAFailedKilometreLeft)
{
    VSheetFixture fixture;
    testing_support::TempDir dir;
    const VSheetEnvironment environment = fixture.Environment();
    auto extra = std::make_unique<VFailingSheet<VMVExtraGraph>>(dir.wpath(), L"", L"ride", environment);
    auto extra2230 = std::make_unique<VFailingSheet<VMVExtraGraph2230>>(dir.wpath(), L"", L"ride", environment);
    auto* sheet436 = extra.get();
    auto* sheet2230 = extra2230.get();
    std::vector<uint64_t> left436, left2230;
    sheet436->before = [&](VMVExtraGraph& s) {
        left436 = {s.GetEvents().GetCount(), s.GetList(List::Gauge).GetCount(), s.GetList(List::Wear).GetCount(),
                   s.GetList(List::LeftGaps).GetCount(), s.GetList(List::WearOversteps).GetCount()};
    };
    sheet2230->before = [&](VMVExtraGraph2230& s) {
        using L2 = VMVExtraGraph2230::List;
        left2230 = {s.GetEvents().GetCount(), s.GetList(L2::Gauge).GetCount(), s.GetList(L2::LeftCant).GetCount(),
                    s.GetList(L2::LeftGaps).GetCount(), s.GetList(L2::GaugeOversteps).GetCount()};
    };
    // A VTestSheet joins the two failing sheets, so the processor drives three sheets.
    VMVGraphProcessor::Sheets sheets{
        std::make_unique<testing_support::VTestSheet>(dir.wpath(), L"", L"ride", environment), std::move(extra),
        std::move(extra2230)};
    VMVGraphProcessor processor(fixture.Start(dir.wpath(), L""), std::move(sheets));

    const auto km11 = fixture.MakeKm(11, 1000, 1999);
    // Left gaps every 100 frames and two oversteps make sure the failing kilometre leaves
    // non-empty lists behind.
    for (size_t i = 0; i < km11->GetFrameCount(); i += 100) {
        FrameOf(*km11, i).zazorLeft.value = 10;
        FrameOf(*km11, i).zazorLeft.corrupt = false;
    }
    km11->AddOverstep(Overstep(fixture, 4, 2, 1500));
    km11->AddOverstep(Overstep(fixture, 1, 2, 1600));
    // Both extra sheets throw on kilometre 11.
    processor.Put(km11);
    sheet436->fail = sheet2230->fail = false;
    processor.Put(fixture.MakeKm(12, 2000, 2999));
    // The hooks ran again on kilometre 12 and overwrote their snapshots from kilometre 11. Zeros
    // here therefore mean the processor emptied the events, gauge, wear or cant, gaps and
    // oversteps before drawing 12.
    EXPECT_EQ(left436, (std::vector<uint64_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(left2230, (std::vector<uint64_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(sheet436->GetPageNumber(), 1u);
    EXPECT_EQ(sheet2230->GetPageNumber(), 1u);
}

// The page of the fixture's kilometre 11: gauge 1530, wear, gaps, magnetic
// gaps, butt straps, a wear and an ANP deviation.
TEST(ExtraSheetGolden, TheFixtureKilometre)
{
    VSheetFixture fixture;
    testing_support::TempDir dir;
    const auto sheet = MakeSheet(fixture);
    const auto km = fixture.MakeKm(11, 1000, 1999);
    for (size_t i = 0; i < km->GetFrameCount(); ++i) {
        VMvParameter& frame = FrameOf(*km, i);
        for (VFloatSlot* slot : {&frame.width, &frame.widthFront, &frame.widthBack, &frame.ppr.width}) {
            slot->value = 1530;
            slot->corrupt = false;
        }
        for (VFloatSlot* slot : {&frame.ppr.iznIntLeft, &frame.ppr.iznIntRight, &frame.wearLeft, &frame.wearRight}) {
            slot->value = static_cast<float>(4 + (i % 200) / 40.0);
            slot->corrupt = false;
        }
        // Gaps are set every 25 frames as in the 2230 golden test, with the right gap at frame 500
        // marked corrupt.
        if (i % 25 == 0) {
            frame.zazorLeft.value = static_cast<float>(10 + i % 30);
            frame.zazorLeft.corrupt = false;
            frame.zazorRight.value = static_cast<float>(20 + i % 20);
            frame.zazorRight.corrupt = i == 500;
        }
        // At frames where i % 125 == 60 (60, 185, 310, ...) a left magnetic gap of 15 and a left
        // butt strap flag are set.
        if (i % 125 == 60) {
            frame.magZazorLeft.value = 15;
            frame.magZazorLeft.corrupt = false;
            frame.marks[VMvParameter::kButtStrapLeftFlag] = true;
        }
    }
    km->AddOverstep(Overstep(fixture, 4, 2, 1300));
    // This adds one wear deviation at 1300 and one ANP deviation (type 20100, degree 3) at 1700,
    // types that the deviation table routes to those strips.
    km->AddOverstep(Overstep(fixture, 20100, 3, 1700));
    sheet->DrawKm(*km, fixture.Situation());
    sheet->GetHeader().kmTime = testing_support::TestClock();
    for (const auto& axes : sheet->GetAxesList())
        axes->SetOriginX(1000);
    const std::string file = dir.file("extra436.png");
    sheet->SavePNG(file);
    EXPECT_TRUE(testing_support::MatchesGolden(file, "sheetlib/tests/golden/extra436_page.png"));
}

}  // namespace extragraph_test
