// The detector stage framework under load, on one core:
//  1. 10^7 frames at 0.25 m through a parallel stage of six pass-through
//     members (each frame leaves six times), taken out as a top detector
//     takes its members' outputs;
//  2. a deviation every 25 m (10^6 deviations) through the worst-deviation
//     selector and the ordering stage, which releases each one 150 m behind
//     the car;
//  3. 10^7 checks of a three-member all-of condition.
// Prints the rate of each, the allocations per item in the timed part, and
// the peak resident memory after a tenth of the work and at the end (flat
// when the stages keep only what their rules hold).
//
//   build/bench/bench/detectionframework_bench [frames]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/fakeshare.h"
#include "bench/resourceusage.h"
#include "calclib/detection/conditioncombinators.h"
#include "calclib/detection/dataparallel.h"
#include "calclib/detection/oversteparranger.h"
#include "calclib/detection/detectiontuning.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detection/worstoverstepselector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/intake/mvparameter.h"

namespace {

using Clock = std::chrono::steady_clock;
using FramePtr = std::shared_ptr<VMvParameter>;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Frames(std::size_t count)
{
    VDataParallel<FramePtr, FramePtr> parallel;
    for (int i = 0; i < 6; ++i)
        parallel.AddStage(std::make_shared<testing_support::VPassThroughStage<FramePtr>>());
    // A small pool of frames, as the chain's frames come and go.
    std::vector<FramePtr> pool;
    for (int i = 0; i < 64; ++i)
        pool.push_back(std::make_shared<VMvParameter>());
    std::size_t out = 0;
    double sum = 0;
    long peakTenth = 0;
    const uint64_t allocationsBefore = AllocationCount();
    const auto start = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        FramePtr& frame = pool[i & 63];
        frame->absCoord = 0.25 * static_cast<double>(i);
        parallel.Put(frame);
        while (parallel.Ready()) {
            sum += parallel.TakeFront()->absCoord;
            ++out;
        }
        if (i == count / 10)
            peakTenth = PeakKilobytes();
    }
    const double s = Seconds(Clock::now() - start);
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    std::printf("frames: %zu in, %zu out (six members), %.3f s, %.0f frames/s, %.4f allocations per frame "
                "(%llu in all, the first growth of the queues), peak %ld kB after a tenth, %ld kB at the end "
                "(check %.0f)\n",
                count, out, s, static_cast<double>(count) / s, static_cast<double>(allocations) / count,
                static_cast<unsigned long long>(allocations), peakTenth, PeakKilobytes(), sum);
}

void Deviations(std::size_t count)
{
    testing_support::FakeRideSituation situation;
    const VRideContext context = testing_support::MakeTestRideContext(situation, {.instruction = L"ЦП-617"});
    // The pit selector: groups of 4 m, so each deviation 25 m on resolves the one before.
    VWorstOverstepSelector selector(4.0, true, context, VDetectionTuning());
    selector.SetDirection(-1);
    VOverstepArrangerForward arranger;
    situation.TakeLookupCost();
    constexpr std::size_t kChunk = 4096;
    std::vector<VOverstepPtr> chunk;
    chunk.reserve(kChunk);
    std::size_t released = 0;
    double timed = 0, cpu = 0;
    uint64_t allocations = 0;
    long peakTenth = 0;
    for (std::size_t first = 0; first < count; first += kChunk) {
        // Made outside the timed part: the records are the detectors' work.
        chunk.clear();
        for (std::size_t i = first; i < std::min(count, first + kChunk); ++i)
            chunk.push_back(testing_support::MakeOverstepAt(25.0 * static_cast<double>(i), 10 + i % 7,
                                                            static_cast<int64_t>(i % 4)));
        const uint64_t before = AllocationCount();
        const auto start = Clock::now();
        const double cpuStart = ThreadProcessorSeconds();
        for (const VOverstepPtr& o : chunk) {
            selector.Put(o);
            while (selector.Ready()) {
                arranger.Put(selector.Front());
                selector.Pop();
            }
            arranger.Put(o->GetCoord());
            while (arranger.Ready()) {
                arranger.Pop();
                ++released;
            }
        }
        timed += Seconds(Clock::now() - start);
        cpu += ThreadProcessorSeconds() - cpuStart;
        // The first chunk grows the queues to their working size.
        if (first != 0)
            allocations += AllocationCount() - before;
        if (first / kChunk == count / kChunk / 10)
            peakTenth = PeakKilobytes();
    }
    selector.Flush();
    while (!selector.Empty()) {
        arranger.Put(selector.Front());
        selector.Pop();
    }
    while (!arranger.Empty()) {
        arranger.Pop();
        ++released;
    }
    std::printf("deviations: %zu through selector and arranger, %zu released, %.3f s, %.0f deviations/s, "
                "%.4f allocations per deviation after the first chunk, peak %ld kB after a tenth, %ld kB at "
                "the end\n",
                count, released, timed, static_cast<double>(count) / timed,
                static_cast<double>(allocations) / static_cast<double>(count), peakTenth, PeakKilobytes());
    // What the selector asked of the fake situation, per deviation.
    PrintFakeShare("deviations:", situation.TakeLookupCost(), count, cpu, "deviation");
}

void Conditions(std::size_t count)
{
    using Range = VRangeCondition;
    const VAllOfCondition<VNotCondition<Range>, Range, Range> all(
        VNotCondition<Range>(VInterval(40, 45, true, false), VInterval(0, 1000, true, true)),
        Range(VInterval(5, 60, true, true), VInterval(0, 1000, true, true)),
        Range(VInterval(-100, 100, false, false), VInterval(0.5, 30, true, true)));
    const VOverstepCondition& condition = all;  // asked through the interface, as detectors do
    std::size_t holds = 0;
    const uint64_t before = AllocationCount();
    const auto start = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        const double v = static_cast<double>(i % 64);
        const double e = 0.25 * static_cast<double>(i % 128);
        holds += condition.Check(v, e);
    }
    const double s = Seconds(Clock::now() - start);
    std::printf("conditions: %zu checks, %zu held, %.3f s, %.0f checks/s, %llu allocations\n", count, holds, s,
                static_cast<double>(count) / s, static_cast<unsigned long long>(AllocationCount() - before));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    Frames(frames);
    Deviations(frames / 10);
    Conditions(frames);
    return 0;
}
