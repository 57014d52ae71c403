#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "grlib/cairocontext.h"
#include "grlib/containerdata.h"
#include "grlib/testing/pixelprobe.h"
#include "sheetlib/glyphgraph.h"

namespace glyphgraph_test {

using testing_support::ImageCanvas;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0x000000FF;

// A 400 × 300 page at 300 dpi with an area of 200 × 100 at (100, 100); x
// one unit a pixel (scale 300/2.54 units a cm), y one unit a pixel, y 0 on the
// area's top edge.
struct Page {
    Page() : canvas(400, 300)
    {
        PrepareContext(canvas.context());
        auto area = std::make_shared<VArea>();
        area->SetPosition(100, 100);
        area->SetSize(200, 100);
        auto device = std::make_shared<VDrawingDevice>();
        device->xResolution = device->yResolution = 300 / 2.54;
        axes = std::make_shared<VAxes>(area, device);
        axes->SetScaleX(300 / 2.54);
        axes->SetScaleY(300 / 2.54);
        axes->SetOriginPosY(0);
        points = std::make_shared<VDequeData>();
    }
    void Paint()
    {
        VGlyphGraph<VButtStrapGlyph> glyphs(axes, points, 0x000000FF);
        glyphs.BeginPaint(canvas.context());
        glyphs.Paint(canvas.context());
        glyphs.EndPaint(canvas.context());
    }
    // Page pixel of a value.
    int X(double x) const { return 100 + int(axes->ValueToX(x)); }
    int Y(double y) const { return 100 + int(axes->ValueToY(y)); }

    ImageCanvas canvas;
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VDequeData> points;
};

TEST(ButtStrapGlyph, ThreeStrokesOfTheSheetsSize)
{
    Page page;
    page.points->AddPoint(100, -50, 0);
    page.Paint();
    const int x = page.X(100), y = page.Y(-50);
    ASSERT_EQ(x, 200);
    ASSERT_EQ(y, 150);
    // b = ceil(0.125 cm) = 15, d = ceil(0.25/6 cm) = 5: the middle stroke
    // reaches ±15, the outer ones ±7.5 at ±5.
    for (int s : {-1, 1}) {
        EXPECT_EQ(page.canvas.Probe(x + s * 14, y), kBlack) << s;
        EXPECT_EQ(page.canvas.Probe(x + s * 17, y), kWhite) << s;
        for (int t : {-1, 1}) {
            EXPECT_EQ(page.canvas.Probe(x + s * 6, y + t * 5), kBlack) << s << t;
            EXPECT_EQ(page.canvas.Probe(x + s * 9, y + t * 5), kWhite) << s << t;
        }
    }
    // About 2.36 px wide: 3 rows dark across the middle stroke at most.
    int dark = 0;
    for (int dy = -4; dy <= 4; ++dy)
        dark += page.canvas.Probe(x, y + dy) == kBlack;
    EXPECT_GE(dark, 2);
    EXPECT_LE(dark, 3);
}

TEST(ButtStrapGlyph, ClippedLeftAndRightOnly)
{
    Page page;
    page.points->AddPoint(10, 0, 0);    // on the top edge: drawn above it too
    page.points->AddPoint(205, -50, 0);  // beyond the right edge: cut
    page.Paint();
    EXPECT_EQ(page.canvas.Probe(page.X(10), page.Y(0) - 5), kBlack);
    EXPECT_EQ(page.canvas.Probe(page.X(205) - 10, page.Y(-50)), kBlack);
    EXPECT_EQ(page.canvas.Probe(page.X(205) + 2, page.Y(-50)), kWhite);
    EXPECT_EQ(page.canvas.Probe(301, page.Y(-50)), kWhite);
}

TEST(ButtStrapGlyph, AnEmptyProviderLeavesTheImageAlone)
{
    Page page;
    page.Paint();
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 7)
            ASSERT_EQ(page.canvas.Probe(x, y), kWhite) << x << "," << y;
}

TEST(ButtStrapGlyph, MissingAxesOrProviderIsRefused)
{
    Page page;
    EXPECT_THROW(VGlyphGraph<VButtStrapGlyph>(nullptr, page.points, 0), std::runtime_error);
    EXPECT_THROW(VGlyphGraph<VButtStrapGlyph>(page.axes, nullptr, 0), std::runtime_error);
}

}  // namespace glyphgraph_test
