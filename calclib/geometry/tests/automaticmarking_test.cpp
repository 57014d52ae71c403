/*
 * Tests the automatic marking of a curve's breaks, the search for slope runs, the shaping of
 * marking values and the sign of a point range. The inputs are noise-free sampled polylines or
 * hand-made series. The cases check counts of breaks, equal plateau values, zero ends, and which
 * inputs give an empty result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "calclib/geometry/automaticmarking.h"
#include "calclib/geometry/testing/zerolinetesting.h"

namespace automaticmarking_test {

namespace {

// Noise-free sampling, so the values match the polyline exactly.
std::deque<point_t> Sample(const std::deque<point_t>& shape, double from, double to, double step)
{
    return testing_support::SampleCurve(shape, from, to, step);
}

double MeasuredAt(const std::deque<point_t>& measured, double x)
{
    for (const point_t& p : measured) {
        if (p.x == x)
            return p.y;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

TEST(AutomaticMarking, TooFewOrFlatPoints)
{
    // 0 to 8 at step 1 gives 9 points, which the test expects to be too few for a marking.
    EXPECT_TRUE(BuildAutomaticMarking(Sample({{0, 0}, {4, 50}, {8, 0}}, 0, 8, 1)).empty());  // 9 points
    std::deque<point_t> flat;
    for (int i = 0; i < 10; ++i)
        flat.emplace_back(i, 25.0);
    EXPECT_TRUE(BuildAutomaticMarking(flat).empty());
}

TEST(AutomaticMarking, CleanTrapezoid)
{
    // 0 rising to 100 over 50 m, 300 m at 100, falling over 50 m, every metre.
    const std::deque<point_t> shape = {{1000, 0}, {1050, 100}, {1350, 100}, {1400, 0}};
    // 401 points, one per metre from 1000 to 1400.
    const std::deque<point_t> measured = Sample(shape, 1000, 1400, 1);
    const std::deque<point_t> marking = BuildAutomaticMarking(measured);
    ASSERT_EQ(marking.size(), 4u);
    EXPECT_EQ(marking[0].y, 0);
    EXPECT_EQ(marking[3].y, 0);
    EXPECT_EQ(marking[1].y, marking[2].y);
    // The plateau value is expected to be the mean of the measured values at the two inner breaks.
    EXPECT_DOUBLE_EQ(marking[1].y, (MeasuredAt(measured, marking[1].x) + MeasuredAt(measured, marking[2].x)) / 2);
    // Each break lies near an end of a transition.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(marking[i].x, shape[i].x, 5) << i;
    for (size_t i = 1; i < 4; ++i)
        EXPECT_LT(marking[i - 1].x, marking[i].x);
}

TEST(AutomaticMarking, CompoundCurveGetsTwoPlateaus)
{
    // 0 -> 50 over 50 m, 150 m at 50, -> 100 over 50 m, 150 m at 100, -> 0.
    const std::deque<point_t> shape = {{0, 0}, {50, 50}, {200, 50}, {250, 100}, {400, 100}, {450, 0}};
    const std::deque<point_t> measured = Sample(shape, 0, 450, 1);
    const std::deque<point_t> marking = BuildAutomaticMarking(measured);
    // Six breaks: two plateaus, the lower one first, between zero ends.
    ASSERT_EQ(marking.size(), 6u);
    EXPECT_EQ(marking[0].y, 0);
    EXPECT_EQ(marking[5].y, 0);
    EXPECT_EQ(marking[1].y, marking[2].y);
    EXPECT_EQ(marking[3].y, marking[4].y);
    EXPECT_LT(marking[1].y, marking[3].y);
}

TEST(AutomaticMarking, InsaneSpacingGivesNoMarking)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::deque<point_t> tight;
    std::deque<point_t> unknown;
    std::deque<point_t> sameX;
    // Each series steps from 0 to 50 at i = 20; only the x values differ: 0.5 mm spacing, a NaN
    // last x, or one shared x.
    for (int i = 0; i < 40; ++i) {
        const double y = i < 20 ? 0.0 : 50.0;
        tight.emplace_back(100 + 0.0005 * i, y);  // 0.5 mm apart
        unknown.emplace_back(i == 39 ? nan : 100.0 + i, y);
        sameX.emplace_back(100, y);
    }
    EXPECT_TRUE(BuildAutomaticMarking(tight).empty());
    EXPECT_TRUE(BuildAutomaticMarking(unknown).empty());
    // One x throughout: no padding, and nothing to mark.
    EXPECT_TRUE(BuildAutomaticMarking(sameX).empty());
}

// Slopes every metre on 0..600: runs of 5 at 100..119 and of -5 at 300..319,
// and a third run of `count` points of `value` from 500 on.
std::deque<point_t> SlopeSeries(int count, double value)
{
    std::deque<point_t> s;
    for (int x = 0; x <= 600; ++x) {
        double v = 0;
        if (x >= 100 && x < 120)
            v = 5;
        else if (x >= 300 && x < 320)
            v = -5;
        else if (x >= 500 && x < 500 + count)
            v = value;
        s.emplace_back(x, v);
    }
    return s;
}

TEST(FindSlopeRuns, StrongRunsAndFurtherOnesAbove15)
{
    // A run takes the zero just before it (a zero has the sign of a rise),
    // and ends before the first value that falls below 0.3 of the local range.
    EXPECT_EQ(FindSlopeRuns(SlopeSeries(6, 2)), (std::vector<double>{99, 119, 300, 319}));          // |S| 12
    EXPECT_EQ(FindSlopeRuns(SlopeSeries(10, 1.5)), (std::vector<double>{99, 119, 300, 319}));       // |S| 15
    // 10 × 2 = 20 passes the threshold of 15, which 1.5 × 10 only meets, so the third run appears
    // as 499..509.
    EXPECT_EQ(FindSlopeRuns(SlopeSeries(10, 2)), (std::vector<double>{99, 119, 300, 319, 499, 509}));  // |S| 20
    // A falling third run starts at 500, because the zero at 499 has the sign of a rise and stays
    // outside it.
    EXPECT_EQ(FindSlopeRuns(SlopeSeries(10, -2)), (std::vector<double>{99, 119, 300, 319, 500, 509}));
    // Two runs are always taken, whatever their size.
    std::deque<point_t> weak = SlopeSeries(0, 0);
    for (point_t& p : weak)
        p.y /= 10;  // |S| 10 each
    EXPECT_EQ(FindSlopeRuns(weak).size(), 4u);
}

TEST(FindSlopeRuns, FewerThanTwoRunsGiveNothing)
{
    std::deque<point_t> one;
    for (int x = 0; x <= 200; ++x)
        one.emplace_back(x, x >= 100 && x < 110 ? 3.0 : 0.0);
    EXPECT_TRUE(FindSlopeRuns(one).empty());
    EXPECT_TRUE(FindSlopeRuns({}).empty());
    std::deque<point_t> small = SlopeSeries(0, 0);
    for (point_t& p : small)
        p.y /= 125;  // |S| 0.8
    EXPECT_TRUE(FindSlopeRuns(small).empty());
}

TEST(AutomaticMarking, Shaping)
{
    std::deque<point_t> five = {{0, 3}, {10, 20}, {20, 40}, {30, 55}, {40, 7}};
    // The ends go to 0 and the plateau pair to its mean: 20 and 40 give 30, while the single 55
    // between stays.
    ShapeMarking(five);
    const std::vector<double> fiveY = {0, 30, 30, 55, 0};
    for (size_t i = 0; i < five.size(); ++i)
        EXPECT_EQ(five[i].y, fiveY[i]) << i;

    std::deque<point_t> six = {{0, 3}, {10, 20}, {20, 40}, {30, 55}, {40, 65}, {50, 7}};
    // Here 20 and 40 give 30, and 55 and 65 give 60; the x values stay.
    ShapeMarking(six);
    const std::vector<double> sixY = {0, 30, 30, 60, 60, 0};
    for (size_t i = 0; i < six.size(); ++i)
        EXPECT_EQ(six[i].y, sixY[i]) << i;
    EXPECT_EQ(six[3].x, 30);

    std::deque<point_t> none;
    ShapeMarking(none);
    EXPECT_TRUE(none.empty());
}

TEST(AutomaticMarking, PointsSign)
{
    struct Case {
        std::deque<point_t> points;
        int sign;
    };
    // Zeros alone give 0, zeros with positives give 1, mixed signs give 0, and a single point
    // gives its own sign.
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 0}, {2, 3}}, 1}, {{{0, -1}, {1, 0}, {2, 2}}, 0}, {{{0, 0}, {1, 0}}, 0},
        {{{0, -1}, {1, -2}}, -1},      {{{0, 4}}, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& p = cases[i].points;
        EXPECT_EQ(GetPointsSign(p.begin(), p.end() - 1), cases[i].sign) << i;
    }
    // Both ends are included.
    const std::deque<point_t> p = {{0, 0}, {1, 0}, {2, 3}, {3, -1}};
    // The ranges are closed: [0,1] holds two zeros, and [0,2] adds the 3.
    EXPECT_EQ(GetPointsSign(p.begin(), p.begin() + 1), 0);
    EXPECT_EQ(GetPointsSign(p.begin(), p.begin() + 2), 1);
    EXPECT_EQ(GetPointsSign(p.begin() + 3, p.begin() + 3), -1);
}

}  // namespace

}  // namespace automaticmarking_test
