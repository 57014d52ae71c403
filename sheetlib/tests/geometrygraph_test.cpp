/*
 * Tests the geometry sheet VMVGeometryGraph in two parts: how construction sets out strips, axes,
 * element numbers and constant lines, and how DrawKm fills its lists from one kilometre. Geometry
 * wraps a sheet fixture, a temporary folder and the sheet built from the fixture's environment, so
 * options must be given before the sheet exists. Frame and Set edit a kilometre's frames in place
 * before drawing, and Deviation builds a single deviation near coordinate 1500. Cases vary
 * INSTRUCTION, SCALE, developer mode and other options, then read counts and values back through
 * the sheet's getters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <stdexcept>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/testing/overstepdata.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/recordproviders.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/pngcompare.h"
#include "sheetlib/geometrygraph.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/testing/sheetfixture.h"

namespace geometrygraph_test {

using testing_support::VFixtureWay;
using testing_support::VSheetFixture;
using Options = std::vector<std::pair<std::wstring, std::wstring>>;
using P = VGeometryPoints;
using S = VGeometryStrip;
using A = VGeometryAxes;
using M = VGeometryMarks;

// A geometry sheet over the fixture's way with the options given.
struct Geometry {
    // Options are applied to the fixture before Environment() is copied, so the sheet sees them;
    // developer mode is set only on that copy.
    explicit Geometry(const Options& options = {}, bool developer = false, const VAprinfo& way = VFixtureWay::Full())
        : fixture(way)
    {
        for (const auto& [key, value] : options)
            fixture.Set(key, value);
        VSheetEnvironment environment = fixture.Environment();
        environment.settings.developerMode = developer;
        // The body runs after all members are built, so dir already exists when its path is passed
        // here.
        sheet = std::make_unique<VMVGeometryGraph>(dir.wpath(), L"", L"ride", environment);
    }
    void Draw(const VMVKmData& km) { sheet->DrawKm(km, fixture.Situation()); }
    // The strip's sizer's top, in percent.
    double Top(const std::shared_ptr<VArea>& area) const
    {
        for (const auto& sizer : sheet->GetSizers())
            if (sizer->area == area)
                return sizer->relTop;
        return -1;
    }
    bool Has(int element) const
    {
        const auto& n = sheet->GetElementNumbers();
        return std::find(n.begin(), n.end(), element) != n.end();
    }
    void Page(double x)
    {
        for (const auto& axes : sheet->GetAxesList())
            axes->SetOriginX(x);
    }
    uint64_t Count(P list) const { return sheet->GetPoints(list).GetCount(); }
    uint64_t Count(M list) const { return sheet->GetMarks(list).GetCount(); }
    uint64_t Count(S strip) const { return sheet->GetOversteps(strip).GetCount(); }

    VSheetFixture fixture;
    testing_support::TempDir dir;
    std::unique_ptr<VMVGeometryGraph> sheet;
};

VMvParameter& Frame(const std::shared_ptr<VMVKmData>& km, size_t i)
{
    // Frames are only readable through the kilometre, so const_cast lets tests set values before
    // the kilometre is drawn.
    return const_cast<VMvParameter&>(km->GetFrame(i));
}

void Set(VFloatSlot& slot, float value)
{
    // Clearing corrupt makes the slot count as measured; without that the value would be treated
    // as corrupt data.
    slot.value = value;
    slot.corrupt = false;
}

// A deviation at 1500 of the type word, degree 2 (always shown) and side.
std::shared_ptr<VBasicOverstep> Deviation(uint32_t type, int side = 0, int64_t degree = 2)
{
    // The span is 1499 to 1501 with the coordinate 1500.4, which the mark test expects rounded to
    // 1500.
    VOverstepData data = testing_support::OverstepSpan(1499, 1501);
    data.coord = 1500.4;
    data.type = type;
    data.side = side;
    data.degree = degree;
    return std::make_shared<VBasicOverstep>(data);
}

// ---------------------------------------------------------------- construction

struct ScaleRow {
    // Each row holds one SCALE value with the expected Y scales for level, rich and cross, and the
    // X scale shared by all axes.
    const wchar_t* value;
    double level, rich, cross, x;
};

TEST(GeometryConstruction, StripsScalesAndElementsByInstructionScaleAndDeveloperMode)
{
    // Two instructions times three scales times two modes gives twelve cases.
    const ScaleRow scales[] = {
        {L"основной", 20, 40, 40, 40},
        {L"дополнительный 1", 10, 20, 20, 20},
        {L"дополнительный 2", 10, 20, 40, 40},
    };
    for (const wchar_t* instruction : {L"ЦДИ-436/р", L"ЦП-617"})
        for (const ScaleRow& scale : scales)
            for (bool developer : {false, true}) {
                SCOPED_TRACE(WStringToUtf8(std::wstring(instruction) + L" " + scale.value) +
                             (developer ? " dev" : ""));
                Geometry g(Options{{L"INSTRUCTION", instruction}, {L"SCALE", scale.value}}, developer);
                const bool cdi = std::wstring(instruction) == L"ЦДИ-436/р";
                const bool cp = std::wstring(instruction) == L"ЦП-617";
                const VMVGeometryGraph& s = *g.sheet;
                // The two pit strips trade places between the instructions (12 and 5), and the two
                // rich strips do the same (44 and 31).
                EXPECT_EQ(g.Top(s.GetStripArea(S::LeftPit)), cdi ? 12 : 5);
                EXPECT_EQ(g.Top(s.GetStripArea(S::RightPit)), cdi ? 5 : 12);
                EXPECT_EQ(g.Top(s.GetStripArea(S::Gauge)), 19);
                EXPECT_EQ(g.Top(s.GetStripArea(S::LeftRich)), cdi ? 44 : 31);
                EXPECT_EQ(g.Top(s.GetStripArea(S::RightRich)), cdi ? 31 : 44);
                EXPECT_EQ(g.Top(s.GetStripArea(S::Level)), 57);
                EXPECT_EQ(g.Top(s.GetAnpArea()), 68);
                EXPECT_EQ(s.GetSizers().size(), 10u);
                EXPECT_EQ(s.GetAxesList().size(), 12u);

                const auto& al = *s.GetAxes(A::AL);
                const auto& ar = *s.GetAxes(A::AR);
                const auto& lv = *s.GetAxes(A::LV);
                // Only the left, right and cross-level axes flip their Y direction, and only under
                // the first instruction.
                EXPECT_EQ(al.IsReversedY(), cdi);
                EXPECT_EQ(ar.IsReversedY(), cdi);
                EXPECT_EQ(lv.IsReversedY(), cdi);
                EXPECT_FALSE(s.GetAxes(A::L)->IsReversedY());
                EXPECT_EQ(al.GetOriginPosY(), cdi ? 25 : 90);
                EXPECT_EQ(ar.GetOriginPosY(), cdi ? 90 : 25);
                EXPECT_EQ(s.GetAxes(A::G)->GetOriginY(), 1520);
                EXPECT_EQ(s.GetAxes(A::G)->GetOriginPosY(), 75);

                for (A id : {A::L, A::R, A::G})
                    EXPECT_EQ(s.GetAxes(id)->GetScaleY(), scale.level);
                for (A id : {A::AL, A::AR})
                    EXPECT_EQ(s.GetAxes(id)->GetScaleY(), scale.rich);
                EXPECT_EQ(lv.GetScaleY(), scale.cross);
                for (const auto& axes : s.GetAxesList())
                    EXPECT_EQ(axes->GetScaleX(), scale.x);

                EXPECT_EQ(g.Has(41), cdi);
                EXPECT_EQ(g.Has(42), cdi);
                EXPECT_EQ(g.Has(43), cdi && developer);
                for (int n = 55; n <= 72; ++n)
                    EXPECT_EQ(g.Has(n), developer || ((n == 69 || n == 70) && cp)) << n;
                for (int n : {1, 17, 18, 40, 44, 45, 54, 73, 78, 83, 87})
                    EXPECT_TRUE(g.Has(n)) << n;
                // Worked totals: 68 for either instruction outside developer mode, 84 for the
                // second in developer mode, and 87 for the first in developer mode (66 + 2 + 1 +
                // 18).
                EXPECT_EQ(s.GetElementNumbers().size(),
                          66u + (cdi ? 2 : 0) + (cdi && developer ? 1 : 0) + (developer ? 18 : cp ? 2 : 0));
            }
}

// Everything that the construction makes, compared between two sheets.
void ExpectSameConstruction(const VMVGeometryGraph& a, const VMVGeometryGraph& b)
{
    // The sizer counts are asserted equal first, so the indexed loop below cannot run past the
    // shorter list.
    ASSERT_EQ(a.GetSizers().size(), b.GetSizers().size());
    for (size_t i = 0; i < a.GetSizers().size(); ++i) {
        EXPECT_EQ(a.GetSizers()[i]->relTop, b.GetSizers()[i]->relTop);
        EXPECT_EQ(a.GetSizers()[i]->relHeight, b.GetSizers()[i]->relHeight);
        EXPECT_EQ(a.GetSizers()[i]->area->GetHeight(), b.GetSizers()[i]->area->GetHeight());
    }
    // Axes are compared by index over every id up to A::Count.
    for (size_t i = 0; i < size_t(A::Count); ++i) {
        EXPECT_EQ(a.GetAxes(A(i))->GetScaleY(), b.GetAxes(A(i))->GetScaleY());
        EXPECT_EQ(a.GetAxes(A(i))->GetScaleX(), b.GetAxes(A(i))->GetScaleX());
    }
    EXPECT_EQ(a.GetElementNumbers(), b.GetElementNumbers());
    ASSERT_EQ(a.GetConstantLines().size(), b.GetConstantLines().size());
    for (size_t i = 0; i < a.GetConstantLines().size(); ++i) {
        EXPECT_EQ(a.GetConstantLines()[i].value, b.GetConstantLines()[i].value);
        EXPECT_EQ(a.GetConstantLines()[i].label, b.GetConstantLines()[i].label);
        EXPECT_EQ(a.GetConstantLines()[i].clip, b.GetConstantLines()[i].clip);
    }
}

TEST(GeometryConstruction, AnUnknownScaleIsTheMainOne)
{
    for (bool developer : {false, true}) {
        // The unrecognised scale value must give exactly the main scale's construction in both
        // modes.
        Geometry main(Options{{L"SCALE", L"основной"}}, developer);
        Geometry unknown(Options{{L"SCALE", L"крупный"}}, developer);
        ExpectSameConstruction(*main.sheet, *unknown.sheet);
    }
}

// The constant lines as (axes, value, label, clip).
std::vector<std::tuple<A, double, std::wstring, int>> Lines(const VMVGeometryGraph& sheet, A axes)
{
    // Keeps the sheet's order of lines, which the tests compare as a whole.
    std::vector<std::tuple<A, double, std::wstring, int>> lines;
    for (const auto& line : sheet.GetConstantLines())
        if (line.axes == axes)
            lines.emplace_back(line.axes, line.value, line.label, line.clip);
    return lines;
}

TEST(GeometryConstruction, ConstantLinesByScaleWithLabelsByInstruction)
{
    using L = std::vector<std::tuple<A, double, std::wstring, int>>;
    {
        Geometry g(Options{{L"INSTRUCTION", L"ЦДИ-436/р"}});
        // Under the first instruction, negative lines lose the minus sign in their labels ("10"
        // for -10).
        EXPECT_EQ(Lines(*g.sheet, A::L), (L{{A::L, 10, L"10", 3}, {A::L, 0, L"0", 3}, {A::L, -10, L"10", 3}}));
        EXPECT_EQ(Lines(*g.sheet, A::G).size(), 7u);
        // Seven gauge lines, the last at 1510 with no label.
        EXPECT_EQ(Lines(*g.sheet, A::G).back(), (std::tuple{A::G, 1510.0, std::wstring(), 3}));
        EXPECT_EQ(Lines(*g.sheet, A::AR), (L{{A::AR, -30, L"30", 3}, {A::AR, 0, L"0", 3}}));
        EXPECT_EQ(Lines(*g.sheet, A::LV), (L{{A::LV, 30, L"30", 3}, {A::LV, 0, L"0", 3}, {A::LV, -30, L"30", 3}}));
    }
    {
        Geometry g(Options{{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"SCALE", L"дополнительный 1"}});
        EXPECT_EQ(Lines(*g.sheet, A::R), (L{{A::R, 5, L"5", 3}, {A::R, 0, L"0", 3}, {A::R, -5, L"5", 3}}));
        EXPECT_EQ(Lines(*g.sheet, A::LV), (L{{A::LV, 15, L"15", 3}, {A::LV, 0, L"0", 3}, {A::LV, -15, L"15", 3}}));
    }
    {
        Geometry g(Options{{L"INSTRUCTION", L"ЦП-617"}, {L"SCALE", L"дополнительный 2"}});
        // Under the second instruction the negative label keeps its sign ("-5").
        EXPECT_EQ(Lines(*g.sheet, A::L), (L{{A::L, 5, L"5", 3}, {A::L, 0, L"0", 3}, {A::L, -5, L"-5", 3}}));
        // The 1512 line alone is not clipped; the cross level keeps ±30.
        EXPECT_EQ(Lines(*g.sheet, A::G), (L{{A::G, 1536, L"1536", 3},
                                             {A::G, 1528, L"1528", 3},
                                             {A::G, 1520, L"1520", 3},
                                             {A::G, 1512, L"1512", 0}}));
        EXPECT_EQ(Lines(*g.sheet, A::AL), (L{{A::AL, 15, L"15", 3}, {A::AL, 0, L"0", 3}}));
        EXPECT_EQ(Lines(*g.sheet, A::AR), (L{{A::AR, 0, L"0", 3}, {A::AR, -15, L"15", 3}}));
        EXPECT_EQ(Lines(*g.sheet, A::LV), (L{{A::LV, 30, L"30", 3}, {A::LV, 0, L"0", 3}, {A::LV, -30, L"30", 3}}));
    }
}

// ---------------------------------------------------------------------- DrawKm

TEST(GeometryDrawKm, AKilometreWithoutFramesTouchesNothing)
{
    // MakeEmptyKm gives a kilometre with no frames, so the deviation added to it must not reach
    // any list.
    Geometry g;
    auto km = g.fixture.MakeEmptyKm(11);
    km->AddOverstep(Deviation(13, 1));
    g.Draw(*km);
    // The header's instruction stays empty, which shows DrawKm returns before it fills the header.
    EXPECT_EQ(g.sheet->GetHeader().instruction, L"");
    EXPECT_EQ(g.sheet->GetStageText().GetCount(), 0u);
    EXPECT_EQ(g.sheet->GetSummaryText().GetCount(), 0u);
    EXPECT_EQ(g.sheet->GetEvents().GetCount(), 0u);
    EXPECT_EQ(g.sheet->GetLineData().GetCount(), 0u);
    for (size_t i = 0; i < size_t(P::Count); ++i)
        EXPECT_EQ(g.Count(P(i)), 0u);
    for (size_t i = 0; i < size_t(S::Count); ++i)
        EXPECT_EQ(g.Count(S(i)), 0u);
}

TEST(GeometryDrawKm, FramesFillTheListsOfTheirConditions)
{
    for (bool cdi : {false, true})
        for (bool developer : {false, true}) {
            SCOPED_TRACE(std::string(cdi ? "cdi" : "cp") + (developer ? " dev" : ""));
            Geometry g(Options{{L"INSTRUCTION", cdi ? L"ЦДИ-436/р" : L"ЦП-617"}, {L"USE_PIT_LEFT", L"Нет"}}, developer);
            // 1000 to 1099 gives 100 frames, so each filled list holds 100 points.
            g.Draw(*g.fixture.MakeKm(11, 1000, 1099));
            for (P p : {P::LeftPit, P::RightPit, P::Gauge, P::LeftRich, P::RightRich, P::Level, P::PlanZero,
                        P::LevelZero, P::PassportPlanZero, P::PassportLevelZero, P::PassportNorm})
                EXPECT_EQ(g.Count(p), 100u) << int(p);
            for (P p : {P::LeftRichSecond, P::RightRichSecond, P::LevelOverstep})
                EXPECT_EQ(g.Count(p), cdi ? 100u : 0u) << int(p);
            // Every list from WearNorm up to Count is drawn only in developer mode.
            for (size_t p = size_t(P::WearNorm); p < size_t(P::Count); ++p)
                EXPECT_EQ(g.Count(P(p)), developer ? 100u : 0u) << p;
            // A switched-off channel gives corrupt zeros.
            EXPECT_EQ(g.sheet->GetPoints(P::LeftPit).GetFlags(0), 1u);
            EXPECT_EQ(g.sheet->GetPoints(P::LeftPit).GetY(0), 0);
        }
}

TEST(GeometryDrawKm, DeveloperListsCarryTheirNormsAndWeights)
{
    Geometry g({}, true);
    auto km = g.fixture.MakeKm(11, 1000, 1001);
    // Only frame 0 gets a level and weights; the expected values below are read from point 0.
    Set(Frame(km, 0).level, 12);
    Frame(km, 0).levelWeights[0].value = 0.5f;
    Frame(km, 0).levelWeights[1].value = 0.25f;
    g.Draw(*km);
    const VSituation& s = g.fixture.Situation();
    // The wear norm is shifted by 1520, the gauge axis origin that the construction test checks.
    EXPECT_EQ(g.sheet->GetPoints(P::WearNorm).GetY(0), s.GetWearNorm(1000) + 1520);
    EXPECT_EQ(g.sheet->GetPoints(P::SymmetricPlanZero).GetY(0), s.GetSymmetricPlanZeroLine(1000));
    EXPECT_EQ(g.sheet->GetPoints(P::ComputedBoth).GetY(0), 15);
    EXPECT_EQ(g.sheet->GetPoints(P::ComputedLeft).GetY(0), 7.5);
    EXPECT_EQ(g.sheet->GetPoints(P::LevelFromZero).GetY(0), 12 - s.GetLevelZero(1000));
}

TEST(GeometryDrawKm, RailGapsFromZeroAndSwitchMarksByFlagAndOption)
{
    Geometry g(Options{{L"ZAZOR_SOURCE", L"стандарт"}, {L"USE_SWITCHES_LEFT_PPR", L"Да"}, {L"USE_SWITCHES_RIGHT_PPR", L"Нет"}});
    auto km = g.fixture.MakeKm(11, 1000, 1009);
    // A negative gap is dropped while a zero gap is kept, so the only left mark is frame 2's, at
    // 1002.
    Set(Frame(km, 1).zazorLeft, -1);
    Set(Frame(km, 2).zazorLeft, 0);
    Set(Frame(km, 3).zazorRight, 7);
    // Four frames are flagged, yet only two marks land in the left list, and the right list stays
    // empty because its option is off.
    Frame(km, 4).marks[9] = true;
    Frame(km, 5).marks[11] = true;
    Frame(km, 6).marks[10] = true;
    Frame(km, 6).marks[12] = true;
    g.Draw(*km);
    const VDequeData& left = g.sheet->GetMarks(M::ZazorLeft);
    ASSERT_EQ(left.GetCount(), 1u);
    EXPECT_EQ(left.GetX(0), 1002);
    EXPECT_EQ(left.GetY(0), 0);
    ASSERT_EQ(g.Count(M::ZazorRight), 1u);
    EXPECT_EQ(g.sheet->GetMarks(M::ZazorRight).GetY(0), 7);
    const VDequeData& switches = g.sheet->GetMarks(M::SwitchLeft);
    ASSERT_EQ(switches.GetCount(), 2u);
    EXPECT_EQ(switches.GetLabel(0), L"x");
    EXPECT_EQ(switches.GetX(0), 1004);
    EXPECT_EQ(switches.GetLabel(1), L"o");
    EXPECT_EQ(g.Count(M::SwitchRight), 0u);
}

TEST(GeometryDrawKm, DeviationsGoToTheStripOfTheirTypeAndSide)
{
    struct Row {
        uint32_t type;
        int side;
        // -1 means the deviation reaches no strip at all.
        int strip;  // -1 none
    };
    const Row rows[] = {
        {5, 0, int(S::LeftPit)},        {0x1000005, 0, int(S::LeftPit)}, {0x3000005, 1, int(S::LeftPit)},
        {6, 0, int(S::RightPit)},       {0x2000006, 0, int(S::RightPit)}, {1, 0, int(S::Gauge)},
        {2, 1, int(S::Gauge)},          {13, -1, int(S::LeftRich)},       {14, 1, int(S::RightRich)},
        {0x100000D, 1, int(S::RightRich)}, {92, -1, int(S::LeftRich)},    {13, 0, -1},
        {92, 2, -1},                    {9, 0, int(S::Level)},            {0x400000B, 0, int(S::Level)},
        {0x500000B, 0, int(S::Level)},  {3, 0, -1},                        {7, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Geometry g;
        // 1000 to 1999 at a step of 10 gives 100 frames, the count the failure test checks.
        auto km = g.fixture.MakeKm(11, 1000, 1999, 10);
        km->AddOverstep(Deviation(row.type, row.side));
        g.Draw(*km);
        // Exactly one strip, the row's own, holds one deviation; every other strip stays empty.
        for (size_t s = 0; s < size_t(S::Count); ++s)
            EXPECT_EQ(g.Count(S(s)), int(s) == row.strip ? 1u : 0u) << s;
    }
}

TEST(GeometryDrawKm, EventsOnlyForCategoriesOneThreeAndEight)
{
    Geometry g(Options{{L"SHOW_FALLBACK_OVERSTEPS", L"Да"}});
    // Draws, counts the events, then clears data, texts and events so each category starts from
    // the same empty sheet.
    const auto eventsOf = [&](const std::shared_ptr<VMVKmData>& km) {
        g.Draw(*km);
        const uint64_t count = g.sheet->GetEvents().GetCount();
        EXPECT_EQ(g.Count(S::LeftRich) + g.Count(S::RightRich), 0u);
        g.sheet->ClearData();
        g.sheet->ClearTexts();
        g.sheet->GetEvents().Clear();
        return count;
    };
    // The events a kilometre makes with no deviation are taken as the baseline and subtracted
    // below.
    const uint64_t without = eventsOf(g.fixture.MakeKm(11, 1500, 1502));
    for (int category : {0, 1, 2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(category);
        auto km = g.fixture.MakeKm(11, 1500, 1502);
        VOverstepData data = testing_support::OverstepSpan(1500, 1501);
        data.type = 13;
        data.side = 0;
        data.degree = 2;
        // The fixture's options are attached so the deviation reads SHOW_FALLBACK_OVERSTEPS.
        data.options = g.fixture.Context()->detectOptions;
        km->AddOverstep(std::make_shared<VFallbackOverstep>(data, category));
        // Each fallback deviation adds one event only for categories 1, 3 and 8, and never reaches
        // a rich strip.
        EXPECT_EQ(eventsOf(km) - without, category == 1 || category == 3 || category == 8 ? 1u : 0u);
    }
}

TEST(GeometryDrawKm, DegreeOneDeviationsOnlyWhenShown)
{
    for (const wchar_t* show : {L"Нет", L"Да"}) {
        Geometry g(Options{{L"SHOW_DEGREE1_GEOMETRY", show}});
        auto km = g.fixture.MakeKm(11, 1000, 1999, 10);
        auto deviation = Deviation(1, 0, 1);
        // Attaching the options lets the degree-one gauge deviation read SHOW_DEGREE1_GEOMETRY
        // when deciding whether it is shown.
        const_cast<VOverstepData&>(deviation->GetData()).options = g.fixture.Context()->detectOptions;
        km->AddOverstep(deviation);
        g.Draw(*km);
        EXPECT_EQ(g.Count(S::Gauge), std::wstring(show) == L"Да" ? 1u : 0u);
    }
}

TEST(GeometryDrawKm, StripMarksOfAnpPsiTapAndGaugeTaperAtTheRoundedCoordinate)
{
    Geometry g;
    auto km = g.fixture.MakeKm(11, 1000, 1999, 10);
    // Nine types give eight marks in total (3 + 2 + 1 + 2), so one of them makes no mark in these
    // four lists.
    for (uint32_t type : {19u, 56u, 57u, 20u, 58u, 59u, 3u, 0x1000003u, 4u})
        km->AddOverstep(Deviation(type));
    g.Draw(*km);
    EXPECT_EQ(g.Count(M::Anp), 3u);
    EXPECT_EQ(g.Count(M::Psi), 2u);
    EXPECT_EQ(g.Count(M::Tap), 1u);
    EXPECT_EQ(g.Count(M::GaugeTaper), 2u);
    // The coordinate 1500.4 is rounded, so the first mark sits at 1500.
    EXPECT_EQ(g.sheet->GetMarks(M::Anp).GetX(0), 1500);
}

TEST(GeometryDrawKm, InstructionSuffixForFastKilometresUnderCp617Only)
{
    struct Row {
        const wchar_t* instruction;
        int speed;
        const wchar_t* expected;
    };
    // The suffix needs a speed above 140: 141 gets it and 140 does not; the first instruction
    // never gets it, even at 200.
    const Row rows[] = {
        {L"ЦП-617", 141, L"ЦП-617/2650р"},
        {L"ЦП-617", 140, L"ЦП-617"},
        {L"ЦДИ-436/р", 200, L"ЦДИ-436/р"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        VAprinfo way = VFixtureWay::Full();
        // Every speed record gets the row's speed as its first value, so the whole kilometre
        // counts as fast or not.
        for (auto& record : way.speedList.records)
            record.spd = VSpeeds(VSpeed(row.speed), VSpeed(80), VSpeed(80));
        Geometry g(Options{{L"INSTRUCTION", row.instruction}}, false, way);
        g.Draw(*g.fixture.MakeKm(11, 1000, 1999, 10));
        EXPECT_EQ(g.sheet->GetHeader().instruction, row.expected);
    }
}

TEST(GeometryDrawKm, StageTextNamesASideTrackOrTheKilometre)
{
    Geometry g;
    auto km = g.fixture.MakeKm(11, 1000, 1999, 10);
    g.Draw(*km);
    ASSERT_EQ(g.sheet->GetStageText().GetCount(), 1u);
    EXPECT_EQ(g.sheet->GetStageText().GetText(0), km->GetTitle() + L" Км: 11");
    EXPECT_EQ(g.sheet->GetSummaryText().GetCount(), 2u);
    // Texts are cleared before the second draw so GetText(0) reads the new line and not the old
    // one.
    g.sheet->ClearTexts();
    // A side-track flag on the first frame replaces the kilometre number in the stage text.
    Frame(km, 0).sideway = true;
    g.Draw(*km);
    EXPECT_EQ(g.sheet->GetStageText().GetText(0), km->GetTitle() + L" [боковой путь]");
}

TEST(GeometryDrawKm, CorrectionMessagesAndEventsOfThisKilometreOnly)
{
    // Insulated joints at 1900 (kilometre 11) and 2500 (kilometre 12).
    VAprinfo way = VFixtureWay::Full();
    VAprinfoBasicLabel joint;
    joint.coord = 2500;
    way.insJointList.records.push_back(joint);
    Geometry g(Options{}, false, way);
    // Bindings at 1003 (kilometre 11) and 2004 (kilometre 12).
    VAprinfo posts(1);
    // Passport posts stand at 1000, 2000 and 3000 for kilometres 1 to 3.
    for (int k = 1; k <= 3; ++k)
        posts.markers_passport.markers.push_back(
            VMarker(-1, k * 1000.0, k, MARKER_KM, 0, 0, VTime::Zero(), L"паспорт"));
    VCoordCorrection correction;
    correction.Init(posts, 18, 30);
    VDetectOptions options;
    options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
    // Bindings at 1003 and 2004 produce one correction message each.
    for (const auto& [id, x] : {std::pair{1, 1003.0}, std::pair{2, 2004.0}})
        correction.BindMarkers(VMarker(-1, x, id, MARKER_KM, 0, 0, VTime::Zero(), L"измерения"), options);
    ASSERT_EQ(correction.GetMessageCount(), 2u);
    std::mutex mutex;
    g.fixture.Context()->correction = {&correction, &mutex};
    // Joint corrections at 1903 and 2504 fall in kilometres 11 and 12.
    g.fixture.Situation().CorrectJoint(1903, 1);
    g.fixture.Situation().CorrectJoint(2504, 1);
    ASSERT_EQ(g.fixture.Situation().GetCorrectionCount(), 2u);

    g.Draw(*g.fixture.MakeKm(11, 1000, 1999, 10));
    std::vector<std::pair<double, std::wstring>> found;
    const VMVEventInfoData& events = g.sheet->GetEvents();
    // Each event of kind 1 is matched by its third text against both messages and both correction
    // events.
    for (uint64_t i = 0; i < events.GetCount(); ++i)
        for (const auto& text : {correction.GetMessage(0).second, correction.GetMessage(1).second,
                                 g.fixture.Situation().GetCorrectionEvent(0).text,
                                 g.fixture.Situation().GetCorrectionEvent(1).text})
            if (events.GetEvent(i).kind == 1 && events.GetText(i, 2) == text)
                found.emplace_back(events.GetEvent(i).coord, events.GetText(i, 1));
    // Only kilometre 11's message and joint appear; the second text is the offset within the
    // kilometre, so 1003 gives "3" and 1903 gives "903".
    EXPECT_EQ(found, (std::vector<std::pair<double, std::wstring>>{{1003, L"3"}, {1903, L"903"}}));

}

// A deviation whose visibility cannot be decided.
class FailingOverstep : public VBasicOverstep {
public:
    explicit FailingOverstep(VOverstepData data) : VBasicOverstep(std::move(data)) {}
    // Throws whenever visibility is asked, so DrawKm fails at this deviation.
    bool IsShown() const override { throw std::runtime_error("сбой отступления"); }
};

std::shared_ptr<VBasicOverstep> Failing()
{
    return std::make_shared<FailingOverstep>(testing_support::OverstepSpan(1500, 1501));
}

// A failure stops the kilometre where it happens; the lists keep what was
// added until ClearData.
TEST(GeometryDrawKm, AFailureLeavesTheListsForClearData)
{
    Geometry g;
    auto km = g.fixture.MakeKm(11, 1000, 1999, 10);
    // The gauge deviation comes before the failing one, so it is already in its strip when the
    // throw happens.
    km->AddOverstep(Deviation(1));
    km->AddOverstep(Failing());
    EXPECT_THROW(g.Draw(*km), std::runtime_error);
    EXPECT_EQ(g.Count(S::Gauge), 1u);
    EXPECT_EQ(g.Count(P::Gauge), 100u);
    // The summary text is still empty, so it is written after the deviations and is skipped when
    // one of them throws.
    EXPECT_EQ(g.sheet->GetSummaryText().GetCount(), 0u);
    g.sheet->ClearData();
    EXPECT_EQ(g.Count(S::Gauge), 0u);
    EXPECT_EQ(g.Count(P::Gauge), 0u);
}

TEST(GeometryDrawKm, EventsAtOneCoordinateAreSortedByKindStably)
{
    Geometry g;
    auto km = g.fixture.MakeKm(11, 1000, 1999, 10);
    g.Draw(*km);
    const VMVEventInfoData& events = g.sheet->GetEvents();
    // Each pair of neighbours must rise in coordinate, or, at the same coordinate, not fall in
    // kind.
    for (uint64_t i = 1; i < events.GetCount(); ++i) {
        const VEventInfo& a = events.GetEvent(i - 1);
        const VEventInfo& b = events.GetEvent(i);
        EXPECT_TRUE(a.coord < b.coord || (a.coord == b.coord && a.kind <= b.kind)) << i;
    }
}

TEST(GeometryDrawKm, ClearDataEmptiesEveryListAndTheBasesMarks)
{
    // The first instruction with developer mode fills the most lists, so clearing is tested over
    // nearly all of them.
    Geometry g(Options{{L"INSTRUCTION", L"ЦДИ-436/р"}}, true);
    auto km = g.fixture.MakeKm(11, 1000, 1999);
    km->AddOverstep(Deviation(19));
    km->AddOverstep(Deviation(1));
    // A switch flag on frame 3 adds a mark, so the mark lists are not empty before clearing.
    Frame(km, 3).marks[9] = true;
    g.Draw(*km);
    EXPECT_GT(g.Count(M::Anp), 0u);
    g.sheet->ClearData();
    for (size_t i = 0; i < size_t(P::Count); ++i)
        EXPECT_EQ(g.Count(P(i)), 0u);
    for (size_t i = 0; i < size_t(M::Count); ++i)
        EXPECT_EQ(g.Count(M(i)), 0u);
    for (size_t i = 0; i < size_t(S::Count); ++i)
        EXPECT_EQ(g.Count(S(i)), 0u);
    // The line data must be emptied by ClearData as well.
    EXPECT_EQ(g.sheet->GetLineData().GetCount(), 0u);
}

}  // namespace geometrygraph_test
