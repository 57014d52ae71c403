// The window's handling of a control packet: the records written, the
// process's decoding options changed and published only by an accepted
// packet, and the stop or start carried out; the ride a start packet starts
// runs by the packet's instruction.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/ridefakes.h"
#include "calclib/ridecontrol/automaticridecontrol.h"
#include "calclib/ridecontrol/controlpackethandler.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/controlpackets.h"
#include "calclib/ridecontrol/testing/fakeridedatabases.h"
#include "calclib/ridecontrol/testing/fakeridewindow.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"

namespace controlpackethandler_test {

using namespace testing_support;

class PacketHandling : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_.currentDatabaseText = FakeRideDatabases::Entry(L"cur").ToString();
        dbs_.bases[L"cur"].sections.insert({L"12001", L"1"});
        dbs_.bases[L"cur"].names[L"12001"] = {L"Москва - Тверь"};
        SetDetectOption(L"INSTRUCTION", L"ЦП-617");
        SetDetectOption(L"PASSPORT", L"кривые ДИ");
    }

    void Handle(const std::wstring& text) { handler_.OnControlPacket(text); }
    // As a ride started now reads it: the published snapshot.
    static std::wstring Option(const wchar_t* name)
    {
        return VSingleton<VDetectOptions>::Snapshot()->GetOption(name).GetValue();
    }

    ScopedOptions options_;
    VMvConfig config_;
    FakeRideWindow window_;
    FakeRideDatabases dbs_;
    VAutomaticRideControl control_{window_, dbs_};
    VControlPacketHandler handler_{config_, control_};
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

// The window as it starts the ride a start packet prepared: the section's
// a-priori data (here the generated way) and, for the test, the generated
// frame file as the source; then the ride controller started with it.
class StartingWindow : public FakeRideWindow {
public:
    StartingWindow(VMvRideControl& control, const VGeneratedRide& ride, std::string frameFile)
        : control_(control), ride_(ride), frameFile_(std::move(frameFile))
    {
    }

    void PrepareRide() override
    {
        FakeRideWindow::PrepareRide();
        const auto generated = DescribeGeneratedRide(ride_, frameFile_, currentRide->startTime);
        currentRide->dataSource = generated->dataSource;
        currentRide->inm = generated->inm;
        VRouteItem& item = currentRide->route.at(0);
        item.aprinfo = generated->route.front().aprinfo;
        item.startPoint = generated->route.front().startPoint;
        item.endPoint = generated->route.front().endPoint;
        started = control_.Start(currentRide);
    }

    bool started = false;

private:
    VMvRideControl& control_;
    const VGeneratedRide& ride_;
    std::string frameFile_;
};

// A complete start packet asking for "ЦП-617" while the program runs by
// "ЦДИ-436/р": the ride it starts builds its chain with "ЦП-617".
TEST(PacketStartsRide, TheRideReadsThePacketsInstructionFromItsContext)
{
    LogCapture log;
    TempDir dir;
    VGeneratedRideSpec spec = MakeDefectRideSpec();
    spec.kilometres = 1;
    const VGeneratedRide ride(spec);
    const std::string frameFile = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(frameFile));
    const VRideProcessScope process(ride);
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    // The program's settings as loaded at its start (the sheets' printing
    // switches among them).
    const VSingleton<VMvConfig>::VScopedOverride settings;
    VSingleton<VMvConfig>::SetInitialized();

    std::filesystem::create_directories(dir.file("work"));
    VRideControlSetup setup = MakeTestRideSetup(dir.wfile(L"work"));
    setup.makeRecorder = [&dir] { return std::make_shared<FakeRideRecorder>(dir.wfile(L"parts")); };
    // What the ride's sheets are made with: the context its chain runs by.
    std::vector<std::wstring> instructions;
    setup.sheets = [&instructions](const VSheetStart& start) {
        instructions.push_back(start.context->detectOptions->GetOption(L"INSTRUCTION").GetValue());
        return std::make_shared<FakeSheets>();
    };
    VMvRideControl control(std::move(setup));
    StartingWindow window(control, ride, frameFile);
    FakeRideDatabases dbs;
    VMvConfig config;
    config.currentDatabaseText = FakeRideDatabases::Entry(L"cur").ToString();
    dbs.bases[L"cur"].sections.insert({L"12001", L"1"});
    VAutomaticRideControl automatic(window, dbs);
    VControlPacketHandler handler(config, automatic);

    // Refused: no ride, the options as they were.
    handler.OnControlPacket(MakeXmlPacket(Without(CompleteXmlStart(), L"direction")));
    EXPECT_FALSE(window.started);
    EXPECT_EQ(VSingleton<VDetectOptions>::Snapshot()->GetOption(L"INSTRUCTION").GetValue(), L"ЦДИ-436/р");

    handler.OnControlPacket(MakeXmlPacket(CompleteXmlStart()));
    ASSERT_TRUE(window.started);
    control.RequestStop();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!control.finished.get() && !control.failed_flag.get() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(control.finished.get()) << WStringToUtf8(control.failureText.get());
    control.Stop();
    EXPECT_EQ(instructions, (std::vector<std::wstring>{L"ЦП-617"}));
}

}  // namespace controlpackethandler_test
