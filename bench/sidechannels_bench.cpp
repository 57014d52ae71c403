// The side channels of a ride on 127.0.0.1:
//  - 10 000 control datagrams (XML and JSON, complete and not, 200 bytes to
//    4 KB, one in ten a repeat) to a receiver with a counting sink: packets
//    validated per second and the receiver thread's processor time per
//    datagram;
//  - 100 pictures of 2 MiB from the fake camera server (one rail-gap source
//    stepping) and from the fake rail-profile server (one source each):
//    throughput and the allocations of a fetch beyond the picture's buffer;
//  - the time a fetch from a silent camera server takes to fail, against
//    its time-out.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "allocationcount.h"
#include "baselib/log.h"
#include "calclib/chain/testing/fakepprserver.h"
#include "calclib/options/calcoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ridecontrol/commandthread.h"
#include "calclib/ridecontrol/imagesourceppr.h"
#include "calclib/ridecontrol/imagesourcezazormv.h"
#include "calclib/ridecontrol/testing/fakecameraserver.h"
#include "calclib/ridecontrol/testing/fakecontrolsink.h"
#include "resourceusage.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Counts the events and notes the receiver thread's processor time at each.
class CountingSink : public VControlEventSink {
public:
    void PostInfo(const std::wstring&) override { Note(); }
    void PostError(const std::wstring&) override { Note(); }
    void PostPacket(const std::wstring&) override { Note(); }

    std::atomic<size_t> events{0};
    std::atomic<double> threadSeconds{0};

private:
    void Note()
    {
        threadSeconds.store(ThreadProcessorSeconds());
        events.fetch_add(1);
    }
};

std::string Padded(const std::string& head, const std::string& tail, size_t size)
{
    std::string text = head;
    if (text.size() + tail.size() < size)
        text += std::string(size - text.size() - tail.size(), 'x');
    return text + tail;
}

// Datagram i: XML or JSON, complete or cut, its size from 200 to 4000 bytes.
std::string Datagram(int i)
{
    const size_t size = 200 + static_cast<size_t>(i * 7919) % 3800;
    std::string text;
    if (i % 2 == 0) {
        text = Padded(R"({"common": {"regStatus": "1", "n": ")" + std::to_string(i) +
                          R"(", "route": {"upnom": "1", "putnom": "2", "start_km": "10", "start_m": "5", )"
                          R"("end_km": "20", "end_m": "0"}}, "livetra": {"start": "1", "ride": "2", "pad": ")",
                      "\"}}", size);
    } else {
        text = Padded(R"(<registrationStart n=")" + std::to_string(i) +
                          R"(" direction="1" putNumber="2" startCOORD_KM="10" startCOORD_M="5" startType="1")"
                          R"( kmChange="0" rideType="1"><pad>)",
                      "</pad></registrationStart>", size);
    }
    if (i % 5 == 4)
        text.resize(text.size() / 2);  // incomplete
    return text;
}

void Datagrams()
{
    constexpr int kCount = 10000;
    constexpr size_t kWindow = 32;
    std::vector<std::string> datagrams;
    std::vector<size_t> expected;  // events after datagram i (the start's included)
    size_t events = 1;
    for (int i = 0; i < kCount; ++i) {
        const bool repeat = i % 10 == 9;
        datagrams.push_back(repeat ? datagrams.back() : Datagram(i));
        events += repeat ? 0 : 1;
        expected.push_back(events);
    }

    CountingSink sink;
    VCommandThreadSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    // Every datagram's lines and event, as before the log was throttled:
    // the figure is the whole cost of a datagram.
    settings.logThrottle = {1000000, 1000000};
    command_thread receiver(sink, settings);
    ControlDatagramSender sender(receiver.GetPort());
    const double threadStart = sink.threadSeconds.load();
    const auto started = Clock::now();
    size_t lost = 0;
    for (int i = 0; i < kCount; ++i) {
        // At most a window in flight, so that loopback does not drop.
        if (i >= static_cast<int>(kWindow)) {
            const auto waitStart = Clock::now();
            while (sink.events.load() < expected[i - kWindow]) {
                if (Clock::now() - waitStart > std::chrono::seconds(2)) {
                    ++lost;
                    break;
                }
            }
        }
        sender.Send(datagrams[i]);
    }
    const auto waitStart = Clock::now();
    while (sink.events.load() < expected.back() && Clock::now() - waitStart < std::chrono::seconds(5)) {
    }
    const double wall = Seconds(Clock::now() - started);
    const size_t handled = sink.events.load() - 1;
    const double thread = sink.threadSeconds.load() - threadStart;
    std::printf("control datagrams: %d sent (%zu new texts, %zu handled, %zu waits given up), %.3f s\n", kCount,
                expected.back() - 1, handled, lost, wall);
    std::printf("  validated per second: %.0f (target >= 5000)\n", static_cast<double>(handled) / wall);
    std::printf("  receiver thread processor time per datagram: %.1f us\n", thread / kCount * 1e6);
}

void Pictures()
{
    constexpr int kCount = 100;
    const std::string picture(2u << 20, 'p');
    const double megabytes = kCount * static_cast<double>(picture.size()) / (1 << 20);

    FakeCameraServer camera;
    camera.SetDefaultAnswer(CameraPicture(picture));
    VCalcOptions options;
    options.GetOption(L"LEFT_CAMERA_SERVER_ADDRESS").SetValue(L"127.0.0.1");
    options.GetOption(L"LEFT_CAMERA_SERVER_PORT").SetValue(std::to_wstring(camera.GetPort()));
    auto started = Clock::now();
    VImageSourceZazorMV source(1, 1, -1, 1000, options);
    const uint64_t before = ThreadAllocationCount();
    for (int i = 1; i < kCount; ++i)
        source.Next();
    const uint64_t allocations = ThreadAllocationCount() - before;
    double wall = Seconds(Clock::now() - started);
    std::printf("rail-gap pictures: %d of 2 MiB in %.3f s, %.0f MB/s (target >= 200); allocations per fetch"
                " beyond the picture's buffer: %.2f\n",
                kCount, wall, megabytes / wall, static_cast<double>(allocations) / (kCount - 1) - 1.0);

    FakePprServer ppr;
    ppr.SetAnswer(0, PprRaw(static_cast<uint32_t>(picture.size()), picture));
    options.GetOption(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
    options.GetOption(L"PPR_SERVER_PORT").SetValue(std::to_wstring(ppr.GetPort()));
    VOverstepData data;
    data.pprFileCode = 1;
    auto deviation = std::make_shared<const VBasicOverstep>(data);
    started = Clock::now();
    uint64_t bytes = 0;
    for (int i = 0; i < kCount; ++i) {
        VImageSourcePPR one(deviation, 0, options);
        bytes += one.GetSize();
    }
    wall = Seconds(Clock::now() - started);
    std::printf("rail-profile pictures: %d of 2 MiB (a connection each) in %.3f s, %.0f MB/s, %llu bytes\n", kCount,
                wall, megabytes / wall, static_cast<unsigned long long>(bytes));
}

void SilentServer()
{
    FakeCameraServer camera;
    camera.SetDefaultAnswer(CameraSilent());
    VCalcOptions options;
    options.GetOption(L"LEFT_CAMERA_SERVER_ADDRESS").SetValue(L"127.0.0.1");
    options.GetOption(L"LEFT_CAMERA_SERVER_PORT").SetValue(std::to_wstring(camera.GetPort()));
    const std::chrono::milliseconds timeout(1000);
    const auto started = Clock::now();
    try {
        VImageSourceZazorMV source(1, 1, -1, 1000, options, timeout);
    } catch (const std::exception&) {
    }
    const double wall = Seconds(Clock::now() - started);
    std::printf("silent camera server: the fetch failed after %.0f ms, %.0f ms past its time-out (target <= 100)\n",
                wall * 1e3, wall * 1e3 - 1000.0);
}

}  // namespace

int main()
{
    VLog::Instance().SetHistoryLimit(64);
    Datagrams();
    Pictures();
    SilentServer();
    return 0;
}
