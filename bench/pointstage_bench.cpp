// The wave chain of the pit, distortion and alignment detectors on a long
// synthetic channel: points every 0.25 m, the sum of sines of 3 to 30 m
// wavelength plus seeded noise, through the constant-value filter, the
// extremum finder (neighbourhood 1 m, window 4 m), the wave finder (maximum
// length 30 m, extremes between a pair checked) and the wave filter
// (filtering on). Prints points per second of the chain and the cost of each
// stage per channel point, the items each stage passed on, and the peak
// resident memory after a tenth of the points and at the end (flat when the
// stages hold only a window of the signal).
//
//   build/bench/bench/pointstage_bench [points]

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "bench/allocationcount.h"
#include "calclib/geometry/constantfilter.h"
#include "calclib/geometry/extremumfinder.h"
#include "calclib/geometry/wavefilter.h"
#include "calclib/geometry/wavefinder.h"

namespace {

constexpr std::size_t kBlock = 4096;

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The channel, made point by point so that the signal itself takes no memory.
class Channel {
public:
    VPoint Next()
    {
        const double x = 0.25 * static_cast<double>(i_++);
        double v = noise_(rng_);
        for (const auto& [length, amplitude] : kSines)
            v += amplitude * std::sin(2 * std::numbers::pi * x / length);
        return VPoint(x, v);
    }

private:
    static constexpr std::pair<double, double> kSines[] = {{3, 1.5}, {7.5, 3}, {13, 4}, {30, 8}};
    std::size_t i_ = 0;
    std::mt19937_64 rng_{20261212};
    std::normal_distribution<double> noise_{0.0, 0.4};
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    VConstantFilter constant(30, true);
    VFindExtremum extremes(1, 4);
    VFindWave finder(30, 0, 1);
    VWaveFilter filter(true, 4, 4);
    std::printf("%zu points every 0.25 m; constant filter 30 m; extremes: neighbourhood 1 m, window 4 m;\n"
                "waves: maximum length 30 m, minimum amplitude 0, check bit on; filter on: amplitude 4, length 4 m\n",
                total);

    Channel channel;
    std::vector<VPoint> input, filtered;
    std::vector<VExtremumPtr> found;
    std::vector<VWavePtr> waves;
    input.reserve(kBlock);
    double t[4] = {0, 0, 0, 0};
    std::size_t passed[4] = {0, 0, 0, 0};
    long peakAtTenth = 0;
    const uint64_t allocationsBefore = AllocationCount();

    for (std::size_t done = 0; done < total;) {
        input.clear();
        for (; input.size() < kBlock && done < total; ++done)
            input.push_back(channel.Next());
        const bool last = done == total;

        auto t0 = Clock::now();
        filtered.clear();
        for (const VPoint& p : input) {
            constant.Put(p);
            for (; constant.Ready(); constant.Pop())
                filtered.push_back(constant.Front());
        }
        if (last)
            for (constant.Flush(); !constant.Empty(); constant.Pop())
                filtered.push_back(constant.Front());
        auto t1 = Clock::now();
        found.clear();
        for (const VPoint& p : filtered) {
            extremes.Put(p);
            for (; extremes.Ready(); extremes.Pop())
                found.push_back(extremes.Front());
        }
        if (last) {
            extremes.Finish();
            for (; extremes.Ready(); extremes.Pop())
                found.push_back(extremes.Front());
        }
        auto t2 = Clock::now();
        waves.clear();
        for (const VExtremumPtr& e : found) {
            finder.Put(e);
            for (; finder.Ready(); finder.Pop())
                waves.push_back(finder.Front());
        }
        if (last)
            finder.Finish();
        auto t3 = Clock::now();
        for (const VWavePtr& w : waves) {
            filter.Put(w);
            for (; filter.Ready(); filter.Pop())
                ++passed[3];
        }
        if (last) {
            filter.Finish();
            for (; filter.Ready(); filter.Pop())
                ++passed[3];
        }
        auto t4 = Clock::now();

        t[0] += Seconds(t0, t1);
        t[1] += Seconds(t1, t2);
        t[2] += Seconds(t2, t3);
        t[3] += Seconds(t3, t4);
        passed[0] += filtered.size();
        passed[1] += found.size();
        passed[2] += waves.size();
        if (peakAtTenth == 0 && done >= total / 10)
            peakAtTenth = PeakKilobytes();
    }
    const uint64_t allocations = AllocationCount() - allocationsBefore;

    const double n = static_cast<double>(total);
    const double chain = t[0] + t[1] + t[2] + t[3];
    const char* names[] = {"VConstantFilter", "VFindExtremum", "VFindWave", "VWaveFilter"};
    const char* items[] = {"points", "extrema", "waves", "waves"};
    std::printf("%-16s %12.0f points/s  %7.1f ns/point\n", "chain", n / chain, chain * 1e9 / n);
    for (int s = 0; s < 4; ++s)
        std::printf("%-16s %12.0f points/s  %7.1f ns/point  passed on %zu %s\n", names[s], n / t[s],
                    t[s] * 1e9 / n, passed[s], items[s]);
    std::printf("allocations %.2f per point\n", static_cast<double>(allocations) / n);
    std::printf("peak resident memory: %ld KB after a tenth of the points, %ld KB at the end\n", peakAtTenth,
                PeakKilobytes());
    return 0;
}
