#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "grlib/cairocontext.h"
#include "grlib/containerdata.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"
#include "grlib/graphelements.h"
#include "grlib/placedlabel.h"
#include "grlib/testing/inkbox.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/yconstantdata.h"

namespace graphelements_test {

using testing_support::FindColour;
using testing_support::FindInk;
using testing_support::ImageCanvas;

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kBlack = 0x000000FF;

// A 300 × 300 page with an area of 200 × 200 at (50, 50); 50 pixels to the
// centimetre (1 mm = 5 px); x from 0 at the left edge one unit a pixel, y 0
// in the middle, `yPixels` pixels a unit upward.
struct Page {
    explicit Page(double yPixels = 1) : canvas(300, 300)
    {
        auto area = std::make_shared<VArea>();
        area->SetPosition(50, 50);
        area->SetSize(200, 200);
        auto device = std::make_shared<VDrawingDevice>();
        device->xResolution = device->yResolution = 50;
        axes = std::make_shared<VAxes>(area, device);
        axes->SetScaleX(50);
        axes->SetScaleY(50 / yPixels);
        PrepareContext(canvas.context());
        SetSourceColour(canvas.context(), kBlack);  // as on a fresh context
    }
    void Paint(VElement& element)
    {
        element.BeginPaint(canvas.context());
        element.Paint(canvas.context());
        element.EndPaint(canvas.context());
    }
    testing_support::InkBox Colour(uint32_t colour) const { return FindColour(canvas.surface(), colour, 0, 0, 299, 299); }
    cairo_text_extents_t Measure(const std::wstring& text, bool bold = false) const
    {
        ImageCanvas scratch(1, 1);
        PrepareContext(scratch.context());
        SetFont(scratch.context(), bold ? GetFontArialBold() : GetFontArial(), axes->GetBaseFontSize());
        cairo_text_extents_t e{};
        GetTextExtents(scratch.context(), text, &e);
        return e;
    }

    ImageCanvas canvas;
    std::shared_ptr<VAxes> axes;
};

// Points with sizes and labels, and short labels of their own.
class Points : public VDequeData {
public:
    void Add(double x, double sizeX, double y, double sizeY, const std::wstring& label,
             const std::wstring& shortLabel = L"", uint64_t flags = 0)
    {
        AddPoint(x, sizeX, y, sizeY, label, flags);
        shortLabels_.push_back(shortLabel);
    }
    std::wstring GetShortLabel(uint64_t i) const override { return shortLabels_.at(i); }

private:
    std::vector<std::wstring> shortLabels_;
};

TEST(GetPlacedLabelStart, TheStartOfEveryPlacementInBothOrientations)
{
    // w 20, h 8, gaps 3 across and 4 down, area height 100, point (50, 60).
    struct Row {
        int orientation, placement;
        double x, y;
    } rows[] = {
        {1, 0, 54, 56},  {1, 1, 54, 84},  {1, 2, 47, 70},  {1, 3, 61, 70},
        {1, 4, 54, 96},  {1, 5, 54, 124}, {1, 6, 54, -4},  {1, 7, 54, 24},
        {0, 0, 40, 56},  {0, 1, 40, 72},  {0, 2, 27, 64},  {0, 3, 53, 64},
        {0, 4, 40, 96},  {0, 5, 40, 112}, {0, 6, 40, -4},  {0, 7, 40, 12},
        {2, 3, 53, 64},  // any orientation but 1 is horizontal
    };
    for (const auto& r : rows) {
        const auto start = GetPlacedLabelStart(r.orientation, r.placement, 50, 60, 20, 8, 3, 4, 100);
        ASSERT_TRUE(start.has_value()) << r.orientation << " " << r.placement;
        EXPECT_EQ(start->x, r.x) << r.orientation << " " << r.placement;
        EXPECT_EQ(start->y, r.y) << r.orientation << " " << r.placement;
    }
    EXPECT_FALSE(GetPlacedLabelStart(1, 8, 50, 60, 20, 8, 3, 4, 100));
    EXPECT_FALSE(GetPlacedLabelStart(0, -1, 50, 60, 20, 8, 3, 4, 100));
}

TEST(VBarGraph, ABarOfNoPixelsIsLeftOutANegativeOneHangsFromTheZeroLine)
{
    {
        Page page;
        auto data = std::make_shared<Points>();
        data->Add(10, 0.4, 30, 0, L"x");  // 10 and 10.4 fall on one pixel
        VBarGraph bars(data, page.axes, kRed, kBlue, 0.2, 15, true);
        page.Paint(bars);
        EXPECT_FALSE(FindInk(page.canvas.surface(), 0, 0, 299, 299).found);
    }
    Page page;
    auto data = std::make_shared<Points>();
    data->Add(20, 20, -30, 0, L"");
    VBarGraph bars(data, page.axes, kRed, kBlue, 0.2, 15, false);
    page.Paint(bars);
    const auto fill = FindInk(page.canvas.surface(), 0, 0, 299, 299);
    ASSERT_TRUE(fill.found);
    EXPECT_TRUE(page.Colour(kBlue).found);
    // From the zero line (y 100 of the area) down to -30 (y 130).
    EXPECT_NEAR(fill.top, 50 + 100, 1);
    EXPECT_NEAR(fill.bottom, 50 + 130, 1);
    EXPECT_NEAR(fill.left, 50 + 20, 1);
    EXPECT_NEAR(fill.right, 50 + 40, 1);
}

TEST(VSquareGraph, ASquareOfNoSizeIsOnePixel)
{
    Page page;
    auto data = std::make_shared<Points>();
    data->Add(40, 0, 20, 0, L"");
    VSquareGraph squares(data, page.axes, kRed, kRed, 0.2, 15, false);
    page.Paint(squares);
    const auto ink = page.Colour(kRed);
    ASSERT_TRUE(ink.found);
    EXPECT_LE(ink.right - ink.left, 2);
    EXPECT_LE(ink.bottom - ink.top, 2);
    EXPECT_NEAR(ink.left, 50 + 40, 1);
    EXPECT_NEAR(ink.top, 50 + 80, 1);

    // One of 20 by 10: from (x, y) to (x + size x, y + size y).
    Page sized;
    auto square = std::make_shared<Points>();
    square->Add(40, 20, 20, 10, L"");
    VSquareGraph squares2(square, sized.axes, kRed, kBlue, 0.2, 15, false);
    sized.Paint(squares2);
    const auto box = FindInk(sized.canvas.surface(), 0, 0, 299, 299);
    ASSERT_TRUE(box.found);
    EXPECT_TRUE(sized.Colour(kBlue).found);
    EXPECT_NEAR(box.left, 50 + 40, 1);
    EXPECT_NEAR(box.right, 50 + 60, 1);
    EXPECT_NEAR(box.top, 50 + 70, 1);
    EXPECT_NEAR(box.bottom, 50 + 80, 1);
}

TEST(VStickGraph, LabelsBeyondTheEndOfTheStick)
{
    // 10 pixels a unit of y; the zero line at y 100 of the area.
    for (double value : {-3.0, 0.0}) {
        Page page(10);
        auto data = std::make_shared<Points>();
        data->Add(100, 0, value, 0, L"ABC");
        VStickGraph sticks(data, page.axes, kRed, kBlue, 0.2, 15, true);
        page.Paint(sticks);
        const auto label = page.Colour(kBlack);
        ASSERT_TRUE(label.found) << value;
        // The label reads upward from its start: its last row is the start's.
        const double start = value < 0 ? 100 + 30 + 12.5 : 100 - 5;
        EXPECT_NEAR(label.bottom + 1, 50 + start, 1.5) << value;
        EXPECT_NEAR((label.left + label.right + 1) / 2.0, 50 + 100, 1.5) << value;  // centred on the stick
    }
    // The sticks themselves: from the zero line to the value, flagged ones
    // in the flagged colour.
    Page page(10);
    auto data = std::make_shared<Points>();
    data->Add(60, 0, 5, 0, L"", L"", 0);
    data->Add(120, 0, -4, 0, L"", L"", 3);
    VStickGraph sticks(data, page.axes, kRed, kBlue, 0.2, 15, false);
    page.Paint(sticks);
    const auto normal = page.Colour(kRed), flagged = page.Colour(kBlue);
    ASSERT_TRUE(normal.found);
    ASSERT_TRUE(flagged.found);
    EXPECT_NEAR(normal.left, 50 + 60, 1);
    EXPECT_NEAR(normal.top, 50 + 50, 1);
    EXPECT_NEAR(normal.bottom, 50 + 100, 1);
    EXPECT_NEAR(flagged.left, 50 + 120, 1);
    EXPECT_NEAR(flagged.top, 50 + 100, 1);
    EXPECT_NEAR(flagged.bottom, 50 + 140, 1);
}

TEST(VTextGraph, VerticalLabelsOnAnEdgeRowArePushedApart)
{
    // Labels at x 10, 12, 14: at placement 5 each starts its height plus
    // 1 mm after the previous; at placement 0 they stay where they are.
    auto columnsOfInk = [](const Page& page) {
        std::vector<int> starts;
        bool inside = false;
        for (int x = 0; x < 300; ++x) {
            const bool ink = FindInk(page.canvas.surface(), x, 0, x, 299).found;
            if (ink && !inside)
                starts.push_back(x);
            inside = ink;
        }
        return starts;
    };
    auto data = std::make_shared<Points>();
    for (double x : {10.0, 12.0, 14.0})
        data->Add(x, 0, 50, 0, L"Н");
    Page pushed;
    VTextGraph below(data, pushed.axes, 1, 5);
    pushed.Paint(below);
    const double h = pushed.Measure(L"Н").height;
    const auto starts = columnsOfInk(pushed);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[1] - starts[0], h + 5, 1);
    EXPECT_NEAR(starts[2] - starts[1], h + 5, 1);
    // Below the bottom edge of the area.
    EXPECT_GT(FindInk(pushed.canvas.surface(), 0, 0, 299, 299).top, 250);

    // Vertical labels on an edge row (4 to 7) are pushed apart; around
    // their points (0 to 3) and horizontal ones are not.
    struct Case {
        int orientation, placement;
        size_t groups;
    } cases[] = {{1, 0, 1}, {1, 3, 1}, {1, 4, 3}, {1, 6, 3}, {1, 7, 3}, {0, 5, 1}};
    for (const auto& c : cases) {
        Page page;
        VTextGraph text(data, page.axes, c.orientation, c.placement);
        page.Paint(text);
        EXPECT_EQ(columnsOfInk(page).size(), c.groups) << c.orientation << " " << c.placement;
    }
}

TEST(VTextGraph, HorizontalLabelLeftOfItsPointEndsOneMillimetreBefore)
{
    Page page;
    auto data = std::make_shared<Points>();
    data->Add(100, 0, 0, 0, L"НН");
    VTextGraph text(data, page.axes, 0, 2);
    page.Paint(text);
    const auto ink = page.Colour(kBlack);
    ASSERT_TRUE(ink.found);
    EXPECT_NEAR(ink.right + 1, 50 + 100 - 5, 1.5);
    EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, 50 + 100, 1.5);
}

TEST(VWaySectionGraph, SectionsAtTheEdgeAndTheirLabels)
{
    struct Case {
        double from, size;
        bool drawn;
    } cases[] = {{-50, 60, true}, {-50, 49, false}, {-50, 50, true}, {200, 10, true}, {201, 10, false}};
    for (const auto& c : cases) {
        Page page;
        auto data = std::make_shared<Points>();
        data->Add(c.from, c.size, 0, 0, L"");
        VWaySectionGraph sections(data, page.axes, kRed, kBlue, 0.4, false, false);
        page.Paint(sections);
        EXPECT_EQ(FindInk(page.canvas.surface(), 0, 0, 299, 299).found, c.drawn) << c.from << " " << c.size;
    }
    {
        // Filled in the fill colour, outlined in the line colour.
        Page page;
        auto data = std::make_shared<Points>();
        data->Add(20, 60, 0, 0, L"");
        VWaySectionGraph sections(data, page.axes, kRed, kBlue, 0.4, false, false);
        page.Paint(sections);
        EXPECT_EQ(page.canvas.Probe(50 + 50, 50 + 100), kBlue);
        EXPECT_EQ(page.canvas.Probe(50 + 80, 50 + 100), kRed);
        EXPECT_EQ(page.canvas.Probe(50 + 82, 50 + 100), 0xFFFFFFFFu);
    }
    // -50 to 10: the label centred on the visible part, 0 to 10.
    Page page;
    auto data = std::make_shared<Points>();
    data->Add(-50, 60, 0, 0, L"I");
    VWaySectionGraph labelled(data, page.axes, kRed, kBlue, 0.2, true, false);
    page.Paint(labelled);
    const auto label = page.Colour(kBlack);
    ASSERT_TRUE(label.found);
    EXPECT_NEAR((label.left + label.right + 1) / 2.0, 50 + 5, 1.5);
    EXPECT_NEAR((label.top + label.bottom + 1) / 2.0, 50 + 100, 1.5);
}

TEST(VWaySectionGraph, TheShortLabelStandsInWhenTheLabelDoesNotFit)
{
    // Capitals only: without descenders a label's ink is centred where its
    // measured box is.
    const std::wstring longLabel = L"ПЕРЕГОН С - Ю";
    struct Case {
        double size;
        std::wstring shortLabel;
        bool shortLabels;
        std::wstring expected;  // the text drawn, empty for none
    } cases[] = {
        {60, L"С-Ю", true, L"С-Ю"},
        {10, L"СЕВЕРНАЯ", true, L""},        // neither fits
        {10, L"С-Ю", true, L""},             // nor this, wider than 10
        {60, L"", true, L""},                // no short label
        {180, L"С-Ю", true, longLabel},      // the long one fits
        {10, L"С-Ю", false, longLabel},      // the long one, overflowing
    };
    for (const auto& c : cases) {
        Page page;
        auto data = std::make_shared<Points>();
        data->Add(20, c.size, 0, 0, longLabel, c.shortLabel);
        VWaySectionGraph sections(data, page.axes, kRed, kBlue, 0.2, true, c.shortLabels);
        page.Paint(sections);
        const auto ink = page.Colour(kBlack);
        ASSERT_EQ(ink.found, !c.expected.empty()) << c.size;
        // Centred on the band; the one overflowing a band near the left
        // edge is cut there.
        if (ink.found && c.shortLabels) {
            EXPECT_NEAR(ink.right - ink.left + 1, page.Measure(c.expected).width, 2) << c.size;
            EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, 50 + 20 + c.size / 2, 1.5) << c.size;
            EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, 50 + 100, 1.5) << c.size;
        } else if (ink.found) {
            EXPECT_GT(ink.right - ink.left + 1, 3 * c.size);
            EXPECT_EQ(ink.left, 50);
        }
    }
}

TEST(VXMarkGraph, MarksByPositionWithTheLabelOnTheFarEnd)
{
    struct Case {
        int position;
        double top, bottom;  // rows of the mark in the area, 3 mm = 15 px
    } cases[] = {{2, 185, 199}, {0, 185, 199}, {1, 0, 14}, {3, -15, -1}, {4, 200, 214}};
    for (const auto& c : cases) {
        Page page;
        auto data = std::make_shared<Points>();
        data->Add(100, 0, 0, 0, L"M", L"", 1);
        VXMarkGraph marks(data, page.axes, kRed, kBlue, 0.2, 3, c.position, c.position == 2);
        page.Paint(marks);
        const auto mark = page.Colour(kBlue);  // flagged
        ASSERT_TRUE(mark.found) << c.position;
        EXPECT_EQ(mark.top, 50 + c.top) << c.position;
        EXPECT_EQ(mark.bottom, 50 + c.bottom) << c.position;
        if (c.position == 2) {
            // The bold label in the normal colour, standing on the mark's top.
            const auto label = page.Colour(kRed);
            ASSERT_TRUE(label.found);
            EXPECT_NEAR(label.bottom + 1, 50 + 185, 1);
            EXPECT_NEAR((label.left + label.right + 1) / 2.0, 150, 1.5);
        }
    }
}

TEST(VXLineGraph, ALineOverTheAreaLabelledInItsColour)
{
    Page page;
    auto data = std::make_shared<Points>();
    data->Add(100, 0, 0, 0, L"Мост");
    VXLineGraph lines(data, page.axes, {0, 0}, kRed, 0.2, 2);
    page.Paint(lines);
    const auto ink = page.Colour(kRed);
    ASSERT_TRUE(ink.found);
    EXPECT_EQ(ink.top, 50);
    EXPECT_EQ(ink.bottom, 249);
    EXPECT_FALSE(page.Colour(kBlack).found);
    // The label left of the line, reading upward from 1 mm above the bottom.
    EXPECT_TRUE(FindColour(page.canvas.surface(), kRed, 50 + 80, 200, 50 + 96, 249).found);
}

TEST(VConstantLineYElement, LabelsByModeAndVisibility)
{
    // Value 50 (y 50 of the area) inside the visible range, 120 outside it
    // (above the area, still on the page: the clip flags are 0).
    struct Case {
        double value;
        int mode;
        bool label;
    } cases[] = {{50, 1, true}, {50, 2, true}, {50, 4, true}, {50, 3, false}, {100, 1, true}, {-100, 2, true},
                 {120, 1, false}, {120, 2, false}, {120, 4, true}};
    for (const auto& c : cases) {
        Page page;
        auto data = std::make_shared<VYConstantData>(page.axes, c.value, L"НОРМА");
        VConstantLineYElement line(data, page.axes, {1, 1}, kRed, kBlue, 0.2, 0, c.mode);
        page.Paint(line);
        const auto y = 50 + 100 - static_cast<int>(c.value);
        EXPECT_TRUE(FindColour(page.canvas.surface(), kRed, 50, y - 1, 249, y).found) << c.mode;
        const auto text = page.Colour(c.mode == 4 ? kRed : kBlack);
        if (!c.label) {
            EXPECT_FALSE(page.Colour(kBlack).found) << c.value << " " << c.mode;
            continue;
        }
        ASSERT_TRUE(text.found) << c.value << " " << c.mode;
        if (c.value == 50 && c.mode != 4) {
            EXPECT_NEAR((text.top + text.bottom + 1) / 2.0, y, 1.5);  // centred on the line
        }
        if (c.mode == 1) {
            EXPECT_NEAR(text.right + 1, 50 - 5, 1.5);
        } else if (c.mode == 2) {
            EXPECT_NEAR(text.left, 250 + 5, 1.5);
        } else {
            EXPECT_TRUE(page.Colour(kBlue).found);  // the tag's fill
        }
    }
}

// Labels placed in order: a label close to one before it moves out beside
// it (away from the area on either side), one that would move too far is
// left out with its line drawn, and the box a label reports is where its
// text is painted.
TEST(VConstantLineYElement, CrowdedLabelsMoveBesideOrAreLeftOut)
{
    Page page;
    const auto line = [&](double value, const std::wstring& label, int mode) {
        return std::make_shared<VConstantLineYElement>(std::make_shared<VYConstantData>(page.axes, value, label),
                                                       page.axes, std::pair{0.0, 0.0}, kRed, kBlue, 0.2, 0, mode);
    };
    const double h = page.Measure(L"10").height;
    const double w = page.Measure(L"10").x_advance;
    // Right of the area: 60 alone; 60 - h/2 too close to it; far below, 0;
    // then one between the first two that has nowhere to go within the
    // reach. Left of the area, two too close.
    const std::vector<std::shared_ptr<VConstantLineYElement>> lines = {
        line(60, L"10", 2), line(60 - h / 2, L"20", 2), line(0, L"30", 2), line(60 - h / 4, L"40", 2),
        line(-60, L"50", 1), line(-60 - h / 2, L"60", 1), line(-90, L"", 2)};
    const double gap = 2, reach = 3 * w;
    PlaceConstantLineLabels(lines, gap, reach);
    EXPECT_EQ(lines[0]->GetLabelShift(), 0);
    EXPECT_FALSE(lines[0]->IsLabelLeftOut());
    EXPECT_GT(lines[1]->GetLabelShift(), 0);
    EXPECT_EQ(lines[2]->GetLabelShift(), 0);
    EXPECT_TRUE(lines[3]->IsLabelLeftOut());
    EXPECT_EQ(lines[4]->GetLabelShift(), 0);
    EXPECT_GT(lines[5]->GetLabelShift(), 0);
    EXPECT_FALSE(lines[6]->IsLabelLeftOut());  // no label, nothing to place

    ImageCanvas scratch(1, 1);
    PrepareContext(scratch.context());
    const auto box = [&](size_t i) { return *lines[i]->GetLabelBox(scratch.context()); };
    EXPECT_GE(box(1).left, box(0).right + 2 * gap - 0.5);
    EXPECT_LE(box(5).right, box(4).left - 2 * gap + 0.5);
    EXPECT_FALSE(lines[3]->GetLabelBox(scratch.context()));
    for (size_t i : {0u, 1u, 2u, 4u, 5u}) {
        for (size_t j : {0u, 1u, 2u, 4u, 5u}) {
            if (i < j) {
                EXPECT_FALSE(box(i).Meets(box(j), gap)) << i << " " << j;
            }
        }
    }

    // Painted: the text where the box says, and the line of the label left
    // out still drawn.
    for (size_t i : {1u, 3u}) {
        Page painted;
        painted.Paint(*lines[i]);
        const auto text = painted.Colour(kBlack);
        const int y = 50 + 100 - static_cast<int>(std::lround(i == 1 ? 60 - h / 2 : 60 - h / 4));
        EXPECT_TRUE(FindColour(painted.canvas.surface(), kRed, 50, y - 1, 249, y + 1).found) << i;
        if (i == 3) {
            EXPECT_FALSE(text.found);
            continue;
        }
        ASSERT_TRUE(text.found);
        EXPECT_NEAR(text.left, box(1).left, 1.5);
        EXPECT_NEAR(text.right + 1, box(1).right, 1.5);
        EXPECT_NEAR(text.top, box(1).top, 1.5);
    }

    // Placed again, afresh: the same.
    PlaceConstantLineLabels(lines, gap, reach);
    EXPECT_TRUE(lines[3]->IsLabelLeftOut());
    EXPECT_GT(lines[1]->GetLabelShift(), 0);
    // With room enough the last one moves out too.
    PlaceConstantLineLabels(lines, gap, 10 * w);
    EXPECT_FALSE(lines[3]->IsLabelLeftOut());
    EXPECT_GT(lines[3]->GetLabelShift(), lines[1]->GetLabelShift());
}

TEST(FitTextWidth, WholeWhenItFitsElseCutWithAnEllipsis)
{
    Page page;
    ImageCanvas scratch(1, 1);
    PrepareContext(scratch.context());
    SetFont(scratch.context(), GetFontArial(), page.axes->GetBaseFontSize());
    const std::wstring text = L"Отступление по ширине колеи";
    const double full = MeasureText(scratch.context(), text).x_advance;
    EXPECT_EQ(FitTextWidth(scratch.context(), text, full), text);
    const std::wstring cut = FitTextWidth(scratch.context(), text, full / 2);
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut.back(), L'…');
    EXPECT_EQ(text.compare(0, cut.size() - 1, cut, 0, cut.size() - 1), 0);
    EXPECT_LE(MeasureText(scratch.context(), cut).x_advance, full / 2);
    // One character more would not fit.
    EXPECT_GT(MeasureText(scratch.context(), text.substr(0, cut.size()) + L"…").x_advance, full / 2);
    EXPECT_EQ(FitTextWidth(scratch.context(), text, 1), L"…");
    EXPECT_EQ(FitTextWidth(scratch.context(), L"", 0), L"");
}

// The line is point 0 of its provider; a provider without it draws nothing
// instead of reading past its end.
TEST(VConstantLineYElement, AProviderWithoutPointsDrawsNothing)
{
    Page page;
    VConstantLineYElement line(std::make_shared<Points>(), page.axes, {0, 0}, kRed, kBlue, 0.2, 0, 4);
    page.Paint(line);
    EXPECT_FALSE(FindInk(page.canvas.surface(), 0, 0, 299, 299).found);
}

TEST(GraphElements, EmptyPointersRaiseNullPointer)
{
    auto data = std::make_shared<Points>();
    Page page;
    auto axes = page.axes;
    const std::pair<double, double> dash(0, 0);
    const std::function<void(std::shared_ptr<VDataProvider>, std::shared_ptr<VAxes>)> makers[] = {
        [&](auto p, auto a) { VBarGraph(p, a, 0, 0, 1, 15, true); },
        [&](auto p, auto a) { VSquareGraph(p, a, 0, 0, 1, 15, true); },
        [&](auto p, auto a) { VStickGraph(p, a, 0, 0, 1, 15, true); },
        [&](auto p, auto a) { VTextGraph(p, a, 1, 5); },
        [&](auto p, auto a) { VWaySectionGraph(p, a, 0, 0, 1, true, true); },
        [&](auto p, auto a) { VXLineGraph(p, a, dash, 0, 1, 15); },
        [&](auto p, auto a) { VXMarkGraph(p, a, 0, 0, 1, 3, 2, true); },
        [&](auto p, auto a) { VConstantLineYElement(p, a, dash, 0, 0, 1, 15, 4); },
    };
    for (size_t i = 0; i < std::size(makers); ++i) {
        EXPECT_THROW(makers[i](nullptr, axes), std::runtime_error) << i;
        EXPECT_THROW(makers[i](data, nullptr), std::runtime_error) << i;
        EXPECT_NO_THROW(makers[i](data, axes)) << i;
    }
}

}  // namespace graphelements_test
