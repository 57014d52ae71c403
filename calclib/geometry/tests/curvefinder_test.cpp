#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "calclib/geometry/curvefinder.h"

namespace curvefinder_test {

namespace {

// The values of every candidate the finder gives for the stream, in order.
std::vector<std::vector<double>> Candidates(double threshold, const std::vector<double>& values, bool flush = false)
{
    VFindCurve finder(threshold);
    std::vector<std::vector<double>> found;
    double x = 0;
    const auto drain = [&] {
        while (finder.Ready()) {
            std::vector<double> run;
            for (const VPoint& p : finder.Front().points)
                run.push_back(p.value);
            EXPECT_TRUE(finder.Front().companions.empty());
            found.push_back(run);
            finder.Pop();
        }
    };
    for (double v : values) {
        finder.Put(VPoint(x, v));
        x += 0.25;
        drain();
    }
    if (flush) {
        finder.Flush();
        finder.Finish();
        drain();
    }
    return found;
}

TEST(CurveFinder, RunsBeyondTheThreshold)
{
    using Runs = std::vector<std::vector<double>>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double threshold;
        std::vector<double> values;
        Runs runs;
    } cases[] = {
        {2, {0, 3, 4, 3, 0}, {{3, 4, 3}}},
        // A run of each sign closing on one point: the negative one first.
        {2, {3, -3, 0}, {{3}, {-3}}},
        {2, {-3, 3, -3, 0}, {{-3}, {3}, {-3}}},
        {2, {3, 2, 3, -2, 0, -3, -2.5, 1}, {{3}, {3}, {-3, -2.5}}},
        {2, {3, 4, 5}, {}},
        {0, {0, 1, 0, -1, -2, 0}, {{1}, {-1, -2}}},
        {2, {3, nan, 3, 0}, {{3}, {3}}},
        {2, {DBL_MAX, 3, 0, -DBL_MAX, -3, 0}, {{3}, {-3}}},
        // Below zero the two runs overlap: values under 1 make the negative
        // run, values over -1 the positive one, and only a value that is
        // neither (NaN) closes both on one point, the negative run first.
        {-1, {5, 0, nan}, {{0}, {5, 0}}},
        {-1, {-5, 0, nan}, {{-5, 0}, {0}}},
        // Exactly 1 closes the negative run, exactly -1 the positive one.
        {-1, {0, 1, -1, nan}, {{0}, {0, 1}, {-1}}},
        {-1, {0, 0.999, -0.999, nan}, {{0, 0.999, -0.999}, {0, 0.999, -0.999}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Candidates(c.threshold, c.values), c.runs) << c.values.size();
    // A run still open at the end stays unreported through Flush and Finish.
    EXPECT_EQ(Candidates(2, {3, 4, 5}, true), Runs{});
}

TEST(CurveFinder, CandidatesKeepTheirPoints)
{
    VFindCurve finder(1);
    VPoint a(10, 1.5, true);
    a.sideTrack = true;
    a.counter = 7;
    finder.Put(VPoint(9, 0));
    finder.Put(a);
    finder.Put(VPoint(11, 2));
    EXPECT_FALSE(finder.Ready());
    finder.Put(VPoint(12, 1));
    ASSERT_TRUE(finder.Ready());
    const VProtoCurve& c = finder.Front();
    ASSERT_EQ(c.points.size(), 2u);
    EXPECT_EQ(c.points[0].coord, 10);
    EXPECT_TRUE(c.points[0].corrupt);
    EXPECT_TRUE(c.points[0].sideTrack);
    EXPECT_EQ(c.points[0].counter, 7);
    EXPECT_EQ(c.points[1].coord, 11);
    finder.Pop();
    EXPECT_TRUE(finder.Empty());
}

TEST(CurveFinder, ConditionBounds)
{
    const VCurveCondition open(-1, false, 1, false);
    const VCurveCondition closed(-1, true, 1, true);
    EXPECT_FALSE(open.Check(-1, 0));
    EXPECT_FALSE(open.Check(1, 0));
    EXPECT_TRUE(open.Check(0, 100));
    EXPECT_TRUE(closed.Check(-1, 0));
    EXPECT_TRUE(closed.Check(1, 0));
    EXPECT_FALSE(closed.Check(1.0000001, 0));
    EXPECT_FALSE(closed.Check(std::numeric_limits<double>::quiet_NaN(), 0));
}

}  // namespace

}  // namespace curvefinder_test
