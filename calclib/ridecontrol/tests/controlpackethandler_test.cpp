// The window's handling of a control packet: the records written, the
// decoding options changed only by an accepted packet, and the stop or start
// carried out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/options/detectoptions.h"
#include "calclib/ridecontrol/automaticridecontrol.h"
#include "calclib/ridecontrol/controlpackethandler.h"
#include "calclib/ridecontrol/testing/controlpackets.h"
#include "calclib/ridecontrol/testing/fakeridedatabases.h"
#include "calclib/ridecontrol/testing/fakeridewindow.h"

namespace controlpackethandler_test {

using namespace testing_support;

class PacketHandling : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_.currentDatabaseText = FakeRideDatabases::Entry(L"cur").ToString();
        dbs_.bases[L"cur"].sections.insert({L"12001", L"1"});
        dbs_.bases[L"cur"].names[L"12001"] = {L"Москва - Тверь"};
        options_.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
        options_.GetOption(L"PASSPORT").SetValue(L"кривые ДИ");
    }

    void Handle(const std::wstring& text) { handler_.OnControlPacket(text); }
    std::wstring Option(const wchar_t* name) { return options_.GetOption(name).GetValue(); }

    VMvConfig config_;
    VDetectOptions options_;
    FakeRideWindow window_;
    FakeRideDatabases dbs_;
    VAutomaticRideControl control_{window_, dbs_};
    VControlPacketHandler handler_{config_, options_, control_};
};

TEST_F(PacketHandling, RefusedPacketLeavesOnlyItsRecords)
{
    LogCapture log;
    const auto fields = With(With(Without(CompleteXmlStart(), L"direction"), L"Inst_num", L"1"), L"Zero_line", L"3");
    Handle(MakeXmlPacket(fields));
    EXPECT_EQ(Option(L"INSTRUCTION"), L"ЦП-617");
    EXPECT_EQ(Option(L"PASSPORT"), L"кривые ДИ");
    EXPECT_TRUE(window_.calls.empty());
    const auto texts = log.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), L"В управляющем файле XML не найдено поле: registrationStart/direction");
    EXPECT_EQ(texts.back(), L"Недостаточно данных для старта поездки");
    EXPECT_TRUE(log.Contains(4, L"Инструкция: ЦДИ-436/р"));

    // Not a packet at all.
    log.Restart();
    Handle(L"hello");
    EXPECT_EQ(log.Texts(), (std::vector<std::wstring>{L"Не опознанный формат посылки"}));
    EXPECT_TRUE(window_.calls.empty());
}

TEST_F(PacketHandling, AcceptedStopSetsTheOptionsAndStops)
{
    const VMvConfig before = config_;
    Handle(MakeXmlPacket(With(With(CompleteXmlStart(), L"RegStart", L"0"), L"Zero_line", L"2")));
    EXPECT_EQ(Option(L"INSTRUCTION"), L"ЦП-617");
    EXPECT_EQ(Option(L"PASSPORT"), L"кривые ЗАЛВИР");
    EXPECT_EQ(window_.calls,
              (std::vector<std::wstring>{L"status Автоматическая остановка поездки", L"finish 0", L"reconnect cur"}));
    EXPECT_EQ(config_.StartFromButton.value, before.StartFromButton.value);
    EXPECT_EQ(config_.SensorCoord.value, before.SensorCoord.value);
}

TEST_F(PacketHandling, AcceptedJsonStartStartsARide)
{
    LogCapture log;
    JsonPacket packet;
    packet.livetra = With(With(packet.livetra, L"Instr", L"5"), L"zeroLiner", L"0");
    Handle(MakeJsonPacket(packet));
    // "5" keeps the instruction, and its line shows the one in force.
    EXPECT_TRUE(log.Has(L"Инструкция: ЦП-617"));
    EXPECT_EQ(Option(L"INSTRUCTION"), L"ЦП-617");
    EXPECT_EQ(Option(L"PASSPORT"), L"кривые ДИ");
    ASSERT_TRUE(window_.currentRide);
    EXPECT_EQ(window_.currentRide->formText, L"json");
    EXPECT_EQ(window_.calls.back(), L"prepare");
    EXPECT_EQ(window_.currentRide->route.at(0).dirWay->dirName, L"Москва - Тверь");
    EXPECT_EQ(window_.currentRide->route.at(0).baseEntry.database, L"cur");
    // The ride's copy took the packet's settings; the program's did not.
    EXPECT_FALSE(window_.currentRide->config.SensorCoord.value);
    EXPECT_TRUE(config_.SensorCoord.value);
    EXPECT_FALSE(config_.AutoStart.value);
    EXPECT_TRUE(window_.currentRide->config.AutoStart.value);

    packet.livetra = With(packet.livetra, L"Instr", L"1");
    Handle(MakeJsonPacket(packet));
    EXPECT_EQ(Option(L"INSTRUCTION"), L"ЦДИ-436/р");
}

}  // namespace controlpackethandler_test
