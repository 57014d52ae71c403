// Frames in: a fake measuring computer on 127.0.0.1 sends 400 000 frames
// (100 km) as fast as it can to the network receiver, and a recorded file of
// 400 000 frames is replayed without pacing; in both a ride thread takes the
// frames out of the receiver's queue as they come. Prints the frames per
// second into the queue, the receiver thread's processor time per frame, the
// longest the queue grew and the peak memory; the best of three runs.

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/resourceusage.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/intake/testing/framefile.h"
#include "calclib/intake/testing/ridemaker.h"

namespace {

constexpr size_t kFrames = 400000;
constexpr size_t kPool = 4096;

double Seconds(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor time of the receiver thread so far, s; -1 once it has ended.
double ThreadCpu(VMvReceiverASIO& rx)
{
    clockid_t id;
    if (!rx.thread || pthread_getcpuclockid(rx.thread->native_handle(), &id) != 0)
        return -1.0;
    return Seconds(id);
}

struct Result {
    double seconds = 0.0;
    double cpu = 0.0;
    size_t taken = 0;
    size_t longest = 0;
};

// Takes frames out of the queue until count have come or the time is up.
Result Drain(VMvReceiverASIO& rx, size_t count, std::chrono::steady_clock::time_point start)
{
    Result r;
    const double process0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double main0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const auto deadline = start + std::chrono::seconds(120);
    while (r.taken < count && std::chrono::steady_clock::now() < deadline) {
        size_t got = 0;
        {
            std::lock_guard<std::mutex> lock(rx.GetQueue().mutex);
            r.longest = std::max(r.longest, rx.GetQueue().frames.size());
            for (; !rx.GetQueue().frames.empty(); rx.GetQueue().frames.pop_front())
                ++got;
        }
        r.taken += got;
        if (got == 0)
            std::this_thread::yield();
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu = ThreadCpu(rx);
    // A replay that has ended: the process's time but this thread's (the
    // only other thread is the replay's).
    if (r.cpu < 0.0)
        r.cpu = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - process0) - (Seconds(CLOCK_THREAD_CPUTIME_ID) - main0);
    return r;
}

void Print(const char* what, const Result& r)
{
    std::printf("%-28s %8zu frames in %6.3f s: %9.0f frames/s; receiver thread %5.2f us/frame (%9.0f frames/s of its "
                "time); queue at most %zu\n",
                what, r.taken, r.seconds, static_cast<double>(r.taken) / r.seconds,
                r.cpu * 1e6 / static_cast<double>(r.taken), static_cast<double>(r.taken) / r.cpu, r.longest);
}

}  // namespace

int main()
{
    const testing_support::VRideMaker maker;
    std::string pool;
    for (size_t i = 0; i < kPool; ++i) {
        const VMeasurementFrame f = maker.Frame(i);
        pool.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
    }
    VReceiverSettings settings;
    settings.hasDecodeContext = true;

    // The best of three runs of each: the machine is shared.
    Result network;
    for (int run = 0; run < 3; ++run) {
        testing_support::VFakeSensor sensor;
        settings.port = sensor.Port();
        VMvReceiverASIO rx(settings);
        const VMvRideDescr ride;
        if (!rx.Start(ride, L"127.0.0.1") || !sensor.Accept()) {
            std::fprintf(stderr, "the receiver did not connect\n");
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        std::thread computer([&] {
            for (size_t sent = 0; sent < kFrames; sent += kPool) {
                const size_t n = std::min(kPool, kFrames - sent);
                if (!sensor.Send(pool.data(), n * VMeasurementFrame::kSize))
                    return;
            }
        });
        const Result r = Drain(rx, kFrames, start);
        computer.join();
        rx.Stop();
        if (run == 0 || r.seconds < network.seconds)
            network = r;
    }
    Print("network receiver", network);

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "mv-acquisition-bench.inm";
    {
        if (!testing_support::WriteFrameFile(file.string(), maker, kFrames)) {
            std::fprintf(stderr, "no frame file\n");
            return 1;
        }
    }
    Result replay;
    for (int run = 0; run < 3; ++run) {
        VMvReceiverASIO rx(settings);
        VMvRideDescr ride;
        ride.dataSource = kDataSourceInmFast;
        ride.inm.fileName = VFileName(file.wstring());
        ride.inm.lastFrame = kFrames - 1;
        const auto start = std::chrono::steady_clock::now();
        if (!rx.Start(ride, L"")) {
            std::fprintf(stderr, "the replay did not start\n");
            return 1;
        }
        const Result r = Drain(rx, kFrames, start);
        rx.Stop();
        if (run == 0 || r.seconds < replay.seconds)
            replay = r;
    }
    Print("replay (fast, no pacing)", replay);
    std::filesystem::remove(file);
    std::printf("peak memory %ld MB; frame record %zu bytes; the car sends about 222 frames/s at 200 km/h\n",
                PeakKilobytes() / 1024, sizeof(VMvImportedParameter));
    return 0;
}
