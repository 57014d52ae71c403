#include <gtest/gtest.h>

#include <vector>

#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detectors/gaugesymmetric.h"

namespace gaugesymmetric_test {

using testing_support::TakeAll;

template <class Calc>
std::vector<VPoint> Calculate(const std::vector<VPoint>& points, double base, double base2 = 0)
{
    VSymmetricBaseCalculator<VPoint, VPoint, Calc> stage(base, base2);
    for (const VPoint& p : points)
        stage.Put(p);
    stage.Flush();
    return TakeAll(stage);
}

std::vector<VPoint> Line(double from, double to, double slope, double step = 0.5)
{
    std::vector<VPoint> points;
    for (double x = from; x <= to + 1e-9; x += step)
        points.emplace_back(x, slope * x);
    return points;
}

TEST(SymmetricBaseCalculator, AnswersOnlyWithAFullWindowOnBothSides)
{
    // Base 2: a point is answered once the stream lies more than 2 m beyond
    // it on both sides; the slope is taken over 1 m either way.
    const auto out = Calculate<VOtvodCalculator>(Line(0, 10, 2), 2, 2);
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out.front().coord, 2.5);
    EXPECT_EQ(out.back().coord, 7.5);
    for (const VPoint& p : out)
        EXPECT_DOUBLE_EQ(p.value, 2);
    // The second base widens the window only.
    const auto wide = Calculate<VOtvodCalculator>(Line(0, 10, 2), 2, 4);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide.front().coord, 4.5);
    EXPECT_DOUBLE_EQ(wide.front().value, 2);
}

TEST(SymmetricBaseCalculator, SmallestMagnitudeNearTheCentreAndFlags)
{
    std::vector<VPoint> points = Line(0, 10, 0);
    for (VPoint& p : points)
        p.value = 5;
    points[10].value = -1;  // at 5 m
    points[11].corrupt = true;
    const auto out = Calculate<VAbsMinCalculator>(points, 2, 2);
    for (const VPoint& p : out) {
        const bool near = p.coord >= 4 && p.coord <= 6;
        EXPECT_EQ(p.value, near ? -1 : 5) << p.coord;
        EXPECT_EQ(p.corrupt, p.coord >= 4.5 && p.coord <= 6.5) << p.coord;
    }
}

TEST(SymmetricBaseCalculator, EachPointAnsweredOnceAcrossAJump)
{
    std::vector<VPoint> points = Line(0, 6, 1);
    for (const VPoint& p : Line(100, 106, 1))
        points.push_back(p);
    const auto out = Calculate<VOtvodCalculator>(points, 2, 2);
    ASSERT_FALSE(out.empty());
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_LT(out[i - 1].coord, out[i].coord);
}

}  // namespace gaugesymmetric_test
