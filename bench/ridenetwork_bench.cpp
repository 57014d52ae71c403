// What a network ride sends beside its work, on one core: the coordinate
// exchange packet built from the position analyser over the frames of the
// generated 100 km ride; a network ride of 100 000 frames from the fake
// measuring computer on 127.0.0.1 with six receivers of the packets
// (127.0.0.1 to 127.0.0.6) against the same ride without receivers; and the
// part changes of a four-part route over the generated 100 km way with a
// sender of the notices that does not wait.
//
// The ride's threads run on the first core the benchmark was started with
// (taskset -c A,B), the fake measuring computer and the receivers, which
// stand for other computers on the car, on the second. The measuring
// computer keeps at most 2 000 frames ahead of the ride.
// Prints packets built per second with the allocations per packet, frames
// per second of each ride by the wall clock and by the ride thread's
// processor time with their ratio, and the time of each part change (from
// the change's first log line to its last, by the log's clock).
//
//   build/bench/bench/ridenetwork_bench [frames of the network ride]

#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "bench/affinity.h"
#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/intake/measurementframe.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/exchangepacket.h"
#include "calclib/ridecontrol/exchangesender.h"
#include "calclib/ridecontrol/positionanalyser.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The ride's threads on the first core the benchmark was started with, the
// other computers on the second (on the one core when it has only one).
void PinTo(int role)
{
    PinToStartedCore(static_cast<size_t>(role));
}


// ----------------------------------------------------------------- packets

void BenchPackets(const VGeneratedRide& ride)
{
    const VAprinfo& way = ride.Way();
    const std::size_t count = ride.FrameCount();
    VPositionAnalyser analyser;
    VCoordExchangePacket packet{};
    // The cost of reading the clock twice, taken off every call's time.
    double overhead = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto a = Clock::now();
        for (int i = 0; i < 100000; ++i) {
            const auto t0 = Clock::now();
            const auto t1 = Clock::now();
            if (t1 < t0)
                std::abort();
        }
        overhead = std::min(overhead, Seconds(Clock::now() - a) / 100000);
    }
    double building = 0;
    uint64_t allocations = 0;
    uint64_t check = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto frame = std::make_shared<VMvParameter>(VMvImportedParameter(ride.Maker().Frame(i)));
        frame->boundAbsCoord = frame->correctedAbsCoord = frame->absCoord;
        frame->wayCoord = way.GetRealCoord(frame->absCoord);
        analyser.KeepPreviousFrame();
        analyser.SetFrame(std::move(frame));
        analyser.ComputeDirections();
        analyser.UpdatePositionTexts(way);
        const uint64_t a0 = AllocationCount();
        const auto t0 = Clock::now();
        analyser.BuildExchangePacket(packet, 1700000000);
        const auto t1 = Clock::now();
        allocations += AllocationCount() - a0;
        building += Seconds(t1 - t0);
        check += packet[12] + packet[148];
        analyser.HandOverFrame();
    }
    const double net = building - overhead * static_cast<double>(count);
    std::printf("packets: %zu built over %d km: %.0f packets/s (%.1f ns each, the clock's %.1f ns taken off; "
                "%.0f packets/s with it), %.3f allocations per packet (checksum %llu)\n",
                count, ride.Spec().kilometres, static_cast<double>(count) / net,
                net / static_cast<double>(count) * 1e9, overhead * 1e9, static_cast<double>(count) / building,
                static_cast<double>(allocations) / static_cast<double>(count),
                static_cast<unsigned long long>(check));
    std::fflush(stdout);
}

// ------------------------------------------------------- receivers of packets

// Six UDP sockets on 127.0.0.1 to 127.0.0.6, one port, drained by one thread
// that counts the datagrams and their bytes.
class Receivers {
public:
    explicit Receivers(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int s = socket(AF_INET, SOCK_DGRAM, 0);
            int size = 8 << 20;
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port_);
            const std::string address = "127.0.0." + std::to_string(i + 1);
            inet_pton(AF_INET, address.c_str(), &a.sin_addr);
            if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                std::printf("cannot bind %s\n", address.c_str());
                std::exit(1);
            }
            if (port_ == 0) {
                socklen_t length = sizeof a;
                getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
                port_ = ntohs(a.sin_port);
            }
            sockets_.push_back(s);
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~Receivers()
    {
        stop_ = true;
        thread_.join();
        for (int s : sockets_)
            close(s);
    }
    uint16_t Port() const { return port_; }
    uint64_t Datagrams() const { return datagrams_.load(); }
    uint64_t Bytes() const { return bytes_.load(); }
    long Tid() const { return tid_.load(); }

private:
    void Run()
    {
        tid_ = static_cast<long>(gettid());
        std::vector<pollfd> fds;
        for (int s : sockets_)
            fds.push_back({s, POLLIN, 0});
        char buffer[2048];
        // The receivers stand for other computers: they read without
        // sleeping, so that the sender does not pay for waking them.
        while (!stop_) {
            bool any = false;
            for (const pollfd& p : fds) {
                for (;;) {
                    const ssize_t n = recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n < 0)
                        break;
                    any = true;
                    ++datagrams_;
                    bytes_ += static_cast<uint64_t>(n);
                }
            }
            if (!any)
                sched_yield();
        }
    }

    uint16_t port_ = 0;
    std::vector<int> sockets_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> datagrams_{0};
    std::atomic<uint64_t> bytes_{0};
    std::atomic<long> tid_{0};
};

// ------------------------------------------------------------ network rides

struct RideFigures {
    std::size_t frames = 0;
    double wall = 0;
    double rideThread = 0;
    // The busiest thread of the ride after the ride thread (its receiver).
    double nextThread = 0;
    uint64_t received = 0;
    bool failed = false;
};

// The frames' bytes as the measuring computer sends them.
std::string FrameBytes(const VGeneratedRide& ride, std::size_t count)
{
    std::string bytes;
    bytes.reserve(count * VMeasurementFrame::kSize);
    for (std::size_t i = 0; i < count; ++i) {
        const VMeasurementFrame f = ride.Maker().Frame(i);
        bytes.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
    }
    return bytes;
}

// A network ride of the frames through the controller: the ride's threads
// on the first core, this thread (the measuring computer) on the second.
RideFigures RunNetworkRide(const std::string& folder, const std::string& bytes,
                           std::shared_ptr<VMvRideDescr> descr, uint16_t exchangePort, const Receivers* receivers,
                           VBroadcastSender broadcast)
{
    RideFigures figures;
    VFakeSensor sensor;
    VRideControlSetup setup = MakeTestRideSetup(Utf8ToWString(folder + "/work"));
    setup.receiver->port = sensor.Port();
    setup.receiver->reconnectPauseMs = 20;
    setup.exchangePort = exchangePort;
    setup.broadcast = std::move(broadcast);
    PinTo(0);
    VMvRideControl control(std::move(setup));
    descr->dataSource = kDataSourceNetwork;
    descr->config.Sensor = std::wstring(L"127.0.0.1");
    const bool started = control.Start(descr);
    PinTo(1);
    if (!started || !sensor.Accept()) {
        figures.failed = true;
        return figures;
    }
    const std::map<long, double> before = ThreadSecondsById();
    const auto t0 = Clock::now();
    // The measuring computer sends from a thread of its own (on the second core, as
    // this one), so that the clock runs from the first byte.
    std::atomic<bool> sent{false};
    std::atomic<long> senderTid{0};
    std::thread sender([&] {
        senderTid = static_cast<long>(gettid());
        // Never more than 2 000 frames ahead of the ride, as a measuring
        // computer sending at the car's pace: a backlog of the whole ride
        // would measure the growth of the intake's queues instead.
        const std::size_t frames = 250;
        const std::size_t chunk = frames * VMeasurementFrame::kSize;
        int64_t handed = 0;
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            while (handed - control.frameCount.get() > 2000 && !control.failed_flag.get())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (!sensor.Send(bytes.data() + at, std::min(chunk, bytes.size() - at)))
                break;
            handed += static_cast<int64_t>(frames);
        }
        sent = true;
    });
    // Until every frame sent is received (the collector keeps the last few
    // until the ride ends) or nothing moves for 10 s.
    const int64_t expected = static_cast<int64_t>(bytes.size() / VMeasurementFrame::kSize);
    // Each thread's processor time, read while it lives: the ride thread
    // ends with the ride.
    std::map<long, double> busiest;
    int polls = 0;
    auto sample = [&] {
        if (++polls % 20 != 0)
            return;
        for (const auto& [tid, seconds] : ThreadSecondsById())
            busiest[tid] = std::max(busiest[tid], seconds - (before.count(tid) ? before.at(tid) : 0.0));
    };
    int64_t seen = -1;
    auto lastChange = Clock::now();
    while (!control.failed_flag.get() && Clock::now() - lastChange < std::chrono::seconds(10)) {
        const int64_t now = control.frameCount.get();
        if (now != seen) {
            seen = now;
            lastChange = Clock::now();
        }
        if (sent.load() && now + 1 + 1000 >= expected)
            break;
        sample();
        control.TakeMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    control.RequestStop();
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (!control.finished.get() && !control.failed_flag.get() && Clock::now() < limit) {
        sample();
        control.TakeMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    figures.wall = Seconds(Clock::now() - t0);
    figures.frames = static_cast<std::size_t>(control.frameCount.get() + 1);
    figures.failed = !control.finished.get() || control.failed_flag.get();
    // The ride thread: the busiest of those the ride made.
    std::vector<double> others;
    for (const auto& [tid, seconds] : busiest) {
        if (tid == static_cast<long>(gettid()) || tid == senderTid.load() || (receivers && tid == receivers->Tid()))
            continue;
        others.push_back(seconds);
    }
    std::sort(others.rbegin(), others.rend());
    if (!others.empty())
        figures.rideThread = others[0];
    if (others.size() > 1)
        figures.nextThread = others[1];
    control.Stop();
    return figures;
}

void BenchNetworkRide(const VGeneratedRide& ride, const std::string& folder, std::size_t frames)
{
    const std::string bytes = FrameBytes(ride, frames);
    PinTo(1);
    Receivers receivers(6);
    RideFigures best[2];
    for (int round = 0; round < 2; ++round) {
        for (int withReceivers = 0; withReceivers < 2; ++withReceivers) {
            auto descr = DescribeGeneratedRide(ride, folder + "/none.inm", VTime::Zero());
            if (withReceivers) {
                descr->config.Recv1 = std::wstring(L"127.0.0.1");
                descr->config.Recv2 = std::wstring(L"127.0.0.2");
                descr->config.Recv3 = std::wstring(L"127.0.0.3");
                descr->config.Recv4 = std::wstring(L"127.0.0.4");
                descr->config.Recv5 = std::wstring(L"127.0.0.5");
                descr->config.Recv6 = std::wstring(L"127.0.0.6");
                descr->config.PacketFormat = 1;
            }
            const uint64_t received = receivers.Datagrams();
            RideFigures f = RunNetworkRide(folder, bytes, descr, receivers.Port(), &receivers, {});
            f.received = receivers.Datagrams() - received;
            if (f.failed) {
                std::printf("the network ride failed\n");
                std::exit(1);
            }
            RideFigures& b = best[withReceivers];
            if (b.frames == 0 || f.rideThread < b.rideThread)
                b = f;
        }
    }
    for (int withReceivers = 0; withReceivers < 2; ++withReceivers) {
        const RideFigures& f = best[withReceivers];
        std::printf("network ride %s: %zu frames positioned, %.0f frames/s by the wall clock (%.2f s), %.0f frames/s "
                    "by the ride thread's processor time (%.2f s; the next busiest %.2f s); %llu packets received\n",
                    withReceivers ? "with six receivers" : "without receivers ", f.frames,
                    static_cast<double>(f.frames) / f.wall, f.wall, static_cast<double>(f.frames) / f.rideThread,
                    f.rideThread, f.nextThread, static_cast<unsigned long long>(f.received));
    }
    // The sends alone, on the first core: a frame's packet to the six receivers by
    // one call per receiver against one call for all six.
    PinTo(0);
    {
        VExchangeSender sender;
        sender.Open();
        std::vector<std::wstring> addresses;
        std::vector<platform::VDatagramTarget> targets;
        for (int i = 1; i <= 6; ++i) {
            addresses.push_back(L"127.0.0." + std::to_wstring(i));
            platform::VDatagramTarget t;
            t.address = 0x7F000000u + static_cast<uint32_t>(i);
            t.port = receivers.Port();
            targets.push_back(t);
        }
        const VCoordExchangePacket packet{};
        const int count = 20000;
        double each = 1e9, batched = 1e9;
        for (int round = 0; round < 3; ++round) {
            double c0 = ThreadProcessorSeconds();
            for (int i = 0; i < count; ++i)
                for (const std::wstring& a : addresses)
                    sender.SendTo(a, receivers.Port(), packet.data(), static_cast<int>(packet.size()));
            each = std::min(each, ThreadProcessorSeconds() - c0);
            c0 = ThreadProcessorSeconds();
            for (int i = 0; i < count; ++i)
                sender.SendToEach(targets, packet.data(), packet.size());
            batched = std::min(batched, ThreadProcessorSeconds() - c0);
        }
        std::printf("a frame's six packets alone: %.1f us by one call per receiver, %.1f us by one call for all "
                    "(processor time of the sending thread)\n",
                    each / count * 1e6, batched / count * 1e6);
    }
    PinTo(1);
    const double plain = static_cast<double>(best[0].frames) / best[0].rideThread;
    const double sending = static_cast<double>(best[1].frames) / best[1].rideThread;
    std::printf("six receivers against none: %.2f times the ride thread's time per frame (%.2f us more a frame), "
                "%.2f times by the wall clock\n",
                plain / sending, (1.0 / sending - 1.0 / plain) * 1e6,
                (best[1].wall / static_cast<double>(best[1].frames)) / (best[0].wall / static_cast<double>(best[0].frames)));
    std::fflush(stdout);
}

// -------------------------------------------------------------- part changes

double Milliseconds(const VTime& from, const VTime& to)
{
    return static_cast<double>(to.ToTimeT() - from.ToTimeT()) * 1000.0 +
           (static_cast<double>(to.millisecond) - static_cast<double>(from.millisecond));
}

void BenchPartChanges(const VGeneratedRide& ride, const std::string& folder)
{
    // Four parts over the whole way, each ending 3 km further on, the change
    // made on the notice's frame.
    auto descr = DescribeGeneratedRide(ride, folder + "/none.inm", VTime::Zero());
    descr->config.ImmediateChroute = true;
    descr->formText = L"xml";
    descr->dataFolder = Utf8ToWString(folder + "/rides");
    const VRouteItem whole = descr->route.front();
    const double end = whole.aprinfo->absCoordEnd;
    const double points[] = {2500.0, 5500.0, 8500.0};
    descr->route = {MakeRoutePart(whole, points[0], whole.aprinfo->absCoordBase, end)};
    for (int i = 0; i < 3; ++i)
        descr->route.push_back(MakeRoutePart(whole, i + 1 < 3 ? std::optional<double>(points[i + 1]) : std::nullopt,
                                             points[i] + VGeneratedRide::kFrameStep,
                                             points[i] + VGeneratedRide::kFrameStep + 10.0));
    const std::string bytes = FrameBytes(ride, static_cast<std::size_t>(10000.0 / VGeneratedRide::kFrameStep));
    const std::size_t from = VLog::Instance().GetCount();
    std::atomic<int> notices{0};
    const RideFigures f =
        RunNetworkRide(folder, bytes, descr, kExchangePort, nullptr,
                       [&notices](uint16_t, const std::wstring&) { ++notices; });
    if (f.failed) {
        std::printf("the ride of four parts failed\n");
        std::exit(1);
    }
    std::vector<double> changes;
    VTime begin;
    bool inChange = false;
    for (std::size_t i = from; i < VLog::Instance().GetCount(); ++i) {
        const VLogRecord r = VLog::Instance().GetRecord(i);
        if (r.GetText() == L"RideControl: Выполняется смена направления-пути") {
            begin = r.GetTime();
            inChange = true;
        } else if (inChange && r.GetText().rfind(L"RideControl: Дата корректировки паспортных данных: ", 0) == 0) {
            changes.push_back(Milliseconds(begin, r.GetTime()));
            inChange = false;
        }
    }
    std::printf("part changes over a %.0f km way: %zu (%d notices sent),", (end - whole.aprinfo->absCoordBase) / 1000.0,
                changes.size(), notices.load());
    for (double ms : changes)
        std::printf(" %.0f ms", ms);
    std::printf(" (close and open, the ride thread on one core, by the log's clock)\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t frames = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 100000;
    const std::vector<int>& cores = StartedCores();
    if (!cores.empty())
        std::printf("the ride's threads on core %d, the other computers on core %d%s\n", cores.front(),
                    cores.size() > 1 ? cores[1] : cores.front(),
                    cores.size() > 1 ? "" : " (started on one core: they share it)");
    PinTo(0);
    char folder[] = "/tmp/ridenetwork_bench_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path(folder);
    setenv("HOME", folder, 1);
    unsetenv("USERPROFILE");
    std::filesystem::create_directories(path + "/work");
    std::filesystem::create_directories(path + "/rides");

    const VGeneratedRide ride(MakeLongRideSpec(100));
    const VRideProcessScope process(ride);
    BenchPackets(ride);
    BenchNetworkRide(ride, path, std::min(frames, ride.FrameCount()));
    BenchPartChanges(ride, path);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return 0;
}
