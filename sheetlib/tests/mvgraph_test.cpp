/*
 * Tests for the kilometre sheet's layout, file names, colours, axis labels, print and save
 * policies and settings. Each test builds a VSheetFixture, sets the options it needs with Set, and
 * makes a sheet from the fixture's Environment(). It then checks what that sheet or a free
 * function returns. Cases run in loops under SCOPED_TRACE, so a failure names the option values
 * that caused it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/version.h"
#include "calclib/oversteps/ridecontext.h"
#include "grlib/cairocontext.h"
#include "grlib/drawingdevice.h"
#include "grlib/graphelements.h"
#include "grlib/testing/pixelprobe.h"
#include "sheetlib/extragraph.h"
#include "sheetlib/extragraph2230.h"
#include "sheetlib/geometrygraph.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/mvgraph.h"
#include "sheetlib/testing/sheetfixture.h"
#include "sheetlib/testing/sheetprobe.h"
#include "sheetlib/testing/testsheet.h"

namespace mvgraph_test {

using testing_support::VSheetFixture;
using testing_support::VTestSheet;

// An expected area in the sheet's units: left and top edge, width and height.
struct Rect {
    double left, top, width, height;
};

// Compares each of the four values with EXPECT_EQ, not within a tolerance, so the layout must come
// out exactly; the name marks which area failed.
void ExpectArea(const VArea& area, const Rect& rect, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(area.GetLeft(), rect.left);
    EXPECT_EQ(area.GetTop(), rect.top);
    EXPECT_EQ(area.GetWidth(), rect.width);
    EXPECT_EQ(area.GetHeight(), rect.height);
}

// The cases differ only in LARGE_LEFT_MARGIN. With "Да" every left edge moves right by 59 (118 to
// 177, 11 to 70), and the wide areas lose the same 59 (3212 to 3153), so they still end at 3330
// where page begins. The areas stack down the sheet: strip starts at 47 where header ends, overlay
// at 47 + 121 = 168, events at 168 + 1670 = 1838.
TEST(SheetLayout, AreasFollowTheMarginsAndTheLeftMarginOption)
{
    struct Case {
        const wchar_t* margin;
        Rect strip, overlay, events, header, page, summary, side;
    };
    const Case cases[] = {
        {L"Нет", {118, 47, 3212, 121}, {118, 168, 3212, 1670}, {118, 1838, 3212, 630}, {118, 0, 3212, 47},
         {3330, 0, 177, 47}, {11, 47, 82, 1712}, {11, 47, 82, 2185}},
        {L"Да", {177, 47, 3153, 121}, {177, 168, 3153, 1670}, {177, 1838, 3153, 630}, {177, 0, 3153, 47},
         {3330, 0, 177, 47}, {70, 47, 82, 1712}, {70, 47, 82, 2185}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.margin)));
        VSheetFixture fixture;
        fixture.Set(L"LARGE_LEFT_MARGIN", c.margin);
        VTestSheet sheet(L"/tmp", L"", L"ride", fixture.Environment());
        // Arithmetically 3507.87 = 29.7 × 300 / 2.54 and 2480.31 = 21 × 300 / 2.54, the same
        // per-centimetre factor the font and clearance checks use.
        EXPECT_NEAR(sheet.GetWidth(), 3507.87, 0.01);
        EXPECT_NEAR(sheet.GetHeight(), 2480.31, 0.01);
        ExpectArea(*sheet.Area(L"strip"), c.strip, "strip");
        ExpectArea(*sheet.Area(L"overlay"), c.overlay, "overlay");
        ExpectArea(*sheet.Area(L"events"), c.events, "events");
        ExpectArea(*sheet.Area(L"header"), c.header, "header");
        ExpectArea(*sheet.Area(L"page"), c.page, "page");
        ExpectArea(*sheet.Area(L"summary"), c.summary, "summary");
        ExpectArea(*sheet.Area(L"side"), c.side, "side");
    }
}

// A sheet judges by its ride's options: one given no context, or a context
// without options, is refused when it is made, not at its first page.
TEST(SheetLayout, ASheetWithoutItsOptionsIsRefused)
{
    VSheetFixture fixture;
    VSheetEnvironment noContext = fixture.Environment();
    // With no context at all, construction itself must throw.
    noContext.context = nullptr;
    EXPECT_THROW(VTestSheet(L"/tmp", L"", L"ride", noContext), std::runtime_error);
    VSheetEnvironment noOptions = fixture.Environment();
    // Copies the context, so nulling detectOptions on the copy leaves the fixture's shared context
    // with its options.
    auto context = std::make_shared<VRideContext>(*noOptions.context);
    context->detectOptions = nullptr;
    noOptions.context = context;
    EXPECT_THROW(VTestSheet(L"/tmp", L"", L"ride", noOptions), std::runtime_error);
}

TEST(SheetLayout, TextsTakeTheSheetsSizeNotTheTuningFile)
{
    VSheetFixture fixture;
    VTestSheet sheet(L"/tmp", L"", L"ride", fixture.Environment());
    // A base font of 0.25 cm at 300 / 2.54 units a centimetre, about 29.53.
    EXPECT_DOUBLE_EQ(sheet.GetDevice()->GetBaseFontSize(), 0.25 * 300 / 2.54);
}

// The base's names and a sheet's, through the same code.
class NamedSheet : public VTestSheet {
public:
    // Forwards a names table to VTestSheet, so each table in the next test is checked through the
    // same sheet code.
    NamedSheet(VSheetFixture& fixture, const VSheetNames& names)
        : VTestSheet(L"/out", L"", L"ride", fixture.Environment(), names)
    {
    }
};

// The base names give plain names. Each sheet's names add its suffix and wrap the index in
// parentheses. The tmp name is one letter, then the second argument, then the first: GetTmpName(3,
// "12") gives "_12_3".
TEST(SheetNames, SuffixesOfTheBaseAndTheSheets)
{
    VSheetFixture fixture;
    struct Case {
        const VSheetNames* names;
        const wchar_t *pdf, *kmPdf, *kmPng, *tmp;
    };
    const Case cases[] = {
        {&kBaseSheetNames, L"ride.pdf", L"ride_Км-12_ПЧУ-3_0.pdf", L"ride_Км-12_ПЧУ-3_0.png", L"T_12_3.tmp"},
        {&kGeometrySheetNames, L"ride_ГРК.pdf", L"ride_ГРК_Км-12_ПЧУ-3_(0).pdf", L"ride_ГРК_Км-12_ПЧУ-3_(0).png",
         L"G_12_3.tmp"},
        {&kExtraSheetNames, L"ride_ДОП_436р.pdf", L"ride_ДОП_436р_Км-12_ПЧУ-3_(0).pdf",
         L"ride_ДОП_436р_Км-12_ПЧУ-3_(0).png", L"X_12_3.tmp"},
        {&kExtra2230SheetNames, L"ride_ДОП_2230.pdf", L"ride_ДОП_2230_Км-12_ПЧУ-3_(0).pdf",
         L"ride_ДОП_2230_Км-12_ПЧУ-3_(0).png", L"E_12_3.tmp"},
    };
    for (const Case& c : cases) {
        NamedSheet sheet(fixture, *c.names);
        EXPECT_EQ(sheet.GetPdfName(), c.pdf);
        EXPECT_EQ(sheet.GetKmPdfName(0, L"Км-12_ПЧУ-3"), c.kmPdf);
        EXPECT_EQ(sheet.GetKmPngName(0, L"Км-12_ПЧУ-3"), c.kmPng);
        EXPECT_EQ(sheet.GetTmpName(3, L"12"), c.tmp);
    }
}

// A sheet made without a names table carries "_ГРК", as the expected name shows. The '/', ':' and
// both '"' each become '_': "Км-1/ПЧ:\"3\"" gives "Км-1_ПЧ__3_", then "_(2)" is appended.
TEST(SheetNames, ThePostfixIsMadeSafeForAFileName)
{
    VSheetFixture fixture;
    VTestSheet sheet(L"/out", L"", L"ride", fixture.Environment());
    EXPECT_EQ(sheet.GetKmPdfName(2, L"Км-1/ПЧ:\"3\""), L"ride_ГРК_Км-1_ПЧ__3__(2).pdf");
}

// The single PDF runs from its last page to its first when the direction of
// the last kilometre and PAGE_SORTING disagree.
TEST(SheetNames, TheSinglePdfIsReversedWhenTheSortingAndTheDirectionDisagree)
{
    // Exposes the protected frameDirection, so a direction can be set without drawing a kilometre.
    class Sheet : public VTestSheet {
    public:
        using VTestSheet::VTestSheet;
        void SetDirection(int direction) { frameDirection = direction; }
    };
    const wchar_t* down = L"на убывание пикетажа";
    const wchar_t* up = L"на нарастание пикетажа";
    struct Case {
        int direction;
        const wchar_t* sorting;
        bool reversed;
    };
    // Direction 1 with descending sorting, or -1 with ascending, reverses the PDF. Direction 0
    // never does, under either sorting.
    const Case cases[] = {{1, down, true}, {1, up, false}, {-1, up, true},
                          {-1, down, false}, {0, down, false}, {0, up, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << WStringToUtf8(c.sorting));
        VSheetFixture fixture;
        fixture.Set(L"PAGE_SORTING", c.sorting);
        Sheet sheet(L"/out", L"", L"ride", fixture.Environment());
        sheet.SetDirection(c.direction);
        EXPECT_EQ(sheet.IsSinglePdfReversed(), c.reversed);
    }
}

TEST(SheetColours, ChannelsAreClampedAndCorruptColourFollowsTheOption)
{
    // MakeColour packs channels as 0xRRGGBBAA and clamps each to 255; without a fourth argument
    // alpha is 0xFF. So 300 gives 0xFF here.
    EXPECT_EQ(MakeColour(300, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(MakeColour(1, 2, 3), 0x010203FFu);
    EXPECT_EQ(MakeColour(255, 256, 0, 1000), 0xFFFF00FFu);
    EXPECT_EQ(MakeColour(1, 2, 3, 64), 0x01020340u);
    // Each channel just at and just past its top.
    EXPECT_EQ(MakeColour(255, 255, 255, 255), 0xFFFFFFFFu);
    // 256 in blue and in alpha each clamps to 0xFF.
    EXPECT_EQ(MakeColour(0, 0, 256, 256), 0x0000FFFFu);
    // SHOW_CORRUPT_GRAPH "Да" gives red at alpha 0x40; "Нет" gives 0.
    for (const auto& [value, colour] : std::vector<std::pair<std::wstring, uint32_t>>{{L"Да", 0xFF000040}, {L"Нет", 0}}) {
        VSheetFixture fixture;
        fixture.Set(L"SHOW_CORRUPT_GRAPH", value);
        VTestSheet sheet(L"/out", L"", L"ride", fixture.Environment());
        EXPECT_EQ(sheet.GetCorruptColour(), colour);
    }
}

// Under ЦДИ-436/р negative labels lose their sign; under ЦП-617 they keep it. 3.2 prints as "3"
// with no decimals argument, with 0 and with -1.
TEST(SheetLabels, AbsoluteValuesUnderInstruction436)
{
    struct Case {
        const wchar_t* instruction;
        const wchar_t *whole, *decimal, *positive;
    };
    for (const Case& c : {Case{L"ЦДИ-436/р", L"10", L"0.2", L"3"}, Case{L"ЦП-617", L"-10", L"-0.2", L"3"}}) {
        VSheetFixture fixture;
        fixture.Set(L"INSTRUCTION", c.instruction);
        VTestSheet sheet(L"/out", L"", L"ride", fixture.Environment());
        EXPECT_EQ(sheet.FormatAxisLabel(-10), c.whole);
        EXPECT_EQ(sheet.FormatAxisLabel(-0.2, 1), c.decimal);
        EXPECT_EQ(sheet.FormatAxisLabel(3.2), c.positive);
        EXPECT_EQ(sheet.FormatAxisLabel(3.2, 0), c.positive);
        EXPECT_EQ(sheet.FormatAxisLabel(3.2, -1), c.positive);  // no decimals below none
    }
}

// For each sheet kind, instruction and scale, measures every constant line's label box on a 1×1
// canvas, which serves only for text metrics. No kept box may meet any earlier one with zero
// margin.
TEST(SheetLabels, NoConstantLineLabelOverprintsAnother)
{
    using Make = std::function<std::unique_ptr<VMVGraph>(const VSheetEnvironment&)>;
    const Make geometry = [](const VSheetEnvironment& e) {
        return std::make_unique<VMVGeometryGraph>(L"", L"", L"ride", e);
    };
    const Make extra = [](const VSheetEnvironment& e) { return std::make_unique<VMVExtraGraph>(L"", L"", L"ride", e); };
    const Make extra2230 = [](const VSheetEnvironment& e) {
        return std::make_unique<VMVExtraGraph2230>(L"", L"", L"ride", e);
    };
    struct Case {
        const char* name;
        Make make;
        const wchar_t* instruction;
        const wchar_t* scale;
        bool diffWidth;
    };
    const Case cases[] = {
        {"geometry", geometry, L"ЦП-617", L"основной", false},
        {"geometry", geometry, L"ЦДИ-436/р", L"основной", false},
        {"geometry", geometry, L"ЦДИ-436/р", L"дополнительный 1", false},
        {"geometry", geometry, L"ЦП-617", L"дополнительный 2", false},
        {"436", extra, L"ЦДИ-436/р", L"основной", true},
        {"436", extra, L"ЦП-617", L"дополнительный 1", false},
        {"2230", extra2230, L"ЦП-617", L"основной", false},
        {"2230", extra2230, L"ЦДИ-436/р", L"основной", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + WStringToUtf8(c.instruction) + " " + WStringToUtf8(c.scale));
        VSheetFixture fixture;
        fixture.Set(L"INSTRUCTION", c.instruction);
        fixture.Set(L"SCALE", c.scale);
        VSheetEnvironment environment = fixture.Environment();
        // showDiffWidth is forced per case, so the 436 sheet is checked both with and without its
        // gauge-difference lines.
        environment.settings.showDiffWidth = c.diffWidth;
        const auto sheet = c.make(environment);
        const auto& lines = sheet->GetConstantLineElements();
        ASSERT_FALSE(lines.empty());
        testing_support::ImageCanvas scratch(1, 1);
        PrepareContext(scratch.context());
        std::vector<VLabelBox> written;
        size_t labelled = 0;
        for (const auto& line : lines) {
            const std::optional<VLabelBox> box = line->GetLabelBox(scratch.context());
            // The bool adds 1 for a line that got a box or was marked left out. A line with
            // neither has no label and does not count.
            labelled += box || line->IsLabelLeftOut();
            if (!box)
                continue;
            for (const VLabelBox& other : written)
                EXPECT_FALSE(box->Meets(other, 0));
            written.push_back(*box);
        }
        // Most labels stay; only the crowded ones give way.
        EXPECT_GE(written.size() * 4, labelled * 3);
    }
}

// Gauge lines 4 units apart at 30 units a centimetre: the norm's label stays,
// its neighbour's gives way; the gauge-difference labels 5 units apart stand
// by turns beside each other; the gap labels 5 units apart at 25 units a
// centimetre all stay.
TEST(SheetLabels, CrowdedLabelsGiveWayInTheirOrder)
{
    VSheetFixture fixture;
    fixture.Set(L"INSTRUCTION", L"ЦП-617");
    const auto sheet = std::make_unique<VMVExtraGraph2230>(L"", L"", L"ride", fixture.Environment());
    const auto& lines = sheet->GetConstantLineElements();
    // Constant lines and their elements share an index, so a line's position in GetConstantLines
    // picks its element. A missing line throws out_of_range and fails the test instead of yielding
    // a null element.
    const auto find = [&](const VMVExtraGraph2230& s, const wchar_t* axes, double value) {
        for (size_t i = 0; i < s.GetConstantLines().size(); ++i)
            if (s.GetConstantLines()[i].axes == axes && s.GetConstantLines()[i].value == value)
                return lines.at(i);
        throw std::out_of_range("no such line");
    };
    EXPECT_FALSE(find(*sheet, L"G", 1520)->IsLabelLeftOut());
    EXPECT_EQ(find(*sheet, L"G", 1520)->GetLabelShift(), 0);
    EXPECT_TRUE(find(*sheet, L"G", 1524)->IsLabelLeftOut());
    EXPECT_EQ(find(*sheet, L"D", 10)->GetLabelShift(), 0);
    EXPECT_GT(find(*sheet, L"D", 5)->GetLabelShift(), 0);
    EXPECT_FALSE(find(*sheet, L"D", 5)->IsLabelLeftOut());
    EXPECT_EQ(find(*sheet, L"D", 0)->GetLabelShift(), 0);
    // The label moved out stands 0.1 cm clear of the nearer one it passed.
    testing_support::ImageCanvas scratch(1, 1);
    PrepareContext(scratch.context());
    const VLabelBox moved = *find(*sheet, L"D", 5)->GetLabelBox(scratch.context());
    double clearance = 1e9;
    for (const double passed : {10.0, 0.0}) {
        const VLabelBox other = *find(*sheet, L"D", passed)->GetLabelBox(scratch.context());
        // Whichever side the moved box lies on, one of the two differences is the positive gap.
        // The minimum over both passed labels is the nearer gap.
        clearance = std::min(clearance, std::max(moved.left - other.right, other.left - moved.right));
    }
    // 0.1 cm is 0.1 × 300 / 2.54 ≈ 11.81 units.
    EXPECT_NEAR(clearance, 0.1 * 300 / 2.54, 1e-6);
    for (const wchar_t* axes : {L"ZL", L"ZR"})
        for (const double value : {25.0, 30.0, 35.0})
            EXPECT_FALSE(find(*sheet, axes, value)->IsLabelLeftOut()) << value;
}

// Checks IsPolicyMet per option value, with the degree-3 rule (third argument true) and without
// it. "все" always holds. The unsatisfactory value holds for marks 3, 2 and 0, not for 4. With the
// rule, the fourth fact alone makes a mark-4 kilometre count. "с отступлениями" follows the second
// fact, "с ограничениями скорости" the third. An empty or unknown value never holds.
TEST(SheetPolicies, EachValueDecidesAsItSays)
{
    struct Case {
        const wchar_t* value;
        VPolicyFacts facts;
        bool geometry;  // with the degree-3 rule
        bool extra;     // without it
    };
    const wchar_t* unsatisfactory = L"с неудовлетворительной оценкой";
    const Case cases[] = {
        {L"все", {5, 0, false, false}, true, true},
        {unsatisfactory, {3, 0, false, false}, true, true},
        {unsatisfactory, {2, 0, false, false}, true, true},
        {unsatisfactory, {4, 0, false, false}, false, false},
        {unsatisfactory, {0, 0, false, false}, true, true},
        {unsatisfactory, {4, 0, false, true}, true, false},
        {unsatisfactory, {5, 40, true, false}, false, false},
        {L"с отступлениями", {5, 1, false, false}, true, true},
        {L"с отступлениями", {2, 0, true, true}, false, false},
        {L"с ограничениями скорости", {5, 0, true, false}, true, true},
        {L"с ограничениями скорости", {2, 50, false, true}, false, false},
        {L"", {2, 50, true, true}, false, false},
        {L"никогда", {2, 50, true, true}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)) + " mark " + std::to_string(c.facts.mark));
        // The same facts judged once with the degree-3 rule and once without; the cases show where
        // the two differ.
        EXPECT_EQ(IsPolicyMet(c.value, c.facts, true), c.geometry);
        EXPECT_EQ(IsPolicyMet(c.value, c.facts, false), c.extra);
    }
}

// Each sheet's row: its two options, the deviation category its policies
// judge by and whether a category-1 degree-3 deviation alone suffices.
TEST(SheetPolicies, EachSheetJudgesByItsOwnRow)
{
    // Which options a sheet reads, which deviation category its facts use, and whether the
    // degree-3 rule applies.
    struct Row {
        const VSheetPolicy* policy;
        const wchar_t* print;
        const wchar_t* save;
        int category;
        bool degree3Rule;
    };
    const Row rows[] = {
        {&kGeometrySheetPolicy, L"PRINT_POLICY_GEOMETRY", L"SAVE_POLICY_GEOMETRY", 1, true},
        {&kExtraSheetPolicy, L"PRINT_POLICY_EXTRA", L"SAVE_POLICY_EXTRA", 2, false},
        {&kExtra2230SheetPolicy, L"PRINT_POLICY_EXTRA_2330", L"SAVE_POLICY_EXTRA_2330", 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(r.print)));
        EXPECT_EQ(std::wstring(r.policy->printKey), r.print);
        EXPECT_EQ(std::wstring(r.policy->saveKey), r.save);
        EXPECT_EQ(r.policy->category, r.category);
        EXPECT_EQ(r.policy->degree3Rule, r.degree3Rule);
    }
}

// The sheet reads its options at each call: changing PRINT_POLICY_GEOMETRY after construction
// changes the next IsPrintRequired.
TEST(SheetPolicies, ASheetReadsItsOwnOptionOnEveryKilometre)
{
    VSheetFixture fixture;
    fixture.Set(L"SAVE_POLICY_GEOMETRY", L"все");
    fixture.Set(L"PRINT_POLICY_GEOMETRY", L"с отступлениями");
    VTestSheet sheet(L"/out", L"", L"ride", fixture.Environment());
    const auto km = fixture.MakeKm(11, 1000, 1999);
    EXPECT_TRUE(sheet.IsSaveRequired(*km));
    EXPECT_FALSE(sheet.IsPrintRequired(*km));
    // An unassessed kilometre (mark 0) counts as "3 or less".
    fixture.Set(L"PRINT_POLICY_GEOMETRY", L"с неудовлетворительной оценкой");
    // Compares with the kilometre's own category-1 mark, so the check holds whatever mark the
    // fixture's kilometre gets.
    EXPECT_EQ(GetPolicyFacts(*km, 1).mark <= 3, sheet.IsPrintRequired(*km));
}

// The fact that alone makes a geometry sheet's kilometre unsatisfactory: a
// deviation of category 1 and of degree 3 exactly.
TEST(SheetPolicies, TheDegree3FactIsACategory1DeviationOfDegree3)
{
    struct Case {
        uint32_t type;
        int group;
        int64_t degree;
        bool fact;
    };
    // Only type 1 at degree exactly 3 sets the fact. Degrees 2 and 4 do not, nor does type 4
    // (group 2) at degree 3.
    const Case cases[] = {{1, 1, 3, true}, {1, 1, 2, false}, {1, 1, 4, false}, {4, 2, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " degree " << c.degree);
        VSheetFixture fixture;
        const auto km = fixture.MakeKm(11, 1000, 1009);
        km->AddOverstep(testing_support::MakeTestOverstep(fixture.Context()->detectOptions, c.type, c.degree, 1005));
        // Guards the case's premise: the overstep type must fall in the expected group before the
        // fact is judged.
        ASSERT_EQ(km->GetOverstep(0)->GetGroup(), c.group);
        // The fact is the same whether category 1 or 2 is asked for.
        EXPECT_EQ(GetPolicyFacts(*km, 1).category1Degree3, c.fact);
        EXPECT_EQ(GetPolicyFacts(*km, 2).category1Degree3, c.fact);
    }
}

TEST(SheetSettings, TheTuningFilesDefaultsAndTheVersion)
{
    // The expected defaults: developer mode and rail types off, inverted X axis and gauge
    // difference on, and the version text equal to GetVersionWithDate().
    const VSheetSettings settings = ReadSheetSettings();
    EXPECT_FALSE(settings.developerMode);
    EXPECT_TRUE(settings.inverseXAxis);
    EXPECT_TRUE(settings.showDiffWidth);
    EXPECT_FALSE(settings.showRailsType);
    EXPECT_EQ(settings.versionText, GetVersionWithDate());
}

}  // namespace mvgraph_test
