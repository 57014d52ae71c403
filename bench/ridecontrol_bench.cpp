// A whole ride through the ride controller on one core: the generated 100 km
// ride (400 000 frames at 0.25 m with its planted defects) written as a frame
// file and replayed fast through the headless runner — receiver, intake,
// binder, controller, ride processor, the real recorder and the save of its
// data file — with the process pinned to one core. Then the same frames
// through the collector, the binder and the processor alone, as
// bench/ride_bench.cpp runs them, so that the controller's own share can be
// told apart. Prints frames per second by the wall clock and by the ride
// thread's processor time, the controller's own time and allocations per
// frame (the whole ride less the processor alone), the longest wait of a
// poll for the messages, and the peak resident memory after 10 km and after
// the whole ride.
//
//   build/bench/bench/ridecontrol_bench [km]   (taskset -c N: on that core)

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/encoding.h"
#include "bench/affinity.h"
#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/generatedridedb.h"
#include "calclib/ride/testing/riderun.h"
#include "calclib/ridecontrol/riderunner.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"

#ifndef MV_SQL_DIR
#define MV_SQL_DIR "sql"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

}  // namespace

int main(int argc, char** argv)
{
    const int km = argc > 1 ? std::atoi(argv[1]) : 100;
    // One core of those it was started with.
    if (const int core = PinToStartedCore(0); core >= 0)
        std::printf("pinned to core %d of the %zu it was started with\n", core, StartedCores().size());
    char folder[] = "/tmp/ridecontrol_bench_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path(folder);
    setenv("HOME", folder, 1);
    unsetenv("USERPROFILE");
    std::filesystem::create_directories(path + "/work");
    std::filesystem::create_directories(path + "/rides");

    const VGeneratedRide ride(MakeLongRideSpec(km));
    const VRideProcessScope process(ride);
    if (!ride.WriteFrameFile(path + "/ride.inm"))
        return 1;
    WriteGeneratedRideDatabase(ride, path + "/ride.fdb", MV_SQL_DIR);
    VReplayRequest request;
    request.frameFile = path + "/ride.inm";
    request.database = path + "/ride.fdb";
    request.way = GetGeneratedWayKey(ride);
    std::wstring error;
    const std::shared_ptr<VMvRideDescr> descr = DescribeReplay(request, error);
    if (!descr) {
        std::printf("%s\n", WStringToUtf8(error).c_str());
        return 1;
    }

    // The whole ride, watched from this thread: the busiest thread's
    // processor time (the ride thread), the allocations until the ride has
    // finished (before the save), the peak memory after 10 km.
    VRideControlSetup setup;
    setup.workFolder = Utf8ToWString(path + "/work");
    VRideRunner runner(std::move(setup), Utf8ToWString(path + "/rides"));
    const std::size_t perKm = static_cast<std::size_t>(1000.0 / VGeneratedRide::kFrameStep);
    VRideRunResult result;
    std::atomic<bool> done{false};
    const std::map<long, double> before = ThreadSecondsById();
    const uint64_t a0 = AllocationCount();
    const auto t0 = Clock::now();
    uint64_t rideAllocations = 0;
    double rideWall = 0;
    long peakAtEnd = 0;
    std::atomic<bool> ended{false};
    runner.onEnded = [&] {
        rideAllocations = AllocationCount() - a0;
        rideWall = std::chrono::duration<double>(Clock::now() - t0).count();
        peakAtEnd = PeakKilobytes();
        ended = true;
    };
    // The runner's thread polls and then saves; the busiest of the others
    // is the ride thread.
    std::atomic<long> runnerTid{0};
    std::thread run([&] {
        runnerTid = static_cast<long>(gettid());
        result = runner.Run(descr);
        done = true;
    });
    std::map<long, double> busiest;
    long peakAt10 = 0;
    const long mainTid = static_cast<long>(gettid());
    // The runner thread's processor time at the ride's end and last seen:
    // the save's own share of the processor, which a busy disk distorts less
    // than the wall clock (up to one poll of it is missed).
    double runnerAtEnd = 0;
    double runnerLast = 0;
    while (!done.load()) {
        const bool rideOver = ended.load();
        const std::map<long, double> seconds = ThreadSecondsById();
        if (const auto it = seconds.find(runnerTid.load()); it != seconds.end()) {
            runnerLast = it->second;
            if (!rideOver)
                runnerAtEnd = it->second;
        }
        if (!rideOver)
            for (const auto& [tid, s] : seconds)
                if (tid != mainTid && tid != runnerTid.load())
                    busiest[tid] = std::max(busiest[tid], s - (before.count(tid) ? before.at(tid) : 0.0));
        if (peakAt10 == 0 && runner.Control().frameCount.get() >= static_cast<int64_t>(10 * perKm) - 10)
            peakAt10 = PeakKilobytes();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.join();
    const double totalWall = std::chrono::duration<double>(Clock::now() - t0).count();
    const long peakAfterSave = PeakKilobytes();
    double rideThread = 0;
    for (const auto& [tid, seconds] : busiest)
        rideThread = std::max(rideThread, seconds);
    if (result.failed) {
        std::printf("the ride failed: %s\n", WStringToUtf8(result.failure).c_str());
        return 1;
    }

    // The same frames through the collector, the binder and the processor
    // alone (the ride_bench path), a kilometre at a time.
    double alone = 0;
    uint64_t aloneAllocations = 0;
    {
        VRideSession session(ride, Utf8ToWString(path));
        session.KeepResults(false);
        std::vector<VMvImportedParameter> frames;
        frames.reserve(perKm);
        for (int k = 0; k < km; ++k) {
            frames.clear();
            for (std::size_t i = 0; i < perKm; ++i)
                frames.emplace_back(ride.Maker().Frame(k * perKm + i));
            const uint64_t b0 = AllocationCount();
            const double c0 = ThreadProcessorSeconds();
            session.Feed(frames.data(), frames.size(), {100});
            if (k + 1 == km)
                session.End();
            alone += ThreadProcessorSeconds() - c0;
            aloneAllocations += AllocationCount() - b0;
        }
        session.Processor().FinalizeRecording();
        DeleteSegmentFolder(session.Outcome().recordingFolder);
    }

    const double n = static_cast<double>(result.frames);
    std::printf("%d km, %.0f frames handed out by the binder, %lld deviations, %lld kilometres, %zu data file(s)\n", km,
                n, static_cast<long long>(result.deviations), static_cast<long long>(result.kilometres),
                result.dataFiles.size());
    std::printf("whole ride and save:   %9.0f frames/s (wall clock, %.2f s)\n", n / totalWall, totalWall);
    std::printf("the save:              %9.2f s (wall clock; target 2 s for 100 km), %.2f s of its thread's "
                "processor time\n",
                totalWall - rideWall, runnerLast - runnerAtEnd);
    std::printf("ride to its end:       %9.0f frames/s (wall clock, %.2f s; target 80000)\n", n / rideWall, rideWall);
    std::printf("ride thread:           %9.0f frames/s (its processor time, %.2f s)\n", n / rideThread, rideThread);
    std::printf("processor alone:       %9.0f frames/s (processor time, %.2f s; collector, binder, processor; "
                "target 100000)\n",
                n / alone, alone);
    std::printf("controller's own time: %.2f us per frame\n", (rideThread - alone) / n * 1e6);
    std::printf("allocations per frame: %.2f ride (all threads, until finished), %.2f processor alone, %.2f "
                "controller and receiver\n",
                static_cast<double>(rideAllocations) / n, static_cast<double>(aloneAllocations) / n,
                (static_cast<double>(rideAllocations) - static_cast<double>(aloneAllocations)) / n);
    std::printf("longest wait of a poll for the messages: %.1f us\n", result.longestTake * 1e6);
    std::printf("peak memory: %ld kB after 10 km, %ld kB at the end of the ride, %ld kB after its save\n", peakAt10,
                peakAtEnd, peakAfterSave);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return 0;
}
