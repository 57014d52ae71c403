// The window's handling of a control packet: the records written, the stop
// or start carried out for an accepted packet only, and the ride a start
// packet starts running by the packet's instruction and zero-line source in
// its own copy of the options, while the process's options stay as the
// operator set them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep_analysis.h"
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
        snapshot_ = VSingleton<VDetectOptions>::Snapshot();
        generation_ = VSingleton<VDetectOptions>::Generation();
    }

    void Handle(const std::wstring& text) { handler_.OnControlPacket(text); }
    // As a ride started now reads it: the published snapshot.
    static std::wstring Option(const wchar_t* name)
    {
        return VSingleton<VDetectOptions>::Snapshot()->GetOption(name).GetValue();
    }
    // The process's options as the operator left them: the live set and the
    // snapshot unchanged, nothing published since the set-up.
    void ExpectProcessOptionsUntouched() const
    {
        EXPECT_EQ(VSingleton<VDetectOptions>::Generation(), generation_);
        EXPECT_EQ(VSingleton<VDetectOptions>::Snapshot(), snapshot_);
        const VDetectOptions& live = VSingleton<VDetectOptions>::Instance();
        for (const VDetectOptions* options : {&live, snapshot_.get()}) {
            EXPECT_EQ(options->GetOption(L"INSTRUCTION").GetValue(), L"ЦП-617");
            EXPECT_EQ(options->GetOption(L"PASSPORT").GetValue(), L"кривые ДИ");
        }
    }

    ScopedOptions options_;
    VMvConfig config_;
    FakeRideWindow window_;
    FakeRideDatabases dbs_;
    VAutomaticRideControl control_{window_, dbs_};
    VControlPacketHandler handler_{config_, VSingleton<VDetectOptions>::Instance(), control_};
    std::shared_ptr<const VDetectOptions> snapshot_;
    std::uint64_t generation_ = 0;
};

TEST_F(PacketHandling, RefusedPacketLeavesOnlyItsRecords)
{
    LogCapture log;
    const auto fields = With(With(Without(CompleteXmlStart(), L"direction"), L"Inst_num", L"1"), L"Zero_line", L"3");
    Handle(MakeXmlPacket(fields));
    ExpectProcessOptionsUntouched();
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

// A stop starts nothing, so its instruction and zero-line source go
// nowhere: the process's options are the operator's still.
TEST_F(PacketHandling, AcceptedStopStopsAndLeavesTheOptions)
{
    const VMvConfig before = config_;
    Handle(MakeXmlPacket(
        With(With(With(CompleteXmlStart(), L"RegStart", L"0"), L"Zero_line", L"2"), L"Inst_num", L"1")));
    ExpectProcessOptionsUntouched();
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
    // "5" keeps the instruction, and its line shows the one in force; the
    // ride carries the packet's zero-line source only.
    EXPECT_TRUE(log.Has(L"Инструкция: ЦП-617"));
    ExpectProcessOptionsUntouched();
    ASSERT_TRUE(window_.currentRide);
    EXPECT_EQ(window_.currentRide->detectChoice, (VRideOptionChoice{std::nullopt, L"кривые ДИ"}));
    EXPECT_EQ(window_.currentRide->formText, L"json");
    EXPECT_EQ(window_.calls.back(), L"prepare");
    EXPECT_EQ(window_.currentRide->route.at(0).dirWay->dirName, L"Москва - Тверь");
    EXPECT_EQ(window_.currentRide->route.at(0).baseEntry.database, L"cur");
    // The ride's copy took the packet's settings; the program's did not.
    EXPECT_FALSE(window_.currentRide->config.SensorCoord.value);
    EXPECT_TRUE(config_.SensorCoord.value);
    EXPECT_FALSE(config_.AutoStart.value);
    EXPECT_TRUE(window_.currentRide->config.AutoStart.value);

    // The next packet's ride carries its own choice; the first ride's
    // description and the process's options are as they were.
    const std::shared_ptr<VMvRideDescr> first = window_.currentRide;
    packet.livetra = With(With(packet.livetra, L"Instr", L"1"), L"zeroLiner", L"2");
    Handle(MakeJsonPacket(packet));
    ASSERT_NE(window_.currentRide, first);
    EXPECT_EQ(window_.currentRide->detectChoice, (VRideOptionChoice{L"ЦДИ-436/р", L"кривые ЗАЛВИР"}));
    EXPECT_EQ(first->detectChoice, (VRideOptionChoice{std::nullopt, L"кривые ДИ"}));
    ExpectProcessOptionsUntouched();
    EXPECT_EQ(Option(L"INSTRUCTION"), L"ЦП-617");
}

// The instruction in force is the one of the options the handler was given,
// whatever the process's set says.
TEST_F(PacketHandling, InstructionInForceIsTheGivenOptions)
{
    VDetectOptions given = VSingleton<VDetectOptions>::Instance();
    given.GetOption(L"INSTRUCTION").SetValue(L"ЦДИ-436/р");
    VControlPacketHandler handler(config_, given, control_);
    LogCapture log;
    JsonPacket packet;
    packet.livetra = With(packet.livetra, L"Instr", L"5");
    handler.OnControlPacket(MakeJsonPacket(packet));
    EXPECT_TRUE(log.Has(L"Инструкция: ЦДИ-436/р"));
    EXPECT_FALSE(log.Has(L"Инструкция: ЦП-617"));
    ExpectProcessOptionsUntouched();
}

// A start packet while a ride runs hands it the first section with the
// packet's choice; the running ride's and the process's options stay.
TEST_F(PacketHandling, StartDuringARideHandsTheSectionThePacketsChoice)
{
    window_.rideRunning = true;
    JsonPacket packet;
    packet.livetra = With(With(packet.livetra, L"Instr", L"1"), L"zeroLiner", L"2");
    Handle(MakeJsonPacket(packet));
    ASSERT_EQ(window_.emergencyChanges.size(), 1u);
    EXPECT_EQ(window_.emergencyChanges[0].detectChoice, (VRideOptionChoice{L"ЦДИ-436/р", L"кривые ЗАЛВИР"}));
    EXPECT_EQ(window_.loadedChoices, (std::vector<VRideOptionChoice>{{L"ЦДИ-436/р", L"кривые ЗАЛВИР"}}));
    ExpectProcessOptionsUntouched();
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

// What one ride's chain was built with: the options of the context its
// sheets are made with, and the instruction code its detectors read.
struct RideOptionsSeen {
    std::wstring instruction;
    std::wstring passport;
    int instructionCode = -1;

    bool operator==(const RideOptionsSeen&) const = default;
};

// Keeps the instruction code each deviation is recorded with, as the ride's
// data file stores it, per ride.
class InstructionRecorder : public FakeRideRecorder {
public:
    InstructionRecorder(std::wstring folder, std::shared_ptr<std::vector<int>> codes)
        : FakeRideRecorder(std::move(folder)), codes_(std::move(codes))
    {
    }
    void WriteOverstep(const VBasicOverstep& overstep) override
    {
        const VOverstepPtr alias(std::shared_ptr<void>(), const_cast<VBasicOverstep*>(&overstep));
        codes_->push_back(VOverstepAnalysis(alias).GetInstruction());
        FakeRideRecorder::WriteOverstep(overstep);
    }

private:
    std::shared_ptr<std::vector<int>> codes_;
};

// Start packets through the automatic start to rides on the ride thread,
// one after the other, while the program runs by "ЦДИ-436/р" and "кривые
// ДИ": the first asks for "ЦП-617" and "кривые ЗАЛВИР", and its ride builds
// its chain, and saves its recording, with them; the second names no
// instruction, and its ride runs by the program's, not by the first packet's.
// The express assessment, which the ride processor makes for itself, runs by
// the ride's choice as well: a widening past its threshold is shown with the
// ride's instruction and with the speeds as that instruction writes them.
// The process's options are neither changed nor published again.
TEST(PacketStartsRide, TheRideRunsByThePacketsOptionsAndTheProcessKeepsItsOwn)
{
    LogCapture log;
    TempDir dir;
    VGeneratedRideSpec spec = MakeDefectRideSpec();
    spec.kilometres = 1;
    spec.defects.push_back(MakeExpressWidening(850.0));
    const VGeneratedRide ride(spec);
    const std::string frameFile = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(frameFile));
    const VRideProcessScope process(ride);
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    SetDetectOption(L"PASSPORT", L"кривые ДИ");
    const std::shared_ptr<const VDetectOptions> published = VSingleton<VDetectOptions>::Snapshot();
    const std::uint64_t generation = VSingleton<VDetectOptions>::Generation();
    // The program's settings as loaded at its start (the sheets' printing
    // switches among them).
    const VSingleton<VMvConfig>::VScopedOverride settings;
    VSingleton<VMvConfig>::SetInitialized();

    std::filesystem::create_directories(dir.file("work"));
    VRideControlSetup setup = MakeTestRideSetup(dir.wfile(L"work"));
    std::vector<std::shared_ptr<std::vector<int>>> recordedCodes;
    setup.makeRecorder = [&dir, &recordedCodes] {
        recordedCodes.push_back(std::make_shared<std::vector<int>>());
        return std::make_shared<InstructionRecorder>(dir.wfile(L"parts"), recordedCodes.back());
    };
    std::vector<RideOptionsSeen> seen;
    setup.sheets = [&seen](const VSheetStart& start) {
        const VDetectOptions& options = *start.context->detectOptions;
        seen.push_back({options.GetOption(L"INSTRUCTION").GetValue(), options.GetOption(L"PASSPORT").GetValue(),
                        start.context->settings.instruction});
        return std::make_shared<FakeSheets>();
    };
    VMvRideControl control(std::move(setup));
    StartingWindow window(control, ride, frameFile);
    FakeRideDatabases dbs;
    VMvConfig config;
    config.currentDatabaseText = FakeRideDatabases::Entry(L"cur").ToString();
    dbs.bases[L"cur"].sections.insert({L"12001", L"1"});
    VAutomaticRideControl automatic(window, dbs);
    VControlPacketHandler handler(config, VSingleton<VDetectOptions>::Instance(), automatic);
    const auto expectProcessOptions = [&] {
        EXPECT_EQ(VSingleton<VDetectOptions>::Generation(), generation);
        EXPECT_EQ(VSingleton<VDetectOptions>::Snapshot(), published);
        EXPECT_EQ(published->GetOption(L"INSTRUCTION").GetValue(), L"ЦДИ-436/р");
        EXPECT_EQ(VSingleton<VDetectOptions>::Instance().GetOption(L"INSTRUCTION").GetValue(), L"ЦДИ-436/р");
        EXPECT_EQ(VSingleton<VDetectOptions>::Instance().GetOption(L"PASSPORT").GetValue(), L"кривые ДИ");
    };
    // The instruction codes of the deviations each ride hands the window
    // (its detectors' and its express assessment's), by the modes they carry.
    std::vector<std::vector<int>> shownCodes;
    // The express widenings each ride shows: their instruction code and
    // speeds text.
    std::vector<std::vector<std::pair<int, std::wstring>>> shownExpress;
    const auto takeShown = [&] {
        for (const VMvMessageData& m : control.TakeMessages()) {
            if (m.kind != kMessageDeviation || !m.deviation)
                continue;
            const VBasicOverstep& d = *m.deviation;
            const int code = d.GetData().options ? GetInstructionCode(*d.GetData().options, L"INSTRUCTION") : -1;
            shownCodes.back().push_back(code);
            if (d.GetKind() == VOverstepKind::VWidenExpress)
                shownExpress.back().emplace_back(code, d.GetPrkSpeedsText());
        }
    };
    // The ride the packet started, run to its end; the decoding options its
    // recording is saved with.
    const auto runStarted = [&]() -> std::shared_ptr<const VDetectOptions> {
        EXPECT_TRUE(window.started);
        if (!window.started)
            return nullptr;
        shownCodes.emplace_back();
        shownExpress.emplace_back();
        // Every frame of the file is taken before the stop, so that each
        // planted defect is met whatever the ride thread's pace.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto frames = static_cast<int64_t>(ride.FrameCount());
        while (!control.finished.get() && !control.failed_flag.get() && control.frameCount.get() < frames &&
               std::chrono::steady_clock::now() < limit) {
            takeShown();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        control.RequestStop();
        while (!control.finished.get() && !control.failed_flag.get() && std::chrono::steady_clock::now() < limit) {
            takeShown();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(control.finished.get()) << WStringToUtf8(control.failureText.get());
        control.Stop();
        takeShown();
        window.started = false;
        const auto saved = control.recordingDetectOptions.get();
        EXPECT_EQ(saved.size(), 1u);
        return saved.empty() ? nullptr : saved.begin()->second;
    };

    // Refused: no ride, the options as they were.
    handler.OnControlPacket(MakeXmlPacket(Without(CompleteXmlStart(), L"direction")));
    EXPECT_FALSE(window.started);
    expectProcessOptions();

    handler.OnControlPacket(MakeXmlPacket(With(With(CompleteXmlStart(), L"Inst_num", L"2"), L"Zero_line", L"2")));
    expectProcessOptions();
    const std::shared_ptr<const VDetectOptions> firstSaved = runStarted();
    ASSERT_TRUE(firstSaved);
    EXPECT_EQ(firstSaved->GetOption(L"INSTRUCTION").GetValue(), L"ЦП-617");
    EXPECT_EQ(firstSaved->GetOption(L"PASSPORT").GetValue(), L"кривые ЗАЛВИР");
    expectProcessOptions();

    JsonPacket second;
    second.livetra = With(With(second.livetra, L"Instr", L"5"), L"zeroLiner", L"0");
    handler.OnControlPacket(MakeJsonPacket(second));
    const std::shared_ptr<const VDetectOptions> secondSaved = runStarted();
    ASSERT_TRUE(secondSaved);
    EXPECT_EQ(secondSaved->GetOption(L"INSTRUCTION").GetValue(), L"ЦДИ-436/р");
    expectProcessOptions();

    EXPECT_EQ(seen, (std::vector<RideOptionsSeen>{{L"ЦП-617", L"кривые ЗАЛВИР", 3}, {L"ЦДИ-436/р", L"кривые ДИ", 2}}));
    // Every deviation is recorded, and shown, with its ride's instruction.
    ASSERT_EQ(recordedCodes.size(), 2u);
    ASSERT_EQ(shownCodes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        for (const std::vector<int>* codes : {recordedCodes[i].get(), &shownCodes[i]}) {
            EXPECT_FALSE(codes->empty()) << i;
            EXPECT_EQ(std::count(codes->begin(), codes->end(), i == 0 ? 3 : 2),
                      static_cast<std::ptrdiff_t>(codes->size()))
                << i;
        }
    }
    // "ЦП-617" writes every category's speed, "ЦДИ-436/р" passenger and
    // freight only.
    using Express = std::vector<std::pair<int, std::wstring>>;
    EXPECT_EQ(shownExpress, (std::vector<Express>{{{3, L"60/60/60"}}, {{2, L"60/60"}}}));
}

}  // namespace controlpackethandler_test
