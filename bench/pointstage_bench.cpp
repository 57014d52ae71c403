// The wave chains of the pit, alignment and distortion detectors on a long
// synthetic channel: points every 0.25 m, the sum of sines of 3 to 30 m
// wavelength plus seeded noise, fed point by point (as a ride feeds them)
// through each family's constant-value filter, extremum finder, wave finder
// and wave filter with the detectors' own settings. Prints, per family, the
// time per point, the items each stage passed on, and the allocations per
// point over the whole run and in the steady state (after the first tenth of
// the points), the best of three runs by processor time; then the five
// chains of one frame (two pits, two alignments, one distortion) against
// their budget; and the peak resident memory (flat when the stages hold only
// a window of the signal).
//
//   build/bench/bench/pointstage_bench [points per family]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/geometry/constantfilter.h"
#include "calclib/geometry/extremumfinder.h"
#include "calclib/geometry/wavefilter.h"
#include "calclib/geometry/wavefinder.h"

namespace {

// The channel: coordinates every 0.25 m, values from a table of 2^16 made
// once (16 km of signal, then again), so that making a point costs next to
// nothing beside the stages and the signal itself takes no memory.
class Channel {
public:
    Channel()
    {
        std::mt19937_64 rng{20261212};
        std::normal_distribution<double> noise{0.0, 0.4};
        for (std::size_t i = 0; i < kValues; ++i) {
            const double x = 0.25 * static_cast<double>(i);
            double v = noise(rng);
            for (const auto& [length, amplitude] : kSines)
                v += amplitude * std::sin(2 * std::numbers::pi * x / length);
            values_[i] = v;
        }
    }
    VPoint Next()
    {
        const std::size_t i = i_++;
        return VPoint(0.25 * static_cast<double>(i), values_[i % kValues]);
    }

private:
    static constexpr std::size_t kValues = 1 << 16;
    static constexpr std::pair<double, double> kSines[] = {{3, 1.5}, {7.5, 3}, {13, 4}, {30, 8}};
    std::vector<double> values_ = std::vector<double>(kValues);
    std::size_t i_ = 0;
};

// The settings of one family's chain as its detector builds it.
struct Family {
    const char* name;
    double constantLength;
    double neighbourhood;
    double window;
    double maxLength;
    uint32_t waveFlags;
    double filterAmplitude;
    double filterLength;
    int perFrame;  // chains of this family in one frame
};

constexpr Family kFamilies[] = {
    {"pit", 15, 1, 10, 10, 1, 1, 3, 2},
    {"alignment", 30, 1, 30, 30, 0, 3, 5, 2},
    {"distortion", 30, 1, 30, 30, 1, 6, 6, 1},
};

using Clock = std::chrono::steady_clock;

struct Result {
    double nsPerPoint = 0;
    double cpuNsPerPoint = 0;
    double allocationsPerPoint = 0;
    double steadyAllocationsPerPoint = 0;
    std::size_t passed[4] = {0, 0, 0, 0};
};

// Every item a stage has ready goes on to the next, as the detector's
// sub-chain moves them.
Result Run(const Family& f, std::size_t total)
{
    VConstantFilter constant(f.constantLength, true);
    VFindExtremum extremes(f.neighbourhood, f.window);
    VFindWave finder(f.maxLength, 0, f.waveFlags);
    VWaveFilter filter(true, f.filterAmplitude, f.filterLength);
    Result r;
    auto drainWaves = [&] {
        for (; finder.Ready(); finder.Pop()) {
            ++r.passed[2];
            filter.Put(finder.Front());
        }
        for (; filter.Ready(); filter.Pop())
            ++r.passed[3];
    };
    auto drainExtremes = [&] {
        for (; extremes.Ready(); extremes.Pop()) {
            ++r.passed[1];
            finder.Put(extremes.Front());
        }
        drainWaves();
    };
    auto drainPoints = [&] {
        for (; constant.Ready(); constant.Pop()) {
            ++r.passed[0];
            extremes.Put(constant.Front());
        }
        drainExtremes();
    };

    Channel channel;
    const std::size_t warmUp = total / 10;
    const uint64_t allocationsBefore = AllocationCount();
    uint64_t allocationsAtWarmUp = allocationsBefore;
    const auto start = Clock::now();
    const double cpuStart = ThreadProcessorSeconds();
    for (std::size_t i = 0; i < total; ++i) {
        if (i == warmUp)
            allocationsAtWarmUp = AllocationCount();
        constant.Put(channel.Next());
        drainPoints();
    }
    constant.Flush();
    for (; !constant.Empty(); constant.Pop()) {
        ++r.passed[0];
        extremes.Put(constant.Front());
    }
    extremes.Finish();
    drainExtremes();
    finder.Finish();
    filter.Finish();
    drainWaves();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuSeconds = ThreadProcessorSeconds() - cpuStart;
    const uint64_t allocationsAfter = AllocationCount();
    const double n = static_cast<double>(total);
    r.nsPerPoint = seconds * 1e9 / n;
    r.cpuNsPerPoint = cpuSeconds * 1e9 / n;
    r.allocationsPerPoint = static_cast<double>(allocationsAfter - allocationsBefore) / n;
    r.steadyAllocationsPerPoint = static_cast<double>(allocationsAfter - allocationsAtWarmUp) / (n - warmUp);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
    std::printf("%zu points every 0.25 m per family, fed point by point\n",
                total);
    double frame = 0;
    double frameCpu = 0;
    for (const Family& f : kFamilies) {
        // The best of three runs: a loaded machine only ever adds time.
        Result r = Run(f, total);
        for (int run = 1; run < 3; ++run) {
            const Result again = Run(f, total);
            if (again.cpuNsPerPoint < r.cpuNsPerPoint)
                r = again;
        }
        std::printf("%-11s constant %2.0f m, extremes %.0f/%2.0f m, waves %2.0f m flags %u, filter %.0f/%.0f:\n"
                    "            %7.1f ns/point (processor %.1f)  allocations %.3f/point (steady %.3f)\n"
                    "            passed on: %zu points, %zu extrema, %zu waves, %zu filtered waves\n",
                    f.name, f.constantLength, f.neighbourhood, f.window, f.maxLength, f.waveFlags, f.filterAmplitude,
                    f.filterLength, r.nsPerPoint, r.cpuNsPerPoint, r.allocationsPerPoint,
                    r.steadyAllocationsPerPoint, r.passed[0], r.passed[1], r.passed[2], r.passed[3]);
        frame += f.perFrame * r.nsPerPoint;
        frameCpu += f.perFrame * r.cpuNsPerPoint;
    }
    std::printf("the five chains of a frame (2 pit, 2 alignment, 1 distortion): %.0f ns (processor %.0f ns), "
                "budget 1500 ns\n",
                frame, frameCpu);
    std::printf("peak resident memory: %ld KB\n", PeakKilobytes());
    return 0;
}
