/*
 * Tests VArea's size rounding, mouse hit testing and clipping, and VAreaSizer's layout of areas on
 * a page from margins and percentages.
 */
#include <gtest/gtest.h>

#include <memory>

#include "grlib/area.h"
#include "grlib/testing/pixelprobe.h"

namespace area_test {

TEST(VArea, SizesAreRoundedHalvesUpward)
{
    VArea a;
    EXPECT_FALSE(a.IsActive());
    // Sizes round as floor(v + 0.5): −0.5 goes to 0 and −1.5 to −1, so halves go toward positive
    // infinity even below zero.
    const struct {
        double in, out;
    } cases[] = {{10.5, 11}, {10.49, 10}, {-0.5, 0}, {-1.5, -1}, {0, 0}};
    for (const auto& c : cases) {
        a.SetSize(c.in, c.in);
        EXPECT_EQ(a.GetWidth(), c.out) << c.in;
        EXPECT_EQ(a.GetHeight(), c.out) << c.in;
    }
    a.SetPosition(1.25, 2.75);  // positions are kept as given
    EXPECT_EQ(a.GetLeft(), 1.25);
    EXPECT_EQ(a.GetTop(), 2.75);
}

TEST(VArea, TheMouseMustBeStrictlyInside)
{
    VArea a;
    a.SetPosition(10, 20);
    a.SetSize(30, 40);
    // The area covers x 10 to 40 and y 20 to 60. A point on any edge counts as outside, and the
    // first pixel past the edge counts as inside.
    const struct {
        double x, y;
        bool active;
    } cases[] = {
        {10, 30, false}, {11, 30, true},  {40, 30, false}, {39, 30, true},
        {20, 20, false}, {20, 21, true},  {20, 60, false}, {20, 59, true},
    };
    for (const auto& c : cases) {
        VDrawingEvent move(VDrawingEvent::MouseMove, c.x, c.y);
        // A mouse move is always answered true, whether or not it lands inside.
        EXPECT_TRUE(a.ProcessEvent(move));
        EXPECT_EQ(a.IsActive(), c.active) << c.x << ", " << c.y;
    }
    VDrawingEvent other(3, 100, 100);  // other kinds leave the state
    EXPECT_TRUE(a.ProcessEvent(other));
    EXPECT_TRUE(a.IsActive());
}

TEST(VArea, ClipBoundsTheSidesTheFlagsNameAndMovesTheOrigin)
{
    // Area (20, 30) 40 × 20 on a 100 × 100 page; probes left of, above and
    // inside the area.
    const struct {
        // The flags choose which sides bound the clip. From the probes, 1 bounds the top and 4 the
        // left, 15 bounds both and 0 neither; bits 2 and 8 change nothing these probes see.
        int flags;
        bool left, above, inside;
    } cases[] = {
        {0, true, true, true},     {15, false, false, true}, {12, false, true, true},
        {3, true, false, true},    {4, false, true, true},   {1, true, false, true},
    };
    VArea area;
    area.SetPosition(20, 30);
    area.SetSize(40, 20);
    for (const auto& c : cases) {
        testing_support::ImageCanvas canvas(100, 100);
        cairo_t* cr = canvas.context();
        area.Clip(cr, c.flags);
        // Clip also moves the origin to the area's top-left corner, so user (0, 0) maps to device
        // (20, 30).
        double x = 0, y = 0;
        cairo_user_to_device(cr, &x, &y);
        EXPECT_EQ(x, 20);
        EXPECT_EQ(y, 30);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        // Clip must have saved the state: a restore without a matching save would put the context
        // in an error status.
        cairo_restore(cr);
        EXPECT_TRUE(cairo_status(cr) == CAIRO_STATUS_SUCCESS);
        const uint32_t red = 0xFF0000FF;
        EXPECT_EQ(canvas.Probe(10, 40) == red, c.left) << c.flags;
        EXPECT_EQ(canvas.Probe(30, 10) == red, c.above) << c.flags;
        EXPECT_EQ(canvas.Probe(30, 40) == red, c.inside) << c.flags;
        // The last pixel inside, (59, 49), is painted under every set of flags.
        EXPECT_EQ(canvas.Probe(59, 49) == red, c.inside) << c.flags;
    }
}

TEST(VAreaSizer, StackedAreasTileThePage)
{
    VDrawingDevice device;
    // 300 dpi in pixels per centimetre, about 118.11. The page of 3507.874 × 2480.315 pixels is
    // 29.7 × 21 cm at that resolution.
    device.xResolution = device.yResolution = 300 / 2.54;
    auto first = std::make_shared<VArea>(), second = std::make_shared<VArea>();
    const VAreaSizer sizers[] = {{first, 0, 0, 100, 50}, {second, 0, 50, 100, 50}};
    for (const auto& s : sizers)
        s.Apply(1, 1.5, 0, 0, 3507.874, 2480.315, device);
    // 1.5 cm gives the left of 177 and 1 cm the top of 118. The two halves, each 1181 high, meet
    // at 1299 = 118 + 1181.
    EXPECT_EQ(first->GetLeft(), 177);
    EXPECT_EQ(first->GetTop(), 118);
    EXPECT_EQ(first->GetWidth(), 3330);
    EXPECT_EQ(first->GetHeight(), 1181);
    EXPECT_EQ(second->GetLeft(), 177);
    EXPECT_EQ(second->GetTop(), 1299);
    EXPECT_EQ(second->GetWidth(), 3330);
    EXPECT_EQ(second->GetHeight(), 1181);
    EXPECT_EQ(first->GetTop() + first->GetHeight(), second->GetTop());
}

TEST(VAreaSizer, ThirdsCarryTheirFractionsWithoutGapsOrOverlaps)
{
    VDrawingDevice device;
    std::shared_ptr<VArea> areas[3];
    for (int i = 0; i < 3; ++i) {
        areas[i] = std::make_shared<VArea>();
        // Each third starts at 100/3 · i percent. The check is that rounding leaves neither a gap
        // nor an overlap between neighbours.
        VAreaSizer{areas[i], 100.0 / 3 * i, 0, 100.0 / 3, 100}.Apply(0.3, 0.7, 0.2, 0.4, 1000.3, 700.7, device);
    }
    for (int i = 0; i + 1 < 3; ++i)
        EXPECT_EQ(areas[i]->GetLeft() + areas[i]->GetWidth(), areas[i + 1]->GetLeft()) << i;
    // A null area throws rather than being skipped.
    EXPECT_THROW((VAreaSizer{nullptr, 0, 0, 1, 1}.Apply(0, 0, 0, 0, 10, 10, device)), std::runtime_error);
}

}  // namespace area_test
