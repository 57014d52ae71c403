// The frame-preparation stages on a generated ride of 100 km at 0.25 m, on
// one core: a rail joint every 25 m on both rails (the gap, the magnetic gap
// 1 m later and the butt strap half a metre later on the left), a curve and a
// kilometre post every kilometre, a switch mark every 5 km. The default set
// (the experiment means, the joint calculator and validator, the marker
// detector and the coordinate corrector, the switch and joint detectors, the
// curve detectors of both sides, the zero-line creator and the level weights
// of both sides) runs once as a whole and once with a clock around each
// stage; the classic means run alone, and the situation's fits of the curves
// the creator handed over are timed apart. Prints frames per second per stage
// and in all, the allocations per frame (the frames are reused once no stage
// holds them) and the peak resident memory after a tenth and at the end.
//
//   build/bench/bench/framestages_bench [km]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/detection/curvedetection.h"
#include "calclib/detection/framecheckstages.h"
#include "calclib/detection/jointfusion.h"
#include "calclib/detection/levelweight.h"
#include "calclib/detection/meancalculator.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detection/trackregistration.h"
#include "calclib/situation/situation.h"

namespace {

using Clock = std::chrono::steady_clock;
using Frame = std::shared_ptr<VMvParameter>;
using Stage = VDataProcessor<Frame, Frame>;
using namespace testing_support;

// Counts the writes; keeps the frames of the plan fits for timing them apart.
class CountingWriter : public VSituationWriter {
public:
    std::size_t switches = 0, joints = 0, planFits = 0, levelFits = 0;
    bool keepFits = false;
    std::vector<std::deque<Frame>> fits;

    void SetMoveDirection(int32_t) override {}
    void SetCarOrientation(int32_t) override {}
    void SetStartGpsTime(double) override {}
    void SetRideTime(uint32_t) override {}
    void AddSwitchCorrection(const VSwitchCorrectionEvent&) override { ++switches; }
    void CorrectJoint(double, int) override { ++joints; }
    void SetWorkingLevelLine(const VZeroLine&) override {}
    void SetWorkingPlanLine(const VZeroLine&) override {}
    void BuildCurveLevelZeroLine(const std::deque<Frame>&, int32_t, bool) override { ++levelFits; }
    void BuildCurvePlanZeroLine(const std::deque<Frame>& frames, int32_t, bool) override
    {
        ++planFits;
        if (keepFits) {
            std::deque<Frame> copy;
            for (const Frame& f : frames)
                copy.push_back(std::make_shared<VMvParameter>(*f));
            fits.push_back(std::move(copy));
        }
    }
};

// The ride's way: a kilometre post at every 1000 m, the marks 10 m late.
struct Way {
    FakeRideSituation situation;
    CountingWriter writer;
    VCoordCorrection correction;
    std::mutex mutex;
    VRideContext context;

    explicit Way(double km)
    {
        VMarkerList list;
        for (int k = 1; k <= static_cast<int>(km) + 2; ++k) {
            VAprinfoKmRecord record;
            record.km = k;
            record.base = 1000.0 * k;
            record.len = 1000.0f;
            situation.kms[k] = record;
            list.markers.emplace_back(0, 1000.0 * k, k, MARKER_KM, 0.0, 0.0, VTime(), L"паспорт");
        }
        situation.Set(&VTrackSituation::GetMarkerLists, std::deque<VMarkerList>{list});
        situation.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
        context = MakeTestRideContext(situation, {.values = {{L"USE_COURSE", L"Нет"},
                                                             {L"NO_CORRECTION_DELAY", L"Да"},
                                                             {L"MEAN_CALC_EXPERIMENT", L"Да"},
                                                             {L"IDENTIFY_KM_BY_GPS", L"Нет"}}});
        context.situationWriter = &writer;
        context.correction = {&correction, &mutex};
    }
};

// The plan of the ride at x: a curve of 300 m with 50 m ramps in every
// kilometre, its side changing from one to the next.
double PlanAt(double x)
{
    const double inKm = std::fmod(x, 1000.0);
    const double side = static_cast<long>(x / 1000.0) % 2 == 0 ? 1.0 : -1.0;
    double h = 0;
    if (inKm >= 250 && inKm <= 550)
        h = 30;
    else if (inKm > 200 && inKm < 250)
        h = 30 * (inKm - 200) / 50;
    else if (inKm > 550 && inKm < 600)
        h = 30 * (600 - inKm) / 50;
    return side * h;
}

class Frames {
public:
    explicit Frames(std::size_t pool)
    {
        base_ = VFrameStream({.startCoord = 1000, .frameStep = 0.25}).Frames(1).front();
        // No joint reading but where the ride puts one.
        for (VFloatSlot* s : {&base_->zazorLeft, &base_->zazorRight, &base_->magZazorLeft, &base_->magZazorRight,
                              &base_->railLenLeft, &base_->railLenRight, &base_->ppr.zazorLeft, &base_->ppr.zazorRight,
                              &base_->ppr.stepVertLeft, &base_->ppr.stepVertRight, &base_->ppr.stepHorLeft,
                              &base_->ppr.stepHorRight})
            s->value = -1.0f;
        base_->marks.Clear();
        for (std::size_t i = 0; i < pool; ++i)
            pool_.push_back(std::make_shared<VMvParameter>(*base_));
    }

    // The frame at x: a frame of the pool that no stage holds, else a new one.
    const Frame& At(std::size_t i, double x)
    {
        Frame& slot = pool_[i % pool_.size()];
        if (slot.use_count() > 1) {
            slot = std::make_shared<VMvParameter>(*base_);
            ++fresh;
        } else {
            *slot = *base_;
        }
        VMvParameter& f = *slot;
        f.absCoord = f.correctedAbsCoord = f.boundAbsCoord = x;
        const double plan = PlanAt(x);
        for (VFloatSlot* s : {&f.curv, &f.richLeft, &f.richRight, &f.level, &f.width, &f.pitLeft, &f.pitRight}) {
            s->corrupt = s->corruptIn = false;
        }
        f.curv.value = static_cast<float>(plan + 0.001 * std::fmod(x, 7.0));
        f.richLeft.value = f.richRight.value = static_cast<float>(plan);
        f.level.value = static_cast<float>(plan * 2);
        const double inJoint = std::fmod(x, 25.0);
        if (inJoint == 0) {
            f.zazorLeft.value = 8.0f;
            f.zazorRight.value = 7.0f;
            f.zazorLeft.corrupt = f.zazorRight.corrupt = false;
        } else if (inJoint == 0.5) {
            f.marks[VMvParameter::kButtStrapLeftFlag] = true;
        } else if (inJoint == 1.0) {
            f.magZazorLeft.value = 5.0f;
        }
        f.marks[6] = std::fmod(x, 1000.0) == 10.0;
        f.marks[VSwitchMarkFlags::kSwitch] = std::fmod(x, 5000.0) == 700.0;
        return slot;
    }

    std::size_t fresh = 0;

private:
    Frame base_;
    std::vector<Frame> pool_;
};

struct Result {
    double seconds = 0;
    uint64_t allocations = 0;
    std::size_t delivered = 0;
    long peakTenth = 0;
    std::vector<double> stageSeconds;
};

// Puts every frame through the stages in order, each stage's ready frames
// into the next; with `timed`, a clock around each stage's work.
Result Run(std::size_t count, const std::vector<Stage*>& chain, bool timed)
{
    Frames frames(16384);
    Result result;
    result.stageSeconds.assign(chain.size(), 0.0);
    std::vector<Frame> a, b;
    a.reserve(65536);
    b.reserve(65536);
    const uint64_t before = AllocationCount();
    const auto start = Clock::now();
    const auto pump = [&](bool flush) {
        for (std::size_t s = 0; s < chain.size(); ++s) {
            Stage& stage = *chain[s];
            const auto t0 = timed ? Clock::now() : Clock::time_point();
            for (const Frame& f : a)
                stage.Put(f);
            if (flush)
                stage.Flush();
            b.clear();
            while (flush ? !stage.Empty() : stage.Ready())
                b.push_back(stage.TakeFront());
            if (timed)
                result.stageSeconds[s] += std::chrono::duration<double>(Clock::now() - t0).count();
            std::swap(a, b);
        }
        result.delivered += a.size();
        a.clear();
    };
    for (std::size_t i = 0; i < count; ++i) {
        a.push_back(frames.At(i, 1000.0 + 0.25 * static_cast<double>(i)));
        pump(false);
        if (i == count / 10)
            result.peakTenth = PeakKilobytes();
    }
    pump(true);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.allocations = AllocationCount() - before;
    if (result.delivered != count)
        std::printf("!! %zu frames in, %zu out\n", count, result.delivered);
    return result;
}

void Print(const char* name, std::size_t frames, const Result& r)
{
    std::printf("%-34s %10.0f frames/s, %.4f allocations per frame, peak %ld kB after a tenth, %ld kB at the end\n",
                name, static_cast<double>(frames) / r.seconds,
                static_cast<double>(r.allocations) / static_cast<double>(frames), r.peakTenth, PeakKilobytes());
}

}  // namespace

int main(int argc, char** argv)
{
    const double km = argc > 1 ? std::strtod(argv[1], nullptr) : 100;
    const auto count = static_cast<std::size_t>(km * 4000);
    std::printf("%.0f km, %zu frames\n", km, count);

    const auto defaultSet = [&](Way& way, bool timed, const char* name) {
        const VRideContext& c = way.context;
        VJointCalculator joints;
        VJointValidator jointValidator;
        VMarkerDetector markers(c);
        VCoordCorrector corrector(c);
        VMeanCalculatorExperiment means(c);
        VSwitchDetector switches(c);
        VJointDetector jointDetector(c);
        VCurveDetector curvesLeft(c, -1, false);
        VCurveDetector curvesRight(c, 1, false);
        VZeroLineCreator zeroLines(c);
        VLevelWeightCalculator weightLeft(-1);
        VLevelWeightCalculator weightRight(1);
        const std::vector<Stage*> chain = {&joints,        &jointValidator, &markers,    &corrector,
                                           &means,         &switches,       &jointDetector, &curvesLeft,
                                           &curvesRight,   &zeroLines,      &weightLeft, &weightRight};
        const char* names[] = {"joint calculator", "joint validator", "marker detector", "coordinate corrector",
                               "experiment means", "switch detector", "joint detector",  "curve detector -1",
                               "curve detector +1", "zero-line creator", "level weight -1", "level weight +1"};
        const Result r = Run(count, chain, timed);
        Print(name, count, r);
        if (timed) {
            for (std::size_t s = 0; s < chain.size(); ++s)
                std::printf("  %-32s %10.0f frames/s\n", names[s], static_cast<double>(count) / r.stageSeconds[s]);
        }
        std::printf("  writes: %zu switch parts, %zu joints, %zu plan fits, %zu level fits\n", way.writer.switches,
                    way.writer.joints, way.writer.planFits, way.writer.levelFits);
    };
    {
        Way way(km);
        defaultSet(way, false, "default set, in all");
    }
    {
        Way way(km);
        defaultSet(way, true, "default set, a clock per stage");
    }
    {
        Way way(km);
        way.writer.keepFits = true;
        defaultSet(way, false, "default set, keeping the curves");
        // The fits the creator handed over, on a situation without a-priori
        // data (what the fit itself costs, not its look-ups).
        VSituation situation;
        situation.SetRideOptions(way.context.detectOptions);
        const auto start = Clock::now();
        std::size_t frames = 0;
        for (const auto& fit : way.writer.fits) {
            situation.BuildCurvePlanZeroLine(fit, fit.front()->curveSide, false);
            frames += fit.size();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("situation's plan fits: %zu curves, %zu frames, %.3f ms per curve\n", way.writer.fits.size(),
                    frames, way.writer.fits.empty() ? 0.0 : 1000.0 * seconds / way.writer.fits.size());
    }
    {
        Way way(km);
        VMeanCalculator classic(way.context);
        Print("classic means alone", count, Run(count, {&classic}, false));
    }
    return 0;
}
