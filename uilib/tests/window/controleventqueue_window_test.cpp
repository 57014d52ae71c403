// The control-message receiver's events, from datagrams on 127.0.0.1, reach
// the window's handler object on the window's thread in the order sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/ridecontrol/commandthread.h"
#include "calclib/ridecontrol/testing/fakecontrolsink.h"
#include "uilib/controleventqueue.h"
#include "uilib/controlevents.h"
#include "uilib/testing/wxtestenv.h"

namespace controleventqueue_window_test {

TEST(ControlEventQueue, ReceiverEventsReachTheHandlerOnTheWindowThreadInOrder)
{
    testing_support::LogCapture log;
    const auto windowThread = std::this_thread::get_id();
    bool onWindowThread = true;
    // The handler writes each packet to the log, so that the log holds the
    // handler's three kinds of work in the order it did them.
    VControlEventHandler handler([&](const std::wstring& packet) {
        onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
        VLog::Instance().Write(VLogRecord(L"packet " + packet, VLOG_INFO));
    });
    VControlEventQueue queue(handler);
    VCommandThreadSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    const std::wstring started = L"Успешно запущен Приёмник управляющей информации";
    const std::wstring stop = LR"({"common": {"regStatus": "0"}})";
    const std::wstring xml =
        LR"(<registrationStart direction="1" putNumber="2" startCOORD_KM="10" startCOORD_M="5" startType="1")"
        LR"( kmChange="0" rideType="1"/>)";
    // The handler's own records: what it logged of each event.
    auto handled = [&] {
        std::vector<VLogRecord> records;
        for (const VLogRecord& r : log.Records())
            if (r.GetText() == started || r.GetText().rfind(L"packet ", 0) == 0 ||
                r.GetText().rfind(L"data is not valid: ", 0) == 0)
                records.push_back(r);
        return records;
    };
    {
        command_thread receiver(queue, settings);
        testing_support::ControlDatagramSender sender(receiver.GetPort());
        sender.Send(WStringToUtf8(stop));
        sender.Send("nonsense");
        sender.Send(WStringToUtf8(xml));
        ASSERT_TRUE(wxtestenv::PumpUntil([&] { return handled().size() == 4; }, std::chrono::seconds(5)));
    }
    const std::vector<VLogRecord> records = handled();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].GetText(), started);
    EXPECT_EQ(records[0].GetLevel(), VLOG_INFO);
    EXPECT_EQ(records[1].GetText(), L"packet " + stop);
    EXPECT_EQ(records[2].GetText(), L"data is not valid: nonsense");
    EXPECT_EQ(records[2].GetLevel(), VLOG_ERROR);
    EXPECT_EQ(records[3].GetText(), L"packet " + xml);
    EXPECT_TRUE(onWindowThread);
}

}  // namespace controleventqueue_window_test
