#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "grlib/cairocontext.h"
#include "grlib/gridlines.h"
#include "grlib/testing/inkbox.h"
#include "grlib/testing/pixelprobe.h"

namespace gridlines_test {

// 50 pixels to the centimetre, so that values and pixels are easy to read.
std::shared_ptr<VAxes> MakeAxes(double width, double height)
{
    auto area = std::make_shared<VArea>();
    area->SetSize(width, height);
    auto device = std::make_shared<VDrawingDevice>();
    device->xResolution = device->yResolution = 50;
    auto axes = std::make_shared<VAxes>(area, device);
    axes->SetOriginPosY(0);
    return axes;
}

// x from `left` at the left edge, `scale` values per centimetre.
std::shared_ptr<VAxes> XAxes(double left, double scale, double width)
{
    auto axes = MakeAxes(width, 100);
    axes->SetOriginX(left);
    axes->SetScaleX(scale);
    return axes;
}

// y from `top` at the top edge, `scale` values per centimetre.
std::shared_ptr<VAxes> YAxes(double top, double scale, double height)
{
    auto axes = MakeAxes(200, height);
    axes->SetOriginY(top);
    axes->SetScaleY(scale);
    return axes;
}

std::vector<double> Pixels(const std::vector<VGridLine>& lines)
{
    std::vector<double> p;
    for (const auto& l : lines)
        p.push_back(l.pixel);
    return p;
}

std::vector<std::wstring> Labels(const std::vector<VGridLine>& lines)
{
    std::vector<std::wstring> t;
    for (const auto& l : lines)
        t.push_back(l.label);
    return t;
}

// The walk as first described: outward from 0 by repeated addition of the
// step, right then left, keeping what lies strictly inside the area.
VGridLinesX WalkXByAddition(const VAxes& axes)
{
    VGridLinesX grid;
    const double s = std::fabs(axes.GetMaxX() - axes.GetMinX());
    const double step = axes.SpanToCmX(s) > 2 ? axes.GetScaleX() : axes.GetScaleX() / 2;
    const double w = axes.GetArea()->GetWidth();
    char text[64];
    auto keep = [&](std::vector<VGridLine>& lines, double x) {
        const double p = axes.ValueToX(x);
        std::snprintf(text, sizeof text, s > 10 ? "%0.1f" : "%0.2f", x);
        if (0 < p && p < w)
            lines.push_back({p, x, std::wstring(text, text + std::strlen(text))});
    };
    for (double x = step; x < axes.GetMaxX(); x += step)
        keep(grid.right, x);
    for (double x = -step; x > axes.GetMinX(); x -= step)
        keep(grid.left, x);
    return grid;
}

VGridLinesY WalkYByAddition(const VAxes& axes)
{
    VGridLinesY grid;
    const double s = std::fabs(axes.GetMaxY() - axes.GetMinY());
    const double step = axes.SpanToCmY(s) > 2 ? axes.GetScaleY() : axes.GetScaleY() / 2;
    const double h = axes.GetArea()->GetHeight();
    const double last = std::floor(axes.GetMaxY() / step + 0.5) * step;
    char text[64];
    for (double y = std::floor(axes.GetMinY() / step + 0.5) * step; y <= last; y += step) {
        const double p = axes.ValueToY(y);
        std::snprintf(text, sizeof text, s > 10 ? "%0.1f" : "%0.2f", y);
        if ((y < -step / 2 || y > step / 2) && 0 <= p && p <= h)
            grid.lines.push_back({p, y, std::wstring(text, text + std::strlen(text))});
    }
    return grid;
}

TEST(WalkGridLinesX, StepsLabelsAndEdgesByTable)
{
    struct Case {
        double left, scale, width;
        double step;
        std::vector<double> pixels;
        std::vector<std::wstring> labels;
    } cases[] = {
        // 100 to 300 on 4 cm: step 50; 100 falls on p = 0, 300 on p = W.
        {100, 50, 200, 50, {50, 100, 150}, {L"150.0", L"200.0", L"250.0"}},
        // The same scale on 2 cm: half steps.
        {100, 50, 100, 25, {25, 50, 75}, {L"125.0", L"150.0", L"175.0"}},
        // 2.5 cm: whole steps again.
        {100, 50, 125, 50, {50, 100}, {L"150.0", L"200.0"}},
        // A line one pixel inside the left edge is drawn.
        {99, 50, 200, 50, {1, 51, 101, 151}, {L"100.0", L"150.0", L"200.0", L"250.0"}},
        // A span of exactly 10 on 4 cm: two decimals; 10.5: one.
        {0.5, 2.5, 200, 2.5, {40, 90, 140, 190}, {L"2.50", L"5.00", L"7.50", L"10.00"}},
        {0.5, 2.625, 200, 2.625, {40, 90, 140, 190}, {L"2.6", L"5.2", L"7.9", L"10.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const auto axes = XAxes(c.left, c.scale, c.width);
        const VGridLinesX grid = WalkGridLinesX(*axes);
        EXPECT_EQ(grid.step, c.step);
        EXPECT_FALSE(grid.zero);
        EXPECT_TRUE(grid.left.empty());
        EXPECT_EQ(Pixels(grid.right), c.pixels);
        EXPECT_EQ(Labels(grid.right), c.labels);
    }
}

TEST(WalkGridLinesX, ZeroLineOnlyStrictlyInsideAndNeverAWalkLine)
{
    // 0 in the middle: the zero line, lines both ways, none at 0.
    auto axes = XAxes(-100, 50, 200);
    VGridLinesX grid = WalkGridLinesX(*axes);
    EXPECT_TRUE(grid.zero);
    EXPECT_EQ(grid.zeroPixel, 100);
    EXPECT_EQ(grid.zeroLabel, L"0");
    EXPECT_EQ(Pixels(grid.right), (std::vector<double>{150}));
    EXPECT_EQ(Pixels(grid.left), (std::vector<double>{50}));
    // 0 on the left edge: no zero line; on the right edge neither; one
    // pixel inside: the zero line.
    axes = XAxes(0, 50, 200);
    grid = WalkGridLinesX(*axes);
    EXPECT_FALSE(grid.zero);
    EXPECT_EQ(Pixels(grid.right), (std::vector<double>{50, 100, 150}));
    axes = XAxes(-200, 50, 200);
    grid = WalkGridLinesX(*axes);
    EXPECT_FALSE(grid.zero);
    EXPECT_EQ(Pixels(grid.left), (std::vector<double>{150, 100, 50}));
    axes = XAxes(-1, 50, 200);
    grid = WalkGridLinesX(*axes);
    EXPECT_TRUE(grid.zero);
    EXPECT_EQ(grid.zeroPixel, 1);
}

TEST(WalkGridLinesX, GivesTheLinesOfTheWalkByAddition)
{
    struct Case {
        double left, scale, width;
    } cases[] = {{100, 50, 200}, {-333, 20, 313}, {-1000, 100, 500}, {-7.3, 0.3, 151},
                 {12.5, 0.05, 97}, {1000000, 50, 1123}, {-1000000, 20, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        const auto axes = XAxes(c.left, c.scale, c.width);
        const VGridLinesX walk = WalkXByAddition(*axes);
        const VGridLinesX grid = WalkGridLinesX(*axes);
        EXPECT_EQ(Pixels(grid.right), Pixels(walk.right));
        EXPECT_EQ(Labels(grid.right), Labels(walk.right));
        EXPECT_EQ(Pixels(grid.left), Pixels(walk.left));
        EXPECT_EQ(Labels(grid.left), Labels(walk.left));
        EXPECT_FALSE(grid.right.empty() && grid.left.empty());
    }
}

TEST(WalkGridLinesY, EndsIncludedZeroApartByTable)
{
    struct Case {
        double top, scale, height;
        bool zero;
        std::vector<double> pixels;
        std::vector<std::wstring> labels;
        double zeroPixel = 0;
    } cases[] = {
        // 0 to 20 on 2 cm: step 5; the line at 20 falls on p = 0 and is
        // drawn, the walk's 0 on p = H is not a line, nor a zero line.
        {20, 10, 100, false, {75, 50, 25, 0}, {L"5.0", L"10.0", L"15.0", L"20.0"}},
        // 5 to 25: the line at 5 on p = H is drawn.
        {25, 10, 100, false, {100, 75, 50, 25, 0}, {L"5.0", L"10.0", L"15.0", L"20.0", L"25.0"}},
        // -10 to 10: the zero line strictly inside, no walk line at 0.
        {10, 10, 100, true, {100, 75, 25, 0}, {L"-10.0", L"-5.0", L"5.0", L"10.0"}, 50},
        // -1 to 1 on 4 cm: step 0.5, two decimals.
        {1, 0.5, 200, true, {200, 150, 50, 0}, {L"-1.00", L"-0.50", L"0.50", L"1.00"}, 100},
        // 3 to 23: the maximum rounds to 25, above the area, not drawn.
        {23, 10, 100, false, {90, 65, 40, 15}, {L"5.0", L"10.0", L"15.0", L"20.0"}},
        // 7 to 27: the minimum rounds to 5, below the area, not drawn.
        {27, 10, 100, false, {85, 60, 35, 10}, {L"10.0", L"15.0", L"20.0", L"25.0"}},
        // 0 on the top edge: no zero line; one pixel below it: the zero line.
        {0, 10, 100, false, {100, 75, 50, 25}, {L"-20.0", L"-15.0", L"-10.0", L"-5.0"}},
        {0.2, 10, 100, true, {76, 51, 26}, {L"-15.0", L"-10.0", L"-5.0"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        const auto axes = YAxes(c.top, c.scale, c.height);
        const VGridLinesY grid = WalkGridLinesY(*axes);
        EXPECT_EQ(grid.zero, c.zero);
        if (c.zero) {
            EXPECT_EQ(grid.zeroPixel, c.zeroPixel);
            EXPECT_EQ(grid.zeroLabel, L"0");
        }
        EXPECT_EQ(Pixels(grid.lines), c.pixels);
        EXPECT_EQ(Labels(grid.lines), c.labels);
        const VGridLinesY walk = WalkYByAddition(*axes);
        EXPECT_EQ(Pixels(grid.lines), Pixels(walk.lines));
    }
}

TEST(WalkGridLines, NoUsableStepOrValuesGiveNoLinesAndNeverHang)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double origin, scale;
    } cases[] = {{100, 0}, {100, -5}, {100, inf}, {nan, 10}, {inf, 10}, {1e300, 1e-300}};
    auto all = [&] {
        int lines = 0;
        for (const auto& c : cases) {
            auto x = XAxes(c.origin, c.scale, 200);
            auto y = YAxes(c.origin, c.scale, 200);
            const VGridLinesX gx = WalkGridLinesX(*x);
            const VGridLinesY gy = WalkGridLinesY(*y);
            lines += static_cast<int>(gx.right.size() + gx.left.size() + gy.lines.size()) + gx.zero + gy.zero;
        }
        return lines;
    };
    auto done = std::async(std::launch::async, all);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "a grid walk does not end";
        std::_Exit(1);
    }
    EXPECT_EQ(done.get(), 0);
}

// The elements paint what the walks give: the x grid's lines stand over the
// area (not on its edges), its labels below it; the y grid's labels end left
// of the area.
TEST(GridLinesElements, PaintTheWalkedLinesAndLabels)
{
    testing_support::ImageCanvas canvas(300, 200);
    PrepareContext(canvas.context());
    auto axes = XAxes(100, 50, 200);
    axes->GetArea()->SetPosition(50, 20);
    VGridLinesXElement x(axes, true);
    x.BeginPaint(canvas.context());
    x.Paint(canvas.context());
    x.EndPaint(canvas.context());
    for (int p : {50, 100, 150}) {
        const auto line = testing_support::FindInk(canvas.surface(), 50 + p - 1, 20, 50 + p + 1, 119);
        ASSERT_TRUE(line.found) << p;
        EXPECT_EQ(line.top, 21) << p;
    }
    EXPECT_FALSE(testing_support::FindInk(canvas.surface(), 50, 20, 50, 119).found);
    const auto labels = testing_support::FindInk(canvas.surface(), 0, 121, 299, 199);
    ASSERT_TRUE(labels.found);
    EXPECT_NEAR(labels.top, 20 + 100 + 5, 1.5);  // 0.1 cm below the area
    EXPECT_EQ(canvas.Probe(150, 60) & 0xFF, 0xFFu);

    testing_support::ImageCanvas left(300, 200);
    PrepareContext(left.context());
    auto y = YAxes(20, 10, 100);
    y->GetArea()->SetPosition(100, 50);
    VGridLinesYElement g(y, true, -1);
    g.BeginPaint(left.context());
    g.Paint(left.context());
    g.EndPaint(left.context());
    const auto text = testing_support::FindInk(left.surface(), 0, 0, 99, 199);
    ASSERT_TRUE(text.found);
    EXPECT_LE(text.right, 100 - 5);
    EXPECT_GE(text.right, 100 - 7);
}

TEST(GridLinesElements, EmptyAxesRaiseNullPointer)
{
    EXPECT_THROW(VGridLinesXElement(nullptr, true), std::runtime_error);
    EXPECT_THROW(VGridLinesYElement(nullptr, true, -1), std::runtime_error);
}

}  // namespace gridlines_test
