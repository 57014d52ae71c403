// The pit, alignment and distortion detectors on a generated ride of 100 km
// at 0.25 m, on one core: a dip of both rails, an S-turn of the alignment or
// a twist of the level every 200 to 500 m, some of them in clusters of three
// a few metres apart. Each detector alone, then the five together with the
// groups and the combinations behind them. Prints frames per second, the
// allocations per frame (the records made allocate; the rest should not),
// the records found, and the peak resident memory after 10 km and at the end
// (flat when the stages keep only what their rules hold). Last, the five
// with their groups on the same ride with every irregularity below the
// norms: no record, and after the first tenth (the stages' buffers grown)
// no allocation.
//
//   build/bench/bench/wavedetectors_bench [km]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/fakeshare.h"
#include "bench/resourceusage.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/combinations.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/groups.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/rich.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/intake/mvparameter.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

struct Event {
    double at;
    int kind;  // 0 dip of both rails, 1 S-turn of the alignment, 2 twist of the level
    double length;
    double depth;
};

// quiet: the same irregularities 1.5 to 3 mm deep, below every degree: their
// waves go through every stage and the checks, and no record is made.
std::vector<Event> MakeEvents(double length, bool quiet = false)
{
    std::vector<Event> events;
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    for (double x = 1000; x < length;) {
        const int kind = static_cast<int>(next() % 3);
        const int count = next() % 5 == 0 ? 3 : 1;
        for (int i = 0; i < count; ++i) {
            const double l = kind == 0 ? 2 + next() % 3 : kind == 1 ? 8 + next() % 8 : 5 + next() % 6;
            const double d = kind == 0 ? 10 + next() % 20 : kind == 1 ? 8 + next() % 20 : 8 + next() % 15;
            events.push_back({x, kind, l, quiet ? 1.5 + std::fmod(d, 1.5) : d});
            x += 2 * l + 3;
        }
        x += 200 + next() % 300;
    }
    return events;
}

double DipAt(double x, const Event& e)
{
    const double t = (x - e.at) / e.length;
    if (t < 0 || t > 2)
        return 0;
    if (e.kind == 1)
        return e.depth * std::sin(std::numbers::pi * t);
    return -e.depth * (1 - std::cos(std::numbers::pi * t)) / 2;
}

struct Totals {
    double seconds = 0;
    double cpuSeconds = 0;  // the thread's processor time
    uint64_t allocations = 0;
    uint64_t allocationsTenth = 0;  // those of the first tenth of the ride
    std::size_t records = 0;
    long peakTenth = 0;
};

// Puts the frames of the ride into `put`, then calls `finish`.
Totals Ride(std::size_t frames, const std::vector<Event>& events, const std::function<std::size_t(const VFramePtr&)>& put,
            const std::function<std::size_t()>& finish)
{
    std::vector<VFramePtr> pool;
    const auto base = VFrameStream({.startCoord = 1000, .frameStep = 0.25}).Frames(1).front();
    for (int i = 0; i < 64; ++i)
        pool.push_back(std::make_shared<VMvParameter>(*base));
    Totals totals;
    std::size_t e = 0;
    const uint64_t before = AllocationCount();
    const auto start = Clock::now();
    const double cpuStart = ThreadProcessorSeconds();
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = 1000 + 0.25 * static_cast<double>(i);
        while (e < events.size() && events[e].at + 2 * events[e].length < x)
            ++e;
        double pit = 0.001 * x;
        double rich = 0.0005 * x;
        double level = 0.0007 * x;
        if (e < events.size()) {
            const double v = DipAt(x, events[e]);
            (events[e].kind == 0 ? pit : events[e].kind == 1 ? rich : level) += v;
        }
        VMvParameter& frame = *pool[i & 63];
        frame.absCoord = frame.correctedAbsCoord = x;
        for (VFloatSlot* slot : {&frame.pitLeft, &frame.pitRight}) {
            slot->value = static_cast<float>(pit);
            slot->corrupt = slot->corruptIn = false;
        }
        for (VFloatSlot* slot : {&frame.richLeft, &frame.richRight}) {
            slot->value = static_cast<float>(rich);
            slot->corrupt = slot->corruptIn = false;
        }
        frame.level.value = static_cast<float>(level);
        frame.level.corrupt = frame.level.corruptIn = false;
        totals.records += put(pool[i & 63]);
        if (i == frames / 10) {
            totals.peakTenth = PeakKilobytes();
            totals.allocationsTenth = AllocationCount() - before;
        }
    }
    totals.records += finish();
    totals.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    totals.cpuSeconds = ThreadProcessorSeconds() - cpuStart;
    totals.allocations = AllocationCount() - before;
    return totals;
}

void Print(const char* name, std::size_t frames, const Totals& t)
{
    std::printf("%-28s %10.0f frames/s, %.4f allocations per frame (%llu after the first tenth; %zu records), "
                "peak %ld kB after a tenth, %ld kB at the end\n",
                name, static_cast<double>(frames) / t.seconds,
                static_cast<double>(t.allocations) / static_cast<double>(frames),
                static_cast<unsigned long long>(t.allocations - t.allocationsTenth), t.records, t.peakTenth,
                PeakKilobytes());
}

std::size_t Drain(VDataOut<VOverstepPtr>& stage, bool all, const std::function<void(const VOverstepPtr&)>& to)
{
    std::size_t n = 0;
    while (all ? !stage.Empty() : stage.Ready()) {
        if (to)
            to(stage.Front());
        stage.Pop();
        ++n;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    const double km = argc > 1 ? std::strtod(argv[1], nullptr) : 100;
    const auto frames = static_cast<std::size_t>(km * 4000);
    const std::vector<Event> events = MakeEvents(1000 + km * 1000);
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(160, 90, 90));
    const VWaveContext context = ride.Context();
    InstallConditionMakers(std::make_shared<VDetectorConditionMakers>(context));
    std::printf("%.0f km, %zu frames, %zu events\n", km, frames, events.size());

    auto alone = [&](const char* name, std::unique_ptr<VWaveOverstepDetector> detector) {
        ride.track.TakeLookupCost();
        const Totals t = Ride(
            frames, events,
            [&](const VFramePtr& f) {
                detector->Put(f);
                return Drain(*detector, false, {});
            },
            [&] {
                detector->Finish();
                return Drain(*detector, true, {});
            });
        Print(name, frames, t);
        PrintFakeShare("", ride.track.TakeLookupCost(), frames, t.cpuSeconds);
    };
    alone("pit, left", std::make_unique<VPitOverstepDetector>(-1, context));
    alone("pit, right", std::make_unique<VPitOverstepDetector>(1, context));
    alone("alignment, left", std::make_unique<VRichOverstepDetector>(-1, context));
    alone("alignment, right", std::make_unique<VRichOverstepDetector>(1, context));
    alone("distortion", std::make_unique<VDistortionOverstepDetector>(context));

    // Fresh detectors for each ride, as a ride builds them.
    auto runAll = [&](const char* name, const std::vector<Event>& rideEvents) {
        auto detectors = MakeWaveDetectors(context);
        auto second = MakeWaveSecondStage(context);
        std::size_t groups = 0;
        ride.track.TakeLookupCost();
        auto pass = [&](const VOverstepPtr& o) {
            for (auto& stage : second) {
                stage->Put(o);
                groups += Drain(*stage, true, {});
            }
        };
        const Totals all = Ride(
            frames, rideEvents,
            [&](const VFramePtr& f) {
                std::size_t n = 0;
                for (auto& d : detectors) {
                    d->Put(f);
                    n += Drain(*d, false, pass);
                }
                return n;
            },
            [&] {
                std::size_t n = 0;
                for (auto& d : detectors) {
                    d->Finish();
                    n += Drain(*d, true, pass);
                }
                for (auto& stage : second) {
                    stage->Flush();
                    groups += Drain(*stage, true, {});
                }
                return n;
            });
        Print(name, frames, all);
        PrintFakeShare("", ride.track.TakeLookupCost(), frames, all.cpuSeconds);
        std::printf("groups and pairs restricting speed: %zu\n", groups);
    };
    runAll("all five, groups, pairs", events);
    // Only the records allocate: a ride whose waves all stay below the
    // norms makes none and should not allocate at all.
    runAll("all five, nothing to find", MakeEvents(1000 + km * 1000, true));
    return 0;
}
