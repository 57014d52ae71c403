// The kilometre pipeline and the additional-parameter, service and express
// detectors on a generated ride of 100 km at 0.25 m, on one core: a rail gap
// every 25 m on each rail, wear, canting and profile defects, a gauge and a
// level control area of 50 m every 10 km, and 10 000 geometry deviations (one
// every 10 m) put into the kilometre stage beside the frames. The frames go
// through the three top detectors and the kilometre stage, whose records the
// rater rates and the report stage collects (its workbooks, written when it
// is destroyed, are not timed). Prints frames per second of all together and
// of each alone (by the wall clock and by the processor time, which a
// loaded machine distorts less), allocations per frame, the records found,
// and the peak resident memory after 10 km and at the end.
//
// The track situation is the tests' fake, with the queries that every frame
// asks (kilometre index, direction, control areas, plan sign, speeds, curve
// side, level zero, wear correction) answered by arithmetic or constants,
// as the real situation's indexed look-ups do.
//
//   build/bench/bench/kmpipeline_bench [km]

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detectors/kmprocessor.h"
#include "calclib/detectors/topdetectors.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstepreportxlsx.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

// Kilometre n over [1000 (n - 1), 1000 n); control areas of kind 0 and 1
// over [10000 k, 10000 k + 50].
class BenchSituation : public FakeRideSituation {
public:
    uint64_t GetKmDivisionIndex(double x) const override { return static_cast<uint64_t>(KmOf(x)); }
    int32_t GetKmNum(double x) const override { return KmOf(x); }
    bool IsInDirection(double) const override { return true; }
    int GetPassportPlanSign(double) const override { return 0; }
    bool IsCheckSection(int, double x) const override { return x > 0 && std::fmod(x, 10000.0) <= 50; }
    // Straight track at 120/80 km/h everywhere; the control areas' passport.
    const VSpeeds& GetSpeeds(double) const override { return kSpeeds; }
    const VSpeeds& GetPkSpeeds(double) const override { return kSpeeds; }
    VSpeeds GetMaxSpeeds(double, double) const override { return kSpeeds; }
    int32_t GetCurveSide(double) const override { return 0; }
    double GetLevelZero(double) const override { return 0; }
    double GetRailWearCorrection(double) const override { return 0; }
    float GetCheckSectionMoWidth(int, double) const override { return 1520.0f; }
    float GetCheckSectionSkoWidth(int, double) const override { return 1.0f; }

private:
    inline static const VSpeeds kSpeeds{120, 80};

    static int32_t KmOf(double x) { return static_cast<int32_t>(std::floor(x / 1000)) + 1; }
};

void FillFrame(VMvParameter& f, double x)
{
    auto sound = [](VConstantValueCheck<float>& slot, double v) {
        slot.value = static_cast<float>(v);
        slot.corrupt = slot.corruptIn = false;
    };
    f.absCoord = f.correctedAbsCoord = x;
    const double wave = std::sin(x / 7.0);
    sound(f.width, 1520 + 2 * wave);
    sound(f.widthFront, 1519 + 2 * wave);
    sound(f.widthBack, 1521 + 2 * wave);
    sound(f.ppr.width, 1520.5 + 2 * wave);
    sound(f.level, 3 * wave);
    // A gap every 25 m, wear and canting defects every 700 m, a profile
    // step every 900 m.
    const double inGap = std::fmod(x, 25.0);
    sound(f.zazorLeft, inGap < 0.3 ? 12 : -1);
    sound(f.zazorRight, inGap < 0.3 ? 14 : -1);
    const bool worn = std::fmod(x, 700.0) < 20;
    sound(f.ppr.iznIntLeft, worn ? 20 : 4);
    sound(f.ppr.iznIntRight, worn ? 17 : 4);
    // Canting 12 over 6 m every 700 m (5 within tolerance), NPK 1 over 3 m
    // every 900 m (4 within).
    sound(f.ppr.podLeft, std::fmod(x, 700.0) < 6 ? 12 : 5);
    sound(f.ppr.podRight, 5);
    sound(f.ppr.nakLeft, 4);
    sound(f.ppr.nakRight, std::fmod(x, 900.0) < 3 ? 1 : 4);
    sound(f.gradient, std::fmod(x, 900.0) < 30 ? 12 : 1);
}

struct Totals {
    double seconds = 0;
    double cpuSeconds = 0;
    uint64_t allocations = 0;
    std::size_t records = 0;
    std::size_t kilometres = 0;
    long peakTenth = 0;
};

using VStage = VDataProcessor<VFramePtr, VOverstepPtr>;

std::size_t Drain(VDataOut<VOverstepPtr>& stage, bool all)
{
    std::size_t n = 0;
    while (all ? !stage.Empty() : stage.Ready()) {
        stage.Pop();
        ++n;
    }
    return n;
}

// More frames than three kilometres hold, reused.
constexpr std::size_t kPool = 16384;

struct Pipeline {
    std::vector<VStage*> detectors;
    VMVKmProcessor* kms = nullptr;
    VKmRater* rater = nullptr;
    VOverstepReportXLSX* report = nullptr;
    bool deviations = false;
};

std::size_t MoveKilometres(Pipeline& p, bool all)
{
    std::size_t n = 0;
    while (all ? !p.kms->Empty() : p.kms->Ready()) {
        p.rater->Put(p.kms->TakeFront());
        while (!p.rater->Empty()) {
            if (p.report)
                p.report->Put(p.rater->Front());
            p.rater->Pop();
            ++n;
        }
    }
    return n;
}

Totals Run(std::size_t frames, Pipeline& p)
{
    static std::vector<VFramePtr> pool;
    if (pool.empty())
        for (std::size_t i = 0; i < kPool; ++i)
            pool.push_back(std::make_shared<VMvParameter>());
    // The geometry deviations, one every 10 m, made before the clock runs.
    std::vector<VOverstepPtr> deviations;
    if (p.deviations)
        for (std::size_t i = 20; i < frames; i += 40) {
            const double x = 0.25 * static_cast<double>(i);
            VOverstepData data;
            data.begin = data.end = data.coord = x;
            data.type = 5;
            data.degree = 2;
            data.value = 25;
            data.prkSpeeds = data.restrictedSpeeds = VSpeeds(120, 80);
            data.kmDivisionIndex = static_cast<int64_t>(std::floor(x / 1000)) + 1;
            deviations.push_back(std::make_shared<VOverstepAnalysis>(std::move(data), 1, 1, 0));
        }
    Totals t;
    const uint64_t before = AllocationCount();
    const auto start = Clock::now();
    const double cpuStart = ProcessorSeconds();
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = 0.25 * static_cast<double>(i);
        const VFramePtr& f = pool[i % kPool];
        FillFrame(*f, x);
        for (VStage* d : p.detectors) {
            d->Put(f);
            t.records += Drain(*d, false);
        }
        if (p.kms) {
            p.kms->Put(f);
            if (p.deviations && i % 40 == 20)
                p.kms->Put(deviations[i / 40]);
            t.kilometres += MoveKilometres(p, false);
        }
        if (i == frames / 10)
            t.peakTenth = PeakKilobytes();
    }
    for (VStage* d : p.detectors) {
        d->Flush();
        d->Finish();
        t.records += Drain(*d, true);
    }
    if (p.kms) {
        p.kms->Flush();
        t.kilometres += MoveKilometres(p, true);
    }
    t.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    t.cpuSeconds = ProcessorSeconds() - cpuStart;
    t.allocations = AllocationCount() - before;
    return t;
}

void Print(const char* name, std::size_t frames, const Totals& t)
{
    std::printf("%-24s %9.0f frames/s (%9.0f by processor time), %.3f allocations per frame, %zu records, "
                "%zu kilometres, peak %ld kB after a tenth, %ld kB at the end\n",
                name, static_cast<double>(frames) / t.seconds, static_cast<double>(frames) / t.cpuSeconds,
                static_cast<double>(t.allocations) / static_cast<double>(frames), t.records, t.kilometres,
                t.peakTenth, PeakKilobytes());
}

}  // namespace

int main(int argc, char** argv)
{
    const double km = argc > 1 ? std::strtod(argv[1], nullptr) : 100;
    const auto frames = static_cast<std::size_t>(km * 4000);
    std::printf("%.0f km, %zu frames, %zu geometry deviations\n", km, frames, frames / 40);

    BenchSituation situation;
    VOptionsSpec spec;
    spec.values = {{L"WIDTH_SOURCE", L"стандарт"}, {L"USE_WIDTH", L"Да"}, {L"USE_LEVEL", L"Да"},
                   {L"EXPAND_VISIBLE_RANGE", L"Да"}};
    const VRideContext context = MakeTestRideContext(situation, spec);
    const std::string folder = std::filesystem::temp_directory_path().string() + "/kmpipeline_bench." +
                               std::to_string(static_cast<long>(getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring wfolder(folder.begin(), folder.end());

    {
        VExtraOverstepDetector extra(context);
        VServiceOverstepDetector service(context, VDetectionTuning{});
        VMVExpressDetector express(context);
        VMVKmProcessor kms(context);
        VKmRater rater(context);
        auto report = std::make_unique<VOverstepReportXLSX>(wfolder, L"bench", context.detectOptions, situation);
        Pipeline all{{&extra, &service, &express}, &kms, &rater, report.get(), true};
        Print("all together", frames, Run(frames, all));
        std::printf("    pending deviations at the end %zu, kilometres queued %zu, report rows %zu\n",
                    kms.GetPendingCount(), kms.GetQueuedCount(), report->GetKmRows().size());
        const auto start = Clock::now();
        report.reset();
        std::printf("    workbooks written in %.2f s (not timed above)\n",
                    std::chrono::duration<double>(Clock::now() - start).count());
    }
    {
        VExtraOverstepDetector extra(context);
        Pipeline p{{&extra}};
        Print("additional parameters", frames, Run(frames, p));
    }
    {
        VServiceOverstepDetector service(context, VDetectionTuning{});
        Pipeline p{{&service}};
        Print("service", frames, Run(frames, p));
    }
    {
        VMVExpressDetector express(context);
        Pipeline p{{&express}};
        Print("express", frames, Run(frames, p));
    }
    {
        VMVKmProcessor kms(context);
        VKmRater rater(context);
        Pipeline p{{}, &kms, &rater, nullptr, true};
        Print("kilometres and rating", frames, Run(frames, p));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
