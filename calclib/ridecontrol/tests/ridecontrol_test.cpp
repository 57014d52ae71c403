#include "calclib/ridecontrol/ridecontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/sourcedir.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/intake/testing/framebuilder.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/options/detectoptions.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/ridefakes.h"
#include "calclib/ride/testing/riderun.h"
#include "calclib/ridecontrol/broadcast.h"
#include "calclib/ridecontrol/coordprocessor.h"
#include "calclib/ridecontrol/riderunner.h"
#include "calclib/ridecontrol/testing/fakerideoutput.h"
#include "calclib/ridecontrol/testing/udpcatcher.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "calclib/ridecontrol/testing/hookedrecorder.h"
#include "calclib/situation/ridestart.h"
#include "vztlib/paramtypes.h"

namespace ridecontrol_test {

using testing_support::FakeRideOutput;
using testing_support::VGeneratedRide;
using testing_support::VGeneratedRideSpec;
using testing_support::TempDir;
using testing_support::LogCapture;
using testing_support::VRecordingClock;

VTime Clock() { return testing_support::TestRideStart(); }

VGeneratedRideSpec SmallSpec()
{
    VGeneratedRideSpec spec = testing_support::MakeDefectRideSpec();
    return spec;
}

// A generated ride's frame file, its way and the process-wide state a ride
// reads, and a controller with the real recorder and fake outputs.
class RideControlFixture : public ::testing::Test {
protected:
    RideControlFixture() : ride_(SmallSpec()), process_(ride_)
    {
        frameFile_ = dir_.file("ride.inm");
        EXPECT_TRUE(ride_.WriteFrameFile(frameFile_));
    }

    std::shared_ptr<VMvRideDescr> Describe(const std::string& file)
    {
        return testing_support::DescribeGeneratedRide(ride_, file, Clock());
    }

    std::unique_ptr<VMvRideControl> MakeControl()
    {
        VRideControlSetup setup = testing_support::MakeTestRideSetup(dir_.wfile(L"work"));
        std::filesystem::create_directories(dir_.file("work"));
        setup.makeRecorder = [this] {
            recorder_ = std::make_shared<VRideRecorder>();
            return recorder_;
        };
        setup.makeOutputs = [this] { return outputs_; };
        setup.folderClock = Clock;
        setup.exchangePort = exchangePort_;
        if (replayClock_)
            setup.receiver->clock = replayClock_;
        return std::make_unique<VMvRideControl>(std::move(setup));
    }

    // Polls as the window's timer does until finished or failed; the states
    // seen, in order, without repeats.
    std::vector<int> RunToEnd(VMvRideControl& control, std::deque<VMvMessageData>& messages,
                              const std::function<void()>& eachPoll = {})
    {
        std::vector<int> states{control.rideState.get()};
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!control.finished.get() && !control.failed_flag.get() && std::chrono::steady_clock::now() < limit) {
            const int s = control.rideState.get();
            if (s != states.back())
                states.push_back(s);
            for (VMvMessageData& m : control.TakeMessages())
                messages.push_back(std::move(m));
            if (eachPoll)
                eachPoll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const int s = control.rideState.get();
        if (s != states.back())
            states.push_back(s);
        for (VMvMessageData& m : control.TakeMessages())
            messages.push_back(std::move(m));
        return states;
    }

    // A controller's setup for a network ride from the fake measuring
    // computer, with the fixture's outputs and folder clock.
    VRideControlSetup NetworkSetup(const testing_support::VFakeSensor& sensor)
    {
        VRideControlSetup setup = testing_support::MakeTestRideSetup(dir_.wfile(L"work"));
        std::filesystem::create_directories(dir_.file("work"));
        setup.receiver->port = sensor.Port();
        setup.receiver->reconnectPauseMs = 20;
        setup.makeOutputs = [this] { return outputs_; };
        setup.folderClock = Clock;
        return setup;
    }

    // A controller whose replay is held after its first block and whose
    // ride waits for a start point that never comes: started and held, so
    // that the wait is seen however late the test looks.
    std::unique_ptr<VMvRideControl> StartHeldWaitingForAPoint(std::shared_ptr<testing_support::VGateClock>& gate);

    // The generated ride's description for a network ride from the fake
    // measuring computer on 127.0.0.1.
    std::shared_ptr<VMvRideDescr> DescribeNetworkRide()
    {
        auto descr = Describe(frameFile_);
        descr->dataSource = kDataSourceNetwork;
        descr->config.Sensor = std::wstring(L"127.0.0.1");
        return descr;
    }

    // Polls until the thread has positioned what it can and waits for more
    // (no new frame for 30 polls); the frames positioned so far.
    // Until the ride thread has positioned at least atLeast frames and then
    // stood still for 600 ms (it waits for more), or a minute has passed. A
    // loaded machine can hold the ride thread longer than the quiet spell
    // before it gets far enough, so stillness counts only after that.
    static int64_t WaitUntilPositioned(VMvRideControl& control, std::deque<VMvMessageData>& messages,
                                       int64_t atLeast = 1)
    {
        int64_t seen = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (int quiet = 0; quiet < 30 && !control.failed_flag.get() && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int64_t now = control.frameCount.get();
            quiet = now == seen && now >= atLeast ? quiet + 1 : 0;
            seen = now;
            for (VMvMessageData& m : control.TakeMessages())
                messages.push_back(std::move(m));
        }
        return seen;
    }

    static std::map<int, std::size_t> CountKinds(const std::deque<VMvMessageData>& messages)
    {
        std::map<int, std::size_t> kinds;
        for (const VMvMessageData& m : messages)
            ++kinds[m.kind];
        return kinds;
    }

    TempDir dir_;
    VGeneratedRide ride_;
    testing_support::VRideProcessScope process_;
    std::string frameFile_;
    std::shared_ptr<VRideRecorder> recorder_;
    std::shared_ptr<FakeRideOutput> outputs_ = std::make_shared<FakeRideOutput>();
    uint16_t exchangePort_ = kExchangePort;
    // The replay's clock of the next controller made; none: the test's
    // clock that never waits.
    std::shared_ptr<VReceiverClock> replayClock_;
};

TEST_F(RideControlFixture, ReplayedFileRunsToItsSavedDataFile)
{
    LogCapture log;
    // Receivers in the settings, yet a replay sends them nothing.
    testing_support::UdpCatcher catcher("127.0.0.1");
    exchangePort_ = catcher.Port();
    auto control = MakeControl();
    EXPECT_EQ(control->rideState.get(), kRideStopped);
    auto descr = Describe(frameFile_);
    descr->config.Recv1 = std::wstring(L"127.0.0.1");
    ASSERT_TRUE(control->Start(descr));
    std::deque<VMvMessageData> messages;
    // A replay publishes no position to the coordinate server.
    int published = 0;
    const std::vector<int> states = RunToEnd(*control, messages, [&] {
        VCoordPublishedValues& server = control->coordServer.Published();
        if (!control->finished.get() && (server.current.get() != CoordAnswer{} || server.points.get() != VMvCoordPointPair{}))
            ++published;
    });
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(catcher.Datagrams().empty());
    ASSERT_TRUE(control->finished.get());
    EXPECT_FALSE(control->failed_flag.get());
    EXPECT_NE(states.front(), kRideStopped);
    EXPECT_NE(std::find(states.begin(), states.end(), kRideDecoding), states.end());
    EXPECT_EQ(states.back(), kRideFinishing);
    const int64_t frames = control->frameCount.get();
    EXPECT_GT(frames, static_cast<int64_t>(ride_.FrameCount()) * 9 / 10);
    // The distance covered: the frames' steps along the way, one forward
    // run.
    const double steps = static_cast<double>(frames) * VGeneratedRide::kFrameStep;
    EXPECT_NEAR(control->distance.get(), steps, steps / 100);

    // The folder first; deviations and kilometres as the outputs saw them,
    // in the same order.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().kind, kMessageOutputFolder);
    const std::vector<VMvMessageData> recorded = outputs_->Recorded();
    ASSERT_EQ(recorded.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(recorded[i].kind, messages[i].kind) << i;
    const std::map<int, std::size_t> kinds = CountKinds(messages);
    EXPECT_GE(kinds.count(kMessageDeviation) ? kinds.at(kMessageDeviation) : 0u,
              testing_support::ExpectedDeviations().size());
    EXPECT_EQ(kinds.count(kMessageKilometre) ? kinds.at(kMessageKilometre) : 0u,
              static_cast<std::size_t>(ride_.Spec().kilometres));
    // The count the window shows: every deviation the ride found, none twice.
    EXPECT_EQ(static_cast<std::size_t>(control->deviationCount.get()), kinds.at(kMessageDeviation));
    const std::vector<std::wstring> calls = outputs_->Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().rfind(L"start ", 0), 0u);
    EXPECT_EQ(calls.back().rfind(L"close ", 0), 0u);

    const std::vector<std::wstring> texts = log.Texts();
    auto has = [&texts](const std::wstring& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has(L"RideControl: Приемник сообщил о конце файла"));
    EXPECT_TRUE(has(L"RideControl: Завершение расшифровки"));
    EXPECT_TRUE(has(L"RideControl: Поездка " + ride_.Way().GetWayText()));
    EXPECT_TRUE(has(L"RideControl: Дата корректировки паспортных данных: " + FormatTimeRuW(ride_.Way().dateComp, 2)));
    const std::vector<std::wstring> progress = log.TextsAtLevel(VLOG_INFO);
    const auto at = [&progress](const std::wstring& start) {
        return std::find_if(progress.begin(), progress.end(),
                            [&start](const std::wstring& t) { return t.rfind(start, 0) == 0; });
    };
    // The start's lines in their order, at the progress level; the ride
    // identifier is made and logged at the first frame.
    EXPECT_LT(at(L"RideControl: Поездка "), at(L"RideControl: Источник данных: "));
    EXPECT_LT(at(L"RideControl: Источник данных: "), at(L"RideControl: Дата корректировки паспортных данных: "));
    EXPECT_LT(at(L"RideControl: Дата корректировки паспортных данных: "), at(L"ID участка поездки: "));
    EXPECT_LT(at(L"ID участка поездки: "), at(L"RideControl: Завершение расшифровки"));
    EXPECT_EQ(std::count_if(progress.begin(), progress.end(),
                            [](const std::wstring& t) { return t.rfind(L"ID участка поездки: ", 0) == 0; }),
              1);

    // The place of the last frame, as the window shows it.
    EXPECT_TRUE(control->positionUpdated.get());
    EXPECT_TRUE(control->frameUpdated.get());
    const VPositionInfo place = control->positionInfo.get();
    EXPECT_EQ(place.dirCode, ride_.Way().dirCode);
    EXPECT_EQ(place.wayName, ride_.Way().wayName);
    EXPECT_EQ(place.rideId.guid, control->rideId.get().guid);
    EXPECT_EQ(control->kmDirection.get(), 1);
    // The positions of the last frames are merged at the end of the ride.
    const VMvParameter last = control->lastFrame.get();
    ASSERT_NE(last.gpsLatitude.value, 0.0);
    // The progress: the last frame's place between the file's first and last
    // coordinates.
    const double span = descr->inm.lastCoord - descr->inm.firstCoord;
    ASSERT_GT(span, 0.0);
    EXPECT_NEAR(control->progress.get(), 100.0 * (last.absCoord - descr->inm.firstCoord) / span, 0.01);
    const VGnssPoint gnss = control->GetGnssPoint(last.absCoord);
    EXPECT_TRUE(gnss.hasLatitude);
    EXPECT_EQ(gnss.latitude, last.gpsLatitude.value);
    EXPECT_EQ(gnss.altitude, last.gpsAltitude.value);

    control->Stop();
    EXPECT_EQ(control->rideState.get(), kRideStopped);
    EXPECT_FALSE(control->finished.get());
    EXPECT_FALSE(control->stop_flag.get());

    // The recording was closed: it saves into one data file holding every
    // frame handed to the processor.
    ASSERT_TRUE(recorder_);
    std::filesystem::create_directories(dir_.file("rides"));
    const VRideFileResult saved = WriteSegmentFolderFile(recorder_->GetLastSegmentFolder(), dir_.wfile(L"rides"),
                                                         dir_.wfile(L"rides"), VRideFileContext());
    ASSERT_TRUE(saved.written) << WStringToUtf8(saved.answer);
    EXPECT_EQ(static_cast<int64_t>(saved.frameCount), frames + 1);
    // The recording is saved with the calculation options its part ran by.
    const auto options = control->recordingCalcOptions.get();
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options.begin()->first, recorder_->GetLastSegmentFolder());
    EXPECT_NE(options.begin()->second, nullptr);
}

// A replayed file whose first and last coordinates are equal has no range
// to measure the progress by: it stays 0, never a division by zero.
TEST_F(RideControlFixture, ProgressOfAFileWithoutACoordinateRange)
{
    LogCapture log;
    auto control = MakeControl();
    auto descr = Describe(frameFile_);
    descr->inm.lastCoord = descr->inm.firstCoord;
    ASSERT_TRUE(control->Start(descr));
    std::deque<VMvMessageData> messages;
    int moved = 0;
    RunToEnd(*control, messages, [&] {
        if (control->progress.get() != 0.0f)
            ++moved;
    });
    EXPECT_TRUE(control->finished.get());
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(control->progress.get(), 0.0f);
    control->Stop();
}

TEST_F(RideControlFixture, RideThatCannotStartAndFileThatCannotBeOpened)
{
    LogCapture log;
    auto control = MakeControl();
    auto empty = Describe(frameFile_);
    empty->route.clear();
    EXPECT_FALSE(control->Start(empty));
    control->Stop();

    // A receiver that does not start is reported after the start.
    EXPECT_TRUE(control->Start(Describe(dir_.file("missing.inm"))));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!control->failed_flag.get() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(control->failed_flag.get());
    control->Stop();
    EXPECT_EQ(control->rideState.get(), kRideStopped);
}

TEST_F(RideControlFixture, StopRequestDuringAPauseEndsTheRide)
{
    LogCapture log;
    auto control = MakeControl();
    control->pauseToggle.set();
    control->pauseToggle.set();  // twice before the thread looks: one pause
    ASSERT_TRUE(control->Start(Describe(frameFile_)));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (control->rideState.get() != kRidePaused && !control->finished.get() &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(control->rideState.get(), kRidePaused);
    const auto requested = std::chrono::steady_clock::now();
    control->RequestStop();
    // The wait looks at the stop request every 100 ms.
    while (control->rideState.get() == kRidePaused && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - requested, std::chrono::seconds(1));
    std::deque<VMvMessageData> messages;
    RunToEnd(*control, messages);
    EXPECT_TRUE(control->finished.get());
    const std::vector<std::wstring> texts = log.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::wstring(L"RideControl: Пауза")), 1);
    control->Stop();
}

std::unique_ptr<VMvRideControl> RideControlFixture::StartHeldWaitingForAPoint(
    std::shared_ptr<testing_support::VGateClock>& gate)
{
    gate = std::make_shared<testing_support::VGateClock>();
    replayClock_ = gate;
    auto control = MakeControl();
    auto descr = Describe(frameFile_);
    descr->dataSource = kDataSourceInmRide;
    testing_support::WaitForAPointThatNeverComes(*descr);
    EXPECT_TRUE(control->Start(descr));
    EXPECT_TRUE(testing_support::WaitFor([&] { return gate->Holding(1); }, 30000));
    return control;
}

// The frames of a ride whose start point never came are bound where they
// are when the file ends, and recorded: the same frames as a ride that
// waited for nothing.
TEST_F(RideControlFixture, FramesWaitingForAStartPointAreBoundAtTheEndOfTheFile)
{
    std::deque<VMvMessageData> messages;
    auto plain = MakeControl();
    ASSERT_TRUE(plain->Start(Describe(frameFile_)));
    RunToEnd(*plain, messages);
    ASSERT_TRUE(plain->finished.get());
    const int64_t expected = plain->frameCount.get();
    plain->Stop();
    ASSERT_GT(expected, 0);

    LogCapture log;
    std::shared_ptr<testing_support::VGateClock> gate;
    auto control = StartHeldWaitingForAPoint(gate);
    ASSERT_TRUE(gate->Holding(1));
    EXPECT_EQ(control->rideState.get(), kRideWaitingStart);
    EXPECT_EQ(control->frameCount.get(), 0);
    messages.clear();
    gate->Open();
    const std::vector<int> states = RunToEnd(*control, messages);
    ASSERT_TRUE(control->finished.get());
    ASSERT_FALSE(control->failed_flag.get());
    EXPECT_EQ(states.front(), kRideWaitingStart);
    EXPECT_EQ(states.back(), kRideFinishing);
    EXPECT_EQ(control->frameCount.get(), expected);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Участок номер 0: привязка по точке \"принудительно\""), 1u);
    const std::vector<std::wstring> texts = log.Texts();
    const auto bound = std::find_if(texts.begin(), texts.end(), [](const std::wstring& t) {
        return t.find(L"привязка по точке \"принудительно\"") != std::wstring::npos;
    });
    EXPECT_LT(std::find(texts.begin(), texts.end(), std::wstring(L"RideControl: Приемник сообщил о конце файла")),
              bound);
    EXPECT_LT(bound, std::find(texts.begin(), texts.end(), std::wstring(L"RideControl: Завершение расшифровки")));
    control->Stop();

    ASSERT_TRUE(recorder_);
    std::filesystem::create_directories(dir_.file("rides"));
    const VRideFileResult saved = WriteSegmentFolderFile(recorder_->GetLastSegmentFolder(), dir_.wfile(L"rides"),
                                                         dir_.wfile(L"rides"), VRideFileContext());
    ASSERT_TRUE(saved.written) << WStringToUtf8(saved.answer);
    EXPECT_EQ(static_cast<int64_t>(saved.frameCount), expected + 1);
}

// The same for a network ride stopped while its frames wait for the point.
TEST_F(RideControlFixture, FramesWaitingForAStartPointAreBoundWhenTheRideStops)
{
    LogCapture log;
    testing_support::VFakeSensor sensor;
    auto control = std::make_unique<VMvRideControl>(NetworkSetup(sensor));
    auto descr = DescribeNetworkRide();
    testing_support::WaitForAPointThatNeverComes(*descr);
    ASSERT_TRUE(control->Start(descr));
    ASSERT_TRUE(sensor.Accept());
    // Over 1000 m of way: the wait is reported once the frames are held.
    const std::size_t total = 4400;
    const std::string bytes = ride_.Maker().FrameBytes(0, total);
    ASSERT_TRUE(sensor.Send(bytes.data(), bytes.size()));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (log.Count(VLOG_WARN, L"кадры ожидают привязки") == 0 && !control->failed_flag.get() &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(log.Count(VLOG_WARN, L"кадры ожидают привязки"), 1u);
    EXPECT_EQ(control->rideState.get(), kRideWaitingStart);
    EXPECT_EQ(control->frameCount.get(), 0);

    control->RequestStop();
    std::deque<VMvMessageData> messages;
    RunToEnd(*control, messages);
    ASSERT_TRUE(control->finished.get());
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Участок номер 0: привязка по точке \"принудительно\""), 1u);
    // Every frame held when the wait was reported, 1000 m of them, at least.
    EXPECT_GT(control->frameCount.get(), 4000);
    control->Stop();
}

}  // namespace ridecontrol_test

namespace ridecontrol_test {

TEST_F(RideControlFixture, RunnerSavesTheRideAndGivesTheSameResultsTwice)
{
    std::filesystem::create_directories(dir_.file("rides"));
    auto run = [this] {
        VRideControlSetup setup = testing_support::MakeTestRideSetup(dir_.wfile(L"work"));
        std::filesystem::create_directories(dir_.file("work"));
        setup.folderClock = Clock;
        VRideRunner runner(std::move(setup), dir_.wfile(L"rides"));
        return runner.Run(Describe(frameFile_));
    };
    const VRideRunResult first = run();
    ASSERT_FALSE(first.failed) << WStringToUtf8(first.failure);
    ASSERT_EQ(first.dataFiles.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(WStringToUtf8(first.dataFiles[0].GetPath())));
    EXPECT_EQ(first.kilometres, ride_.Spec().kilometres);
    EXPECT_GE(first.deviations, static_cast<int64_t>(testing_support::ExpectedDeviations().size()));
    const VRideRunResult second = run();
    EXPECT_EQ(second.deviations, first.deviations);
    EXPECT_EQ(second.kilometres, first.kilometres);
    EXPECT_EQ(second.frames, first.frames);

    const VRideRunResult missing = [this] {
        VRideControlSetup setup = testing_support::MakeTestRideSetup(dir_.wfile(L"work"));
        VRideRunner runner(std::move(setup), dir_.wfile(L"rides"));
        auto descr = Describe(frameFile_);
        descr->route.clear();
        return runner.Run(descr);
    }();
    EXPECT_TRUE(missing.failed);
    EXPECT_FALSE(missing.failure.empty());
    EXPECT_TRUE(missing.dataFiles.empty());
}

}  // namespace ridecontrol_test

namespace ridecontrol_test {

// Outputs that fail at the first deviation: frames have been recorded by
// then.
class ThrowingOutput : public FakeRideOutput {
public:
    explicit ThrowingOutput(int kind) : kind_(kind) {}
    void Record(const VMvMessageData& message, const std::wstring&, const std::wstring&) override
    {
        if (message.kind != kMessageDeviation)
            return;
        if (kind_ == 0)
            throw VException(L"описание", L"подробности", L"место");
        if (kind_ == 1)
            throw std::runtime_error("сбой");
        throw 42;
    }

private:
    int kind_;
};

TEST_F(RideControlFixture, FailureAfterTheChainIsLoggedAndTheRecordingStaysSaveable)
{
    const std::pair<int, std::wstring> cases[] = {
        {0, L"RideControl: описание подробности место"},
        {1, L"RideControl: сбой"},
        {2, L"RideControl: Неизвестное исключение"},
    };
    for (const auto& [kind, text] : cases) {
        LogCapture log;
        auto control = MakeControl();
        const int k = kind;
        VRideControlSetup setup = testing_support::MakeTestRideSetup(dir_.wfile(L"work"));
        setup.makeRecorder = [this] {
            recorder_ = std::make_shared<VRideRecorder>();
            return recorder_;
        };
        setup.makeOutputs = [k] { return std::make_shared<ThrowingOutput>(k); };
        setup.folderClock = Clock;
        control = std::make_unique<VMvRideControl>(std::move(setup));
        ASSERT_TRUE(control->Start(Describe(frameFile_))) << kind;
        std::deque<VMvMessageData> messages;
        RunToEnd(*control, messages);
        EXPECT_TRUE(control->failed_flag.get());
        EXPECT_FALSE(control->finished.get());
        const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
        EXPECT_NE(std::find(errors.begin(), errors.end(), text), errors.end()) << kind;
        EXPECT_EQ(control->failureText.get(), text);
        control->Stop();
        EXPECT_TRUE(control->failureText.get() == text);
        // The recording was closed: it saves.
        ASSERT_TRUE(recorder_);
        const std::string rides = dir_.file("failed" + std::to_string(kind));
        std::filesystem::create_directories(rides);
        const VRideFileResult saved = WriteSegmentFolderFile(recorder_->GetLastSegmentFolder(), Utf8ToWString(rides),
                                                             Utf8ToWString(rides), VRideFileContext());
        EXPECT_TRUE(saved.written) << kind << " " << WStringToUtf8(saved.answer);
        EXPECT_GT(saved.frameCount, 0u);
    }
}

// The real recorder that keeps the way its frames cover (their steps along
// the computer's coordinate, in order) and fails to close as closeKind says
// (0: never, 1: with a standard exception, 2: with another).
class TracingRecorder : public testing_support::VHookedRideRecorder {
public:
    explicit TracingRecorder(int closeKind = 0) : closeKind_(closeKind) {}

    void WriteFrame(const VMvParameter& frame) override
    {
        if (Frames() > 0)
            covered += std::fabs(frame.absCoord - lastAbs_);
        else
            firstAbs = frame.absCoord;
        lastAbs_ = frame.absCoord;
        VHookedRideRecorder::WriteFrame(frame);
    }
    void FinalizeAll() override
    {
        if (closeKind_ == 1)
            throw std::runtime_error("запись не закрыта");
        if (closeKind_ == 2)
            throw 7;
        VHookedRideRecorder::FinalizeAll();
    }

    double firstAbs = 0.0;
    double covered = 0.0;

private:
    double lastAbs_ = 0.0;
    int closeKind_;
};

// A ride that fails at its first deviation hands its recording over as
// closed by the end of the ride, whether or not it could be closed (a
// failure to close is logged), and keeps the satellite positions of its
// last frames, which had not reached the window's look-ups yet.
TEST_F(RideControlFixture, FailedRideHandsOverItsRecordingAndItsLastPositions)
{
    struct Case {
        int closeKind;
        std::wstring closeError;
        std::size_t unknownErrors;  // "RideControl: Неизвестное исключение"
    };
    const Case cases[] = {
        {0, L"", 1},
        {1, L"RideControl: запись не закрыта", 1},
        {2, L"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeKind);
        LogCapture log;
        std::shared_ptr<TracingRecorder> recorder;
        VRideControlSetup setup = testing_support::MakeTestRideSetup(dir_.wfile(L"work"));
        std::filesystem::create_directories(dir_.file("work"));
        const int closeKind = c.closeKind;
        setup.makeRecorder = [&recorder, closeKind] {
            recorder = std::make_shared<TracingRecorder>(closeKind);
            return recorder;
        };
        setup.makeOutputs = [] { return std::make_shared<ThrowingOutput>(2); };
        setup.folderClock = Clock;
        VMvRideControl control(std::move(setup));
        ASSERT_TRUE(control.Start(Describe(frameFile_)));
        std::deque<VMvMessageData> messages;
        RunToEnd(control, messages);
        ASSERT_TRUE(control.failed_flag.get());
        ASSERT_TRUE(recorder);
        const std::vector<VMvClosedRecording> closed = control.TakeClosedRecordings();
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].folder, recorder->GetLastSegmentFolder());
        EXPECT_TRUE(closed[0].rideEnded);
        if (c.closeKind == 0) {
            // Closed: every frame the recorder was handed is saved.
            const std::string rides = dir_.file("saved-after-failure");
            std::filesystem::create_directories(rides);
            const VRideFileResult saved = WriteSegmentFolderFile(closed[0].folder, Utf8ToWString(rides),
                                                                 Utf8ToWString(rides), VRideFileContext());
            ASSERT_TRUE(saved.written) << WStringToUtf8(saved.answer);
            EXPECT_GT(recorder->Frames(), 0u);
            EXPECT_EQ(saved.frameCount, recorder->Frames());
        }
        const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
        EXPECT_EQ(static_cast<std::size_t>(
                      std::count(errors.begin(), errors.end(), std::wstring(L"RideControl: Неизвестное исключение"))),
                  c.unknownErrors);
        if (!c.closeError.empty()) {
            EXPECT_NE(std::find(errors.begin(), errors.end(), c.closeError), errors.end());
        }
        // The frame the ride failed at, past the way covered (a forward
        // run), has a position of its own metre: the one before it is
        // another, and none comes after it.
        const double failedAt = recorder->firstAbs + control.distance.get();
        const VGnssPoint place = control.GetGnssPoint(failedAt);
        ASSERT_TRUE(place.hasLatitude);
        EXPECT_NE(place.latitude, control.GetGnssPoint(failedAt - 1.0).latitude);
        EXPECT_EQ(place.latitude, control.GetGnssPoint(failedAt + 100.0).latitude);
        control.Stop();
    }
}

// What the window is shown of a ride: its deviations and rail gaps (a
// joint every 25 m) with their records among its messages, and as the
// distance the way its frames covered, to the metre and below; and at the
// next start of the controller nothing of that ride before the next ride's
// first frame (a network ride here, to which the computer has sent nothing
// yet).
TEST_F(RideControlFixture, WhatTheWindowIsShownOfARideAndNothingOfItAtTheNextStart)
{
    LogCapture log;
    testing_support::VFakeSensor sensor;
    VRideControlSetup setup = NetworkSetup(sensor);
    std::shared_ptr<TracingRecorder> recorder;
    setup.makeRecorder = [&recorder] {
        recorder = std::make_shared<TracingRecorder>();
        return recorder;
    };
    VMvRideControl control(std::move(setup));
    ASSERT_TRUE(control.Start(Describe(frameFile_)));
    std::deque<VMvMessageData> messages;
    RunToEnd(control, messages);
    ASSERT_TRUE(control.finished.get());
    ASSERT_TRUE(recorder);
    EXPECT_GT(control.frameCount.get(), 0);
    EXPECT_GT(control.deviationCount.get(), 0);
    EXPECT_GT(control.progress.get(), 0.0f);
    EXPECT_NE(control.kmDirection.get(), 0);
    EXPECT_NE(control.moveDirection.get(), 0);
    // Each result's message carries the result.
    std::size_t gaps = 0;
    for (const VMvMessageData& m : messages) {
        if (m.kind == kMessageDeviation) {
            EXPECT_TRUE(m.deviation);
        }
        if (m.kind != kMessageRailGap)
            continue;
        ++gaps;
        EXPECT_EQ(std::abs(m.railGap.side), 1);
        EXPECT_GT(m.railGap.gap, 5.0f);
    }
    EXPECT_GT(gaps, 0u);
    EXPECT_GT(recorder->covered, 1000.0);
    EXPECT_NEAR(control.distance.get(), recorder->covered, 1e-6);
    control.Stop();

    auto descr = DescribeNetworkRide();
    ASSERT_TRUE(control.Start(descr));
    ASSERT_TRUE(sensor.Accept());
    ASSERT_TRUE(testing_support::WaitFor([&] { return control.rideState.get() == kRideWaitingStart; }, 30000));
    EXPECT_EQ(control.frameCount.get(), 0);
    EXPECT_EQ(control.distance.get(), 0.0);
    EXPECT_EQ(control.deviationCount.get(), 0);
    EXPECT_EQ(control.progress.get(), 0.0f);
    EXPECT_EQ(control.kmDirection.get(), 0);
    EXPECT_EQ(control.moveDirection.get(), 0);
    control.RequestStop();
    RunToEnd(control, messages);
    EXPECT_TRUE(control.finished.get());
    control.Stop();
}

// A route item without its way or either of its points fails the ride
// where the item is opened: at the start, before anything is recorded; at a
// change, after the part before it was closed and handed over for its save
// once, never twice.
TEST_F(RideControlFixture, RouteItemWithoutItsWayOrAPointFailsTheRideWhereItIsOpened)
{
    const std::function<void(VRouteItem&)> breaks[] = {
        [](VRouteItem& item) { item.aprinfo.reset(); },
        [](VRouteItem& item) { item.startPoint.reset(); },
        [](VRouteItem& item) { item.endPoint.reset(); },
    };
    for (std::size_t i = 0; i < std::size(breaks); ++i) {
        SCOPED_TRACE(i);
        LogCapture log;
        auto control = MakeControl();
        auto descr = Describe(frameFile_);
        breaks[i](descr->route.front());
        EXPECT_FALSE(control->Start(descr));
        EXPECT_EQ(control->failureText.get(), L"RideControl: Null pointer");
        EXPECT_TRUE(control->TakeClosedRecordings().empty());
        control->Stop();
    }

    LogCapture log;
    auto control = MakeControl();
    auto descr = Describe(frameFile_);
    descr->config.ImmediateChroute = true;
    const VRouteItem item = descr->route.front();
    VRouteItem broken = testing_support::MakeRoutePart(item, std::nullopt, 30.25, 40.25);
    broken.startPoint.reset();
    descr->route = {testing_support::MakeRoutePart(item, 30.0, 0.0, 3000.0), broken};
    ASSERT_TRUE(control->Start(descr));
    std::deque<VMvMessageData> messages;
    RunToEnd(*control, messages);
    EXPECT_TRUE(control->failed_flag.get());
    EXPECT_EQ(control->failureText.get(), L"RideControl: Null pointer");
    const std::vector<VMvClosedRecording> closed = control->TakeClosedRecordings();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_FALSE(closed[0].rideEnded);
    EXPECT_TRUE(log.Has(L"RideControl: Выполняется смена направления-пути"));
    control->Stop();
    std::filesystem::create_directories(dir_.file("broken"));
    const VRideFileResult saved =
        WriteSegmentFolderFile(closed[0].folder, dir_.wfile(L"broken"), dir_.wfile(L"broken"), VRideFileContext());
    EXPECT_TRUE(saved.written) << WStringToUtf8(saved.answer);
    EXPECT_GT(saved.frameCount, 100u);
}

// Frames that carry the coordinates of km 126 on, over a way laid out as a
// track database lays it (kilometre k from k × 1000 m).
VGeneratedRideSpec Km126Spec()
{
    VGeneratedRideSpec spec = testing_support::MakeDefectRideSpec();
    spec.firstKm = 126;
    spec.kilometres = 2;
    spec.base = 126000.0;
    return spec;
}

// The first section is bound by the measuring computer's coordinate or at
// the start point (127 km 0 m), as the description says, the start point's
// flag telling whether to wait for a mark: the frames stay at their own
// place, also after waiting for the kilometre post at 127 km, or begin at
// the start point (and the kilometre past the way's end is left out).
TEST(RideControlBinding, ByTheComputersCoordinateOrAtTheStartPoint)
{
    const VGeneratedRide ride(Km126Spec());
    TempDir dir;
    const std::string frameFile = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(frameFile));
    const testing_support::VRideProcessScope process(ride);
    struct Case {
        const char* name;
        bool byComputer;
        int32_t markFlag;
        double firstCoord;
        std::vector<int32_t> kilometres;
        std::size_t startLines;  // "Точка старта абс. (координата от ПЭВМ-1)"
        std::size_t markLines;   // bound at the kilometre post
    };
    const Case cases[] = {
        {"computer", true, 0, 126000.0, {126, 127}, 1, 0},
        {"computer after a mark", true, 1, 126000.0, {126, 127}, 1, 1},
        {"start point", false, 0, 127000.0, {127}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto descr = testing_support::DescribeGeneratedRide(ride, frameFile, Clock());
        descr->config.SensorCoord = c.byComputer;
        testing_support::SetStartPoint(*descr, VWayCoord(127, 0.0f));
        descr->route.front().startPoint->markFlag = c.markFlag;
        const std::string folder = dir.file(c.name);
        std::filesystem::create_directories(folder + "/work");
        VRideControlSetup setup = testing_support::MakeTestRideSetup(Utf8ToWString(folder + "/work"));
        auto outputs = std::make_shared<FakeRideOutput>();
        setup.makeOutputs = [outputs] { return outputs; };
        VRideRunner runner(std::move(setup), Utf8ToWString(folder));
        const VRideRunResult result = runner.Run(descr);
        ASSERT_FALSE(result.failed) << WStringToUtf8(result.failure);

        std::vector<int32_t> kilometres;
        for (const VMvMessageData& m : outputs->Recorded())
            if (m.kind == kMessageKilometre)
                kilometres.push_back(m.kilometre->GetKmNum());
        EXPECT_EQ(kilometres, c.kilometres);
        ASSERT_EQ(result.dataFiles.size(), 1u);
        VDataSet ds;
        ASSERT_TRUE(ds.Open(result.dataFiles[0], VDataSet::OpenedForReading)) << WStringToUtf8(ds.GetLastMessage());
        ASSERT_TRUE(ds.Load(ABS_COORD)) << WStringToUtf8(ds.GetLastMessage());
        ASSERT_GT(ds.GetAbsCoord().GetCount(), 0u);
        EXPECT_EQ(ds.GetAbsCoord().GetItem(0), c.firstCoord);
        EXPECT_EQ(log.Count(VLOG_INFO, L"Точка старта абс. (координата от ПЭВМ-1): 126000"), c.startLines);
        EXPECT_EQ(log.Count(VLOG_DEBUG, L"Участок номер 0: привязка по точке \"км столб\" c координатой 127000"),
                  c.markLines);
    }
}

TEST(RideControlStartPoint, AnswererEditsDeclinesOrIsNotAsked)
{
    VRideControlSetup setup;
    VCoordServerSettings server;
    server.address = "127.0.0.1";
    server.port = 0;
    setup.coordServer = server;
    VMvRideControl control(std::move(setup));
    int asked = 0;
    const VStartPointAnswerer edit = [&asked](const std::wstring& mark, float passed, double,
                                             const VWayCoord& proposed) {
        ++asked;
        EXPECT_EQ(mark, L"км столб");
        EXPECT_EQ(passed, 12.5f);
        return std::optional<VWayCoord>(VWayCoord(proposed.km, proposed.m + 100.0f));
    };
    EXPECT_FALSE(control.ConfirmStartPoint(edit));  // nothing asked
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(control.startPoint.accept.get());
    // Asked before any ride gave its a-priori data: no point to propose.
    control.startPoint.request.set();
    EXPECT_TRUE(control.ConfirmStartPoint(edit));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(control.startPoint.reject.get());
    EXPECT_FALSE(control.startPoint.request.get());
}

// Asked to confirm a start point while a ride waits for it, the answerer is
// shown the point proposed on the part's way; an edited point goes back as
// the way's absolute coordinate and is accepted, no answer declines.
TEST_F(RideControlFixture, StartPointEditedOrDeclinedOnThePartsWay)
{
    std::shared_ptr<testing_support::VGateClock> gate;
    auto control = StartHeldWaitingForAPoint(gate);
    ASSERT_TRUE(gate->Holding(1));
    const double bound = control->startValues.boundCoord.get();
    const VWayCoord proposed = ride_.Way().GetRealCoord(bound);
    std::optional<VWayCoord> shown;
    const VStartPointAnswerer edit = [&shown](const std::wstring&, float, double, const VWayCoord& point) {
        shown = point;
        return std::optional<VWayCoord>(VWayCoord(point.km, point.m + 100.0f));
    };
    control->startPoint.request.set();
    EXPECT_TRUE(control->ConfirmStartPoint(edit));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->km, proposed.km);
    EXPECT_EQ(shown->m, proposed.m);
    EXPECT_TRUE(control->startPoint.accept.get());
    EXPECT_FALSE(control->startPoint.reject.get());
    const double edited = ride_.Way().GetAbsCoord(VWayCoord(proposed.km, proposed.m + 100.0f), true);
    EXPECT_NE(edited, bound);
    EXPECT_EQ(control->startValues.boundCoord.get(), edited);

    control->startPoint.accept.reset();
    control->startPoint.request.set();
    const VStartPointAnswerer decline = [](const std::wstring&, float, double, const VWayCoord&) {
        return std::optional<VWayCoord>();
    };
    EXPECT_TRUE(control->ConfirmStartPoint(decline));
    EXPECT_TRUE(control->startPoint.reject.get());
    EXPECT_FALSE(control->startPoint.accept.get());
    EXPECT_EQ(control->startValues.boundCoord.get(), edited);

    gate->Open();
    control->RequestStop();
    std::deque<VMvMessageData> messages;
    RunToEnd(*control, messages);
    EXPECT_TRUE(control->finished.get());
    control->Stop();
}

TEST(RideControlAprinfoOutputs, ReportAndProblemLog)
{
    LogCapture log;
    TempDir dir;
    VAprinfo way = testing_support::MakeWay(101, 2);
    way.message.clear();
    EXPECT_TRUE(VMvRideControl::WriteAprinfoProblems(way, dir.wpath(), L"part"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("part_aprinfo_warning.log")));
    way.message = L"Перекрытие кривых";
    EXPECT_TRUE(VMvRideControl::WriteAprinfoProblems(way, dir.wpath(), L"part"));
    EXPECT_EQ(testing_support::ReadBytes(dir.file("part_aprinfo_warning.log")), WStringToString(way.message));
    EXPECT_TRUE(VMvRideControl::WriteAprinfoReport(way, dir.wpath(), L"part"));
    EXPECT_EQ(testing_support::ReadBytes(dir.file("part_aprinfo.html")).rfind("\xEF\xBB\xBF", 0), 0u);
    // A temporary name another writer holds beside the file is no obstacle.
    std::filesystem::create_directory(dir.file("part_aprinfo_warning.log.tmp"));
    way.message = L"Разрыв пикетажа";
    EXPECT_TRUE(VMvRideControl::WriteAprinfoProblems(way, dir.wpath(), L"part"));
    EXPECT_EQ(testing_support::ReadBytes(dir.file("part_aprinfo_warning.log")), WStringToString(way.message));
    const std::wstring missing = dir.wfile(L"no/such/folder");
    EXPECT_FALSE(VMvRideControl::WriteAprinfoProblems(way, missing, L"part"));
    EXPECT_FALSE(VMvRideControl::WriteAprinfoReport(way, missing, L"part"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("part_aprinfo.html.tmp")));
}

TEST(RideControlMessages, TransferRecordsInOrderAndReleasesTheLock)
{
    FakeRideOutput outputs;
    std::mutex lock;
    std::deque<VMvMessageData> to;
    VMvMessageQueue from;
    TransferMessages(false, from, lock, to, outputs, L"/f", L"p");
    EXPECT_TRUE(to.empty());
    std::thread other([&lock] {
        EXPECT_TRUE(lock.try_lock());
        lock.unlock();
    });
    other.join();
    for (int i = 0; i < 3; ++i)
        from.Push(VMvMessageData(kMessageNotice, std::to_wstring(i), VWayCoord()));
    TransferMessages(false, from, lock, to, outputs, L"/f", L"p");
    EXPECT_TRUE(from.Empty());
    ASSERT_EQ(to.size(), 3u);
    ASSERT_EQ(outputs.Recorded().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(to[i].text, std::to_wstring(i));
        EXPECT_EQ(outputs.Recorded()[i].text, std::to_wstring(i));
    }
    from.Push(VMvMessageData(kMessageNotice, L"только запись", VWayCoord()));
    TransferMessages(true, from, lock, to, outputs, L"/f", L"p");
    EXPECT_TRUE(from.Empty());
    EXPECT_EQ(to.size(), 3u);
    EXPECT_EQ(outputs.Recorded().size(), 4u);
}

}  // namespace ridecontrol_test

namespace ridecontrol_test {

// A network ride from the fake measuring computer, bound at 1 km 500 m
// while the computer counts from 0: the coordinate server's current answers
// are those of the last frame, its point pair never two equal counts and on
// the same axis, so that a client asking by the last frame's count is told
// the place "now" gives; at the end of the ride the server is cleared.
TEST_F(RideControlFixture, NetworkRideKeepsTheCoordinateServerCurrent)
{
    LogCapture log;
    testing_support::VFakeSensor sensor;
    VRideControlSetup setup = NetworkSetup(sensor);
    auto control = std::make_unique<VMvRideControl>(std::move(setup));
    auto descr = DescribeNetworkRide();
    testing_support::SetStartPoint(*descr, VWayCoord(1, 500.0f));
    ASSERT_TRUE(control->Start(descr));
    // Nothing positioned yet: "now" has no data.
    EXPECT_EQ(control->coordServer.Published().current.get(), BuildNoDataAnswer(0, false, false));
    ASSERT_TRUE(sensor.Accept());

    const std::size_t total = 3000;
    const std::string bytes = ride_.Maker().FrameBytes(0, total);
    ASSERT_TRUE(sensor.Send(bytes.data(), bytes.size()));

    // Until the thread has positioned what it can and waits for more, and
    // what it published is of the last frame it handed on: on a loaded
    // machine the thread may yet be at its last frames after a quiet spell.
    std::deque<VMvMessageData> messages;
    VCoordPublishedValues& published = control->coordServer.Published();
    VMvParameter last;
    // An analyser of the last frame alone, as the thread's was at it.
    std::unique_ptr<VPositionAnalyser> made;
    const auto analyse = [&] {
        last = control->lastFrame.get();
        made = std::make_unique<VPositionAnalyser>();
        made->SetRideId(control->rideId.get());
        made->SetFrame(std::make_shared<VMvParameter>(last));
        made->UpdatePositionTexts(ride_.Way());
    };
    int64_t seen = 0;
    const auto settleBy = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        seen = WaitUntilPositioned(*control, messages, static_cast<int64_t>(total) / 2 + 1);
        analyse();
        const bool settled = published.current.get() == made->BuildOldCoordAnswer(ride_.Way(), last.rideTime,
                                                                                   published.direction.get()) &&
                             control->frameCount.get() == seen && control->lastFrame.get().dpp == last.dpp;
        if (settled || control->failed_flag.get() || std::chrono::steady_clock::now() > settleBy)
            break;
    }
    ASSERT_FALSE(control->failed_flag.get());
    ASSERT_GT(seen, static_cast<int64_t>(total) / 2);

    // The answers of the last frame, built again beside the thread.
    VPositionAnalyser& analyser = *made;
    const int32_t orientation = published.direction.get();
    EXPECT_NE(orientation, 0);
    const CoordAnswer old = published.current.get();
    EXPECT_EQ(old, analyser.BuildOldCoordAnswer(ride_.Way(), last.rideTime, orientation));
    const std::shared_ptr<const VDetectOptions> options = VSingleton<VDetectOptions>::Snapshot();
    EXPECT_EQ(published.currentEx.get(),
              analyser.BuildCoordAnswer(ride_.Way(), last.rideTime, orientation, options->GetOption(L"VPS").GetValue(),
                                        options->GetOption(L"VPS_EKASUI").GetValue()));
    EXPECT_EQ(ReadCoordAnswerDpp(old), last.dpp);
    EXPECT_EQ(published.rideTime.get(), static_cast<int64_t>(last.rideTime));
    const VMvCoordPointPair pair = published.points.get();
    EXPECT_TRUE(IsCoordPointPairValid(pair));
    EXPECT_EQ(pair.dpp2, static_cast<double>(last.dpp));
    EXPECT_NEAR(last.correctedAbsCoord - last.absCoord, 500.0, 0.01);
    EXPECT_EQ(pair.abs2, last.correctedAbsCoord);
    // The answer to the last frame's count and the answer "now" name one
    // place.
    VCoordRequestProcessor requests(published, 0);
    CoordAnswer byCount{}, now{};
    CoordAnswerEx unused{};
    requests.ProcessRequest(VCoordRequestKind::Old, last.dpp, 0.0f, 0, byCount, unused, L"test");
    requests.ProcessRequest(VCoordRequestKind::Old, 0, 0.0f, 0, now, unused, L"test");
    const VCoordFieldSpec& abs = FindCoordField(CoordAnswerLayout(), VCoordField::AbsCoord);
    double byCountAbs = 0, nowAbs = 0;
    std::memcpy(&byCountAbs, byCount.data() + abs.offset, sizeof byCountAbs);
    std::memcpy(&nowAbs, now.data() + abs.offset, sizeof nowAbs);
    EXPECT_EQ(nowAbs, last.correctedAbsCoord);
    EXPECT_NEAR(byCountAbs, nowAbs, 1e-6);

    control->RequestStop();
    RunToEnd(*control, messages);
    EXPECT_TRUE(control->finished.get());
    EXPECT_EQ(published.current.get(), CoordAnswer{});
    EXPECT_EQ(published.currentEx.get(), CoordAnswerEx{});
    EXPECT_EQ(published.points.get(), VMvCoordPointPair{});
    control->Stop();
}

}  // namespace ridecontrol_test

namespace ridecontrol_test {

// The exchange packets of a network ride: one per positioned frame to each
// numeric receiver, in order, the long form with PacketFormat 1; a
// receiver that is not an address is left out with its line and costs the
// others nothing.
TEST_F(RideControlFixture, NetworkRideSendsOneExchangePacketPerFrameToEachReceiver)
{
    LogCapture log;
    testing_support::UdpCatcher first("127.0.0.1");
    testing_support::UdpCatcher second("127.0.0.2", first.Port());
    testing_support::VFakeSensor sensor;
    VRideControlSetup setup = NetworkSetup(sensor);
    setup.exchangePort = first.Port();
    auto control = std::make_unique<VMvRideControl>(std::move(setup));
    auto descr = DescribeNetworkRide();
    descr->config.Recv1 = std::wstring(L"127.0.0.1");
    descr->config.Recv2 = std::wstring(L"not-an-address");
    descr->config.Recv3 = std::wstring(L"127.0.0.2");
    descr->config.PacketFormat = 1;
    ASSERT_TRUE(control->Start(descr));
    ASSERT_TRUE(sensor.Accept());

    // In bursts of 50 frames, so that the catchers' socket buffers (a few
    // hundred datagrams on loopback) never overflow.
    const std::size_t total = 600;
    for (std::size_t burst = 0; burst < total; burst += 50) {
        const std::string bytes = ride_.Maker().FrameBytes(burst, burst + 50);
        ASSERT_TRUE(sensor.Send(bytes.data(), bytes.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::deque<VMvMessageData> messages;
    const int64_t seen = WaitUntilPositioned(*control, messages);
    ASSERT_FALSE(control->failed_flag.get());
    ASSERT_GT(seen, 0);
    // The frames the binder still holds are positioned at the end.
    control->RequestStop();
    RunToEnd(*control, messages);
    const VMvParameter last = control->lastFrame.get();
    const std::size_t positioned = static_cast<std::size_t>(control->frameCount.get()) + 1;
    control->Stop();

    EXPECT_EQ(log.Count(1, L"not-an-address"), 1u);
    EXPECT_TRUE(log.Has(L"RideControl: Осуществляется передача координаты 2 адресатам"));
    for (testing_support::UdpCatcher* catcher : {&first, &second}) {
        const std::vector<std::string> got = catcher->WaitFor(positioned, std::chrono::seconds(5));
        ASSERT_EQ(got.size(), positioned);
        int32_t previous = -1;
        for (const std::string& d : got) {
            ASSERT_EQ(d.size(), kExchangePacketSize);
            EXPECT_EQ(d.substr(0, 8), "ExChAnGe");
            int32_t dpp;
            std::memcpy(&dpp, d.data() + 144, 4);
            EXPECT_GT(dpp, previous);
            previous = dpp;
        }
        EXPECT_EQ(previous, static_cast<int32_t>(last.dpp));
    }
}

}  // namespace ridecontrol_test

namespace ridecontrol_test {

// Sends the maker's frames [from, to) from the fake measuring computer in
// one write; whether it went.
bool SendFrames(testing_support::VFakeSensor& sensor, const testing_support::VRideMaker& maker, std::size_t from,
                std::size_t to)
{
    const std::string bytes = maker.FrameBytes(from, to);
    return sensor.Send(bytes.data(), bytes.size());
}

// A change of part in a network ride starts the coordinate server's part
// anew: before the next part's first frame is placed the server has its
// way and the time of its recording and no odometer pair (the old part's
// would place a count on the wrong part), and the pair it makes then begins
// in the new part. Before the first frame the server names the route's
// identity.
TEST_F(RideControlFixture, NetworkRideChangeOfPartStartsTheCoordinateServerAnew)
{
    testing_support::VFakeSensor sensor;
    auto control = std::make_unique<VMvRideControl>(NetworkSetup(sensor));
    auto descr = DescribeNetworkRide();
    descr->config.ImmediateChroute = true;
    const VRouteItem item = descr->route.front();
    VRouteItem first = testing_support::MakeRoutePart(item, 30.0, 0.0, 3000.0);
    first.host.guid = L"given";
    // The next part waits for 60 m of way, and has a way of its own.
    VRouteItem next = testing_support::MakeRoutePart(item, std::nullopt, 30.25, 90.25);
    next.aprinfo->dateComp.year -= 1;
    descr->route = {first, next};
    ASSERT_TRUE(control->Start(descr));
    VCoordPublishedValues& published = control->coordServer.Published();
    EXPECT_EQ(published.host.get().guid, L"given");
    EXPECT_TRUE(published.host.get().fragment.empty());
    ASSERT_TRUE(sensor.Accept());

    const auto send = [&](std::size_t from, std::size_t to) { return SendFrames(sensor, ride_.Maker(), from, to); };
    // 100 m: the frames up to 50 m are placed, the change comes at 30 m and
    // the next part waits.
    ASSERT_TRUE(send(0, 400));
    ASSERT_TRUE(testing_support::WaitFor([&] { return control->partFinished.get() || control->failed_flag.get(); },
                                         60000));
    ASSERT_FALSE(control->failed_flag.get());
    EXPECT_EQ(control->rideState.get(), kRideWaitingStart);
    EXPECT_EQ(published.points.get(), VMvCoordPointPair{});
    EXPECT_EQ(published.aprinfo.get().dateComp.year, next.aprinfo->dateComp.year);
    const int64_t framesTime = static_cast<int64_t>(control->lastFrame.get().rideTime);
    ASSERT_GT(framesTime, 0);
    EXPECT_GT(std::llabs(published.rideTime.get() - framesTime), 3600);

    // 250 m: the next part binds and its frames are placed.
    ASSERT_TRUE(send(400, 1000));
    EXPECT_TRUE(testing_support::WaitFor(
        [&] { return control->lastFrame.get().section == 1 && published.points.get() != VMvCoordPointPair{}; },
        60000));
    EXPECT_GE(published.points.get().abs1, 30.0);
    control->RequestStop();
    std::deque<VMvMessageData> messages;
    RunToEnd(*control, messages);
    EXPECT_TRUE(control->finished.get());
    control->Stop();
}

// A restart in a ride against the kilometres continues the coordinate
// backwards from the frame of the restart: the frames after it keep their
// places.
TEST_F(RideControlFixture, RestartAgainstTheKilometresContinuesTheCoordinateBackwards)
{
    testing_support::VFakeSensor sensor;
    auto control = std::make_unique<VMvRideControl>(NetworkSetup(sensor));
    auto descr = DescribeNetworkRide();
    descr->kmDirection = -1;
    descr->route = {testing_support::MakeRoutePart(descr->route.front(), std::nullopt, 2000.0, 0.0)};
    descr->route[0].startPoint->markFlag = 0;
    descr->startPoint = descr->route[0].startPoint->coord;
    ASSERT_TRUE(control->Start(descr));
    ASSERT_TRUE(sensor.Accept());

    testing_support::VRideSpec spec;
    spec.startCoord = 2000.0;
    spec.speed = -60.0f;
    const testing_support::VRideMaker backwards(spec);
    const auto send = [&](std::size_t from, std::size_t to) { return SendFrames(sensor, backwards, from, to); };
    ASSERT_TRUE(send(0, 400));
    ASSERT_TRUE(testing_support::WaitFor([&] { return control->frameCount.get() >= 100; }, 60000));
    const VMvParameter before = control->lastFrame.get();
    control->restartRequest.set();
    ASSERT_TRUE(send(400, 1000));
    ASSERT_TRUE(testing_support::WaitFor([&] { return control->partFinished.get() || control->failed_flag.get(); },
                                         60000));
    EXPECT_TRUE(testing_support::WaitFor(
        [&] { return control->lastFrame.get().section == 1 && control->lastFrame.get().absCoord < 1850.0; }, 60000));
    const VMvParameter last = control->lastFrame.get();
    EXPECT_EQ(last.section, 1);
    EXPECT_LT(last.absCoord, before.absCoord);
    EXPECT_NEAR(last.correctedAbsCoord - last.absCoord, before.correctedAbsCoord - before.absCoord, 0.01);
    control->RequestStop();
    std::deque<VMvMessageData> messages;
    RunToEnd(*control, messages);
    EXPECT_FALSE(control->failed_flag.get());
    control->Stop();
}

// What a test sent against the file kept beside the tests;
// MV_UPDATE_GOLDEN=1 writes the file anew. A difference is shown by its
// first byte, not by the whole of two binary texts.
void ExpectKept(const std::string& bytes, const std::string& name)
{
    const std::filesystem::path kept = testing_support::SourceRoot() / "calclib/ridecontrol/tests/golden" / name;
    if (const char* update = std::getenv("MV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(kept.parent_path());
        testing_support::WriteBytes(kept.string(), bytes);
    }
    const std::string expected = testing_support::ReadBytes(kept.string());
    const auto [mine, theirs] = std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end());
    EXPECT_TRUE(mine == bytes.end() && theirs == expected.end())
        << name << ": " << bytes.size() << " bytes against " << expected.size() << " kept, first difference at byte "
        << (mine - bytes.begin());
}

std::string Joined(const std::vector<std::string>& datagrams)
{
    std::string all;
    for (const std::string& d : datagrams)
        all += d;
    return all;
}

// A scripted two-part network ride over loopback: the part ends at 30 m with
// the immediate choice, and the next part starts at the next frame's place.
// The data files' notices (three sends each) to a catcher on 127.0.0.1 and
// the exchange packets to the receivers 127.0.0.1 and 127.0.0.2 are byte for
// byte those kept beside the tests.
TEST_F(RideControlFixture, TwoPartNetworkRideSendsWhatIsKept)
{
    testing_support::UdpCatcher notices("127.0.0.1");
    testing_support::UdpCatcher first("127.0.0.1");
    testing_support::UdpCatcher second("127.0.0.2", first.Port());
    testing_support::VFakeSensor sensor;
    VRideControlSetup setup = NetworkSetup(sensor);
    // Recordings that start at known times, so the data files' names are
    // known.
    setup.makeRecorder = [this] { return std::make_shared<testing_support::FakeRideRecorder>(dir_.wfile(L"parts")); };
    setup.clock = [] { return static_cast<time64_t>(1773400000); };
    setup.exchangePort = first.Port();
    const uint16_t noticePort = notices.Port();
    setup.broadcast = [noticePort](uint16_t, const std::wstring& text) {
        BroadcastUdpMessage(noticePort, text, "127.0.0.1");
    };
    auto control = std::make_unique<VMvRideControl>(std::move(setup));
    auto descr = DescribeNetworkRide();
    descr->config.Recv1 = std::wstring(L"127.0.0.1");
    descr->config.Recv2 = std::wstring(L"127.0.0.2");
    descr->config.PacketFormat = 1;
    descr->config.ImmediateChroute = true;
    descr->formText = L"xml";
    descr->dataFolder = L"C:\\rides\\a&b";
    const VRouteItem item = descr->route.front();
    descr->route = {testing_support::MakeRoutePart(item, 30.0, 0.0, 3000.0),
                    testing_support::MakeRoutePart(item, std::nullopt, 30.25, 40.25)};
    ASSERT_TRUE(control->Start(descr));
    ASSERT_TRUE(sensor.Accept());

    // 60 m in bursts of 40 frames, so that no socket buffer overflows.
    for (std::size_t burst = 0; burst < 240; burst += 40) {
        const std::string bytes = ride_.Maker().FrameBytes(burst, burst + 40);
        ASSERT_TRUE(sensor.Send(bytes.data(), bytes.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::deque<VMvMessageData> messages;
    WaitUntilPositioned(*control, messages);
    ASSERT_FALSE(control->failed_flag.get());
    // The frames the collector still holds are positioned at the end.
    control->RequestStop();
    RunToEnd(*control, messages);
    const std::size_t positioned = static_cast<std::size_t>(control->frameCount.get()) + 1;
    const VMvParameter last = control->lastFrame.get();
    control->Stop();

    EXPECT_EQ(positioned, 240u);

    EXPECT_EQ(last.section, 1);
    EXPECT_EQ(CountKinds(messages)[kMessagePartBoundary], 1u);
    const std::vector<std::string> sent = first.WaitFor(positioned, std::chrono::seconds(5));
    ASSERT_EQ(sent.size(), positioned);
    EXPECT_EQ(second.WaitFor(positioned, std::chrono::seconds(5)), sent);
    ExpectKept(Joined(sent), "twopart_packets.bin");
    // Each part's data file, three times.
    const std::vector<std::string> announced = notices.WaitFor(6, std::chrono::seconds(5));
    ASSERT_EQ(announced.size(), 6u);
    ExpectKept(Joined(announced), "twopart_notices.xml");
}

}  // namespace ridecontrol_test

namespace ridecontrol_test {

// The side-track flag is process-wide: cleared at the end of the test
// whatever happened in it.
struct SideTrackScope {
    ~SideTrackScope() { GetSideTrackFlag() = false; }
};

// A replay whose second and third blocks come while the ride is on a side
// track: its start is logged once, at the first frame on it, and its end
// once, at the first frame after it. The direction of motion the window
// shows is that of the frames.
TEST_F(RideControlFixture, SideTrackStartAndEndAreLoggedOnceAtTheirFrames)
{
    LogCapture log;
    const SideTrackScope sideTrack;
    const auto gate = std::make_shared<testing_support::VGateClock>();
    replayClock_ = gate;
    auto control = MakeControl();
    auto descr = Describe(frameFile_);
    descr->dataSource = kDataSourceInmRide;
    ASSERT_TRUE(control->Start(descr));
    ASSERT_TRUE(testing_support::WaitFor([&] { return gate->Holding(1); }, 30000));
    GetSideTrackFlag() = true;
    gate->Let(2);
    ASSERT_TRUE(testing_support::WaitFor([&] { return gate->Holding(3); }, 30000));
    GetSideTrackFlag() = false;
    gate->Open();
    std::deque<VMvMessageData> messages;
    RunToEnd(*control, messages);
    ASSERT_TRUE(control->finished.get());
    EXPECT_EQ(control->moveDirection.get(), 1);
    control->Stop();
    // The notices of the place go on beside: the way's at the first frame.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const VMvMessageData& m) {
                                return m.kind == kMessageNotice && m.text.rfind(L"Направление: ", 0) == 0;
                            }),
              1);

    const std::size_t block = VMvReceiverASIO::kRideBlock;
    const auto placeOf = [&](std::size_t frame) {
        return FormatWayCoord(ride_.Way().GetRealCoord(ride_.Maker().Coord(descr->inm.firstFrame + frame)));
    };
    std::vector<std::wstring> sideTrackLines;
    for (const std::wstring& t : log.Texts())
        if (t.find(L"бокового пути") != std::wstring::npos)
            sideTrackLines.push_back(t);
    EXPECT_EQ(sideTrackLines, (std::vector<std::wstring>{
                                  L"RideControl: Начало бокового пути в точке " + placeOf(block),
                                  L"RideControl: Конец бокового пути в точке " + placeOf(3 * block),
                              }));
}

// The satellite positions of the frames positioned so far are found while
// the ride goes on, not only once it has ended.
TEST_F(RideControlFixture, SatellitePositionsAreFoundWhileTheRideGoesOn)
{
    LogCapture log;
    const auto gate = std::make_shared<testing_support::VGateClock>();
    gate->Let(20);
    replayClock_ = gate;
    auto control = MakeControl();
    auto descr = Describe(frameFile_);
    descr->dataSource = kDataSourceInmRide;
    ASSERT_TRUE(control->Start(descr));
    ASSERT_TRUE(testing_support::WaitFor([&] { return gate->Holding(21); }, 30000));
    ASSERT_TRUE(testing_support::WaitFor([&] { return control->frameCount.get() >= 100; }, 30000));
    EXPECT_FALSE(control->finished.get());
    const VMvParameter last = control->lastFrame.get();
    const VGnssPoint point = control->GetGnssPoint(last.absCoord);
    EXPECT_TRUE(point.hasLatitude);
    EXPECT_NE(point.latitude, 0.0);
    gate->Open();
    std::deque<VMvMessageData> messages;
    RunToEnd(*control, messages);
    EXPECT_TRUE(control->finished.get());
    control->Stop();
}

// The description made a network ride from the fake measuring computer.
std::shared_ptr<VMvRideDescr> FromTheSensor(std::shared_ptr<VMvRideDescr> descr)
{
    descr->dataSource = kDataSourceNetwork;
    descr->config.Sensor = std::wstring(L"127.0.0.1");
    return descr;
}

// Frames from the measuring computer, held until the ride is stopped and
// then decoded; `tweak` changes each before it is sent.
void SendAndStop(VMvRideControl& control, testing_support::VFakeSensor& sensor, const VGeneratedRide& ride,
                 std::size_t count, const std::function<void(testing_support::VFrameBuilder&)>& tweak)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        testing_support::VFrameBuilder frame(ride.Maker().Frame(i));
        tweak(frame);
        bytes += frame.Bytes();
    }
    ASSERT_TRUE(sensor.Send(bytes.data(), bytes.size()));
    ASSERT_TRUE(testing_support::WaitFor(
        [&] { return control.framesHeld.get() == static_cast<int>(count) || control.failed_flag.get(); }, 30000));
    control.RequestStop();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!control.finished.get() && !control.failed_flag.get() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(control.finished.get());
}

// Frames of the measuring computer that carry no time of their own take the
// computer's clock at the start of the ride.
TEST_F(RideControlFixture, NetworkFramesWithoutATimeTakeTheClockOfTheStart)
{
    LogCapture log;
    testing_support::VFakeSensor sensor;
    VRideControlSetup setup = NetworkSetup(sensor);
    setup.clock = [] { return static_cast<time64_t>(1773400000); };
    auto control = std::make_unique<VMvRideControl>(std::move(setup));
    ASSERT_TRUE(control->Start(FromTheSensor(Describe(frameFile_))));
    ASSERT_TRUE(sensor.Accept());
    SendAndStop(*control, sensor, ride_, 100,
                [](testing_support::VFrameBuilder& f) { f.Set(L"timeLow", 0).Set(L"timeHigh", 0); });
    EXPECT_EQ(control->frameCount.get(), 99);
    EXPECT_EQ(control->lastFrame.get().rideTime, 1773400000u);
    control->Stop();
}

// Settings the window changes during the ride hold from the frame after
// the one they came at: exchange packets of the long form where the ride
// began with the short.
TEST_F(RideControlFixture, SettingsChangedDuringTheRideHoldForTheNextFrames)
{
    LogCapture log;
    testing_support::UdpCatcher catcher("127.0.0.1");
    testing_support::VFakeSensor sensor;
    VRideControlSetup setup = NetworkSetup(sensor);
    setup.exchangePort = catcher.Port();
    auto control = std::make_unique<VMvRideControl>(std::move(setup));
    const auto descr = FromTheSensor(Describe(frameFile_));
    descr->config.Recv1 = std::wstring(L"127.0.0.1");
    descr->config.PacketFormat = 0;
    ASSERT_TRUE(control->Start(descr));
    VMvConfig changed = descr->config;
    changed.PacketFormat = 1;
    control->newConfig.set(changed);
    control->settingsChanged.set();
    ASSERT_TRUE(sensor.Accept());
    SendAndStop(*control, sensor, ride_, 100, [](testing_support::VFrameBuilder&) {});
    control->Stop();
    // The first frame was sent before the change was looked at.
    const std::vector<std::string> got = catcher.WaitFor(100, std::chrono::seconds(5));
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got.front().size(), kExchangePacketShortSize);
    for (std::size_t i = 1; i < got.size(); ++i)
        EXPECT_EQ(got[i].size(), kExchangePacketSize) << i;
}

}  // namespace ridecontrol_test

namespace ridecontrol_test {

// A change of part that fails at the frame that asks for it (the next route
// item has no way): the ride fails with the reason, and the window is shown
// every frame handed on up to and with that one.
TEST_F(RideControlFixture, FailedChangeOfPartEndsTheRideWithItsFramesShown)
{
    LogCapture log;
    auto control = MakeControl();
    auto descr = Describe(frameFile_);
    descr->config.ImmediateChroute = true;
    const VRouteItem item = descr->route.front();
    VRouteItem next = testing_support::MakeRoutePart(item, std::nullopt, 30.25, 40.25);
    next.aprinfo.reset();
    descr->route = {testing_support::MakeRoutePart(item, 30.0, 0.0, 3000.0), next};
    ASSERT_TRUE(control->Start(descr));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!control->failed_flag.get() && !control->finished.get() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(control->failed_flag.get());
    EXPECT_FALSE(control->finished.get());
    EXPECT_EQ(control->failureText.get(), L"RideControl: Null pointer");
    // Shown: the frames from the file's first to the one at 30 m (frame
    // 120), which asked for the change.
    EXPECT_EQ(control->frameCount.get(), static_cast<int64_t>(120 - descr->inm.firstFrame));
    control->Stop();
}

}  // namespace ridecontrol_test
