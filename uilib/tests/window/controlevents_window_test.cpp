// The control events queued by a worker thread reach their handlers on the
// window's thread, in the order queued.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>

#include "baselib/testing/logcapture.h"
#include "uilib/controlevents.h"
#include "uilib/testing/wxtestenv.h"

namespace controlevents_window_test {

using wxtestenv::PumpUntil;

TEST(ControlEvents, WorkerEventsHandledOnWindowThreadInOrder)
{
    ASSERT_NE(wxtestenv::Frame(), nullptr);
    testing_support::LogCapture log;
    // The id is taken on the thread that runs the test and pumps the events, so a handler call
    // made directly on the worker would turn the flag false.
    const auto windowThread = std::this_thread::get_id();
    std::vector<std::wstring> packets;
    // The flag starts true and is ANDed on each call, so one call off the window thread keeps it
    // false for the rest of the test.
    bool packetOnWindowThread = true;
    // Only the payloads of EVT_CONTROL_PACKET events reach this handler; the info and error events
    // turn into log records of their own, as the checks below show.
    VControlEventHandler handler([&](const std::wstring& packet) {
        packetOnWindowThread = packetOnWindowThread && std::this_thread::get_id() == windowThread;
        packets.push_back(packet);
        // Where the packet came among the log records.
        VLog::Instance().Write(VLogRecord(L"packet " + packet, VLOG_DEBUG));
    });

    // The worker is joined before any pumping, so all four events are queued before the first one
    // can be handled; none of them runs until PumpUntil dispatches them.
    std::thread worker([&handler] {
        QueueControlEvent(handler, EVT_CONTROL_INFO, L"Успешно запущен Приёмник управляющей информации");
        QueueControlEvent(handler, EVT_CONTROL_PACKET, L"<registrationStart/>");
        QueueControlEvent(handler, EVT_CONTROL_ERROR, L"data is not valid: {");
        QueueControlEvent(handler, EVT_CONTROL_PACKET, L"{\"common\": {}}");
    });
    worker.join();

    // Four records are expected: two from the info and error events and two written by the handler
    // itself. The five seconds bound the wait if delivery never happens.
    ASSERT_TRUE(PumpUntil([&] { return packets.size() == 2 && log.Records().size() == 4; },
                          std::chrono::seconds(5)));
    EXPECT_TRUE(packetOnWindowThread);
    EXPECT_EQ(packets, (std::vector<std::wstring>{L"<registrationStart/>", L"{\"common\": {}}"}));
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 4u);
    // The records interleave in queue order (info, packet, error, packet), which a handler run
    // outside the queue's order would break.
    EXPECT_EQ(records[0].GetText(), L"Успешно запущен Приёмник управляющей информации");
    EXPECT_EQ(records[0].GetLevel(), VLOG_INFO);
    EXPECT_EQ(records[1].GetText(), L"packet <registrationStart/>");
    EXPECT_EQ(records[2].GetText(), L"data is not valid: {");
    EXPECT_EQ(records[2].GetLevel(), VLOG_ERROR);
    EXPECT_EQ(records[3].GetText(), L"packet {\"common\": {}}");
}

// The handler throws on its only call. The test passes only if dispatch catches the exception and
// turns it into an error record carrying the exception's message.
TEST(ControlEvents, ThrowingPacketHandlerIsLoggedNotPropagated)
{
    testing_support::LogCapture log;
    int calls = 0;
    VControlEventHandler handler([&](const std::wstring&) {
        ++calls;
        throw std::runtime_error("bad tree");
    });
    // The event is queued from the test thread itself and is still handled only when the loop is
    // pumped.
    QueueControlEvent(handler, EVT_CONTROL_PACKET, L"<x/>");
    ASSERT_TRUE(PumpUntil([&] { return calls == 1 && !log.Records().empty(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"bad tree"));
}

TEST(ControlEvents, EventsQueuedToDestroyedHandlerAreDropped)
{
    testing_support::LogCapture log;
    int calls = 0;
    {
        // The handler goes out of scope before any pumping, so both queued events find it
        // destroyed.
        VControlEventHandler handler([&](const std::wstring&) { ++calls; });
        QueueControlEvent(handler, EVT_CONTROL_PACKET, L"<x/>");
        QueueControlEvent(handler, EVT_CONTROL_INFO, L"info");
    }
    // The predicate is never true, so this only pumps for 100 ms to let queued events be
    // dispatched; the result is ignored.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 0);
    // The info event is checked through the log, because it would never have reached the handler
    // anyway.
    EXPECT_FALSE(log.Has(L"info"));
}

}  // namespace controlevents_window_test
