// One zero-line fit of a typical curve, the automatic marking of the same
// stretch (both on one core) and one whole construction of its zero line
// (the variants on their worker threads): level 0 -> 100 mm over 100 m, 400 m at 100 mm, down
// over 100 m, 100 m of straight on each side, a point every 0.25 m with
// seeded noise of sigma 1 mm; the fit starts from the trapezoid displaced by
// 10 m and 20 mm, with step 10 and tolerance 1.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <deque>
#include <random>

#include <memory>
#include <vector>

#include "baselib/optimization.h"
#include "baselib/singleton.h"
#include "baselib/speeds.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/geometry/automaticmarking.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"
#include "calclib/options/detectoptions.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double Trapezoid(double x)
{
    if (x <= 1100 || x >= 1700)
        return 0;
    if (x < 1200)
        return x - 1100;
    if (x > 1600)
        return 1700 - x;
    return 100;
}

}  // namespace

int main(int argc, char** argv)
{
    // The decoding modes the construction reads are the process-wide set,
    // which writes itself back at exit: keep it out of the user's profile.
    char home[] = "/tmp/zeroline_bench_XXXXXX";
    if (mkdtemp(home) == nullptr || setenv("HOME", home, 1) != 0 || unsetenv("USERPROFILE") != 0) {
        std::perror("temporary HOME");
        return 1;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    std::mt19937_64 rng(20261212);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::deque<point_t> measured;
    for (int i = 0; i <= 3200; ++i) {
        const double x = 1000 + 0.25 * i;
        measured.emplace_back(x, Trapezoid(x) + noise(rng));
    }
    const std::deque<point_t> start = {{1110, 0}, {1210, 120}, {1610, 120}, {1710, 0}};
    const VZeroLineFitBounds bounds(VInterval(1000, 1800, true, true), VInterval(-500, 500, true, true));
    const VZeroLineFitSettings settings(10, 10, 0.005, 50, 1.0);

    // The best of a few runs: on a shared machine the fastest comes nearest
    // to what one free core does.
    double fitTime = 1e300;
    size_t evaluations = 0;
    size_t extended = 0;
    std::deque<point_t> result;
    double value = 0;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = Clock::now();
        VZeroLineFit fit(measured, start, bounds, settings, false);
        fit.Run(10, 1);
        const auto t1 = Clock::now();
        fitTime = std::min(fitTime, Seconds(t0, t1));
        evaluations = fit.GetEvaluationCount();
        extended = fit.GetMeasuredPoints().size();
        result = fit.GetBreakPoints();
        value = fit.GetValue();
    }

    double markingTime = 1e300;
    std::deque<point_t> marking;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = Clock::now();
        marking = BuildAutomaticMarking(measured);
        markingTime = std::min(markingTime, Seconds(t0, Clock::now()));
    }

    // The construction: level traits, passport lists in both repositories,
    // both flags set for all three variants.
    VSingleton<VDetectOptions>::SetInitialized();
    VZeroLine prototype(std::vector<VAprinfoPlanCurve>{}, std::make_shared<VZeroLineTraitsLevel>());
    prototype.AddToMainRepository({{1105, 0}, {1195, 95}, {1605, 95}, {1695, 0}});
    prototype.AddToAdditionalRepository({{1095, 0}, {1205, 105}, {1595, 105}, {1705, 0}});
    std::deque<point_t> directions;
    std::deque<point_t> tags;
    for (const point_t& m : measured) {
        directions.emplace_back(m.x, Trapezoid(m.x) > 0 ? 1.0 : 0.0);
        tags.emplace_back(m.x, 4 * (m.x - 1000));
    }
    const VSpeeds speeds(VSpeed(120), VSpeed(80));
    double buildWall = 1e300;
    double buildCpu = 1e300;
    std::deque<point_t> built;
    for (int run = 0; run < runs; ++run) {
        VZeroLine line = prototype;
        const auto t0 = Clock::now();
        const std::clock_t c0 = std::clock();
        built = line.Build(measured, measured, directions, tags, {}, {10, 10}, speeds, false, true);
        const std::clock_t c1 = std::clock();
        buildWall = std::min(buildWall, Seconds(t0, Clock::now()));
        buildCpu = std::min(buildCpu, double(c1 - c0) / CLOCKS_PER_SEC);
    }

    std::printf("measured points        %zu (%zu with the zero extension)\n", measured.size(), extended);
    std::printf("fit                    %.3f ms, %zu evaluations, value %.4f\n", fitTime * 1e3, evaluations, value);
    std::printf("per evaluation         %.2f us\n", fitTime * 1e6 / double(evaluations));
    std::printf("per measured point     %.2f ns (per evaluation)\n",
                fitTime * 1e9 / double(evaluations) / double(extended));
    std::printf("break points          ");
    for (const point_t& p : result)
        std::printf(" (%.1f, %.2f)", p.x, p.y);
    std::printf("\nautomatic marking      %.3f ms, %zu break points\n", markingTime * 1e3, marking.size());
    std::printf("construction           %.3f ms wall, %.3f ms CPU, %zu break points\n", buildWall * 1e3,
                buildCpu * 1e3, built.size());
    return 0;
}
