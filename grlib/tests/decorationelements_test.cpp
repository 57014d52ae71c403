/*
 * Paints each decoration element onto small image canvases and checks where the ink lands. The
 * elements are the page background, frame sides chosen by bits, centred header lines, legend rows,
 * the corner text and the page number. The null-pointer checks of their constructors and the
 * cached font faces are tested too. Expected positions come from measuring the same text with the
 * same face and size on a scratch context prepared like every drawing's, so the checks follow
 * whatever fonts the system provides. PaintOn calls PrepareContext and then BeginPaint, Paint and
 * EndPaint in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/containerdata.h"
#include "grlib/decorationelements.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"
#include "grlib/testing/inkbox.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/pngcompare.h"

namespace decorationelements_test {

using testing_support::FindColour;
using testing_support::FindInk;
using testing_support::ImageCanvas;

// An area whose top-left corner is at (left, top), in canvas pixels.
std::shared_ptr<VArea> Area(double left, double top, double width, double height)
{
    auto area = std::make_shared<VArea>();
    area->SetPosition(left, top);
    area->SetSize(width, height);
    return area;
}

// Paints as a layer does, on a canvas with antialiasing off.
void PaintOn(ImageCanvas& canvas, VElement& element)
{
    PrepareContext(canvas.context());
    element.BeginPaint(canvas.context());
    element.Paint(canvas.context());
    element.EndPaint(canvas.context());
}

cairo_text_extents_t Measure(cairo_font_face_t* face, double size, const std::wstring& text)
{
    // A 1 × 1 canvas is enough, since only the text extents are wanted.
    ImageCanvas scratch(1, 1);
    PrepareContext(scratch.context());  // as every drawing's context is
    SetFont(scratch.context(), face, size);
    cairo_text_extents_t e{};
    GetTextExtents(scratch.context(), text, &e);
    return e;
}

std::shared_ptr<VVectorData> Graph(const std::wstring& name, int points)
{
    // Points (i, i) for i below points, so a graph of 0 points is empty.
    auto data = std::make_shared<VVectorData>();
    data->SetName(name);
    for (int i = 0; i < points; ++i)
        data->AddPoint(i, i, 0);
    return data;
}

TEST(VBackgroundElement, PaintsTheWholePage)
{
    ImageCanvas canvas(40, 30);
    VBackgroundElement background(0x336699FF);
    PaintOn(canvas, background);
    // Opposite corners show that the fill covers the whole canvas.
    EXPECT_EQ(canvas.Probe(0, 0), 0x336699FFu);
    EXPECT_EQ(canvas.Probe(39, 29), 0x336699FFu);
}

TEST(VAreaFrameElement, SidesByBitsAndTheActiveWidth)
{
    auto device = std::make_shared<VDrawingDevice>();
    auto area = Area(20, 20, 100, 60);
    {
        ImageCanvas canvas(160, 120);
        // With no side bits nothing is drawn, whatever the width.
        VAreaFrameElement none(area, device, 2, 0);
        PaintOn(canvas, none);
        EXPECT_FALSE(FindInk(canvas.surface(), 0, 0, 159, 119).found);
    }
    {
        // Left and bottom only.
        ImageCanvas canvas(160, 120);
        VAreaFrameElement frame(area, device, 0, VAreaFrameElement::Left | VAreaFrameElement::Bottom);
        PaintOn(canvas, frame);
        // The area runs from 20 to 120 across and 20 to 80 down, so each probe box straddles one
        // edge.
        EXPECT_TRUE(FindInk(canvas.surface(), 18, 40, 22, 60).found);     // left
        EXPECT_TRUE(FindInk(canvas.surface(), 60, 78, 80, 82).found);     // bottom
        EXPECT_FALSE(FindInk(canvas.surface(), 60, 15, 80, 25).found);    // top
        EXPECT_FALSE(FindInk(canvas.surface(), 115, 40, 125, 60).found);  // right
    }
    // 2 mm given: about 7.6 pixels thick; 0.4 mm while active: about 1.5.
    auto thickness = [&](bool active) {
        area->SetActive(active);
        ImageCanvas canvas(160, 120);
        VAreaFrameElement frame(area, device, 2, VAreaFrameElement::Top);
        PaintOn(canvas, frame);
        // One pixel column crosses the top edge, and the inked rows give the line's thickness.
        const auto ink = FindInk(canvas.surface(), 60, 0, 60, 119);
        return ink.found ? ink.bottom - ink.top + 1 : 0;
    };
    EXPECT_GE(thickness(false), 7);
    EXPECT_LE(thickness(true), 2);
    EXPECT_GE(thickness(true), 1);
}

TEST(VHeaderElement, CentresLinesWithBaselinesAtOneAndAHalfHeights)
{
    auto device = std::make_shared<VDrawingDevice>();
    VHeaderElement header(Area(0, 0, 300, 100), device);
    header.AddLine(L"ШШШ");
    header.AddLine(L"Ш");
    ImageCanvas canvas(300, 100);
    PaintOn(canvas, header);
    const auto e = Measure(GetFontArialBold(), device->GetBaseFontSize(), L"Ш");
    // The ink is split at 1.5 heights of "Ш" into the first line's band and the second line's.
    const auto first = FindInk(canvas.surface(), 0, 0, 299, static_cast<int>(1.5 * e.height) + 1);
    const auto second = FindInk(canvas.surface(), 0, static_cast<int>(1.5 * e.height) + 2, 299, 99);
    ASSERT_TRUE(first.found);
    ASSERT_TRUE(second.found);
    // "Ш" stands on its baseline: its last row is the one above it.
    EXPECT_NEAR(first.bottom + 1, 1.5 * e.height, 1.0);
    EXPECT_NEAR(second.bottom + 1, 3 * e.height, 1.0);
    // The centres of the ink boxes fall at half of the 300-pixel width.
    EXPECT_NEAR((first.left + first.right + 1) / 2.0, 150, 1.5);
    EXPECT_NEAR((second.left + second.right + 1) / 2.0, 150, 1.5);
}

TEST(VLegendElement, AnEmptyGraphTakesNoLine)
{
    auto device = std::make_shared<VDrawingDevice>();
    auto axes = std::make_shared<VAxes>(Area(10, 10, 200, 100), device);
    VLegendElement legend(axes, false);
    legend.AddGraph(Graph(L"AAA", 2), 0xFF0000FF);
    // BBB has no points, so it takes no row and CCC moves up to the second row.
    legend.AddGraph(Graph(L"BBB", 0), 0x00FF00FF);
    legend.AddGraph(Graph(L"CCC", 1), 0x0000FFFF);
    EXPECT_EQ(legend.GetGraphCount(), 3u);
    EXPECT_THROW(legend.AddGraph(nullptr, 0), std::runtime_error);
    ImageCanvas canvas(240, 140);
    PaintOn(canvas, legend);
    const auto e = Measure(GetFontArial(), device->GetBaseFontSize(), L"CCC");
    // A row is the text height plus a gap of 0.01 in the axes' units.
    const double line = e.height + axes->ToPixelsY(0.01);
    const auto red = FindColour(canvas.surface(), 0xFF0000FF, 0, 0, 239, 139);
    const auto blue = FindColour(canvas.surface(), 0x0000FFFF, 0, 0, 239, 139);
    ASSERT_TRUE(red.found);
    ASSERT_TRUE(blue.found);
    EXPECT_FALSE(FindColour(canvas.surface(), 0x00FF00FF, 0, 0, 239, 139).found);
    // Each swatch's bottom falls at the end of its row: red one row down from the area's top at
    // 10, blue two rows down.
    EXPECT_NEAR(blue.bottom + 1, 10 + 2 * line, 1.0);
    EXPECT_NEAR(red.bottom + 1, 10 + line, 1.0);
    // Swatches start 0.1 in from the area's left edge.
    EXPECT_NEAR(blue.left, 10 + axes->ToPixelsX(0.1), 2.0);

    // With the caption on, the caption takes the first line.
    axes->SetCaption(L"Подпись");
    VLegendElement captioned(axes, true);
    captioned.AddGraph(Graph(L"CCC", 1), 0x0000FFFF);
    ImageCanvas second(240, 140);
    PaintOn(second, captioned);
    EXPECT_NEAR(FindColour(second.surface(), 0x0000FFFF, 0, 0, 239, 139).bottom + 1, 10 + 2 * line, 1.0);
    // Black ink within the first row is the caption.
    EXPECT_TRUE(FindColour(second.surface(), 0x000000FF, 0, 0, 239, 10 + line).found);
}

TEST(VTextElement, FirstTextInTheCornerOrNothingAtAll)
{
    auto device = std::make_shared<VDrawingDevice>();
    auto texts = std::make_shared<VUserTextProvider>();
    VTextElement element(Area(10, 10, 200, 100), device, texts);
    {
        // No text: no drawing, and the context as it was, not even clipped.
        ImageCanvas canvas(240, 140);
        // Paint is called directly here, without PaintOn, so any clip or translation it left
        // behind would show in the context.
        cairo_t* cr = canvas.context();
        element.Paint(cr);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        EXPECT_EQ(x2 - x1, 240);
        EXPECT_EQ(y2 - y1, 140);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        EXPECT_EQ(m.x0, 0);
        EXPECT_EQ(m.y0, 0);
        EXPECT_FALSE(FindInk(canvas.surface(), 0, 0, 239, 139).found);
    }
    texts->AddText(L"первый");
    texts->AddText(L"второй текст, которого нет");
    ImageCanvas canvas(240, 140);
    PaintOn(canvas, element);
    const auto ink = FindInk(canvas.surface(), 0, 0, 239, 139);
    ASSERT_TRUE(ink.found);
    const auto e = Measure(GetFontArial(), device->GetBaseFontSize(), L"первый");
    // The area's right edge is at 10 + 200 = 210; the text ends 0.1 before it and starts its
    // measured width further left.
    EXPECT_NEAR(ink.right + 1, 210 - device->ToPixelsX(0.1), 1.5);
    EXPECT_NEAR(ink.left, 210 - device->ToPixelsX(0.1) - e.width, 1.5);
    EXPECT_GE(ink.bottom, 110 - device->ToPixelsY(0.1) - 1);  // the baseline 1 mm above the bottom
}

// The text is compared with the same text drawn where it belongs.
TEST(VPageNumberElement, ReadsTheCounterAtEachPainting)
{
    auto device = std::make_shared<VDrawingDevice>();
    // The element keeps the shared counter, so changing the value between paints changes the
    // number drawn.
    auto counter = std::make_shared<uint64_t>(7);
    VPageNumberElement element(Area(0, 0, 200, 80), device, counter);
    // Draws the expected text by hand: bold face at the base size, right-aligned 0.1 from the
    // right edge, with the baseline 0.1 above the bottom.
    auto expected = [&](const std::wstring& text) {
        auto canvas = std::make_unique<ImageCanvas>(200, 80);
        cairo_t* cr = canvas->context();
        PrepareContext(cr);
        SetSourceColour(cr, 0x000000FF);
        SetFont(cr, GetFontArialBold(), device->GetBaseFontSize());
        cairo_text_extents_t e{};
        GetTextExtents(cr, text, &e);
        cairo_move_to(cr, 200 - e.width - device->ToPixelsX(0.1), 80 - device->ToPixelsY(0.1));
        ShowText(cr, text);
        return canvas;
    };
    for (uint64_t value : {7, 8}) {
        *counter = value;
        ImageCanvas canvas(200, 80);
        PaintOn(canvas, element);
        EXPECT_TRUE(FindInk(canvas.surface(), 0, 0, 199, 79).found);
        // The drawn text is the prefix "Л: " followed by the counter's value.
        auto want = expected(L"Л: " + std::to_wstring(value));
        EXPECT_TRUE(testing_support::ImagesEqual(want->surface(), canvas.surface()));
    }
}

TEST(DecorationElements, EmptyPointersRaiseNullPointer)
{
    auto area = std::make_shared<VArea>();
    auto device = std::make_shared<VDrawingDevice>();
    auto texts = std::make_shared<VUserTextProvider>();
    auto counter = std::make_shared<uint64_t>(1);
    // Each maker passes one empty pointer to an otherwise complete constructor.
    const std::function<void()> makers[] = {
        [&] { VAreaFrameElement(nullptr, device, 1, 15); },
        [&] { VAreaFrameElement(area, nullptr, 1, 15); },
        [&] { VHeaderElement(nullptr, device); },
        [&] { VHeaderElement(area, nullptr); },
        [&] { VLegendElement(nullptr, true); },
        [&] { VTextElement(nullptr, device, texts); },
        [&] { VTextElement(area, nullptr, texts); },
        [&] { VTextElement(area, device, nullptr); },
        [&] { VPageNumberElement(nullptr, device, counter); },
        [&] { VPageNumberElement(area, nullptr, counter); },
        [&] { VPageNumberElement(area, device, nullptr); },
    };
    for (size_t i = 0; i < std::size(makers); ++i) {
        try {
            makers[i]();
            ADD_FAILURE() << "no error from maker " << i;
        } catch (const std::runtime_error& e) {
            // Every message starts with the same text followed by the source file name.
            EXPECT_EQ(std::string(e.what()).rfind("Null pointer decorationelements.cpp:", 0), 0u) << e.what();
        }
    }
}

TEST(ElementFonts, EachFaceIsMadeOnceAndTheFamiliesDiffer)
{
    EXPECT_EQ(GetFontArial(), GetFontArial());
    // Equal pointers show that faces are cached: asking again with the same family, slant and
    // weight gives the same face object.
    EXPECT_EQ(GetFontArial(), CreateFontFace(L"Arial", CAIRO_FONT_SLANT_NORMAL, false));
    EXPECT_EQ(GetFontArialBold(), CreateFontFace(L"Arial", CAIRO_FONT_SLANT_NORMAL, true));
    EXPECT_EQ(GetFontArialNarrow(), CreateFontFace(L"Arial Narrow", CAIRO_FONT_SLANT_NORMAL, false));
    EXPECT_EQ(GetFontArialNarrowBold(), CreateFontFace(L"Arial Narrow", CAIRO_FONT_SLANT_NORMAL, true));
    // The narrow face is narrower, the bold face wider, for the same text.
    const double normal = Measure(GetFontArial(), 20, L"Железная дорога").width;
    EXPECT_GT(Measure(GetFontArialBold(), 20, L"Железная дорога").width, normal);
    EXPECT_LT(Measure(GetFontArialNarrow(), 20, L"Железная дорога").width, normal);
}

}  // namespace decorationelements_test
