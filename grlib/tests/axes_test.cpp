/*
 * Tests VScaleSet and VAxes: the mapping of values to pixels with scales, origins, reversals and
 * fitting. Also tests VYConstantData, the horizontal line that follows its axes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "grlib/axes.h"
#include "grlib/containerdata.h"
#include "grlib/yconstantdata.h"

namespace axes_test {

std::shared_ptr<VArea> Area(double width, double height)
{
    auto a = std::make_shared<VArea>();
    a->SetSize(width, height);
    return a;
}

// Exact comparison: the set holds computed sums such as 0.9999999999999999, not the round numbers
// they approach.
bool Has(const VScaleSet& s, double v)
{
    for (size_t i = 0; i < s.GetCount(); ++i)
        if (s.GetValue(i) == v)
            return true;
    return false;
}

TEST(VScaleSet, HoldsTheSixtyThreeSumsOfTheFiveRuns)
{
    VScaleSet s;
    EXPECT_EQ(s.GetCount(), 63u);
    EXPECT_EQ(s.GetCurrent(), 0.01);
    EXPECT_EQ(s.GetValue(0), 0.01);
    EXPECT_EQ(s.GetValue(62), 1000);
    // Index 63 is past the 63 values and reads 10 rather than failing.
    EXPECT_EQ(s.GetValue(63), 10);  // past the end: the default
    for (double v : {0.09999999999999999, 0.1, 0.8999999999999999, 0.9999999999999999, 2.0, 9.0, 15.0, 95.0, 150.0})
        EXPECT_TRUE(Has(s, v)) << v;
    // 1, 10 and 100 are not members as exact values. 12 is absent until Select adds it below.
    for (double v : {1.0, 10.0, 100.0, 12.0})
        EXPECT_FALSE(Has(s, v)) << v;
    // The values rise strictly from one to the next.
    for (size_t i = 1; i < s.GetCount(); ++i)
        EXPECT_LT(s.GetValue(i - 1), s.GetValue(i));
    // Selecting a member keeps the count, and 12 is added as a 64th value. A NaN is ignored and
    // leaves 12 current.
    s.Select(30);
    EXPECT_EQ(s.GetCount(), 63u);
    EXPECT_EQ(s.GetCurrent(), 30);
    s.Select(12);
    EXPECT_EQ(s.GetCount(), 64u);
    EXPECT_EQ(s.GetCurrent(), 12);
    s.Select(std::nan(""));
    EXPECT_EQ(s.GetCount(), 64u);
    EXPECT_EQ(s.GetCurrent(), 12);
}

TEST(VAxes, NeedsAnAreaAndADevice)
{
    // Each pair leaves out one of the two pointers, and both must throw.
    for (auto [area, device] : {std::pair{std::shared_ptr<VArea>(), std::make_shared<VDrawingDevice>()},
                                std::pair{Area(1, 1), std::shared_ptr<VDrawingDevice>()}}) {
        try {
            VAxes axes(area, device);
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            // rfind from position 0 returns 0 only when the message starts with the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("Null pointer axes.cpp:", 0), 0u) << e.what();
        }
    }
}

TEST(VAxes, MapsValuesToWholePixels)
{
    auto device = std::make_shared<VDrawingDevice>();
    VAxes a(Area(200, 100), device);
    // With the defaults, the X origin sits at the left edge and the Y origin at the middle of the
    // 100-pixel height.
    EXPECT_EQ(a.ValueToX(0), 0);
    EXPECT_EQ(a.ValueToY(0), 50);
    EXPECT_EQ(a.GetScaleY(), 0.01);
    // 300 dpi in pixels per centimetre. At scale 1, value 1 maps to 118.11, rounded to 118, and
    // 1.5 to 177.17, rounded to 177. XToValue returns the unrounded inverse.
    device->xResolution = 300 / 2.54;
    a.SetScaleX(1);
    EXPECT_EQ(a.ValueToX(1), 118);
    EXPECT_EQ(a.ValueToX(1.5), 177);
    EXPECT_DOUBLE_EQ(a.XToValue(118.11023622047244), 1);
    // Spans convert to centimetres by dividing by the scale: 3 at scale 1 is 3 cm, and at scale 2
    // it is 1.5 cm.
    EXPECT_EQ(a.SpanToCmX(3), 3);
    a.SetScaleY(2);
    EXPECT_EQ(a.SpanToCmY(3), 1.5);
}

TEST(VAxes, ReversedDirectionsMirrorTheMapping)
{
    VAxes a(Area(200, 100), std::make_shared<VDrawingDevice>());
    a.SetScaleX(1);
    a.SetScaleY(1);
    // The default device has 96 dpi, about 37.8 pixels per centimetre. The 200 × 100 area spans 0
    // to 5.29 units across and ±1.32 up and down.
    const double cm = 96 / 2.54;
    EXPECT_DOUBLE_EQ(a.GetMinX(), 0);
    EXPECT_DOUBLE_EQ(a.GetMaxX(), 200 / cm);
    EXPECT_DOUBLE_EQ(a.GetMinY(), -50 / cm);
    EXPECT_DOUBLE_EQ(a.GetMaxY(), 50 / cm);

    a.SetReversedX(true);
    EXPECT_TRUE(a.IsReversedX());
    EXPECT_EQ(a.ValueToX(0), 200);  // the origin at the right edge
    // Reversed, value 1 lies one centimetre left of the right edge: 200 − 37.8 rounds to 162.
    EXPECT_EQ(a.ValueToX(1), std::floor(200 - cm + 0.5));
    EXPECT_DOUBLE_EQ(a.GetMinX(), 0);
    EXPECT_DOUBLE_EQ(a.GetMaxX(), 200 / cm);

    a.SetOriginY(1);
    a.SetOriginPosY(20);
    a.SetReversedY(true);
    // Origin 1 sits at pixel 20, reversed so that larger values go down: 2 lands at 20 + 37.8,
    // rounded to 58.
    EXPECT_EQ(a.ValueToY(1), 20);
    EXPECT_EQ(a.ValueToY(2), std::floor(20 + cm + 0.5));
    EXPECT_DOUBLE_EQ(a.YToValue(20 + cm), 2);
    // The largest value sits at the bottom edge.
    EXPECT_DOUBLE_EQ(a.GetMaxY(), a.YToValue(100));
    EXPECT_GT(a.GetMaxY(), a.GetMinY());
}

TEST(VAxes, FitScaleYTakesTheSmallestScaleThatShowsTheRange)
{
    VAxes a(Area(300, 100), std::make_shared<VDrawingDevice>());
    // A range of 10 over 100 pixels (2.65 cm) needs at least 3.78 units per cm, and 4 is chosen.
    // Then 5 sits 1.25 cm (47 pixels) above the middle, at 3, and −5 lands at 97.
    a.FitScaleY(-5, 5);
    EXPECT_EQ(a.GetOriginY(), 0);
    EXPECT_EQ(a.GetOriginPosY(), 50);
    EXPECT_EQ(a.GetScaleY(), 4);
    EXPECT_EQ(a.ValueToY(5), 3);
    EXPECT_EQ(a.ValueToY(-5), 97);
    // A NaN bound gives the largest scale, 1000, as does a span too wide for any scale.
    a.FitScaleY(std::nan(""), 5);
    EXPECT_EQ(a.GetScaleY(), 1000);
    // X is fitted around the midpoint 15, which becomes the origin.
    a.FitScaleX(10, 20);
    EXPECT_EQ(a.GetOriginX(), 15);
    EXPECT_EQ(a.GetOriginPosX(), 50);
    EXPECT_GE(a.ValueToX(10), 0);
    EXPECT_LE(a.ValueToX(20), 300);
    const double fitted = a.GetScaleX();
    const VScaleSet& scales = a.GetScalesX();
    size_t i = 0;
    while (scales.GetValue(i) != fitted)
        ++i;
    ASSERT_GT(i, 0u);
    // The scale one step smaller pushes an end past the area, showing the fitted one is the
    // smallest that fits.
    a.SetScaleX(scales.GetValue(i - 1));  // the next smaller one would not show it
    EXPECT_TRUE(a.ValueToX(10) < 0 || a.ValueToX(20) > 300);
    a.FitScaleX(0, 1e9);
    EXPECT_EQ(a.GetScaleX(), 1000);
}

TEST(VAxes, FitsToProvidersSkipEmptyOnesAndFitsToTheStoredRange)
{
    VAxes a(Area(300, 100), std::make_shared<VDrawingDevice>());
    auto empty = std::make_shared<VVectorData>();
    auto filled = std::make_shared<VVectorData>();
    filled->AddPoint(10, -5, 0);
    filled->AddPoint(20, 5, 0);
    a.AddProvider(empty);
    a.SetScaleX(7);
    // An empty provider alone gives nothing to fit, so scale and origin stay as set.
    a.FitScaleXToProviders();  // nothing to fit to: unchanged
    EXPECT_EQ(a.GetScaleX(), 7);
    EXPECT_EQ(a.GetOriginX(), 0);
    a.AddProvider(filled);
    // With points from 10 to 20 and from −5 to 5, the results match the direct fits above: origin
    // 15, scale 4.
    a.FitScaleXToProviders();
    EXPECT_EQ(a.GetOriginX(), 15);
    a.FitScaleYToProviders();
    EXPECT_EQ(a.GetScaleY(), 4);
    EXPECT_THROW(a.AddProvider(nullptr), std::runtime_error);

    EXPECT_FALSE(a.HasRangeY());
    a.SetRangeY(-50, 50);
    EXPECT_TRUE(a.HasRangeY());
    // The stored range of ±50 is ten times the ±5 above, so the scale is 40.
    a.FitScaleYToRange();
    EXPECT_EQ(a.GetScaleY(), 40);
}

TEST(VAxes, ActiveWhileTheMouseIsOverItsArea)
{
    auto area = Area(10, 10);
    VAxes a(area, std::make_shared<VDrawingDevice>());
    EXPECT_FALSE(a.IsActive());
    VDrawingEvent inside(VDrawingEvent::MouseMove, 5, 5);
    // The axes take their activity from the area, so an event sent to the area alone activates
    // them.
    area->ProcessEvent(inside);
    EXPECT_TRUE(a.IsActive());
    a.SetCaption(L"мм");
    EXPECT_EQ(a.GetCaption(), L"мм");
    // The base font is 0.25 cm at 96 dpi, 37.8 × 0.25 ≈ 9.45 pixels. ToPixelsY turns 1 into one
    // centimetre of pixels.
    EXPECT_DOUBLE_EQ(a.GetBaseFontSize(), 9.448818897637794);
    EXPECT_DOUBLE_EQ(a.ToPixelsY(1), 96 / 2.54);
    EXPECT_EQ(a.GetAreaHeight(), 10);
}

TEST(VYConstantData, SpansTheVisibleWidthWhileItsAxesLive)
{
    auto axes = std::make_shared<VAxes>(Area(200, 100), std::make_shared<VDrawingDevice>());
    axes->SetScaleX(1);
    VYConstantData line(axes, 3.5, L"Норма");
    // The line is two points at the axes' current left and right edges, read on each call, so
    // scrolling moves them.
    EXPECT_EQ(line.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(line.GetX(0), axes->GetMinX());
    EXPECT_DOUBLE_EQ(line.GetX(1), axes->GetMaxX());
    axes->SetOriginX(100);  // scrolled: the line follows
    EXPECT_DOUBLE_EQ(line.GetMinX(), 100);
    EXPECT_EQ(line.GetY(1), 3.5);
    EXPECT_EQ(line.GetMinY(), 3.5);
    EXPECT_EQ(line.GetMaxY(), 3.5);
    EXPECT_EQ(line.GetShortLabel(0), L"Норма");
    // The line does not keep its axes alive: once they are gone, both x values read 0.
    axes.reset();
    EXPECT_EQ(line.GetX(0), 0);
    EXPECT_EQ(line.GetX(1), 0);
}

}  // namespace axes_test
