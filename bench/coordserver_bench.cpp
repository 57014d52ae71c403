// The coordinate server on 127.0.0.1 with a published ride (the a-priori
// data of a made-up 100 km way with every list filled, a point pair, the
// current answers): 1, 4 and 16 fake clients each write batches of 32
// requests of all three kinds at once (pipelined) and read the answers, for
// a few seconds each. Prints the requests answered per second, the server
// thread's processor time per request and, in a run of 1 000 000 requests
// by 4 clients, the peak memory after 100 000 and after 1 000 000.
//   build/bench/bench/coordserver_bench [seconds per run]

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "baselib/log.h"
#include "bench/resourceusage.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "calclib/ridecontrol/coordserver.h"
#include "calclib/ridecontrol/testing/coordclient.h"
#include "calclib/ridecontrol/testing/coordpublisher.h"

namespace {

constexpr size_t kBatch = 32;

// Processor time of the server thread so far, s.
double ServerCpu(VMvCoordServer& server)
{
    clockid_t id;
    if (!server.thread || pthread_getcpuclockid(server.thread->native_handle(), &id) != 0)
        return 0.0;
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A batch of the three kinds: positions along the 100 km (DPP up to
// 400 000), offsets from the current position, and the current position.
std::vector<std::string> MakeBatch(uint32_t seed)
{
    std::vector<std::string> batch;
    for (size_t i = 0; i < kBatch; ++i) {
        const uint32_t dpp = (seed * 7919u + static_cast<uint32_t>(i) * 104729u) % 400000u;
        switch (i % 4) {
        case 0:
            batch.push_back(testing_support::CoordRequestI(dpp));
            break;
        case 1:
            batch.push_back(testing_support::CoordRequestJ(dpp, 2.5f));
            break;
        case 2:
            batch.push_back(testing_support::CoordRequest2(dpp, 0.0f, static_cast<int32_t>(i % 8 == 2)));
            break;
        default:
            batch.push_back(i % 8 == 3 ? testing_support::CoordRequestI(0) : testing_support::CoordRequestJ(0, -10.0f));
            break;
        }
    }
    return batch;
}

struct Run {
    double seconds = 0.0;
    double cpu = 0.0;
    uint64_t answered = 0;
    uint64_t broken = 0;
};

// Clients ask until the time is up or the total reaches the limit; calls
// mark(total) as the total passes each of the marks.
template <class Mark>
Run Drive(VMvCoordServer& server, int clients, double seconds, uint64_t limit, Mark mark)
{
    std::atomic<uint64_t> answered{0};
    std::atomic<uint64_t> broken{0};
    std::atomic<bool> stop{false};
    const double cpu0 = ServerCpu(server);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            testing_support::VFakeCoordClient client(server.GetPort());
            if (!client.Connected()) {
                ++broken;
                return;
            }
            for (uint32_t round = 0; !stop.load(std::memory_order_relaxed); ++round) {
                const std::vector<std::string> batch = MakeBatch(round * 131u + static_cast<uint32_t>(c));
                const std::vector<std::string> answers = client.AskPipelined(batch);
                if (answers.size() != batch.size()) {
                    ++broken;
                    return;
                }
                answered += answers.size();
            }
        });
    }
    const auto deadline = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline && answered.load() < limit) {
        mark(answered.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    for (std::thread& t : threads)
        t.join();
    mark(answered.load());
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu = ServerCpu(server) - cpu0;
    r.answered = answered.load();
    r.broken = broken.load();
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    // The server's own log lines are not what is measured.
    VLog::Instance().SetHistoryLimit(1000);

    VCoordServerSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    settings.verbose = 0;
    VMvCoordServer server(settings);
    if (!server.Start()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    testing_support::VPublishedRide ride = testing_support::MakePublishedRide();
    ride.aprinfo = testing_support::MakeGeneratedAprinfo(100);
    testing_support::SetCurrentPosition(ride, 200000, 60.0f);
    testing_support::PublishRide(server.Published(), ride);
    std::printf("coordinate server on 127.0.0.1:%u, a-priori data of 100 km, batches of %zu pipelined requests\n",
                static_cast<unsigned>(server.GetPort()), kBatch);
    std::printf("%8s %12s %12s %16s %8s\n", "clients", "requests", "per second", "server us/req", "broken");
    for (int clients : {1, 4, 16}) {
        const Run r = Drive(server, clients, seconds, UINT64_MAX, [](uint64_t) {});
        std::printf("%8d %12llu %12.0f %16.2f %8llu\n", clients, static_cast<unsigned long long>(r.answered),
                    r.answered / r.seconds, r.answered ? r.cpu / static_cast<double>(r.answered) * 1e6 : 0.0,
                    static_cast<unsigned long long>(r.broken));
    }

    long after100k = 0;
    long after1m = 0;
    const Run r = Drive(server, 4, 300.0, 1000000, [&](uint64_t total) {
        if (total >= 100000 && after100k == 0)
            after100k = PeakKilobytes();
        if (total >= 1000000 && after1m == 0)
            after1m = PeakKilobytes();
    });
    std::printf("memory: %llu requests by 4 clients in %.1f s; peak %ld kB after 100 000, %ld kB after 1 000 000\n",
                static_cast<unsigned long long>(r.answered), r.seconds, after100k, after1m);
    server.Stop();
    return 0;
}
