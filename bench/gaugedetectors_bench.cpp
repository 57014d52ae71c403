// The gauge detectors on a generated ride of 100 km at 0.25 m, on one core:
// a widening, a narrowing or a steep run-off every 200 to 500 m (plateaus of
// 3 to 20 m reached by ramps of 1 to 6 mm/m), in curves of 600 m with a
// side-wear norm every 3 km, the gauge norm changing in every other one,
// and the front gauge 3 to 8 mm off the main one here and there. Each
// detector alone, then each instruction variant's set together (the widening,
// narrowing and run-off detectors of "ЦДИ-436/р" or of "ЦП-617", with the
// transition, width-difference and both express detectors), last the set
// over the same ride without its events. Prints frames per second by the
// wall clock and by the thread's processor time, the allocations per frame
// (the records made allocate, with their points taken over from the run
// finders; the rest should not), the records found, and the peak resident
// memory after a tenth of the ride and at the end (flat when the stages keep
// only what their rules hold).
//
//   build/bench/bench/gaugedetectors_bench [km]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/fakeshare.h"
#include "bench/resourceusage.h"
#include "calclib/detectors/gaugedetectors.h"
#include "calclib/detectors/gaugeexpress.h"
#include "calclib/detectors/gaugerunoff.h"
#include "calclib/detectors/testing/gaugetesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/detecttables.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;
using VFrame = std::shared_ptr<VMvParameter>;
using VStage = VDataProcessor<VFrame, VOverstepPtr>;

struct Event {
    double at;
    double length;  // of the plateau
    double ramp;    // of each ramp
    double height;  // mm above (below) the norm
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
        const int kind = static_cast<int>(next() % 3);
        Event e{x, 3.0 + next() % 18, 0, 0};
        if (kind == 0) {
            e.height = 10 + next() % 25;
            e.ramp = e.height / (1 + next() % 3);
        } else if (kind == 1) {
            e.height = -(4.0 + next() % 10);
            e.ramp = -e.height / (1 + next() % 3);
        } else {
            e.height = 8 + next() % 10;
            e.ramp = e.height / (3 + next() % 4);
        }
        events.push_back(e);
        x += e.length + 2 * e.ramp + 200 + next() % 300;
    }
    return events;
}

double GaugeAt(double x, const Event& e)
{
    const double t = x - e.at;
    if (t < 0 || t > e.length + 2 * e.ramp)
        return 0;
    if (t < e.ramp)
        return e.height * t / e.ramp;
    if (t > e.ramp + e.length)
        return e.height * (e.length + 2 * e.ramp - t) / e.ramp;
    return e.height;
}

// The way of the ride, answered by arithmetic as the ride's situation
// answers from its picture without a search (the fake's general look-ups
// would be measured instead of the detectors): 120/80 everywhere; from
// 2 km on, every 3 km, a curve of 600 m over 500 m with a side-wear norm
// of 4 mm, the gauge norm 1530 in every other one, where the norm line
// changes; no frog zones.
class VBenchSituation final : public FakeRideSituation {
public:
    const VSpeeds& GetSpeeds(double) const override { return speeds_; }
    double GetCurveRadius(double x) const override { return InCurve(x) ? 600 : 50000; }
    double GetZeroLineRadius(double x) const override { return InCurve(x) ? 600 : 5000; }
    double GetWearNorm(double x) const override { return InCurve(x) ? 4 : 0; }
    double GetMaxNormWidth(double x) const override { return Norm(x); }
    double GetMinNormWidth(double x) const override { return Norm(x); }
    bool IsGauge1520OnSpala(double) const override { return false; }
    int GetNormWidthElementKind(double x) const override { return InCurve(x) ? (Norm(x) == 1530 ? 4 : 3) : 0; }
    bool IsOutsideFrogZone(double) const override { return true; }
    bool IsOutsideFrogZone(const VInterval&) const override { return true; }

private:
    static bool InCurve(double x) { return x >= 2000 && std::fmod(x - 2000, 3000) < 500; }
    static double Norm(double x) { return InCurve(x) && static_cast<int64_t>((x - 2000) / 3000) % 2 ? 1530 : 1520; }

    VSpeeds speeds_ = VSpeeds(120, 80);
};

struct Totals {
    double seconds = 0;
    double cpuSeconds = 0;
    uint64_t allocations = 0;
    std::size_t records = 0;
    long peakTenth = 0;
};

Totals Ride(std::size_t frames, const std::vector<Event>& events, const std::vector<VStage*>& stages, bool finish)
{
    std::vector<VFrame> pool;
    const VGaugeFrames base = GaugeFrames(Constant(1520), 1000, 1000);
    for (int i = 0; i < 64; ++i)
        pool.push_back(std::make_shared<VMvParameter>(*base.front()));
    Totals totals;
    std::size_t e = 0;
    const uint64_t before = AllocationCount();
    const auto start = Clock::now();
    const double cpuStart = ThreadProcessorSeconds();
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = 1000 + 0.25 * static_cast<double>(i);
        while (e < events.size() && events[e].at + events[e].length + 2 * events[e].ramp < x)
            ++e;
        // A slight wave keeps the gauge from looking constant.
        double gauge = 1520 + 0.3 * std::sin(x / 7);
        if (e < events.size())
            gauge += GaugeAt(x, events[e]);
        VMvParameter& frame = *pool[i & 63];
        frame.absCoord = frame.correctedAbsCoord = x;
        frame.width.value = static_cast<float>(gauge);
        frame.width.corrupt = frame.width.corruptIn = false;
        const double off = std::fmod(x, 1700) < 12 ? 3 + std::fmod(x, 6) : 0;
        for (size_t slot : {VMvParameter::kMidWidth, VMvParameter::kMidWidthFront, VMvParameter::kMidWidthBack}) {
            frame.computed[slot].value = static_cast<float>(gauge + (slot == VMvParameter::kMidWidthFront ? off : 0));
            frame.computed[slot].corrupt = frame.computed[slot].corruptIn = false;
        }
        for (VStage* stage : stages) {
            stage->Put(pool[i & 63]);
            while (stage->Ready()) {
                stage->Pop();
                ++totals.records;
            }
        }
        if (i == frames / 10)
            totals.peakTenth = PeakKilobytes();
    }
    for (VStage* stage : stages) {
        stage->Flush();
        if (finish)
            stage->Finish();
        while (!stage->Empty()) {
            stage->Pop();
            ++totals.records;
        }
    }
    totals.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    totals.cpuSeconds = ThreadProcessorSeconds() - cpuStart;
    totals.allocations = AllocationCount() - before;
    return totals;
}

void Print(const char* name, std::size_t frames, const Totals& t)
{
    std::printf("%-20s %9.0f frames/s (%9.0f by processor time), %.3f allocations per frame (%zu records), "
                "peak %ld kB after a tenth, %ld kB at the end\n",
                name, static_cast<double>(frames) / t.seconds, static_cast<double>(frames) / t.cpuSeconds,
                static_cast<double>(t.allocations) / static_cast<double>(frames), t.records, t.peakTenth,
                PeakKilobytes());
}

void RunVariant(const std::wstring& instruction, const char* label, double km)
{
    const auto frames = static_cast<std::size_t>(km * 4000);
    const std::vector<Event> events = MakeEvents(1000 + km * 1000);
    InstallDetectTables();
    VBenchSituation situation;
    VOptionsSpec spec;
    spec.instruction = instruction;
    spec.values = {{L"WIDTH_SOURCE", L"стандарт"}};
    const VGaugeContext c = MakeGaugeContext(MakeTestRideContext(situation, spec), VGaugeTuning());
    const bool cdi = c.IsCdi436();
    auto make = [&](int which) -> std::unique_ptr<VStage> {
        switch (which) {
        case 0:
            return cdi ? std::unique_ptr<VStage>(std::make_unique<VWidenOverstepDetector436>(c))
                       : std::make_unique<VWidenOverstepDetector>(c);
        case 1:
            return cdi ? std::unique_ptr<VStage>(std::make_unique<VNarrowOverstepDetector436>(c))
                       : std::make_unique<VNarrowOverstepDetector>(c);
        case 2:
            return cdi ? std::unique_ptr<VStage>(std::make_unique<VOtvodWidthOverstepDetector436>(c))
                       : std::make_unique<VOtvodWidthOverstepDetector>(c);
        case 3:
            return std::make_unique<VTransitionWidthOverstepDetector>(c);
        case 4:
            return std::make_unique<VDiffWidthOverstepDetector>(c);
        case 5:
            return std::make_unique<VWidenExpressDetector>(c, MakeWidenExpressCondition(*c.options));
        default:
            return std::make_unique<VNarrowExpressDetector>(c, MakeNarrowExpressCondition(*c.options));
        }
    };
    const char* names[] = {"widening", "narrowing", "run-off", "transition width", "width difference",
                           "express widening", "express narrowing"};
    // Each run with the share of the fake track situation's look-ups that
    // the bench's own situation does not answer itself.
    const auto run = [&](const char* name, const std::vector<Event>& ridden, const std::vector<VStage*>& stages) {
        situation.TakeLookupCost();
        const Totals t = Ride(frames, ridden, stages, true);
        Print(name, frames, t);
        PrintFakeShare("", situation.TakeLookupCost(), frames, t.cpuSeconds);
    };
    std::printf("%s: %.0f km, %zu frames, %zu events\n", label, km, frames, events.size());
    for (int which = 0; which < 7; ++which) {
        auto stage = make(which);
        run(names[which], events, {stage.get()});
    }
    std::vector<std::unique_ptr<VStage>> set;
    std::vector<VStage*> stages;
    for (int which = 0; which < 7; ++which) {
        set.push_back(make(which));
        stages.push_back(set.back().get());
    }
    run("the whole set", events, stages);
    // The same ride without its events: what the frames cost with little to
    // record (only the curves of the 1530 mm norm narrow the 1520 mm gauge,
    // which "ЦДИ-436/р" records); without records, no allocation.
    set.clear();
    stages.clear();
    for (int which = 0; which < 7; ++which) {
        set.push_back(make(which));
        stages.push_back(set.back().get());
    }
    run("set, no events", {}, stages);
}

}  // namespace

int main(int argc, char** argv)
{
    const double km = argc > 1 ? std::strtod(argv[1], nullptr) : 100;
    RunVariant(L"ЦДИ-436/р", "\"ЦДИ-436/р\"", km);
    RunVariant(L"ЦП-617", "\"ЦП-617\"", km);
    return 0;
}
