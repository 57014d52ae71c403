/*
 * Paints a sample page and checks it against a stored golden PNG, then checks that rendering the
 * same drawing to an image gives matching pixels. Background fills an area, Frame outlines it, and
 * Graph draws a provider's visible points as a line or as kilometre and picket ticks.
 * SampleDrawing puts these on four named layers over a 600 by 300 page, split into a graph area
 * and, below it, a marks area, each with its own axes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "grlib/axes.h"
#include "grlib/cairocontext.h"
#include "grlib/cairoptr.h"
#include "grlib/colour.h"
#include "grlib/containerdata.h"
#include "grlib/coordinatesdata.h"
#include "grlib/documents.h"
#include "grlib/drawing.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/pngcompare.h"

namespace sampledrawing_test {

// Fills its area.
class Background : public VElement {
public:
    Background(std::shared_ptr<VArea> area, uint32_t colour) : area_(std::move(area)), colour_(colour) {}
    void Paint(cairo_t* cr) override
    {
        // Clipping first keeps cairo_paint, which covers the whole clip, inside the area.
        area_->Clip(cr, VArea::ClipAll);
        SetSourceColour(cr, colour_);
        cairo_paint(cr);
    }

private:
    std::shared_ptr<VArea> area_;
    uint32_t colour_;
};

// A one-pixel frame on the area's edge pixels.
class Frame : public VElement {
public:
    explicit Frame(std::shared_ptr<VArea> area) : area_(std::move(area)) {}
    void Paint(cairo_t* cr) override
    {
        SetSourceColour(cr, 0x000000FF);
        SetLineWidth(cr, 1);
        // Half-pixel offsets put the one-pixel line on pixel centres, and the sides shrink by 1 so
        // it stays inside: for left 0 and width 100 the line runs at 0.5 and 99.5, covering
        // columns 0 and 99.
        cairo_rectangle(cr, area_->GetLeft() + 0.5, area_->GetTop() + 0.5, area_->GetWidth() - 1,
                        area_->GetHeight() - 1);
        cairo_stroke(cr);
    }

private:
    std::shared_ptr<VArea> area_;
};

// The visible points joined by lines, or the kilometre and picket marks as
// ticks (kilometres the whole height, pickets a third).
class Graph : public VElement {
public:
    Graph(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> data, uint32_t colour, bool ticks)
        : axes_(std::move(axes)), data_(std::move(data)), colour_(colour), ticks_(ticks)
    {
    }
    void Paint(cairo_t* cr) override
    {
        std::vector<uint64_t> range;
        // The provider takes min x, max y, max x and min y in that order.
        data_->GetVisibleRange(range, axes_->GetMinX(), axes_->GetMaxY(), axes_->GetMaxX(), axes_->GetMinY());
        if (range.empty())
            return;
        axes_->GetArea()->Clip(cr, VArea::ClipAll);
        SetSourceColour(cr, colour_);
        SetLineWidth(cr, 1);
        const double h = axes_->GetAreaHeight();
        for (uint64_t i = range[0]; i <= range[1]; ++i) {
            const double x = axes_->ValueToX(data_->GetX(i)) + 0.5;
            if (ticks_) {
                // Only the low 32 bits are compared with Picket; anything above them is ignored
                // here.
                const bool picket = (data_->GetFlags(i) & 0xFFFFFFFF) == VCoordinatesData::Picket;
                cairo_move_to(cr, x, h);
                // Kilometre ticks run from y = h to 0, and picket ticks stop at two thirds; with h
                // = 75, a picket tick runs from 75 to 50.
                cairo_line_to(cr, x, picket ? h * 2 / 3 : 0);
            } else if (i == range[0]) {
                // The first visible point starts the path and later ones extend it, so one stroke
                // draws the whole line.
                cairo_move_to(cr, x, axes_->ValueToY(data_->GetY(i)) + 0.5);
            } else {
                cairo_line_to(cr, x, axes_->ValueToY(data_->GetY(i)) + 0.5);
            }
        }
        cairo_stroke(cr);
    }

private:
    std::shared_ptr<VAxes> axes_;
    std::shared_ptr<VDataProvider> data_;
    uint32_t colour_;
    bool ticks_;
};

// A page of two areas: a graph over a background and, below it, the marks of
// three kilometres, each area framed.
class SampleDrawing : public VDrawing {
public:
    explicit SampleDrawing(const VAprinfo& way)
    {
        AddLayer(L"Page");
        AddLayer(L"Background");
        AddLayer(L"Graphs");
        AddLayer(L"Frames");
        auto graphArea = std::make_shared<VArea>(), marksArea = std::make_shared<VArea>();
        // Both sizers take the full width; in the sizers' units, the graph area takes the first 75
        // of the height and the marks area the 25 below it.
        sizers_ = {{graphArea, 0, 0, 100, 75}, {marksArea, 0, 75, 100, 25}};
        SetSize(600, 300);

        auto values = std::make_shared<VVectorData>();
        // 301 points, with x from 0 to 3000 in steps of 10 and y = 20 sin(0.05 i), so y stays
        // within -20..20 and x spans the same 0..3000 as the marks.
        for (int i = 0; i <= 300; ++i)
            values->AddPoint(i * 10.0, 20 * std::sin(i * 0.05), 0);
        auto marks = std::make_shared<VCoordinatesData>(way, VInterval(0, 3000, true, true));
        auto graphAxes = std::make_shared<VAxes>(graphArea, device_);
        auto marksAxes = std::make_shared<VAxes>(marksArea, device_);
        // Both axes fit x to the same values, so the ticks line up under the graph; only the graph
        // axes fit y, because the ticks use the area height instead.
        for (auto& axes : {graphAxes, marksAxes}) {
            axes->AddProvider(values);
            axes->FitScaleXToProviders();
        }
        graphAxes->FitScaleYToProviders();

        auto page = std::make_shared<VArea>();
        page->SetSize(600, 300);
        FindLayer(L"Page")->AddElement(std::make_shared<Background>(page, 0xFFFFFFFF));
        FindLayer(L"Background")->AddElement(std::make_shared<Background>(graphArea, 0xFFFFE0FF));
        FindLayer(L"Background")->AddElement(std::make_shared<Background>(marksArea, 0xE0F0FFFF));
        FindLayer(L"Graphs")->AddElement(std::make_shared<Graph>(graphAxes, values, 0x008000FF, false));
        FindLayer(L"Graphs")->AddElement(std::make_shared<Graph>(marksAxes, marks, 0x3333FFFF, true));
        FindLayer(L"Frames")->AddElement(std::make_shared<Frame>(graphArea));
        FindLayer(L"Frames")->AddElement(std::make_shared<Frame>(marksArea));
    }
    void Layout() override
    {
        for (const auto& s : sizers_)
            s.Apply(0.5, 0.5, 0.5, 0.5, width_, height_, *device_);
    }

private:
    std::vector<VAreaSizer> sizers_;
};

TEST(SampleDrawing, MatchesItsGoldenImage)
{
    testing_support::TempDir dir;
    const VAprinfo way = testing_support::MakeWay(4, 3);
    SampleDrawing drawing(way);
    VPNGDocument png(dir.wfile(L"sample.png"), drawing.GetWidth(), drawing.GetHeight());
    drawing.Paint(png.GetContext());
    png.Save();
    EXPECT_TRUE(testing_support::MatchesGolden(dir.file("sample.png"), "grlib/tests/golden/sample_drawing.png"));

    // The same page rendered for the screen has the same pixels.
    const VRGBImage image = drawing.RenderImage();
    VCairoSurfacePtr saved(cairo_image_surface_create_from_png(dir.file("sample.png").c_str()));
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 600; x += 5)
            ASSERT_EQ(testing_support::ProbePixel(image, x, y), testing_support::ProbePixel(saved.get(), x, y))
                << x << ", " << y;
}

}  // namespace sampledrawing_test
