// The side-wear, rail-gap, canting, NPK and profile detectors on a
// generated ride of 100 km at 0.25 m, on one core: curves of 600 m every
// 2 km with side wear on the outer rail (above the limits in some), a gap
// every 25 m on each rail (some wide, some closed in the cold), runs of
// canting and NPK out of tolerance, and bumps of the gradient that the
// profile calculator turns into profile unevenness. Each detector alone,
// then all of them. Prints frames per second, the allocations per frame
// (the records made allocate; the rest should not), the records found, and
// the peak resident memory after 10 km and at the end (flat when the
// stages keep only what their rules hold).
//
//   build/bench/bench/extraparams_bench [km]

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
#include "calclib/detectors/canting.h"
#include "calclib/detectors/profile.h"
#include "calclib/detectors/testing/extratesting.h"
#include "calclib/detectors/wear.h"
#include "calclib/detectors/zazor.h"
#include "calclib/intake/mvparameter.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;
using Stage = VDataProcessor<VFramePtr, VOverstepPtr>;

bool InCurve(double x)
{
    return std::fmod(x, 2000) >= 1000 && std::fmod(x, 2000) < 1600;
}

// The frame's measured values at x.
void Fill(VMvParameter& f, double x)
{
    f.absCoord = f.boundAbsCoord = f.correctedAbsCoord = x;
    const bool curve = InCurve(x);
    f.curveSide = curve ? 1 : 0;
    const double inCurve = std::fmod(x, 2000) - 1000;
    // Wear on the outer rail: 10 mm, 22 mm over 20 m of every third curve,
    // 16 mm over 30 m of the others.
    double wear = curve ? 10 : 2;
    if (curve && inCurve > 200 && inCurve < 220 && std::fmod(x, 6000) < 2000)
        wear = 22;
    else if (curve && inCurve > 300 && inCurve < 330)
        wear = 16;
    SetSlot(f.ppr.iznIntLeft, wear);
    SetSlot(f.ppr.iznIntRight, curve ? 4 : 2);
    // A gap every 25 m: 8 mm, 32 mm every 37th joint, a series of four
    // closed gaps every 5 km.
    const double joint = std::fmod(x, 25);
    double gap = -1;
    if (joint == 0) {
        const auto index = static_cast<long>(x / 25);
        gap = index % 37 == 0 ? 32 : std::fmod(x, 5000) < 100 ? 0 : 8;
    }
    SetSlot(f.zazorLeft, gap);
    SetSlot(f.zazorRight, gap == 32 ? 27 : gap);
    SetSlot(f.tempLeft, 10);
    SetSlot(f.tempRight, 10);
    // Canting 5 (within tolerance), 12 over 6 m every 700 m; NPK 4, 1 over
    // 3 m every 900 m.
    SetSlot(f.ppr.podLeft, std::fmod(x, 700) < 6 ? 12 : 5);
    SetSlot(f.ppr.podRight, 5);
    SetSlot(f.ppr.nakLeft, 4);
    SetSlot(f.ppr.nakRight, std::fmod(x, 900) < 3 ? 1 : 4);
    // A gradient swinging by 2 per mille over 500 m with a bump every 400 m.
    const double bump = std::fmod(x, 400);
    SetSlot(f.gradient, 2 * std::sin(std::numbers::pi * x / 250) +
                            (bump < 20 ? 12 * std::sin(std::numbers::pi * bump / 10) : 0));
    SetSlot(f.level, curve ? 100 : 0);
}

struct Totals {
    double seconds = 0;
    double cpuSeconds = 0;  // the thread's processor time
    uint64_t allocations = 0;
    std::size_t records = 0;
    long peakTenth = 0;
};

std::size_t Drain(VDataOut<VOverstepPtr>& stage, bool all)
{
    std::size_t n = 0;
    while (all ? !stage.Empty() : stage.Ready()) {
        stage.Pop();
        ++n;
    }
    return n;
}

// The profile's sliding mean the chain's mean stage would write: a running
// mean of about 50 m.
struct ProfileMean {
    double mean = 0;
    bool started = false;
    void Update(VMvParameter& f)
    {
        const double p = f.computed[VMvParameter::kProfile].value;
        mean = started ? mean + (p - mean) / 200 : p;
        started = true;
        f.computed[VMvParameter::kMidProfile].value = static_cast<float>(mean);
        f.computed[VMvParameter::kMidProfile].corrupt = false;
    }
};

// The ride through the stages; with a calculator the frames pass it first
// and reach the stages as it lets them go.
Totals Ride(std::size_t frames, std::vector<Stage*> stages, VProfileCalculator* calculator)
{
    std::vector<VFramePtr> pool;
    for (int i = 0; i < 64; ++i)
        pool.push_back(std::make_shared<VMvParameter>());
    ProfileMean mean;
    Totals totals;
    auto feed = [&](const VFramePtr& f) {
        for (Stage* s : stages) {
            s->Put(f);
            totals.records += Drain(*s, false);
        }
    };
    const uint64_t before = AllocationCount();
    const auto start = Clock::now();
    const double cpuStart = ThreadProcessorSeconds();
    for (std::size_t i = 0; i < frames; ++i) {
        const VFramePtr& frame = pool[i & 63];
        Fill(*frame, 1000 + 0.25 * static_cast<double>(i));
        if (calculator) {
            calculator->Put(frame);
            while (calculator->Ready()) {
                const VFramePtr f = calculator->TakeFront();
                mean.Update(*f);
                feed(f);
            }
        } else {
            feed(frame);
        }
        if (i == frames / 10)
            totals.peakTenth = PeakKilobytes();
    }
    if (calculator) {
        calculator->Flush();
        while (!calculator->Empty()) {
            const VFramePtr f = calculator->TakeFront();
            mean.Update(*f);
            feed(f);
        }
    }
    for (Stage* s : stages) {
        s->Flush();
        s->Finish();
        totals.records += Drain(*s, true);
    }
    totals.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    totals.cpuSeconds = ThreadProcessorSeconds() - cpuStart;
    totals.allocations = AllocationCount() - before;
    return totals;
}

void Print(const char* name, std::size_t frames, const Totals& t)
{
    std::printf("%-26s %11.0f frames/s, %.4f allocations per frame (%zu records), peak %ld kB after a tenth, "
                "%ld kB at the end\n",
                name, static_cast<double>(frames) / t.seconds,
                static_cast<double>(t.allocations) / static_cast<double>(frames), t.records, t.peakTenth,
                PeakKilobytes());
}

}  // namespace

int main(int argc, char** argv)
{
    const double km = argc > 1 ? std::strtod(argv[1], nullptr) : 100;
    const auto frames = static_cast<std::size_t>(km * 4000);
    VExtraRide ride({.instruction = L"ЦП-617"});
    for (double x = 1000; x < 1000 + km * 1000 + 2000; x += 2000) {
        const VInterval curve(x, x + 600, true, false);
        ride.track.Set(&VTrackSituation::GetCurveRadius, 500.0, curve);
        ride.track.Set(&VTrackSituation::GetCurveSide, 1, curve);
        ride.track.Set(&VTrackSituation::GetLevelZero, 100.0, curve);
    }
    for (double x = 5000; x < 1000 + km * 1000; x += 20000)
        ride.AddObject(FakeObjectKind::Switch, x, x + 30);
    ride.tuning.enableControlCanting = true;
    const VExtraContext context = ride.Context();
    std::printf("%.0f km, %zu frames\n", km, frames);

    // Each run with the share of the fake track situation's look-ups in it.
    auto run = [&](const char* name, std::vector<Stage*> stages, VProfileCalculator* calculator) {
        ride.track.TakeLookupCost();
        const Totals t = Ride(frames, std::move(stages), calculator);
        Print(name, frames, t);
        PrintFakeShare("", ride.track.TakeLookupCost(), frames, t.cpuSeconds);
    };
    auto alone = [&](const char* name, std::unique_ptr<Stage> stage) { run(name, {stage.get()}, nullptr); };
    alone("side wear", std::make_unique<VWearOverstepDetector>(context));
    alone("express wear, left", std::make_unique<VWearExpressDetector>(-1, context));
    alone("rail gaps, left", std::make_unique<VZazorOverstepDetector>(-1, context));
    alone("closed gaps, left", std::make_unique<VZeroZazorOverstepDetector>(-1, context));
    alone("express gaps, left", std::make_unique<VZazorExpressDetector>(-1, context));
    alone("canting, left", std::make_unique<VCantingOverstepDetector>(-1, context));
    alone("NPK, right", std::make_unique<VNPKOverstepDetector>(1, context));
    {
        VProfileCalculator calculator(context);
        run("profile calculator", {}, &calculator);
    }
    {
        VProfileCalculator calculator(context);
        VProfileOverstepDetector detector(context);
        run("profile (with calculator)", {&detector}, &calculator);
    }

    std::vector<std::unique_ptr<Stage>> all;
    all.push_back(std::make_unique<VWearOverstepDetector>(context));
    for (int side : {-1, 1}) {
        all.push_back(std::make_unique<VWearExpressDetector>(side, context));
        all.push_back(std::make_unique<VZazorOverstepDetector>(side, context));
        all.push_back(std::make_unique<VZeroZazorOverstepDetector>(side, context));
        all.push_back(std::make_unique<VZazorExpressDetector>(side, context));
        all.push_back(std::make_unique<VCantingOverstepDetector>(side, context));
        all.push_back(std::make_unique<VNPKOverstepDetector>(side, context));
    }
    all.push_back(std::make_unique<VProfileOverstepDetector>(context));
    std::vector<Stage*> stages;
    for (auto& s : all)
        stages.push_back(s.get());
    VProfileCalculator calculator(context);
    run("all 14 and the calculator", stages, &calculator);
    return 0;
}
