/*
 * Sets the zero-line option switches to fixed values, and samples polylines with optional seeded
 * normal noise to build test curves.
 */
#include "calclib/geometry/testing/zerolinetesting.h"

#include <cmath>
#include <random>

namespace testing_support {

void ResetZeroLineOptions()
{
    for (const wchar_t* name : {L"ZERO_LINE_CHECK_ANGLE", L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL", L"ZERO_LINE_CHECK_DIFF_LEVEL"})
        SetDetectOption(name, L"Да");
    SetDetectOption(L"PASSPORT_PRIORITY", L"средний");
}

double Polyline(const std::deque<point_t>& p, double x)
{
    // The first segment whose span holds x wins, so a shared break takes the earlier segment's
    // value, and a vertical segment gives its right end.
    for (size_t i = 1; i < p.size(); ++i) {
        if (x >= p[i - 1].x && x <= p[i].x) {
            if (p[i].x == p[i - 1].x)
                return p[i].y;
            return p[i - 1].y + (p[i].y - p[i - 1].y) * (x - p[i - 1].x) / (p[i].x - p[i - 1].x);
        }
    }
    // Also reached with fewer than two breaks.
    return 0;
}

std::deque<point_t> SampleCurve(const std::deque<point_t>& breaks, double from, double to, double step, double noise,
                                uint64_t seed)
{
    std::mt19937_64 rng(seed);
    // The distribution needs a positive sigma; with no noise the 1 is never drawn.
    std::normal_distribution<double> normal(0, noise > 0 ? noise : 1);
    std::deque<point_t> points;
    // Rounding the count keeps the end: from 0 to 8 at step 1 gives n = 8 and 9 points, both ends
    // included.
    const auto n = static_cast<size_t>(std::llround((to - from) / step));
    for (size_t i = 0; i <= n; ++i) {
        const double x = from + step * static_cast<double>(i);
        points.emplace_back(x, Polyline(breaks, x) + (noise > 0 ? noise * normal(rng) : 0.0));
    }
    return points;
}

}  // namespace testing_support
