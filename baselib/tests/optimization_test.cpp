/*
 * Tests the zero-line fit, which places the break points of a polyline over measured points by
 * pattern search. Neighbouring inner break points are paired and share one y. The constructor
 * extends and weights the measured points and evaluates the start once. SetParameters maps a flat
 * vector onto the break points: first every x, then one y per pair. It skips infeasible vectors
 * and reuses cached values. Explore shrinks steps after failed sweeps, PatternMove extrapolates,
 * and Run drives the whole search. Settings score a polyline as 0.125 × rms plus length and slope
 * penalties, bounds decide feasibility, and degenerate input stops the fit before any evaluation.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/optimization.h"

namespace optimization_test {

namespace {

// The measured level that, as the mean over a circular part, lets that part's minimum length halve
// in the penalty cases below.
constexpr double PLAN_400 = 50000.0 / 400.0 / 1.4017381553125878;

// Bounds of ±1e6 in x and ±1000 in y, loose enough that every start polyline here is feasible.
const VZeroLineFitBounds WIDE(VInterval(-1e6, 1e6, true, true), VInterval(-1000, 1000, true, true));
// Minimum transition and circular length 10, least slope 0.005 and greatest slope 50. The
// withReference getters and the penalty cases show these, e.g. a slope of 60 costs 60 / 50 = 1.2.
const VZeroLineFitSettings DEFAULT_SETTINGS(10, 10, 0.005, 50, 1.0);

// Points every `step` metres on [from, to] with value y(x).
template <class F>
std::deque<point_t> Sample(double from, double to, double step, F y)
{
    std::deque<point_t> points;
    // Rounding the count keeps a span that is not an exact multiple in floating point from losing
    // its last point. Computing x from i rather than summing steps keeps rounding errors from
    // piling up.
    const auto n = static_cast<size_t>(std::llround((to - from) / step));
    for (size_t i = 0; i <= n; ++i) {
        const double x = from + step * static_cast<double>(i);
        points.emplace_back(x, y(x));
    }
    return points;
}

// The polyline through the break points, 0 outside them.
double Polyline(const std::deque<point_t>& p, double x)
{
    // An x on a shared break point takes the earlier segment. Before the first x and after the
    // last the value is 0.
    for (size_t i = 1; i < p.size(); ++i) {
        if (x >= p[i - 1].x && x <= p[i].x)
            return p[i - 1].y + (p[i].y - p[i - 1].y) * (x - p[i - 1].x) / (p[i].x - p[i - 1].x);
    }
    return 0;
}

// The penalty part of the fit value: what Evaluate adds to 0.125 × rms.
double Penalty(const VZeroLineFit& fit, const VZeroLineFitSettings& settings, const std::deque<point_t>& breaks)
{
    const std::deque<double> noWeights;
    // The transition weight must match the one Evaluate uses, or the rms part would not cancel.
    return settings.Evaluate(fit, breaks, noWeights) - 0.125 * fit.GetRms(breaks, settings.GetTransitionWeight());
}

size_t LogCount()
{
    // The log is global, so tests compare counts before and after a call, never absolute counts.
    return VLog::Instance().GetCount();
}

TEST(ZeroLineFit, ParameterVector)
{
    const std::deque<point_t> measured = Sample(0, 100, 1, [](double) { return 0.0; });
    const std::deque<point_t> four = {{10, 0}, {20, 30}, {40, 30}, {50, 0}};
    VZeroLineFit fit4(measured, four, WIDE, DEFAULT_SETTINGS, false);
    // Every x in order, then one y per inner pair: points 1 and 2 share 30. With six points, pairs
    // 1–2 and 3–4 give 30 and 50.
    EXPECT_EQ(fit4.GetParameters(), (std::vector<double>{10, 20, 40, 50, 30}));

    const std::deque<point_t> six = {{10, 0}, {20, 30}, {30, 30}, {40, 50}, {50, 50}, {60, 0}};
    VZeroLineFit fit6(measured, six, WIDE, DEFAULT_SETTINGS, false);
    EXPECT_EQ(fit6.GetParameters(), (std::vector<double>{10, 20, 30, 40, 50, 60, 30, 50}));
    // Writing the vector moves each x and sets both points of a pair to the pair's y. The end
    // points keep y = 0.
    fit6.SetParameters({11, 21, 31, 41, 51, 61, 35, 55});
    const std::deque<point_t> expected = {{11, 0}, {21, 35}, {31, 35}, {41, 55}, {51, 55}, {61, 0}};
    ASSERT_EQ(fit6.GetBreakPoints().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fit6.GetBreakPoints()[i].x, expected[i].x) << i;
        EXPECT_EQ(fit6.GetBreakPoints()[i].y, expected[i].y) << i;
    }
    // An odd count: the last point keeps its start y.
    const std::deque<point_t> five = {{10, 0}, {20, 30}, {40, 30}, {50, 0}, {60, 7}};
    VZeroLineFit fit5(measured, five, WIDE, DEFAULT_SETTINGS, false);
    // Five x's and one pair y make six. A vector of any other size throws out_of_range.
    EXPECT_EQ(fit5.GetParameters().size(), 6u);
    EXPECT_THROW(fit5.SetParameters({1, 2, 3}), std::out_of_range);
}

TEST(ZeroLineFit, ExtensionAndWeights)
{
    // A step from 0 to 50 at x = 1200, sampled every 0.25 m.
    const std::deque<point_t> measured = Sample(1000, 1400, 0.25, [](double x) { return x < 1200 ? 0.0 : 50.0; });
    VZeroLineFit fit(measured, {{1100, 0}, {1200, 50}, {1300, 50}, {1350, 0}}, WIDE, DEFAULT_SETTINGS, false);
    const auto& m = fit.GetMeasuredPoints();
    // Zeros to just beyond 50 m past each end.
    EXPECT_LT(m.front().x, 950);
    EXPECT_GE(m[1].x, 950);
    EXPECT_GT(m.back().x, 1450);
    EXPECT_LE(m[m.size() - 2].x, 1450);
    EXPECT_EQ(m.front().y, 0);
    EXPECT_EQ(m.back().y, 0);
    // One weight per point, 10·|slope| + 1 of a 50 m window: 1 on the flat
    // ends, more over the step.
    ASSERT_EQ(fit.GetPointWeights().size(), m.size());
    // Over the step a 50 m window sees a slope of 50 / 50 = 1, giving a weight near 10 × 1 + 1 =
    // 11, well above 5. The flat ends get exactly 1.
    EXPECT_DOUBLE_EQ(fit.GetPointWeights().front(), 1);
    EXPECT_DOUBLE_EQ(fit.GetPointWeights().back(), 1);
    double largest = 0;
    for (double w : fit.GetPointWeights())
        largest = std::max(largest, w);
    EXPECT_GT(largest, 5);
}

TEST(ZeroLineFit, ExtendBreakPoints)
{
    std::deque<point_t> up = {{100, 0}, {200, 5}};
    // Two points become four: one new point beyond each end, copying the y of the end it extends
    // (0 in front, 5 behind).
    ExtendBreakPoints(up, 1000);
    ASSERT_EQ(up.size(), 4u);
    // Traced: the front goes to 100 − 999 = −899 and the back to 200 + 1001 = 1201.
    EXPECT_EQ(up.front().x, -899);
    EXPECT_EQ(up.front().y, 0);
    EXPECT_EQ(up.back().x, 1201);
    EXPECT_EQ(up.back().y, 5);
    std::deque<point_t> down = {{200, 5}, {100, 0}};
    ExtendBreakPoints(down, 1000);
    // With x falling, the back goes to 100 + 999 = 1099 instead.
    EXPECT_EQ(down.back().x, 100 + 1000 - 1);
    // Against the new last point (1099 > 200) the front goes 999 back.
    EXPECT_EQ(down.front().x, 200 - 1000 + 1);
}

// One penalty case: the break points, one constant measured value, and the penalty left once the
// rms part is taken away.
struct PenaltyCase {
    const char* name;
    std::deque<point_t> breaks;
    double measuredY;  // the value of every measured point
    double penalty;
};

TEST(ZeroLineFitSettings, Penalties)
{
    // The short transition costs 10 / 4 = 2.5, a steep one 60 / 50 = 1.2, and a flat one 0.005 /
    // 0.004 = 1.25. Each circular case costs the minimum that applies over half the circular
    // minimum, whatever the shortfall. That is 10 / 5 = 2 at mean 0, for both 5 m and 4.2 m, and 5
    // / 5 = 1 at mean ±h.
    const std::vector<PenaltyCase> cases = {
        {"circular 5 m, mean 0", {{0, 0}, {20, 50}, {25, 50}, {45, 0}}, 0, 2},
        {"circular 4.2 m, mean 0", {{0, 0}, {20, 50}, {24.2, 50}, {44.2, 0}}, 0, 2},
        // A measured mean of h halves the limit to 5 m.
        {"circular 5.01 m, mean h", {{0, 0}, {20, 50}, {25.01, 50}, {45.01, 0}}, PLAN_400, 0},
        {"circular 4.9 m, mean h", {{0, 0}, {20, 50}, {24.9, 50}, {44.9, 0}}, PLAN_400, 5.0 / 5},
        {"circular 4.9 m, mean -h", {{0, 0}, {20, 50}, {24.9, 50}, {44.9, 0}}, -PLAN_400, 5.0 / 5},
        {"circular 5 m, not standing out", {{0, 0}, {20, 50}, {25, 50}, {45, 90}, {65, 90}, {85, 0}}, 0, 2},
        {"short transition", {{0, 0}, {4, 5}, {100, 5}, {120, 0}}, 0, 10.0 / 4},
        {"steep transition", {{0, 0}, {10, 600}}, 0, 1.2},
        {"flat first transition", {{0, 0}, {1000, 4}}, 0, 1.25},
        {"flat inner transition",
         {{0, 0}, {20, 50}, {120, 50}, {1120, 50.4}, {1220, 50.4}, {1240, 0}},
         0,
         1.25},
        {"small curve, long transitions", {{0, 0}, {60, 20}, {70, 20}, {130, 0}}, 0, 1.2},
        {"plain curve", {{0, 0}, {100, 100}, {500, 100}, {600, 0}}, 0, 0},
    };
    for (const PenaltyCase& c : cases) {
        // Measured points span exactly the break points, every 0.25 m, all at the case's level.
        const std::deque<point_t> measured =
            Sample(c.breaks.front().x, c.breaks.back().x, 0.25, [&c](double) { return c.measuredY; });
        VZeroLineFit fit(measured, c.breaks, WIDE, DEFAULT_SETTINGS, false);
        EXPECT_NEAR(Penalty(fit, DEFAULT_SETTINGS, c.breaks), c.penalty, 1e-9) << c.name;
    }
}

// Whether a circular part stands out above or below both neighbours decides
// whether its measured mean may shorten its minimum length. Here the minimum
// of a transition (10 m) differs from that of a circular part (20 m), a flat
// transition costs nothing, and the measured values are h on the circular
// part only, so that it may be 10 m long when it stands out.
TEST(ZeroLineFitSettings, StandingOutCircularParts)
{
    const VZeroLineFitSettings settings(10, 20, 0, 50, 1.0);
    struct Case {
        const char* name;
        std::deque<point_t> breaks;
        double penalty;
    };
    // Circular parts cost 20 / 10 = 2 when they do not stand out, 10 / 10 = 1 when they do, and 0
    // at exactly 10 m.
    const Case cases[] = {
        {"peak", {{0, 0}, {20, 50}, {29.9, 50}, {49.9, 0}}, 10.0 / 10},
        {"dip", {{0, 0}, {20, -50}, {29.9, -50}, {49.9, 0}}, 10.0 / 10},
        {"peak of exactly the shortened minimum", {{0, 0}, {20, 50}, {30, 50}, {50, 0}}, 0},
        {"step up", {{0, 0}, {20, 50}, {29.9, 50}, {49.9, 90}}, 20.0 / 10},
        {"step down", {{0, 90}, {20, 50}, {29.9, 50}, {49.9, 0}}, 20.0 / 10},
        {"level with the element before", {{0, 50}, {20, 50}, {29.9, 50}, {49.9, 0}}, 20.0 / 10},
        {"level with the element after", {{0, 0}, {20, 50}, {29.9, 50}, {49.9, 50}}, 20.0 / 10},
        {"level with both", {{0, 50}, {20, 50}, {29.9, 50}, {49.9, 50}}, 20.0 / 10},
        {"dip level with the element before", {{0, -50}, {20, -50}, {29.9, -50}, {49.9, 0}}, 20.0 / 10},
        {"dip level with the element after", {{0, 0}, {20, -50}, {29.9, -50}, {49.9, -50}}, 20.0 / 10},
        {"a sloped middle element is no circular part", {{0, 0}, {20, 50}, {29.9, 60}, {49.9, 0}}, 20.0 / 10},
        {"last transition just shorter than its minimum", {{0, 0}, {20, 50}, {120, 50}, {129.9, 0}}, 10.0 / 10},
        {"ending on the circular part", {{0, 0}, {20, 50}, {29.9, 50}}, 20.0 / 10},
        {"short transition before a long peak", {{0, 0}, {10.1, 50}, {120, 50}, {140, 0}}, 0},
        {"transition just shorter than its minimum", {{0, 0}, {9.9, 50}, {120, 50}, {140, 0}}, 10.0 / 10},
    };
    for (const Case& c : cases) {
        // Widening by 0.05 m keeps the samples at the circular part's own ends at h, despite
        // rounding in the sampled x.
        const double from = c.breaks[1].x - 0.05;
        const double to = c.breaks[2].x + 0.05;
        const std::deque<point_t> measured = Sample(c.breaks.front().x, c.breaks.back().x, 0.1,
                                                    [&](double x) { return x >= from && x <= to ? PLAN_400 : 0.0; });
        VZeroLineFit fit(measured, c.breaks, WIDE, settings, false);
        EXPECT_NEAR(Penalty(fit, settings, c.breaks), c.penalty, 1e-9) << c.name;
    }
}

// The first and the last transition may be ten times steeper than an inner
// one before a flat slope costs: 0.005 is the least slope of an outer
// transition, 0.0005 of an inner one.
TEST(ZeroLineFitSettings, FlatOuterAndInnerTransitions)
{
    struct Case {
        const char* name;
        std::deque<point_t> breaks;
        double penalty;
    };
    // Traced slopes: 5 / 1000 = 0.005 costs nothing, while 4 / 1000 costs 0.005 / 0.004 = 1.25.
    // Inner transitions of 0.5 / 1000 and 0.4 / 1000 are measured against 0.0005 instead.
    const Case cases[] = {
        {"first transition at the least slope", {{0, 0}, {1000, 5}, {1200, 5}, {1220, 0}}, 0},
        {"first transition just flatter", {{0, 0}, {1000, 4}, {1200, 4}, {1220, 0}}, 0.005 / 0.004},
        {"last transition at the least slope", {{0, 0}, {20, 50}, {120, 50}, {1120, 45}}, 0},
        {"last transition just flatter", {{0, 0}, {20, 50}, {120, 50}, {1120, 46}}, 0.005 / 0.004},
        {"inner transition at the least slope", {{0, 0}, {20, 50}, {120, 50}, {1120, 50.5}, {1220, 50.5}, {1240, 0}}, 0},
        {"inner transition just flatter",
         {{0, 0}, {20, 50}, {120, 50}, {1120, 50.4}, {1220, 50.4}, {1240, 0}},
         0.0005 / 0.0004},
        {"an odd count ends on a circular part: its last transition is inner",
         {{0, 0}, {20, 50}, {120, 50}, {1120, 50.4}, {1220, 50.4}},
         0.0005 / 0.0004},
    };
    for (const Case& c : cases) {
        const std::deque<point_t> measured =
            Sample(c.breaks.front().x, c.breaks.back().x, 1, [](double) { return 0.0; });
        VZeroLineFit fit(measured, c.breaks, WIDE, DEFAULT_SETTINGS, false);
        EXPECT_NEAR(Penalty(fit, DEFAULT_SETTINGS, c.breaks), c.penalty, 1e-9) << c.name;
    }
}

TEST(ZeroLineFitSettings, ZeroLengthsAndReferencePoints)
{
    const std::deque<point_t> measured = Sample(0, 100, 1, [](double) { return 0.0; });
    const std::deque<point_t> breaks = {{0, 0}, {20, 50}, {70, 50}, {90, 0}};
    VZeroLineFit fit(measured, breaks, WIDE, DEFAULT_SETTINGS, false);

    // A zero-length element and a zero slope are infinite, never an error.
    EXPECT_EQ(DEFAULT_SETTINGS.Evaluate(fit, {{0, 0}, {20, 50}, {20, 50}, {40, 0}}, {}), HUGE_VAL);
    EXPECT_EQ(DEFAULT_SETTINGS.Evaluate(fit, {{0, 0}, {20, 0}}, {}), HUGE_VAL);

    // Reference points 3 m off each add sqrt(9) / 300.
    std::deque<point_t> reference = breaks;
    // Each of the four reference points is 3 off in x, yet the total comes to 0.01 = 3 / 300, not
    // four times that.
    for (point_t& p : reference)
        p.x += 3;
    // Settings built from reference points alone still carry the default limits, as the getters
    // below show.
    const VZeroLineFitSettings withReference(reference, 1.0);
    EXPECT_EQ(withReference.GetMinTransitionLength(), 10);
    EXPECT_EQ(withReference.GetMinCircularLength(), 10);
    EXPECT_EQ(withReference.GetMinSlope(), 0.005);
    EXPECT_EQ(withReference.GetMaxSlope(), 50);
    EXPECT_NEAR(Penalty(fit, withReference, breaks), 0.01, 1e-12);
    // A reference list of another length is not compared.
    reference.pop_back();
    EXPECT_NEAR(Penalty(fit, VZeroLineFitSettings(reference, 1.0), breaks), 0, 1e-12);
}

TEST(ZeroLineFitSettings, WeightedResiduals)
{
    // Measured 10 over the whole plateau 100..200, the line at 0: the
    // residual of every point is 10.
    const std::deque<point_t> measured = Sample(100, 200, 1, [](double) { return 10.0; });
    const std::deque<point_t> flat = {{0, 0}, {300, 0}};
    VZeroLineFit fit(measured, flat, WIDE, DEFAULT_SETTINGS, false);
    // n also counts the zero points added beyond the plateau. Against the flat line their residual
    // is 0, but they still enlarge the mean's divisor.
    const size_t n = fit.GetMeasuredPoints().size();
    const std::deque<double> twos(n, 2.0);
    double sum = 0;
    for (const point_t& m : fit.GetMeasuredPoints())
        sum += m.y * m.y;
    EXPECT_NEAR(fit.GetRms(flat, 1.0), std::sqrt(sum / double(n)), 1e-12);
    // Weights multiply each square before the mean, so all twos double the mean square. A weight
    // list one short gives 0, and so does a single break point.
    EXPECT_NEAR(fit.GetWeightedRms(flat, twos, 1.0), std::sqrt(2 * sum / double(n)), 1e-12);
    EXPECT_EQ(fit.GetWeightedRms(flat, std::deque<double>(n - 1, 2.0), 1.0), 0);
    EXPECT_EQ(fit.GetRms({{0, 0}}, 1.0), 0);
    // On a sloped element the transition weight multiplies the square.
    const std::deque<point_t> sloped = {{0, 0}, {300, 30}};
    double slopedSum = 0;
    for (const point_t& m : fit.GetMeasuredPoints())
        slopedSum += (m.x / 10 - m.y) * (m.x / 10 - m.y);
    // Against y = x / 10 every point lies on a sloped element, so every square is scaled by 1.5.
    EXPECT_NEAR(fit.GetRms(sloped, 1.5), std::sqrt(1.5 * slopedSum / double(n)), 1e-9);
}

TEST(ZeroLineFitBounds, Feasibility)
{
    // x must lie in [0, 100), where 100 itself is refused, and y in [−50, 50] with both ends
    // allowed.
    const VZeroLineFitBounds bounds(VInterval(0, 100, true, false), VInterval(-50, 50, true, true));
    struct Case {
        std::deque<point_t> points;
        bool feasible;
    };
    // x must also never decrease, though equal x is fine, and the polyline may change side only
    // through a point at 0.
    const std::vector<Case> cases = {
        {{{0, 0}, {10, 20}, {20, 20}, {30, 0}}, true},
        {{{0, 0}, {10, 20}, {10, 20}, {30, 0}}, true},    // equal x
        {{{0, 0}, {10, 20}, {9, 20}, {30, 0}}, false},    // x decreases
        {{{0, 0}, {10, 20}, {20, 20}, {100, 0}}, false},  // open end of x
        {{{0, 0}, {10, 50}, {20, 50}, {30, 0}}, true},    // closed end of y
        {{{0, 0}, {10, 51}, {20, 51}, {30, 0}}, false},
        {{{0, 0}, {10, 20}, {20, -20}, {30, 0}}, false},  // side changes without a zero
        {{{0, 0}, {10, 20}, {15, 0}, {20, -20}, {30, 0}}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(bounds.IsFeasible(cases[i].points), cases[i].feasible) << i;
}

TEST(ZeroLineFit, RejectedMovesAreNeverEvaluated)
{
    const std::deque<point_t> measured =
        Sample(0, 200, 0.5, [](double x) { return Polyline({{20, 0}, {60, 40}, {140, 40}, {180, 0}}, x); });
    VZeroLineFit fit(measured, {{20, 0}, {60, 40}, {140, 40}, {180, 0}}, WIDE, DEFAULT_SETTINGS, false);
    // The constructor evaluates the start once.
    ASSERT_EQ(fit.GetEvaluationCount(), 1u);
    const double start = fit.GetValue();
    const std::vector<std::vector<double>> rejected = {
        {20, 70, 60, 180, 40},    // x decreases
        {20, 60, 140, 2e6, 40},   // beyond the bounds
        {20, 60, 140, 180, 2000}, // beyond the y bounds
    };
    // Infeasible vectors are dropped before evaluation: the parameters, the value and the count
    // all stay as they were.
    for (const auto& v : rejected) {
        fit.SetParameters(v);
        EXPECT_EQ(fit.GetEvaluationCount(), 1u);
        EXPECT_EQ(fit.GetValue(), start);
        EXPECT_EQ(fit.GetParameters(), (std::vector<double>{20, 60, 140, 180, 40}));
    }
    // A vector seen before comes from the cache.
    fit.SetParameters({20, 61, 140, 180, 40});
    EXPECT_EQ(fit.GetEvaluationCount(), 2u);
    const double moved = fit.GetValue();
    // Back to the start vector and forward again. Both were evaluated before, so the count stays 2
    // and the value is the cached one.
    fit.SetParameters({20, 60, 140, 180, 40});
    fit.SetParameters({20, 61, 140, 180, 40});
    EXPECT_EQ(fit.GetEvaluationCount(), 2u);
    EXPECT_EQ(fit.GetValue(), moved);
}

TEST(ZeroLineFit, FinalFitKeepsInteriorZero)
{
    // Two curves joined by a straight: the break points 3 and 4 sit at 0.
    const std::deque<point_t> start = {{0, 0}, {20, 30}, {60, 30}, {80, 0}, {100, 0}, {120, 30}, {160, 30}, {180, 0}};
    const std::deque<point_t> measured = Sample(0, 180, 0.5, [](double x) { return x > 70 && x < 110 ? 30.0 : 0.0; });
    for (bool final : {false, true}) {
        VZeroLineFit fit(measured, start, WIDE, DEFAULT_SETTINGS, final);
        // Lifting the straight between the curves (the pair 3, 4).
        std::vector<double> v = fit.GetParameters();
        // Eight x's and three pair y's (1–2, 3–4, 5–6), so v[9] is the y of pair 3–4.
        ASSERT_EQ(v.size(), 11u);
        v[9] = 30;
        const size_t before = fit.GetEvaluationCount();
        fit.SetParameters(v);
        // In the final fit the pair between the curves stays at 0 and costs no evaluation.
        // Otherwise it rises to 30 and is evaluated once.
        EXPECT_EQ(fit.GetBreakPoints()[3].y, final ? 0 : 30) << final;
        EXPECT_EQ(fit.GetEvaluationCount(), before + (final ? 0 : 1)) << final;
        fit.Run(10, 1);
        if (final) {
            EXPECT_EQ(fit.GetBreakPoints()[3].y, 0);
            EXPECT_EQ(fit.GetBreakPoints()[4].y, 0);
        }
    }
}

TEST(ZeroLineFit, StepsShrinkToBelowTolerance)
{
    // Every move leaves the bounds, so every exploration fails.
    const std::deque<point_t> measured = Sample(0, 100, 1, [](double) { return 0.0; });
    // x is fixed at 5 and y at 0, so every step of 10, 2 or 0.4 leaves the bounds.
    const VZeroLineFitBounds tight(VInterval(5, 5, true, true), VInterval(0, 0, true, true));
    VZeroLineFit fit(measured, {{5, 0}, {5, 0}, {5, 0}, {5, 0}}, tight, DEFAULT_SETTINGS, false);
    std::vector<double> steps(5, 10);
    const std::vector<double> tolerances(5, 1);
    // Each failed sweep divides the steps by 5 (10 → 2 → 0.4) until they drop below the tolerance
    // of 1. From then on they stay put.
    for (double expected : {2.0, 0.4, 0.4}) {
        fit.Explore(steps, tolerances);
        for (double s : steps)
            EXPECT_DOUBLE_EQ(s, expected);
    }
    // The test is strict: a step equal to its tolerance is not below it.
    EXPECT_TRUE(AllStepsBelowTolerance(steps, tolerances));
    EXPECT_FALSE(AllStepsBelowTolerance({0.4, 1}, {1, 1}));
    fit.Run(10, 1);  // ends after its three sweeps
    // No move was feasible, so only the constructor's evaluation counts.
    EXPECT_EQ(fit.GetEvaluationCount(), 1u);
}

TEST(ZeroLineFit, SizeErrors)
{
    // Size mismatches throw runtime_error, not out_of_range, and the text starts with this prefix
    // and the source file name.
    const auto expectOutOfBounds = [](auto call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Out of bounds optimization.cpp:", 0), 0u) << e.what();
        }
    };
    expectOutOfBounds([] { AllStepsBelowTolerance({1, 2}, {1}); });
    expectOutOfBounds([] { PatternMove({1, 2}, {1, 2, 3}); });
    const std::deque<point_t> measured = Sample(0, 100, 1, [](double) { return 0.0; });
    VZeroLineFit fit(measured, {{10, 0}, {20, 30}, {40, 30}, {50, 0}}, WIDE, DEFAULT_SETTINGS, false);
    std::vector<double> steps(4, 10);
    // Four steps for five parameters.
    expectOutOfBounds([&] { fit.Explore(steps, std::vector<double>(4, 1)); });
    // PatternMove goes to 2 × new − old: 2 × 3 − 1 = 5 and 2 × 5 − 2 = 8.
    EXPECT_EQ(PatternMove({1, 2}, {3, 5}), (std::vector<double>{5, 8}));
}

TEST(ZeroLineFit, NoisyTrapezoidIsRecovered)
{
    // 0 -> 100 mm over 100 m, 400 m at 100 mm, down over 100 m, 100 m of
    // straight on each side, every 0.25 m, noise sigma 1 mm.
    const std::deque<point_t> truth = {{1100, 0}, {1200, 100}, {1600, 100}, {1700, 0}};
    // A fixed seed, so with the same standard library the noise, and so the result, is the same on
    // every run.
    std::mt19937_64 rng(42);
    std::normal_distribution<double> noise(0, 1);
    std::deque<point_t> measured = Sample(1000, 1800, 0.25, [&](double x) { return Polyline(truth, x) + noise(rng); });
    // The trapezoid displaced by 10 m and 20 mm.
    const std::deque<point_t> start = {{1110, 0}, {1210, 120}, {1610, 120}, {1710, 0}};
    const VZeroLineFitBounds bounds(VInterval(1000, 1800, true, true), VInterval(-500, 500, true, true));
    VZeroLineFit fit(measured, start, bounds, DEFAULT_SETTINGS, false);
    const double startValue = fit.GetValue();
    fit.Run(10, 1);
    const auto& result = fit.GetBreakPoints();
    ASSERT_EQ(result.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(result[i].x, truth[i].x, 1.5) << i;
    // The plateau pair is one parameter, so its two y's are exactly equal. The ends are not
    // parameters and stay at 0.
    EXPECT_NEAR(result[1].y, 100, 2);
    EXPECT_EQ(result[1].y, result[2].y);
    EXPECT_EQ(result[0].y, 0);
    EXPECT_EQ(result[3].y, 0);
    EXPECT_LT(fit.GetValue(), startValue);
}

TEST(ZeroLineFit, DegenerateStretchReturnsAtOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each stretch is empty, too short, too dense or holds a non-finite x, and each must be caught
    // before any evaluation.
    const std::vector<std::deque<point_t>> stretches = {
        {},
        {{100, 5}},
        {{100, 0}, {100, 1}, {100, 2}, {100, 3}},          // first and last x coincide
        {{100, 0}, {100.0005, 1}, {100.001, 2}},           // 0.5 mm spacing
        {{100, 0}, {nan, 1}, {200, 2}},                    // a coordinate that is no number
        {{100, 0}, {150, 1}, {HUGE_VAL, 2}},
    };
    const std::deque<point_t> start = {{100, 0}, {110, 5}, {120, 5}, {130, 0}};
    for (size_t i = 0; i < stretches.size(); ++i) {
        const size_t logged = LogCount();
        const auto t0 = std::chrono::steady_clock::now();
        VZeroLineFit fit(stretches[i], start, WIDE, DEFAULT_SETTINGS, false);
        fit.Run(10, 1);
        // The time limit catches a search that would not end on such input.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << i;
        EXPECT_TRUE(fit.IsDegenerate()) << i;
        EXPECT_EQ(fit.GetValue(), DBL_MAX) << i;
        EXPECT_EQ(fit.GetEvaluationCount(), 0u) << i;
        // Degenerate input is left as given: no zeros are added, and the break points keep their
        // start x.
        EXPECT_EQ(fit.GetMeasuredPoints().size(), stretches[i].size()) << i;
        ASSERT_EQ(fit.GetBreakPoints().size(), start.size());
        for (size_t k = 0; k < start.size(); ++k)
            EXPECT_EQ(fit.GetBreakPoints()[k].x, start[k].x) << i;
        // Exactly one warning per degenerate fit, found by its index in the global log.
        ASSERT_EQ(LogCount(), logged + 1) << i;
        const VLogRecord record = VLog::Instance().GetRecord(logged);
        EXPECT_EQ(record.GetLevel(), VLOG_WARN);
        EXPECT_NE(record.GetText().find(L"Подбор нулевой линии не выполнен"), std::wstring::npos);
    }
    // A centimetre is enough.
    VZeroLineFit fine({{100, 0}, {100.01, 1}, {100.02, 2}}, start, WIDE, DEFAULT_SETTINGS, false);
    EXPECT_FALSE(fine.IsDegenerate());
}

}  // namespace

}  // namespace optimization_test
