/*
 * Tests VSymmetricBaseCalculator, run with VOtvodCalculator and VAbsMinCalculator: Calculate puts
 * every point into the stage, flushes it and collects its output with TakeAll. Short hand-traced
 * streams check which centres get an answer, the slope values, how a smallest value and a corrupt
 * flag spread to nearby centres, and the order of answers across a coordinate jump. The
 * long-stream test compares the stage field by field with PlainCalculate, a two-deque reference,
 * over steady, uneven and reversing streams and three base pairs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <deque>
#include <string>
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
    // The 1e-9 slack keeps `to` in the line when the repeated additions of step end a hair above
    // it; Line(0, 10, 2) gives 21 points, 0 to 10 m.
    for (double x = from; x <= to + 1e-9; x += step)
        points.emplace_back(x, slope * x);
    return points;
}

TEST(SymmetricBaseCalculator, AnswersOnlyWithAFullWindowOnBothSides)
{
    // Base 2: a point is answered once the stream lies more than 2 m beyond
    // it on both sides; the slope is taken over 1 m either way.
    const auto out = Calculate<VOtvodCalculator>(Line(0, 10, 2), 2, 2);
    // With a window of 2 at a 0.5 m step, a centre c needs points at c - 2.5 and c + 2.5, so the
    // centres run 2.5 to 7.5: 11 of them.
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out.front().coord, 2.5);
    EXPECT_EQ(out.back().coord, 7.5);
    for (const VPoint& p : out)
        EXPECT_DOUBLE_EQ(p.value, 2);
    // The second base widens the window only.
    const auto wide = Calculate<VOtvodCalculator>(Line(0, 10, 2), 2, 4);
    ASSERT_FALSE(wide.empty());
    // The window is max(2, 4) = 4, so the first centre needs a point 4.5 m behind it, at 0 m: 4.5,
    // while the slope stays 2.
    EXPECT_EQ(wide.front().coord, 4.5);
    EXPECT_DOUBLE_EQ(wide.front().value, 2);
}

TEST(SymmetricBaseCalculator, SmallestMagnitudeNearTheCentreAndFlags)
{
    std::vector<VPoint> points = Line(0, 10, 0);
    for (VPoint& p : points)
        p.value = 5;
    // At the 0.5 m step, index 10 is 5 m and index 11 is 5.5 m.
    points[10].value = -1;  // at 5 m
    points[11].corrupt = true;
    const auto out = Calculate<VAbsMinCalculator>(points, 2, 2);
    for (const VPoint& p : out) {
        // Each centre looks 1 m either way, half of base 2, so -1 at 5 m reaches centres 4 to 6
        // and the flag at 5.5 m reaches 4.5 to 6.5.
        const bool near = p.coord >= 4 && p.coord <= 6;
        EXPECT_EQ(p.value, near ? -1 : 5) << p.coord;
        EXPECT_EQ(p.corrupt, p.coord >= 4.5 && p.coord <= 6.5) << p.coord;
    }
}

TEST(SymmetricBaseCalculator, EachPointAnsweredOnceAcrossAJump)
{
    // Points 0 to 6 m, then 100 to 106 m; across the 94 m gap no centre may be answered twice or
    // out of order.
    std::vector<VPoint> points = Line(0, 6, 1);
    for (const VPoint& p : Line(100, 106, 1))
        points.push_back(p);
    const auto out = Calculate<VOtvodCalculator>(points, 2, 2);
    ASSERT_FALSE(out.empty());
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_LT(out[i - 1].coord, out[i].coord);
}

// The stage as plainly written: two queues, the centre moved from the one
// ahead to the one behind.
template <class Calc>
std::vector<VPoint> PlainCalculate(const std::vector<VPoint>& points, double base, double base2)
{
    // forward holds the centre at its front and the points ahead of it; backward holds the same
    // centre at its back and the points behind it.
    std::deque<VPoint> forward;
    std::deque<VPoint> backward;
    std::vector<VPoint> out;
    const double window = std::max(base, base2);
    for (const VPoint& p : points) {
        forward.push_back(p);
        // The front becomes a centre only once the points ahead span more than window.
        while (GetPointDistance(forward.front(), forward.back()) > window) {
            backward.push_back(forward.front());
            // The centre is answered only when the points behind it also span more than window;
            // otherwise it is only kept for later centres.
            if (GetPointDistance(backward.front(), backward.back()) > window) {
                std::deque<VPoint> answer;
                // backward is read reversed, so both ranges run outward from the centre.
                Calc::Calculate(base, forward.begin(), forward.end(), backward.rbegin(), backward.rend(), answer);
                out.insert(out.end(), answer.begin(), answer.end());
                // Trims backward to within window; its back, the newest centre, stays.
                while (GetPointDistance(backward.front(), backward.back()) > window)
                    backward.pop_front();
            }
            forward.pop_front();
        }
    }
    return out;
}

// Long streams let the stage drop its old points many times over; stops,
// jumps and reversals move the window ends unevenly.
TEST(SymmetricBaseCalculator, LongStreamsGiveThePlainAnswers)
{
    struct Case {
        std::string name;
        std::vector<VPoint> points;
    };
    std::vector<Case> cases;
    {
        std::vector<VPoint> steady;
        // 5000 points 0.25 m apart, about 1250 m, with a drop of 4 on every seventh point.
        for (int i = 0; i < 5000; ++i)
            steady.emplace_back(i * 0.25, std::sin(i * 0.1) * 3 + (i % 7 == 0 ? -4 : 0));
        cases.push_back({"steady", steady});
    }
    {
        std::vector<VPoint> uneven;
        double x = 0;
        for (int i = 0; i < 3000; ++i) {
            // Stands for a while, then moves in steps of 0.1 to 0.6 m,
            // with a jump of 40 m now and then.
            x += i % 97 < 10 ? 0.0 : (i % 500 == 499 ? 40.0 : 0.1 * (1 + i % 6));
            // At i = 499, 499 % 97 = 14 is no stand and 499 % 500 = 499, so x has just jumped 40
            // m.
            VPoint p(x, std::cos(i * 0.05) * 5);
            // Corrupt points every 53rd and side-track points every 71st bring both flags into the
            // comparison.
            p.corrupt = i % 53 == 0;
            p.sideTrack = i % 71 == 0;
            uneven.push_back(p);
        }
        cases.push_back({"uneven", uneven});
    }
    {
        std::vector<VPoint> reversing;
        for (int i = 0; i < 2000; ++i)
            reversing.emplace_back(i < 1000 ? i * 0.25 : (2000 - i) * 0.25, (i % 13) - 6.0);
        cases.push_back({"reversing", reversing});
    }
    // Exact equality on coordinate, value and both flags, element by element, so the stage must
    // match the reference in order as well.
    const auto same = [](const std::vector<VPoint>& a, const std::vector<VPoint>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].coord != b[i].coord || a[i].value != b[i].value || a[i].corrupt != b[i].corrupt ||
                a[i].sideTrack != b[i].sideTrack)
                return false;
        return true;
    };
    for (const Case& c : cases) {
        // (2, 5) makes the window wider than base, and (0, 0) gives a window of 0.
        for (const auto& [base, base2] : {std::pair{2.0, 2.0}, std::pair{2.0, 5.0}, std::pair{0.0, 0.0}}) {
            const auto otvod = Calculate<VOtvodCalculator>(c.points, base, base2);
            EXPECT_FALSE(otvod.empty()) << c.name;
            EXPECT_TRUE(same(otvod, PlainCalculate<VOtvodCalculator>(c.points, base, base2)))
                << c.name << " " << base << " " << base2;
            EXPECT_TRUE(same(Calculate<VAbsMinCalculator>(c.points, base, base2),
                             PlainCalculate<VAbsMinCalculator>(c.points, base, base2)))
                << c.name << " " << base << " " << base2;
        }
    }
}

}  // namespace gaugesymmetric_test
