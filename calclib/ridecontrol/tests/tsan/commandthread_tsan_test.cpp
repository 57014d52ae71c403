#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "calclib/ridecontrol/commandthread.h"
#include "calclib/ridecontrol/testing/coordclient.h"
#include "calclib/ridecontrol/testing/fakecontrolsink.h"

namespace commandthread_tsan_test {

namespace {

using namespace testing_support;

VCommandThreadSettings Loopback()
{
    VCommandThreadSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    // Every line logged: these tests count them.
    settings.logThrottle = {1000000, 1000000};
    return settings;
}

std::string Packet(int sender, int i)
{
    return R"({"common": {"regStatus": "0", "n": ")" + std::to_string(sender * 1000 + i) + R"("}})";
}

// Datagrams from two threads while the owner reads the sink's events and the
// log: every distinct datagram becomes one packet event.
TEST(CommandThreadTsan, DatagramsFromSeveralThreads)
{
    LogCapture log;
    FakeControlSink sink;
    command_thread receiver(sink, Loopback());
    std::vector<std::thread> senders;
    constexpr int kEach = 50;
    for (int s = 0; s < 2; ++s) {
        senders.emplace_back([s, port = receiver.GetPort()] {
            ControlDatagramSender sender(port);
            for (int i = 0; i < kEach; ++i) {
                sender.Send(Packet(s, i));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    for (auto& t : senders)
        t.join();
    // Loopback UDP may drop under load; what arrived is handled whole.
    WaitUntil([&] { return sink.GetCount() >= 1 + 2 * kEach; }, 5000);
    const std::vector<ControlEvent> events = sink.GetEvents();
    ASSERT_GE(events.size(), 2u);
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ(events[i].kind, ControlEvent::Packet) << i;
    EXPECT_GE(log.Count(VLOG_DEBUG, L"Received: "), events.size() - 1);
}

// Receivers made and destroyed while datagrams keep coming: the thread ends
// cleanly, and nothing reaches the sink after the destructor; in every
// other round the log takes one line a second, so that the receiver ends
// with counts of lines left out and their timer pending.
TEST(CommandThreadTsan, DestroyedWhileDatagramsArrive)
{
    for (int round = 0; round < 6; ++round) {
        FakeControlSink sink;
        std::atomic<bool> done{false};
        std::thread sender;
        VCommandThreadSettings settings = Loopback();
        if (round % 2 == 1)
            settings.logThrottle = {1, 1};
        {
            command_thread receiver(sink, settings);
            sender = std::thread([&done, port = receiver.GetPort(), round] {
                ControlDatagramSender out(port);
                for (int i = 0; !done.load(); ++i) {
                    out.Send(Packet(round, i));
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
            });
            WaitUntil([&] { return sink.GetCount() >= 3; }, 5000);
        }
        // The sender goes on after the receiver is gone.
        const size_t after = sink.GetCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(sink.GetCount(), after);
        done.store(true);
        sender.join();
    }
}

}  // namespace

}  // namespace commandthread_tsan_test
