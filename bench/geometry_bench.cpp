// The geometry detector over a generated ride of 100 km at 0.25 m on one
// core, under "ЦДИ-436/р" and under "ЦП-617" with the gauge read from the
// main channel: a pit, an S-turn of the alignment, a twist of the level, a
// widening or a narrowing of the gauge every 200 to 500 m, a curve of the
// working lines every 2 km (with the sliding means of the unbalanced
// acceleration filled), kilometre posts every 1000 m. The frames of each
// kilometre are made before its timing (means included); only the
// detector's Put, the taking of what it has ready and the end of the ride
// are timed. Prints frames per second by the wall clock and by processor
// time, the deviations released, the allocations per frame, and the peak
// resident memory after 10 km and at the end (flat when a deviation leaves
// 150 m after the car and a curve holds only its frames). The detector reads
// the track situation of a test fixture, whose look-ups are test code: their
// count a frame and their share of the time (timed apart) are printed.
//
//   build/bench/bench/geometry_bench [km]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/fakeshare.h"
#include "bench/resourceusage.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/geometrydetector.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/testing/scopedoptions.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

struct Event {
    double at;
    // 0 pit of the left rail, 1 of the right, 2 S-turn of the alignment, 3
    // twist of the level, 4 widening of the gauge, 5 narrowing
    int kind;
    double length;
    double depth;
};

std::vector<Event> MakeEvents(double length)
{
    std::vector<Event> events;
    uint32_t state = 4711;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    for (double x = 1000; x < length;) {
        const int kind = static_cast<int>(next() % 6);
        const double l = kind < 2 ? 1.5 + next() % 3 : kind == 2 ? 8 + next() % 8 : 5 + next() % 6;
        const double d = kind < 2   ? 8 + next() % 22
                         : kind == 2 ? 8 + next() % 20
                         : kind == 3 ? 8 + next() % 15
                         : kind == 4 ? 10 + next() % 25
                                     : 5 + next() % 10;
        events.push_back({x, kind, l, d});
        x += 2 * l + 200 + next() % 300;
    }
    return events;
}

double Shape(double x, const Event& e)
{
    const double t = (x - e.at) / e.length;
    if (t < 0 || t > 2)
        return 0;
    if (e.kind == 2)
        return e.depth * std::sin(std::numbers::pi * t);
    // The widening is a bump, the others dips.
    const double sign = e.kind == 4 ? 1 : -1;
    return sign * e.depth * (1 - std::cos(std::numbers::pi * t)) / 2;
}

// The curve of every 2 km: transitions of 40 m around a circular part of
// 200 m from 500 m into the stretch, curvature 50 (R = 1000 m), cant 60 mm.
constexpr double kCurveStart = 500, kTransition = 40, kCircular = 200;

double CurveShare(double x)
{
    const double in = x - 2000 * std::floor(x / 2000) - kCurveStart;
    if (in < 0 || in > 2 * kTransition + kCircular)
        return 0;
    if (in < kTransition)
        return in / kTransition;
    if (in > kTransition + kCircular)
        return (2 * kTransition + kCircular - in) / kTransition;
    return 1;
}

void SetCurves(FakeGeometrySituation& g, double km)
{
    for (double base = 0; base < 1000 * (km + 2); base += 2000) {
        const double a = base + kCurveStart;
        g.SetElement(a, a + kTransition, 1, 2, 1, 2);
        g.SetElement(a + kTransition, a + kTransition + kCircular, 1, 3, 1, 3);
        g.SetElement(a + kTransition + kCircular, a + 2 * kTransition + kCircular, 1, 2, 1, 2);
        for (double b : {a, a + kTransition, a + kTransition + kCircular, a + 2 * kTransition + kCircular})
            g.planBreakPoints.push_back(b);
    }
}

struct Result {
    double wall = 0;
    double processor = 0;
    uint64_t allocations = 0;
    std::size_t deviations = 0;
    long peakTenth = 0;
};

Result Run(const std::wstring& instruction, const char* label, double km)
{
    const auto frames = static_cast<std::size_t>(km * 4000);
    const std::vector<Event> events = MakeEvents(1000 + km * 1000 + 1000);
    VGeometryRide ride({.instruction = instruction, .values = {{L"WIDTH_SOURCE", L"стандарт"}}});
    ride.SetSpeeds(VSpeeds(120, 80, 80));
    ride.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80, 80));
    ride.track.Set(&VTrackSituation::GetMinSpeeds, VSpeeds(120, 80, 80));
    SetCurves(ride.geometry, km);
    VGeometryOverstepDetector detector(ride.GeometryContext());
    const auto base = VFrameStream({.startCoord = 1000, .frameStep = 0.25}).Frames(1).front();

    Result r;
    // The fake track situation's look-ups are counted from here.
    ride.track.TakeLookupCost();
    std::size_t e = 0;
    std::vector<std::shared_ptr<VMvParameter>> batch;
    for (std::size_t first = 0; first < frames; first += 4000) {
        // Made before the timing: the frames of one kilometre.
        batch.clear();
        for (std::size_t i = first; i < std::min(frames, first + 4000); ++i) {
            const double x = 1000 + 0.25 * static_cast<double>(i);
            while (e < events.size() && events[e].at + 2 * events[e].length < x)
                ++e;
            double pitLeft = 0.001 * x, pitRight = 0.001 * x, rich = 0.0005 * x, level = 0.0007 * x;
            // A slight slope within each kilometre, never a widening of its own.
            double width = 1520 + 0.0003 * (x - 1000 * std::floor(x / 1000));
            if (e < events.size()) {
                const Event& ev = events[e];
                const double v = Shape(x, ev);
                (ev.kind == 0   ? pitLeft
                 : ev.kind == 1 ? pitRight
                 : ev.kind == 2 ? rich
                 : ev.kind == 3 ? level
                                : width) += v;
            }
            auto f = std::make_shared<VMvParameter>(*base);
            f->absCoord = f->correctedAbsCoord = x;
            auto set = [](VFloatSlot& slot, double value) {
                slot.value = static_cast<float>(value);
                slot.corrupt = slot.corruptIn = false;
            };
            const double share = CurveShare(x);
            set(f->pitLeft, pitLeft);
            set(f->pitRight, pitRight);
            set(f->richLeft, rich + 25 * share);
            set(f->richRight, rich + 25 * share);
            set(f->level, level + 60 * share);
            set(f->width, width);
            set(f->curv, 50 * share + 0.001);
            for (auto slot : {VMvParameter::kAnpCurv, VMvParameter::kAnpMaxCurv})
                set(f->computed[slot], 50 * share);
            for (auto slot : {VMvParameter::kAnpLevel, VMvParameter::kAnpMaxLevel})
                set(f->computed[slot], 60 * share);
            // The sliding means of the level and the plan follow their channels.
            set(f->computed[VMvParameter::kMidLevel], 60 * share);
            set(f->computed[VMvParameter::kMidCurv], 50 * share);
            set(f->computed[VMvParameter::kMidRichLeft], 25 * share);
            set(f->computed[VMvParameter::kMidRichRight], 25 * share);
            batch.push_back(std::move(f));
        }
        const uint64_t allocations = AllocationCount();
        const double cpu = ProcessorSeconds();
        const auto start = Clock::now();
        for (const auto& f : batch) {
            detector.Put(f);
            while (detector.Ready()) {
                ++r.deviations;
                detector.Pop();
            }
        }
        if (first + 4000 >= frames) {
            detector.Finish();
            detector.Flush();
            while (!detector.Empty()) {
                ++r.deviations;
                detector.Pop();
            }
        }
        r.wall += std::chrono::duration<double>(Clock::now() - start).count();
        r.processor += ProcessorSeconds() - cpu;
        r.allocations += AllocationCount() - allocations;
        if (first / 4000 == static_cast<std::size_t>(km / 10))
            r.peakTenth = PeakKilobytes();
    }
    std::printf("%-14s %8.0f frames/s (wall), %8.0f frames/s (processor), %zu deviations, %.3f allocations per "
                "frame, peak %ld kB after %.0f km, %ld kB at the end\n",
                label, static_cast<double>(frames) / r.wall, static_cast<double>(frames) / r.processor,
                r.deviations, static_cast<double>(r.allocations) / static_cast<double>(frames), r.peakTenth, km / 10,
                PeakKilobytes());
    PrintFakeShare(label, ride.track.TakeLookupCost(), frames, r.processor);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    const double km = argc > 1 ? std::strtod(argv[1], nullptr) : 100;
    ScopedOptions options;
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    {
        VGeometryRide ride;
        InstallConditionMakers(std::make_shared<VDetectorConditionMakers>(ride.Context()));
    }
    std::printf("%.0f km, %.0f frames at 0.25 m\n", km, km * 4000);
    Run(L"ЦДИ-436/р", "ЦДИ-436/р", km);
    Run(L"ЦП-617", "ЦП-617", km);
    return 0;
}
