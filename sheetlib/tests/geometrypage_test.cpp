/*
 * Checks a geometry sheet by drawing the fixture's kilometre 11 with chosen settings and probing
 * pixels of the rendered image, comparing whole pages with golden PNGs, and checking how the graph
 * processor handles a failing kilometre and what files the sheet maker writes. Page applies the
 * options to the fixture before it builds the sheet from the fixture's environment. It then writes
 * gauge and cross level into every frame, draws the kilometre, pins the header time and every
 * axes' origin, and renders one image. The pixel tests map a coordinate to a column through the G
 * axes and call a pixel dark when its three colour bytes are all low.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/testing/overstepdata.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/recordproviders.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/pngcompare.h"
#include "sheetlib/extragraph.h"
#include "sheetlib/geometrygraph.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/testing/sheetfixture.h"

namespace geometrypage_test {

using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::VSheetFixture;
using Options = std::vector<std::pair<std::wstring, std::wstring>>;
using S = VGeometryStrip;

// Stores the value and clears the corrupt mark, so the slot reads as measured; callers that want a
// corrupt slot must set the mark afterwards.
void Set(VFloatSlot& slot, float value)
{
    slot.value = value;
    slot.corrupt = false;
}

// The fixture's kilometre 11 drawn on a geometry sheet: gauge 1530 and
// cross level +10 all along, except a corrupt stretch from 1500 to 1599.
struct Page {
    explicit Page(const Options& options = {})
    {
        for (const auto& [key, value] : options)
            fixture.Set(key, value);
        sheet = std::make_unique<VMVGeometryGraph>(dir.wpath(), L"", L"ride", fixture.Environment());
        km = fixture.MakeKm(11, 1000, 1999);
        for (size_t i = 0; i < km->GetFrameCount(); ++i) {
            auto& frame = const_cast<VMvParameter&>(km->GetFrame(i));
            // Half-open range: a frame at 1599.9 is corrupt, one at 1600 is not.
            const bool corrupt = frame.correctedAbsCoord >= 1500 && frame.correctedAbsCoord < 1600;
            // Every width slot gets the same value, so the gauge line lies at 1530 whichever of
            // them the sheet reads.
            for (VFloatSlot* slot : {&frame.width, &frame.widthFront, &frame.widthBack, &frame.ppr.width}) {
                Set(*slot, 1530);
                // Has to follow Set, which has just cleared the mark.
                slot->corrupt = corrupt;
            }
            Set(frame.level, 10);
            frame.level.corrupt = corrupt;
        }
        sheet->DrawKm(*km, fixture.Situation());
        // Set after DrawKm and before rendering, so the header shows a fixed time and golden
        // images do not depend on when the test runs.
        sheet->GetHeader().kmTime = testing_support::TestClock();
        // Every axes gets the same origin, the kilometre's first metre, so pixel positions do not
        // depend on where DrawKm placed them.
        for (const auto& axes : sheet->GetAxesList())
            axes->SetOriginX(1000);
        // Rendered once; every probe reads this image.
        image = std::make_unique<VRGBImage>(sheet->RenderImage());
    }
    // The pixel column of coordinate x.
    int Column(double x) const
    {
        const VAxes& axes = *sheet->GetAxes(VGeometryAxes::G);
        // ValueToX is measured from the area's left edge, so the area's left offset is added; the
        // result is truncated, not rounded.
        return int(axes.GetArea()->GetLeft() + axes.ValueToX(x));
    }
    bool Dark(int x, int y) const
    {
        const uint32_t c = testing_support::ProbePixel(*image, x, y);
        // Pixels are packed with red in the top byte and alpha in the lowest, which is ignored
        // here: 0x505050FF is dark, the welded grey 0x808080FF is not.
        return (c >> 24) < 0x60 && ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60;
    }
    // The dark rows of column x between the rows given.
    std::vector<int> DarkRows(int x, int from, int to) const
    {
        std::vector<int> rows;
        // Both ends are included.
        for (int y = from; y <= to; ++y)
            if (Dark(x, y))
                rows.push_back(y);
        return rows;
    }

    // Members are destroyed in reverse order, so the image, kilometre and sheet go before the
    // temporary folder and the fixture they were made from.
    VSheetFixture fixture;
    TempDir dir;
    std::unique_ptr<VMVGeometryGraph> sheet;
    std::shared_ptr<VMVKmData> km;
    std::unique_ptr<VRGBImage> image;
};

TEST(GeometryPixels, GaugeAndCrossLevelLinesWhereTheirScalesPutThem)
{
    for (const wchar_t* instruction : {L"ЦП-617", L"ЦДИ-436/р"}) {
        SCOPED_TRACE(WStringToUtf8(instruction));
        Page page(Options{{L"INSTRUCTION", instruction}});
        // Under ЦДИ-436/р the cross level axes are inverted, which moves its line below the
        // origin.
        const bool cdi = std::wstring(instruction) == L"ЦДИ-436/р";
        const auto& gauge = *page.sheet->GetStripArea(S::Gauge);
        // The gauge strip runs from row 507 to row 797, 290 rows high.
        EXPECT_EQ(gauge.GetTop(), 507);
        EXPECT_EQ(gauge.GetTop() + gauge.GetHeight(), 797);
        for (double x : {1100.0, 1300.0, 1800.0}) {
            const int column = page.Column(x);
            // 1530 is 0.5 cm above the origin 1520 at 75 % of the strip; +10
            // of cross level 0.25 cm above its origin, or below it with the
            // axes inverted.
            const int level = cdi ? 1559 : 1500;
            // Any dark row within 12 of an expected row must lie within 1 of it, so no other line
            // crosses that window. Gauge: origin at 507 + 0.75 × 290 = 724.5, and 0.5 cm at 300
            // dpi is about 59 rows above that, giving 665. Cross level: 0.25 cm is about 29.5
            // rows, so 1500 and 1559 lie on either side of 1529.5.
            for (const int expected : {665, level})
                for (const int row : page.DarkRows(column, expected - 12, expected + 12))
                    EXPECT_NEAR(row, expected, 1) << x;
            // The windows above could pass with no line at all; these two checks require the lines
            // to be there.
            EXPECT_FALSE(page.DarkRows(column, 663, 667).empty()) << x;
            EXPECT_FALSE(page.DarkRows(column, level - 2, level + 2).empty()) << x;
        }
    }
}

TEST(GeometryPixels, ACorruptStretchLeavesTheBackgroundUnlessShown)
{
    for (const wchar_t* show : {L"Нет", L"Да"}) {
        SCOPED_TRACE(WStringToUtf8(show));
        Page page(Options{{L"SHOW_CORRUPT_GRAPH", show}});
        // The stretch's pixels where the gauge line would run.
        size_t coloured = 0, dark = 0;
        // Both columns lie inside the corrupt stretch; min and max keep the loop correct whichever
        // way the axes run.
        const int a = page.Column(1520), b = page.Column(1580);
        for (int x = std::min(a, b); x <= std::max(a, b); ++x)
            for (int y = 662; y <= 668; ++y) {
                // Any pixel that is not pure white counts as coloured.
                coloured += testing_support::ProbePixel(*page.image, x, y) != 0xFFFFFFFFu;
                dark += page.Dark(x, y);
            }
        // A coloured pixel appears only under Да, and under either option none of them is dark, so
        // a corrupt stretch is never drawn in the gauge line's dark colour.
        EXPECT_EQ(coloured > 0, std::wstring(show) == L"Да");
        EXPECT_EQ(dark, 0u);
    }
}

// With a scale other than the main one the gauge strip ends at about 1513.85
// and the unclipped 1512 line lies about 1.85 mm below it.
TEST(GeometryPixels, TheUnclippedGaugeLineBelowTheStrip)
{
    Page page(Options{{L"SCALE", L"дополнительный 1"}});
    const auto& gauge = *page.sheet->GetStripArea(S::Gauge);
    const int bottom = int(gauge.GetTop() + gauge.GetHeight());
    // 0.185 cm at 300 dpi is 21.85 rows, truncated to 21 below the strip's bottom; the search
    // allows 3 rows either way and 60 columns from the column of 1050.
    const int expected = bottom + int(0.185 * 300 / 2.54);
    bool blue = false;
    for (int x = page.Column(1050); x < page.Column(1050) + 60 && !blue; ++x)
        for (int y = expected - 3; y <= expected + 3; ++y)
            blue = blue || testing_support::ProbePixel(*page.image, x, y) == 0x0000FFFFu;
    EXPECT_TRUE(blue);
}

// The welded rails (the fixture's left thread over 1000-1400 m, the right
// over 1000-1300 m) are grey segments inside the kilometre strip: nothing of
// theirs above it (the header) or below it (the first graph strip), the left
// thread's above the right one's under ЦП-617 and below it under ЦДИ, as
// the rails' strips stand.
TEST(SheetPixels, TheWeldedRailsLieInTheKilometreStrip)
{
    // Compared exactly, so blended edge pixels of a segment do not count.
    constexpr uint32_t kWeldedGrey = 0x808080FF;
    for (const bool extra : {false, true})
        for (const wchar_t* instruction : {L"ЦП-617", L"ЦДИ-436/р"}) {
            SCOPED_TRACE(std::string(extra ? "436 " : "geometry ") + WStringToUtf8(instruction));
            VSheetFixture fixture;
            fixture.Set(L"INSTRUCTION", instruction);
            TempDir dir;
            std::unique_ptr<VMVGraph> sheet;
            if (extra)
                sheet = std::make_unique<VMVExtraGraph>(dir.wpath(), L"", L"ride", fixture.Environment());
            else
                sheet = std::make_unique<VMVGeometryGraph>(dir.wpath(), L"", L"ride", fixture.Environment());
            const auto km = fixture.MakeKm(11, 1000, 1999);
            sheet->DrawKm(*km, fixture.Situation());
            for (const auto& axes : sheet->GetAxesList())
                axes->SetOriginX(1000);
            const VRGBImage image = sheet->RenderImage();
            const VAxes& strip = *sheet->GetStripAxes();
            const int top = int(strip.GetArea()->GetTop());
            const int bottom = top + int(strip.GetArea()->GetHeight());
            // The grey runs of a column from the page's top to 2 cm below
            // the strip.
            const auto runs = [&](double x) {
                const int column = int(strip.GetArea()->GetLeft() + strip.ValueToX(x));
                std::vector<std::pair<int, int>> found;
                // 236 rows is about 2 cm at 300 dpi.
                for (int y = 0; y < bottom + 236; ++y)
                    if (testing_support::ProbePixel(image, column, y) == kWeldedGrey) {
                        // Joins a row to the run above it when they touch; otherwise it starts a
                        // new run. Runs are therefore ordered from top to bottom.
                        if (!found.empty() && found.back().second == y - 1)
                            found.back().second = y;
                        else
                            found.emplace_back(y, y);
                    }
                return found;
            };
            // At 1200 both threads are welded, at 1350 only the left one (the right ends at 1300),
            // at 1600 neither.
            const auto both = runs(1200), left = runs(1350), none = runs(1600);
            ASSERT_EQ(both.size(), 2u);
            ASSERT_EQ(left.size(), 1u);
            EXPECT_TRUE(none.empty());
            for (const auto& run : {both[0], both[1], left[0]}) {
                EXPECT_GT(run.first, top);
                EXPECT_LT(run.second, bottom);
            }
            const bool leftAbove = std::wstring(instruction) != L"ЦДИ-436/р";
            // Runs are ordered from the top, so the left thread's run is the upper one under
            // ЦП-617 and the lower one under ЦДИ-436/р.
            EXPECT_EQ(left[0], leftAbove ? both[0] : both[1]);
        }
}

TEST(GeometryGolden, TheGeometryPageUnderBothInstructions)
{
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"ЦП-617", "sheetlib/tests/golden/geometry_cp617.png"},
        {L"ЦДИ-436/р", "sheetlib/tests/golden/geometry_cdi436.png"},
    };
    for (const auto& [instruction, golden] : cases) {
        Page page(Options{{L"INSTRUCTION", instruction}});
        const std::string file = page.dir.file("geometry.png");
        page.sheet->SavePNG(file);
        EXPECT_TRUE(testing_support::MatchesGolden(file, golden)) << golden;
    }
}

// ------------------------------------------------------------ the processor

// A deviation whose visibility cannot be decided.
class FailingOverstep : public VBasicOverstep {
public:
    explicit FailingOverstep(VOverstepData data) : VBasicOverstep(std::move(data)) {}
    // Throws whenever the sheet asks whether the deviation is shown, so drawing the kilometre
    // fails partway through.
    bool IsShown() const override { throw std::runtime_error("сбой отступления"); }
};

TEST(GeometryProcessor, AFailedKilometreLeavesNothingToTheNext)
{
    VSheetFixture fixture;
    TempDir dir;
    VMVGraphProcessor processor(fixture.Start(dir.wpath(), L""), fixture.Environment());
    ASSERT_TRUE(processor.HasSheet(0));
    // A reference dynamic_cast throws std::bad_cast if sheet 0 is not a geometry graph.
    auto& sheet = dynamic_cast<VMVGeometryGraph&>(processor.GetSheet(0));
    auto km11 = fixture.MakeKm(11, 1000, 1999, 5);
    km11->AddOverstep(std::make_shared<FailingOverstep>(testing_support::OverstepSpan(1500, 1501)));
    LogCapture log;
    // Put has to catch and log the failure, since the test goes on after it.
    processor.Put(km11);
    EXPECT_TRUE(log.Has(L"сбой отступления"));
    // No page was counted, and every points provider, the events and the stage text were emptied,
    // so none of the failed kilometre's data is left.
    EXPECT_EQ(sheet.GetPageNumber(), 0u);
    for (size_t i = 0; i < size_t(VGeometryPoints::Count); ++i)
        EXPECT_EQ(sheet.GetPoints(VGeometryPoints(i)).GetCount(), 0u) << i;
    EXPECT_EQ(sheet.GetEvents().GetCount(), 0u);
    EXPECT_EQ(sheet.GetStageText().GetCount(), 0u);

    // A kilometre that succeeds also leaves the gauge points empty afterwards, so the zero counts
    // above are not just a sign that nothing was ever added.
    processor.Put(fixture.MakeKm(12, 2000, 2999, 5));
    EXPECT_GE(sheet.GetPageNumber(), 1u);
    EXPECT_EQ(sheet.GetPoints(VGeometryPoints::Gauge).GetCount(), 0u);
}

TEST(GeometryProcessor, TheSheetMakerMakesTheRideSheets)
{
    VSheetFixture fixture;
    TempDir dir;
    fixture.Set(L"SAVE_POLICY_GEOMETRY", L"все");
    VSheetSettings settings = fixture.Settings();
    const VSheetMaker maker = MakeSheetMaker(settings, testing_support::TestClock);
    {
        // The processor lives only in this block; its destruction writes the ride's single PDF
        // before the check for the file below.
        auto processor = maker(fixture.Start(dir.wpath(), L""));
        ASSERT_NE(processor, nullptr);
        processor->SetPrintGeometry(true);
        processor->SetPrintExtra(true);
        processor->SetPrintExtra2230(true);
        processor->Put(fixture.MakeKm(11, 1000, 1999, 5));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("ride_ГРК.pdf")));
}

}  // namespace geometrypage_test
