// The measurement intake of a 100 km ride: generated frames, decoded once in
// a pool and renumbered along the ride, go through the receiver's queue
// (DrainReceivedFrames), the collector and the coordinate binding to
// TakeReady, while a kilometre-post marker is bound into the process-wide
// coordinate correction at every kilometre. Prints the frames per second of
// the intake alone (frame generation excluded), by the wall clock and by the
// processor time the intake used (which a loaded machine distorts less), the
// allocations of the intake counted exactly (in all and per frame), and the
// peak memory after 10 km and at the end of the ride.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "baselib/singleton.h"
#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/testing/intaketesting.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"

namespace {

constexpr double kFrameStep = 0.25;
constexpr double kRideLength = 100000.0;
constexpr double kStart = 100000.0;
constexpr size_t kPool = 4096;
constexpr size_t kBurst = 64;  // frames the receiver queues between two drains
// The measured way is 0.3 % long against the railway.
constexpr double kWheelError = 1.003;

}  // namespace

int main()
{
    VSingleton<VCalcOptions>::SetInitialized();
    VSingleton<VDetectOptions>::SetInitialized();
    const size_t total = static_cast<size_t>(kRideLength / kFrameStep);

    testing_support::VRideSpec spec;
    spec.startCoord = kStart;
    spec.frameStep = kFrameStep;
    const testing_support::VRideMaker maker(spec);
    std::vector<VMvImportedParameter> pool;
    pool.reserve(kPool);
    for (size_t i = 0; i < kPool; ++i)
        pool.emplace_back(maker.Frame(i));

    const VAprinfo way = testing_support::MakeWay(101, 110, kStart);
    VAprinfo withPosts = way;
    for (int km = 101; km <= 210; ++km)
        withPosts.markers_passport.markers.push_back(
            VMarker(-1, kStart + (km - 101) * 1000.0, km, MARKER_KM, 0, 0, VTime::Zero(), L"паспорт"));
    VDetectOptions options;
    options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
    {
        std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
        VCoordCorrection::Instance().Init(withPosts, 18, 30);
    }

    VReceivedFrameQueue queue;
    VMeasureCollector collector(false);
    VBindStartOptions start;
    VBindOutputs outputs;
    VBindConfirmFlags flags;
    VMvCoordBinder binder(start, outputs, flags, ProcessCoordCorrection());
    binder.SetSection(way, 0, kStart, kStart + kRideLength, 1.0, false, false);

    VMvParameter taken;
    size_t sent = 0, received = 0;
    int nextKm = 1;
    long memoryAt10Km = 0;
    double lastCoord = 0;
    double intakeSeconds = 0;
    std::clock_t intakeClock = 0;
    uint64_t intakeAllocations = 0;
    bool ending = false;
    while (true) {
        // The receiver: frames of the pool renumbered along the ride.
        if (sent < total) {
            for (size_t i = 0; i < kBurst && sent < total; ++i, ++sent) {
                VMvImportedParameter frame = pool[sent % kPool];
                frame.wayPassed = sent * kFrameStep * kWheelError;
                frame.absCoord = kStart + sent * kFrameStep;
                frame.dpp = 1000 + static_cast<uint32_t>(sent * 5);
                queue.Push(frame);
            }
        } else {
            ending = true;
        }
        // The correction stage binds the post it has just passed.
        const double passed = received * kFrameStep;
        if (passed >= nextKm * 1000.0) {
            const VMarker measured(-1, kStart + nextKm * 1000.0 * kWheelError, 101 + nextKm, MARKER_KM, 0, 0,
                                   VTime::Zero(), L"измерения");
            std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
            VCoordCorrection::Instance().BindMarkers(measured, options);
            ++nextKm;
            if (nextKm == 11)
                memoryAt10Km = PeakKilobytes();
        }

        const uint64_t allocationsBefore = AllocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        DrainReceivedFrames(queue, collector);
        const bool finished = ending && collector.GetHeldCount() == 0 && !binder.HasReady();
        if (!finished && (ending || collector.GetHeldCount() >= 100) && collector.Release(ending)) {
            for (; collector.Ready(); collector.Pop())
                binder.Process(collector.Front());
            while (binder.HasReady()) {
                binder.TakeReady(taken);
                lastCoord = taken.correctedAbsCoord;
                ++received;
            }
        }
        intakeClock += std::clock() - c0;
        intakeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        intakeAllocations += AllocationCount() - allocationsBefore;
        if (finished)
            break;
    }

    std::printf("intake of a %.0f km ride: %zu frames in, %zu out, %d kilometre posts bound\n", kRideLength / 1000,
                total, received, nextKm - 1);
    std::printf("drain -> collector -> binder -> TakeReady: %12.0f frames/s  %8.1f ns/frame\n",
                received / intakeSeconds, intakeSeconds * 1e9 / received);
    const double cpuSeconds = static_cast<double>(intakeClock) / CLOCKS_PER_SEC;
    std::printf("the same by processor time:                %12.0f frames/s  %8.1f ns/frame\n", received / cpuSeconds,
                cpuSeconds * 1e9 / received);
    std::printf("allocations of the intake: %llu in all, %.6f per frame\n",
                static_cast<unsigned long long>(intakeAllocations), static_cast<double>(intakeAllocations) / received);
    {
        std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
        const VCoordCorrection& c = VCoordCorrection::Instance();
        std::printf("correction: %zu lines, mean error %.3f m/km, last frame corrected to %.1f m (railway %.1f m)\n",
                    c.GetLineCount(), c.GetMeanError(), lastCoord, kStart + kRideLength - kFrameStep);
    }
    std::printf("peak memory: %ld kB after 10 km, %ld kB after 100 km\n", memoryAt10Km, PeakKilobytes());
    return received == total ? 0 : 1;
}
