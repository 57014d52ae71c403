#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "baselib/quantile.h"

namespace quantile_test {

namespace {

VQuantileEstimator Fed(std::initializer_list<double> values)
{
    VQuantileEstimator e;
    for (double x : values)
        e.Add(x);
    return e;
}

std::vector<double> Heights(const VQuantileEstimator& e) { return {e.q, e.q + 5}; }
std::vector<double> Positions(const VQuantileEstimator& e) { return {e.n, e.n + 5}; }

TEST(QuantileEstimator, Markers)
{
    VQuantileEstimator fresh;
    EXPECT_EQ(fresh.count, 0u);
    EXPECT_EQ(fresh.p, 0.5);
    EXPECT_EQ(Positions(fresh), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(std::vector<double>(fresh.desired, fresh.desired + 5), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(std::vector<double>(fresh.increment, fresh.increment + 5),
              (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));

    VQuantileEstimator q = Fed({5, 1, 4, 2, 3});
    EXPECT_EQ(Heights(q), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(q.GetEstimate(), 3);
    EXPECT_EQ(q.count, 5u);

    VQuantileEstimator early;
    early.Add(9);
    early.Add(7);
    EXPECT_EQ(early.GetEstimate(), 0);
    early.Add(8);
    EXPECT_EQ(early.GetEstimate(), 8);  // not sorted before the fifth value

    VQuantileEstimator same;
    for (int i = 0; i < 100; ++i)
        same.Add(4.5);
    for (double h : same.q)
        EXPECT_EQ(h, 4.5);

    // A long uniform stream: the estimate approaches the true median.
    VQuantileEstimator uniform;
    for (int i = 0; i < 10001; ++i)
        uniform.Add(static_cast<double>((i * 7919) % 10001));
    EXPECT_NEAR(uniform.GetEstimate(), 5000, 100);
}

// Signed zeros tell whether a height equal to the value was replaced.
TEST(QuantileEstimator, ValuesEqualToTheOuterMarkers)
{
    // Equal to the lowest height: cell 1, the height is not replaced.
    VQuantileEstimator low = Fed({-0.0, 1, 2, 3, 4});
    low.Add(+0.0);
    EXPECT_TRUE(std::signbit(low.q[0]));
    EXPECT_EQ(Positions(low), (std::vector<double>{1, 3, 4, 5, 6}));

    // Equal to the highest height: replaces it and falls into cell 4.
    VQuantileEstimator high = Fed({-4, -3, -2, -1, +0.0});
    high.Add(-0.0);
    EXPECT_TRUE(std::signbit(high.q[4]));
    EXPECT_EQ(Positions(high), (std::vector<double>{1, 2, 3, 4, 6}));
}

// Worked by hand from the algorithm: the fourth marker moves one position up,
// by the parabolic prediction when it falls between its neighbours, by the
// linear one otherwise.
TEST(QuantileEstimator, MarkerAdjustment)
{
    VQuantileEstimator parabolic = Fed({1, 2, 3, 4, 5, 10, 10});
    EXPECT_EQ(Positions(parabolic), (std::vector<double>{1, 2, 3, 5, 7}));
    // 4 + 1/4 · ((4-3+1)·(10-4)/(7-4) + (7-4-1)·(4-3)/(4-3))
    EXPECT_DOUBLE_EQ(parabolic.q[3], 5.5);
    EXPECT_EQ(parabolic.q[2], 3);
    EXPECT_EQ(parabolic.q[4], 10);

    VQuantileEstimator linear = Fed({1, 2, 3, 99, 100, 100, 100});
    EXPECT_EQ(Positions(linear), (std::vector<double>{1, 2, 3, 5, 7}));
    // The parabola gives 147 > 100: 99 + (100-99)/(7-4) instead.
    EXPECT_DOUBLE_EQ(linear.q[3], 99 + 1.0 / 3);
    EXPECT_EQ(linear.count, 7u);
}

}  // namespace

}  // namespace quantile_test
