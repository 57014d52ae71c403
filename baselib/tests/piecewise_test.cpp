/*
 * Checks the piecewise linear function built from points, or from segments added in any order,
 * against a fresh function and a direct interpolation. With `bounded` set, it answers 0 outside
 * its points; without it, the end pieces extend. The function remembers the segment of its last
 * lookup, and the tests check two things: that this memory saves searches, and that it never
 * changes a value, slope or `HasSegmentAtOrAfter` answer. The segment ordering that keeps segments
 * sorted is checked last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/piecewise.h"

namespace piecewise_test {

namespace {

// The norm-curve shape: (0, 10], (10, 20], (20, 40], lower ends open.
VPiecewiseLinear MakeOpenLowerSegments(bool shuffled)
{
    // With lower ends open and upper ends closed, 10 belongs to the first segment (value 2) and 20
    // to the second (value 6), while 0 belongs to none.
    const std::vector<VPiecewiseSegment> segments = {
        {VInterval(0, 10, false, true), line_t(point_t(0, 1), point_t(10, 2))},
        {VInterval(10, 20, false, true), line_t(point_t(10, 5), point_t(20, 6))},
        {VInterval(20, 40, false, true), line_t(point_t(20, 8), point_t(40, 10))},
    };
    VPiecewiseLinear f;
    // The shuffled order adds the last segment first; the asserts in the test below show that
    // `GetSegments` ends up sorted anyway.
    const std::vector<size_t> order = shuffled ? std::vector<size_t>{2, 0, 1} : std::vector<size_t>{0, 1, 2};
    for (size_t i : order)
        f.AddSegment(segments[i].range, segments[i].line);
    return f;
}

// Linear interpolation between the points, the end pieces extended.
double Interpolate(const std::deque<point_t>& p, double x)
{
    // Picks the first pair whose right point is at or past x, or else the last pair. For (0,0),
    // (10,10), (20,0) and x = 15, i moves to 2, so a = (10,10), b = (20,0) and the result is 10 -
    // 10·5/10 = 5. It needs two or more points with rising x.
    size_t i = 1;
    while (i + 1 < p.size() && x > p[i].x)
        ++i;
    const point_t& a = p[i - 1];
    const point_t& b = p[i];
    return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

TEST(PiecewiseLinear, OnePointIsConstant)
{
    for (bool bounded : {false, true}) {
        // One point gives a constant 7 with slope 0, bounded or not, even at ±1e300.
        VPiecewiseLinear f(std::deque<point_t>{{3, 7}}, bounded);
        for (double x : {-1e300, -5.0, 3.0, 100.0, 1e300}) {
            EXPECT_EQ(f.GetValue(x), 7) << x;
            EXPECT_EQ(f.GetSlope(x), 0) << x;
        }
    }
}

TEST(PiecewiseLinear, UnboundedEndsExtend)
{
    VPiecewiseLinear f(std::deque<point_t>{{0, 0}, {10, 10}}, false);
    EXPECT_DOUBLE_EQ(f.GetValue(-5), -5);
    EXPECT_DOUBLE_EQ(f.GetValue(15), 15);
    EXPECT_DOUBLE_EQ(f.GetSlope(15), 1);
    // Unbounded, the single segment spans the whole double range.
    ASSERT_EQ(f.GetSegments().size(), 1u);
    EXPECT_EQ(f.GetSegments()[0].range.begin, -DBL_MAX);
    EXPECT_EQ(f.GetSegments()[0].range.end, DBL_MAX);
}

TEST(PiecewiseLinear, BoundedEndsAnswerZero)
{
    VPiecewiseLinear f(std::vector<point_t>{{0, 0}, {10, 10}}, true);
    EXPECT_EQ(f.GetValue(-0.5), 0);
    EXPECT_EQ(f.GetValue(10.5), 0);
    EXPECT_DOUBLE_EQ(f.GetValue(10), 10);
    EXPECT_DOUBLE_EQ(f.GetValue(0), 0);
    // x before the first point still has a segment after it; only x past the last end does not.
    for (double x : {-1e6, -1.0, 0.0, 5.0, 10.0})
        EXPECT_TRUE(f.HasSegmentAtOrAfter(x)) << x;
    for (double x : {10.000001, 11.0, 1e6})
        EXPECT_FALSE(f.HasSegmentAtOrAfter(x)) << x;
}

TEST(PiecewiseLinear, OpenLowerEndsWhateverWasLookedUpBefore)
{
    for (bool shuffled : {false, true}) {
        VPiecewiseLinear f = MakeOpenLowerSegments(shuffled);
        ASSERT_EQ(f.GetSegments().front().range.end, 10);
        ASSERT_EQ(f.GetSegments().back().range.begin, 20);
        // Each probe is preceded by a lookup elsewhere, so the remembered segment differs every
        // time, yet the closed ends must still win.
        for (double before : {-1.0, 5.0, 10.0, 15.0, 20.0, 30.0, 40.0, 50.0}) {
            f.GetValue(before);
            EXPECT_DOUBLE_EQ(f.GetValue(10), 2) << before;
            f.GetValue(before);
            EXPECT_DOUBLE_EQ(f.GetValue(20), 6) << before;
            f.GetValue(before);
            // 0 is the open lower end of the first segment, so it lies in no segment.
            EXPECT_EQ(f.GetValue(0), 0) << before;
        }
        EXPECT_DOUBLE_EQ(f.GetValue(40), 10);
        EXPECT_TRUE(f.HasSegmentAtOrAfter(40));
        EXPECT_TRUE(f.HasSegmentAtOrAfter(-1));
        EXPECT_EQ(f.GetValue(-1), 0);
        EXPECT_DOUBLE_EQ(f.GetSlope(-1), 0.1);  // the first segment's, which -1 lies before
        EXPECT_FALSE(f.HasSegmentAtOrAfter(40.5));
        EXPECT_EQ(f.GetValue(40.5), 0);
        // Past the last segment the slope is 0 as well as the value, unlike before the first.
        EXPECT_EQ(f.GetSlope(40.5), 0);
    }
}

TEST(PiecewiseLinear, NoPointThrows)
{
    try {
        VPiecewiseLinear f(std::deque<point_t>{}, false);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // `rfind` from position 0 returns 0 only when the message starts with this text.
        EXPECT_EQ(std::string(e.what()).rfind("Not enough data points. piecewise.cpp:", 0), 0u) << e.what();
    }
    EXPECT_THROW(VPiecewiseLinear(std::vector<point_t>{}, true), std::runtime_error);
}

TEST(PiecewiseLinear, RememberedSegmentSavesSearches)
{
    // Three points make two segments; 5 and 6 both lie in the first, so the second lookup needs no
    // search.
    VPiecewiseLinear f(std::deque<point_t>{{0, 0}, {10, 10}, {20, 0}}, false);
    f.GetValue(5);
    f.GetValue(6);
    EXPECT_EQ(f.GetSearchCount(), 1u);
    // An increasing scan costs one search per segment.
    for (double x = 0; x <= 20; x += 0.25)
        f.GetValue(x);
    // The rising scan stays in the first segment up to 10 and then searches once for the second.
    EXPECT_EQ(f.GetSearchCount(), 2u);
    f.AddSegment(VInterval(30, 40, true, true), line_t(1.0));
    f.GetValue(6);
    // 6 lies in the first segment, not the second one remembered from the scan's end, so this
    // costs one more search.
    EXPECT_EQ(f.GetSearchCount(), 3u);
}

// Lookups in any order answer as a fresh function does, at the break points,
// at the closed and open ends and between them.
TEST(PiecewiseLinear, RandomOrderEqualsFreshFunction)
{
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> step(0.5, 20);
    std::uniform_real_distribution<double> value(-100, 100);
    for (int trial = 0; trial < 20; ++trial) {
        std::deque<point_t> points;
        double x = value(rng);
        // Trials use between 2 and 8 points.
        const size_t n = 2 + trial % 7;
        for (size_t i = 0; i < n; ++i) {
            points.emplace_back(x, value(rng));
            x += step(rng);
        }
        std::vector<double> queries;
        for (const point_t& p : points) {
            queries.push_back(p.x);
            // The neighbouring doubles just below and above each break point probe which side owns
            // the end.
            queries.push_back(std::nextafter(p.x, -DBL_MAX));
            queries.push_back(std::nextafter(p.x, DBL_MAX));
        }
        // Queries reach 30 beyond both ends, into the extended or zero regions.
        std::uniform_real_distribution<double> anywhere(points.front().x - 30, points.back().x + 30);
        for (int i = 0; i < 40; ++i)
            queries.push_back(anywhere(rng));
        std::shuffle(queries.begin(), queries.end(), rng);

        for (bool bounded : {false, true}) {
            VPiecewiseLinear used(points, bounded);
            for (double q : queries) {
                // A function built anew per query has no remembered segment, so exact equality
                // shows that the memory never changes an answer.
                VPiecewiseLinear fresh(points, bounded);
                ASSERT_EQ(used.GetValue(q), fresh.GetValue(q)) << q;
                ASSERT_EQ(used.GetSlope(q), fresh.GetSlope(q)) << q;
                ASSERT_EQ(used.HasSegmentAtOrAfter(q), fresh.HasSegmentAtOrAfter(q)) << q;
                const bool inside = q >= points.front().x && q <= points.back().x;
                if (!bounded || inside) {
                    // The tolerance grows with |q|, since far queries carry larger rounding.
                    EXPECT_NEAR(used.GetValue(q), Interpolate(points, q), 1e-9 * (1 + std::fabs(q))) << q;
                } else {
                    EXPECT_EQ(used.GetValue(q), 0) << q;
                }
            }
        }
        // Odd trials build the segment shape in shuffled order.
        VPiecewiseLinear used = MakeOpenLowerSegments(trial % 2 == 1);
        for (double q : {10.0, 0.0, 20.0, 40.0, -1.0, 15.0, 40.5, 10.0, 20.0, 0.0}) {
            VPiecewiseLinear fresh = MakeOpenLowerSegments(false);
            ASSERT_EQ(used.GetValue(q), fresh.GetValue(q)) << q;
            ASSERT_EQ(used.GetSlope(q), fresh.GetSlope(q)) << q;
        }
    }
}

TEST(PiecewiseSegment, Order)
{
    const VPiecewiseSegment a(VInterval(0, 10, false, true), line_t(1.0));
    const VPiecewiseSegment b(VInterval(10, 20, false, true), line_t(1.0));
    const VPiecewiseSegment c(VInterval(10, 20, true, true), line_t(2.0));
    const VPiecewiseSegment overlap(VInterval(5, 15, true, true), line_t(1.0));
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a < c);  // equal ends count as not above, whatever the flags
    EXPECT_FALSE(b < c);  // overlapping ranges
    EXPECT_FALSE(c < b);
    EXPECT_FALSE(a < a);
    // A range lying partly inside another precedes neither, so overlapping segments compare as
    // equivalent.
    EXPECT_FALSE(a < overlap);
    EXPECT_FALSE(overlap < a);
    const VPiecewiseSegment point(VInterval(10, 10, true, true), line_t(1.0));
    EXPECT_FALSE(point < point);  // identical ranges precede neither
}

}  // namespace

}  // namespace piecewise_test
