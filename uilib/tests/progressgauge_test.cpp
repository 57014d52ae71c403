/*
 * Pins a progress gauge that turns step and position calls into drawing actions. It pulses until
 * it is given a positive range; after that it draws a value only when the change reaches a step of
 * range units per pixel of width.
 */
#include <gtest/gtest.h>

#include "uilib/progressgauge.h"

namespace progressgauge_test {

namespace {

using Action = VProgressGauge::Action;

// The gauge starts with a range of 200, and the width is set before the range so that the step is
// derived from both.
VProgressGauge Gauge(int range, int width)
{
    VProgressGauge gauge(200);
    gauge.SetWidth(width);
    gauge.SetRange(range);
    return gauge;
}

// The step is range divided by width, at least 1: 1199/600 gives 1, 1200/600 gives 2 and 6000/600
// gives 10. A width of 0 or a negative range gives 1.
TEST(ProgressGauge, StepIsRangeUnitsPerPixel)
{
    struct Case {
        int range;
        int width;
        int step;
    };
    const Case cases[] = {
        {100, 600, 1}, {600, 600, 1}, {1199, 600, 1}, {1200, 600, 2}, {1396, 600, 2}, {6000, 600, 10},
        {100, 0, 1},  // no width yet
        {-5, 600, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gauge(c.range, c.width).GetStep(), c.step) << c.range << " " << c.width;
}

TEST(ProgressGauge, PulsesUntilARangeIsSet)
{
    VProgressGauge gauge(200);
    gauge.SetWidth(600);
    // Without a range the gauge pulses, and a position is ignored, leaving the value at 0.
    EXPECT_FALSE(gauge.IsDeterminate());
    EXPECT_EQ(gauge.GetRange(), 200);
    EXPECT_EQ(gauge.Step(), Action::Pulse);
    EXPECT_EQ(gauge.SetPosition(50), Action::Pulse);
    EXPECT_EQ(gauge.GetValue(), 0);

    gauge.SetRange(1396);
    EXPECT_TRUE(gauge.IsDeterminate());
    // Range 0 pulses again and keeps the range for the switch back.
    gauge.SetRange(0);
    EXPECT_FALSE(gauge.IsDeterminate());
    EXPECT_EQ(gauge.GetRange(), 1396);
    EXPECT_EQ(gauge.Step(), Action::Pulse);
    gauge.SetRange(100);
    EXPECT_TRUE(gauge.IsDeterminate());
    EXPECT_EQ(gauge.GetRange(), 100);
}

TEST(ProgressGauge, PositionChangesSmallerThanAStepAreDropped)
{
    VProgressGauge gauge = Gauge(100, 600);  // step 1
    // A position must differ from the shown value by more than a step: with step 1, 1 is dropped
    // and 2 drawn; with step 10, 10 is dropped and 11 drawn.
    EXPECT_EQ(gauge.SetPosition(1), Action::None);
    EXPECT_EQ(gauge.GetValue(), 0);
    EXPECT_EQ(gauge.SetPosition(2), Action::SetValue);
    EXPECT_EQ(gauge.GetValue(), 2);
    EXPECT_EQ(gauge.SetPosition(0), Action::SetValue);
    // Values outside the range are kept.
    EXPECT_EQ(gauge.SetPosition(250), Action::SetValue);
    EXPECT_EQ(gauge.GetValue(), 250);

    VProgressGauge coarse = Gauge(6000, 600);  // step 10
    EXPECT_EQ(coarse.SetPosition(10), Action::None);
    EXPECT_EQ(coarse.SetPosition(11), Action::SetValue);
}

TEST(ProgressGauge, StepsReachTheRangeRedrawingOncePerStep)
{
    // Step redraws once its advance reaches the step, unlike SetPosition: with step 2, 1396 calls
    // draw every other time, 698 redraws ending at 1396.
    VProgressGauge gauge = Gauge(1396, 600);  // step 2
    int redraws = 0;
    for (int i = 0; i < 1396; ++i) {
        const Action action = gauge.Step();
        ASSERT_NE(action, Action::Pulse);
        redraws += action == Action::SetValue;
    }
    EXPECT_EQ(gauge.GetValue(), 1396);
    EXPECT_EQ(redraws, 698);
    // Further steps stay at the range.
    gauge.Step();
    EXPECT_EQ(gauge.GetValue(), 1396);

    // With step 1, every single Step is drawn.
    VProgressGauge fine = Gauge(6, 600);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fine.Step(), Action::SetValue);
    EXPECT_EQ(fine.GetValue(), 6);
}

}  // namespace

}  // namespace progressgauge_test
