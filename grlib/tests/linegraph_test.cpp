/*
 * Tests how a line's points are cut into strokes wherever the per-point flag word changes. It also
 * tests how VLineGraph paints those strokes. The normal part is solid in one colour and the
 * flagged part is dashed in the other. Nothing is drawn for zero or one point, and null data or
 * null axes throw on construction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "grlib/cairocontext.h"
#include "grlib/containerdata.h"
#include "grlib/linegraph.h"
#include "grlib/testing/inkbox.h"
#include "grlib/testing/pixelprobe.h"

namespace linegraph_test {

// Point i gets x = i, y = 0 and the flag word flags[i].
std::shared_ptr<VVectorData> Flagged(const std::vector<uint64_t>& flags)
{
    auto data = std::make_shared<VVectorData>();
    for (size_t i = 0; i < flags.size(); ++i)
        data->AddPoint(static_cast<double>(i), 0, flags[i]);
    return data;
}

TEST(CutIntoStrokes, StrokesEndAtEveryChangeOfTheFlagWord)
{
    struct Case {
        std::vector<uint64_t> flags;
        // Each expected stroke reads as first point, last point and flag word. A piece takes the
        // flag of its starting point, and a stroke ends at the first point whose flag differs.
        // Example: flags {0, 2, 0} give {0, 1, 0} and {1, 2, 2}, followed by the trailing stroke
        // {2, 2, 0}.
        std::vector<VLineStroke> strokes;
    } cases[] = {
        // Pieces 0-1, 1-2 normal, 2-3, 3-4 flagged; the last stroke holds
        // only the last point.
        {{0, 0, 1, 1, 0}, {{0, 2, 0}, {2, 4, 1}, {4, 4, 0}}},
        {{0, 2, 0}, {{0, 1, 0}, {1, 2, 2}, {2, 2, 0}}},
        // Two flag words, both flagged, still two strokes.
        {{1, 2}, {{0, 1, 1}, {1, 1, 2}}},
        {{0, 0, 0}, {{0, 2, 0}, {2, 2, 0}}},
        // One point: a move and nothing drawn.
        {{5}, {{0, 0, 5}}},
    };
    for (const auto& c : cases) {
        auto data = Flagged(c.flags);
        // The end index is inclusive, so the last point is size - 1.
        EXPECT_EQ(CutIntoStrokes(*data, 0, c.flags.size() - 1), c.strokes) << c.flags.size();
    }
    // A range inside the points.
    auto data = Flagged({1, 0, 0, 1, 1, 1});
    // Only points 2 to 4 are looked at. The earlier flag 1 at point 0 plays no part, and the
    // trailing stroke is point 4 with flag 1.
    EXPECT_EQ(CutIntoStrokes(*data, 2, 4), (std::vector<VLineStroke>{{2, 3, 0}, {3, 4, 1}, {4, 4, 1}}));
}

// A horizontal line from x = 0 to 20 (10 pixels a unit): the normal part
// solid, the flagged part dashed 1 mm on, 1 mm off.
TEST(VLineGraph, FlaggedRunIsDrawnInItsOwnStyle)
{
    auto area = std::make_shared<VArea>();
    area->SetSize(220, 40);
    auto device = std::make_shared<VDrawingDevice>();
    // Resolution 100 with scale 10 gives the 10 pixels a unit. Points x = 0 to 20 therefore span
    // pixels 0 to 200, and the flag switches at pixel 100.
    device->xResolution = device->yResolution = 100;
    auto axes = std::make_shared<VAxes>(area, device);
    axes->SetScaleX(10);
    auto data = std::make_shared<VVectorData>();
    for (int x = 0; x <= 20; ++x)
        data->AddPoint(x, 0, x >= 10 ? 1 : 0);
    const std::pair<double, double> solid(0, 0), dashed(1, 1);
    // The first colour is the one counted left of pixel 100 and the second the one counted right
    // of it.
    VLineGraph graph(data, axes, 0xFF0000FF, 0x0000FFFF, 0.1, 15, solid, dashed);
    testing_support::ImageCanvas canvas(220, 40);
    PrepareContext(canvas.context());
    graph.BeginPaint(canvas.context());
    graph.Paint(canvas.context());
    graph.EndPaint(canvas.context());
    // Column by column: which colour the line has there.
    const int y = static_cast<int>(axes->ValueToY(0));
    auto has = [&](int x, uint32_t colour) { return testing_support::FindColour(canvas.surface(), colour, x, y - 2, x, y + 2).found; };
    int red = 0, blue = 0, white = 0;
    // Columns 2 to 97 keep 2 pixels away from the line's start and from the style switch. All 96
    // of them must be red, since the normal part has no dashes.
    for (int x = 2; x < 98; ++x)
        red += has(x, 0xFF0000FF);
    // With 1 mm on and 1 mm off, the 96 flagged columns must include both coloured and blank ones,
    // more than 30 of each.
    for (int x = 102; x < 198; ++x) {
        blue += has(x, 0x0000FFFF);
        white += !testing_support::FindInk(canvas.surface(), x, y - 2, x, y + 2).found;
    }
    EXPECT_EQ(red, 96);
    EXPECT_GT(blue, 30);
    EXPECT_GT(white, 30);
}

TEST(VLineGraph, NothingForASinglePointOrNoPoints)
{
    auto area = std::make_shared<VArea>();
    area->SetSize(50, 50);
    auto axes = std::make_shared<VAxes>(area, std::make_shared<VDrawingDevice>());
    const std::pair<double, double> solid(0, 0);
    for (int points : {0, 1}) {
        auto data = std::make_shared<VVectorData>();
        for (int i = 0; i < points; ++i)
            data->AddPoint(i, 0, 0);
        VLineGraph graph(data, axes, 0x000000FF, 0x000000FF, 2, 15, solid, solid);
        testing_support::ImageCanvas canvas(50, 50);
        // Paint is called without BeginPaint or EndPaint. Every pixel must still be opaque white
        // afterwards.
        graph.Paint(canvas.context());
        for (int x = 0; x < 50; ++x)
            for (int yy = 0; yy < 50; ++yy)
                ASSERT_EQ(canvas.Probe(x, yy), 0xFFFFFFFFu);
    }
    // Null data or null axes are refused in the constructor itself.
    EXPECT_THROW(VLineGraph(nullptr, axes, 0, 0, 1, 15, solid, solid), std::runtime_error);
    EXPECT_THROW(VLineGraph(std::make_shared<VVectorData>(), nullptr, 0, 0, 1, 15, solid, solid), std::runtime_error);
}

}  // namespace linegraph_test
