#include <gtest/gtest.h>

#include <random>

#include "baselib/compensatedsum.h"

namespace compensatedsum_test {

namespace {

TEST(CompensatedSlidingSum, StartsEmpty)
{
    const VCompensatedSlidingSum s;
    EXPECT_EQ(s.GetCount(), 0u);
    EXPECT_EQ(s.GetTotal(), 0.0);
}

TEST(CompensatedSlidingSum, SmallValueSurvivesLargeOne)
{
    VCompensatedSlidingSum s;
    s.Push(1e16);
    s.Push(1.0);
    s.PopFront();
    EXPECT_EQ(s.GetTotal(), 1.0);
    EXPECT_EQ(s.GetCount(), 1u);
    // A plain double sum loses the 1 entirely.
    double plain = 1e16;
    plain += 1.0;
    plain -= 1e16;
    EXPECT_EQ(plain, 0.0);
}

TEST(CompensatedSlidingSum, LongSlidingWindowStaysExact)
{
    // Values of very different magnitudes slide through a window of 50;
    // the running total must match the window summed afresh.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 12);
    VCompensatedSlidingSum s;
    for (int i = 0; i < 200000; ++i) {
        s.Push(std::ldexp(mantissa(rng), exponent(rng) * 3));
        if (s.GetCount() > 50)
            s.PopFront();
    }
    long double exact = 0;
    for (double v : s.window)
        exact += v;
    EXPECT_NEAR(s.GetTotal(), static_cast<double>(exact), 1e-6);
}

}  // namespace

namespace {

TEST(CompensatedSum, EachAdditionReturnsTheCompensatedTotal)
{
    VCompensatedSum s;
    EXPECT_EQ(s.GetTotal(), 0.0);
    EXPECT_EQ(s.Add(1e16), 1e16);
    EXPECT_EQ(s.Add(1.0), 1e16);  // 1e16 + 1 has no double of its own
    EXPECT_EQ(s.Add(-1e16), 1.0);
    EXPECT_EQ(s.GetTotal(), 1.0);
    // A plain double sum gives 0 at the last step.
    double plain = 1e16;
    plain += 1.0;
    plain += -1e16;
    EXPECT_EQ(plain, 0.0);
}

TEST(CompensatedSum, TenthsAddUpToOne)
{
    VCompensatedSum s;
    double plain = 0;
    for (int i = 0; i < 10; ++i) {
        s.Add(0.1);
        plain += 0.1;
    }
    EXPECT_NE(plain, 1.0);
    EXPECT_EQ(s.GetTotal(), 1.0);
}

}  // namespace

}  // namespace compensatedsum_test
