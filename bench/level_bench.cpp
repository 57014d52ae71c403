// The cross-level detectors on a generated ride of 100 km at 0.25 m, on one
// core: a level stretch of degree 1 to 4 (5 to 60 m) or a distortion dip
// every 200 to 500 m, a kilometre post every 1000 m (where the analyser and
// the episode detector are flushed, as the geometry detector does). The
// level analyser under "ЦП-515" and "ЦП-617"; the distortion detector with
// the episode detector, level 75 and level on straight under "ЦДИ-436/р";
// the three per-curve detectors over consecutive 300 m curves (a detector
// each per curve, as the curve assessment makes them) with a level near
// 150 mm. Prints frames per second, the records found, the allocations per
// frame, the most frames the analyser held, and the peak resident memory
// after 10 km and at the end.
//
//   build/bench/bench/level_bench [km]

#include <algorithm>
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
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/level75.h"
#include "calclib/detectors/levelcurve.h"
#include "calclib/detectors/leveldetector.h"
#include "calclib/detectors/leveldetector436.h"
#include "calclib/detectors/levelonstraight.h"
#include "calclib/detectors/testing/leveltesting.h"
#include "calclib/intake/mvparameter.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

struct Event {
    double at;
    bool dip;
    double length;
    double height;
};

std::vector<Event> MakeEvents(double length)
{
    std::vector<Event> events;
    uint32_t state = 4711;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    const double heights[] = {10, 15, 22, 28};
    for (double x = 1000; x < length;) {
        const bool dip = next() % 3 == 0;
        const double l = dip ? 4 + next() % 5 : 5 + next() % 56;
        const double h = dip ? 9 + next() % 12 : heights[next() % 4];
        events.push_back({x, dip, l, h});
        x += 2 * l + 200 + next() % 300;
    }
    return events;
}

double EventAt(double x, const Event& e)
{
    if (e.dip) {
        const double t = (x - e.at) / e.length;
        if (t < 0 || t > 2)
            return 0;
        return -e.height * (1 - std::cos(std::numbers::pi * t)) / 2;
    }
    // A stretch with 1 m ramps.
    const double in = std::min(x - e.at, e.at + e.length - x);
    return in < 0 ? 0 : e.height * std::min(1.0, in);
}

struct Totals {
    double seconds = 0;
    double cpuSeconds = 0;  // the thread's processor time
    uint64_t allocations = 0;
    std::size_t records = 0;
    long peakTenth = 0;
};

// More frames than the analyser holds (a kilometre and 250 m), reused.
constexpr std::size_t kPool = 8192;

// Puts the frames into `put`, calls `post` at every kilometre post, then
// `finish`; each answers the records it took.
Totals Ride(std::size_t frames, const std::vector<Event>& events, double base,
            const std::function<std::size_t(const VFramePtr&)>& put, const std::function<std::size_t()>& post,
            const std::function<std::size_t()>& finish)
{
    static std::vector<VFramePtr> pool;
    if (pool.empty())
        for (std::size_t i = 0; i < kPool; ++i)
            pool.push_back(MakeLevelFrame(0, 0));
    Totals totals;
    std::size_t e = 0;
    const uint64_t before = AllocationCount();
    const auto start = Clock::now();
    const double cpuStart = ThreadProcessorSeconds();
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = 1000 + 0.25 * static_cast<double>(i);
        if (i > 0 && i % 4000 == 0)
            totals.records += post();
        while (e < events.size() && events[e].at + 2 * events[e].length < x)
            ++e;
        double level = base + 0.0007 * std::fmod(x, 1000.0);
        if (e < events.size())
            level += EventAt(x, events[e]);
        VMvParameter& frame = *pool[i % kPool];
        frame.absCoord = frame.correctedAbsCoord = x;
        frame.level.value = static_cast<float>(level);
        frame.computed[VMvParameter::kMidLevel].value = static_cast<float>(level);
        totals.records += put(pool[i % kPool]);
        if (i == frames / 10)
            totals.peakTenth = PeakKilobytes();
    }
    totals.records += finish();
    totals.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    totals.cpuSeconds = ThreadProcessorSeconds() - cpuStart;
    totals.allocations = AllocationCount() - before;
    return totals;
}

// With the share of the fake track situation's look-ups since the last
// print (the run's).
void Print(const char* name, std::size_t frames, const Totals& t, const FakeTrackSituation& track)
{
    std::printf("%-36s %10.0f frames/s, %.3f allocations per frame (%zu records), peak %ld kB after a tenth, "
                "%ld kB at the end\n",
                name, static_cast<double>(frames) / t.seconds,
                static_cast<double>(t.allocations) / static_cast<double>(frames), t.records, t.peakTenth,
                PeakKilobytes());
    PrintFakeShare("", track.TakeLookupCost(), frames, t.cpuSeconds);
}

std::size_t Drain(VDataOut<VOverstepPtr>& stage, bool all)
{
    std::size_t n = 0;
    while (all ? !stage.Empty() : stage.Ready()) {
        stage.Pop();
        ++n;
    }
    return n;
}

using VStage = VDataProcessor<VFramePtr, VOverstepPtr>;

// Stages fed side by side, flushed at the posts (those marked so), finished
// and flushed at the end.
Totals RunStages(std::size_t frames, const std::vector<Event>& events, double base,
                 const std::vector<std::pair<VStage*, bool>>& stages)
{
    return Ride(
        frames, events, base,
        [&](const VFramePtr& f) {
            std::size_t n = 0;
            for (auto& [stage, flushed] : stages) {
                stage->Put(f);
                n += Drain(*stage, false);
            }
            return n;
        },
        [&] {
            std::size_t n = 0;
            for (auto& [stage, flushed] : stages)
                if (flushed) {
                    stage->Flush();
                    n += Drain(*stage, true);
                }
            return n;
        },
        [&] {
            std::size_t n = 0;
            for (auto& [stage, flushed] : stages) {
                stage->Finish();
                stage->Flush();
                n += Drain(*stage, true);
            }
            return n;
        });
}

}  // namespace

int main(int argc, char** argv)
{
    const double km = argc > 1 ? std::strtod(argv[1], nullptr) : 100;
    const auto frames = static_cast<std::size_t>(km * 4000);
    const std::vector<Event> events = MakeEvents(1000 + km * 1000);
    std::printf("%.0f km, %zu frames, %zu events\n", km, frames, events.size());

    for (const wchar_t* instruction : {L"ЦП-515", L"ЦП-617"}) {
        VOptionsSpec spec;
        spec.instruction = instruction;
        VLevelRide ride(spec);
        const VLevelContext context = ride.LevelContext();
        VLevelAnalyser analyser(context);
        std::size_t held = 0;
        const Totals t = Ride(
            frames, events, 0,
            [&](const VFramePtr& f) {
                analyser.Put(f);
                held = std::max(held, analyser.GetHeldFrameCount());
                return Drain(analyser, false);
            },
            [&] {
                analyser.Flush();
                return Drain(analyser, true);
            },
            [&] {
                analyser.Finish();
                analyser.Flush();
                return Drain(analyser, true);
            });
        Print(instruction == std::wstring(L"ЦП-515") ? "level analyser, \"ЦП-515\"" : "level analyser, \"ЦП-617\"",
              frames, t, ride.track);
        std::printf("    most frames held %zu, kept distortions at the end %zu\n", held,
                    analyser.GetKeptDistortionCount());
    }

    VLevelRide ride;
    const VLevelContext context = ride.LevelContext();
    InstallConditionMakers(std::make_shared<VDetectorConditionMakers>(context));
    {
        VDistortionOverstepDetector distortions(context);
        VLevelOverstepDetector436 episodes(context);
        ride.track.TakeLookupCost();
        Print("distortion and episode, \"ЦДИ-436/р\"", frames,
              RunStages(frames, events, 0, {{&distortions, false}, {&episodes, true}}), ride.track);
    }
    {
        VLevelOverstepDetector436 episodes(context);
        Print("episode alone", frames, RunStages(frames, events, 0, {{&episodes, true}}), ride.track);
    }
    {
        // On a switch without a measured place all along.
        VLevelRide onSwitch;
        onSwitch.levels.switches.push_back({VInterval(0, 1e9, true, true), false});
        VLevel75OverstepDetector level75(onSwitch.LevelContext());
        onSwitch.track.TakeLookupCost();
        Print("level 75", frames, RunStages(frames, events, 60, {{&level75, false}}), onSwitch.track);
    }
    {
        VLevelOnStraightOverstepDetector onStraight(context);
        ride.track.TakeLookupCost();
        Print("level on straight", frames, RunStages(frames, events, 0, {{&onStraight, false}}), ride.track);
    }
    {
        // A new set of three per 300 m curve.
        std::unique_ptr<VLevel150OverstepDetector> level150;
        std::unique_ptr<VPassportLevelOverstepDetector> passport;
        std::unique_ptr<VReverseLevelOverstepDetector> reverse;
        std::size_t n = 0;
        auto finishCurve = [&] {
            std::size_t taken = 0;
            if (level150) {
                for (VStage* stage : {static_cast<VStage*>(level150.get()), static_cast<VStage*>(passport.get()),
                                      static_cast<VStage*>(reverse.get())}) {
                    stage->Flush();
                    taken += Drain(*stage, true);
                }
            }
            level150 = std::make_unique<VLevel150OverstepDetector>(context);
            passport = std::make_unique<VPassportLevelOverstepDetector>(context);
            reverse = std::make_unique<VReverseLevelOverstepDetector>(context);
            return taken;
        };
        finishCurve();
        const Totals t = Ride(
            frames, events, 140,
            [&](const VFramePtr& f) {
                const std::size_t taken = ++n % 1200 == 0 ? finishCurve() : 0;
                level150->Put(f);
                passport->Put(f);
                reverse->Put(f);
                return taken;
            },
            [] { return std::size_t{0}; }, [&] { return finishCurve(); });
        Print("three curve detectors, 300 m curves", frames, t, ride.track);
    }
    return 0;
}
