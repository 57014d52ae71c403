/*
 * Tests VImageViewState, the zoom, drag-pan, mouse and ruler state of a picture view, driven
 * through its event methods and read back through its getters.
 */
#include <gtest/gtest.h>

#include "mv/core/imageviewstate.h"

namespace imageviewstate_test {

TEST(ImageViewStateTest, WheelNeverTakesZoomBelowOne)
{
    VImageViewState view;
    // Zoom starts at 1 and a step below it is clamped: 1+3=4, 4-2=2, and 2-5 clamps to 1.
    view.Wheel(-1);
    EXPECT_EQ(view.GetZoom(), 1);
    view.Wheel(3);
    EXPECT_EQ(view.GetZoom(), 4);
    view.Wheel(-2);
    EXPECT_EQ(view.GetZoom(), 2);
    view.Wheel(-5);
    EXPECT_EQ(view.GetZoom(), 1);
}

TEST(ImageViewStateTest, DragMovesThePanAndOnlyWhileTheButtonIsHeld)
{
    VImageViewState view;
    view.Enter();
    view.PressLeft({10, 10});
    view.Move({15, 7}, true);
    view.Move({20, 4}, true);
    // Pan adds up the moves since the press: x (15-10)+(20-15)=10, y (7-10)+(4-7)=-6.
    EXPECT_EQ(view.GetPan(), (VViewPoint{10, -6}));
    view.ReleaseLeft();
    view.Move({100, 100}, true);
    EXPECT_EQ(view.GetPan(), (VViewPoint{10, -6}));
    EXPECT_EQ(view.GetMouse(), (VViewPoint{100, 100}));
}

TEST(ImageViewStateTest, RulerFollowsTheMouseAndHidesOnLeave)
{
    VImageViewState view;
    EXPECT_FALSE(view.ShowsRuler(true));
    view.Enter();
    view.Move({50, 60}, true);
    EXPECT_TRUE(view.ShowsRuler(true));
    EXPECT_FALSE(view.ShowsRuler(false));
    view.Leave();
    EXPECT_FALSE(view.ShowsRuler(true));
    // After Leave there is no mouse position.
    EXPECT_FALSE(view.GetMouse());
    // A picture without a scale stores no position.
    view.Enter();
    view.Move({5, 5}, false);
    EXPECT_FALSE(view.GetMouse());
}

TEST(ImageViewStateTest, MillimetreTicksOnlyAboveZoomTwo)
{
    VImageViewState view;
    const auto count = [&](int length) {
        int n = 0;
        for (const VRulerTick& tick : view.GetRulerTicks(0.5))
            n += tick.length == length;
        return n;
    };
    // At zoom 1 and scale 0.5, the ruler from 0 to 100 has 11 long ticks and 10 middle ones. The
    // 80 short ticks appear at zoom 3 but not at zoom 2.
    EXPECT_EQ(count(30), 11);
    EXPECT_EQ(count(10), 10);
    EXPECT_EQ(count(5), 0);
    view.Wheel(1);
    EXPECT_EQ(count(5), 0);
    view.Wheel(1);
    EXPECT_EQ(view.GetZoom(), 3);
    EXPECT_EQ(count(5), 80);
    const std::vector<VRulerTick> ticks = view.GetRulerTicks(0.5);
    EXPECT_EQ(ticks.back().label, L"100");
    // The last tick's position is label × zoom × scale: 100·3·0.5 = 150.
    EXPECT_DOUBLE_EQ(ticks.back().at, 100 * 3 * 0.5);
}

}  // namespace imageviewstate_test
