// A ride's life as the window sees it: its states from the start to the
// end of the data, the order of the end of the ride, a stop while frames
// are still on their way, and the pause.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwchar>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/intake/testing/framefile.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/fakerideoutput.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "calclib/ridecontrol/testing/hookedrecorder.h"

namespace ridelifecycle_test {

using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::VGeneratedRide;
using testing_support::VGeneratedRideSpec;

void Note(const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, VLOG_INFO));
}

// The ride states one after another, each once in a row, as the window and
// the ride thread itself saw them. The state is read under the trace's own
// lock, so two threads' samples keep the order of their reads.
class StateTrace {
public:
    void Watch(const VMvRideControl* control)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        control_ = control;
    }
    void Sample()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!control_)
            return;
        const int state = control_->rideState.get();
        if (states_.empty() || states_.back() != state)
            states_.push_back(state);
    }
    std::vector<int> States() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return states_;
    }

private:
    mutable std::mutex mutex_;
    const VMvRideControl* control_ = nullptr;
    std::vector<int> states_;
};

// The real recorder, watched from the ride thread: the state at each frame
// written, and the frames and the closing in the log when asked.
class WatchedRecorder : public testing_support::VHookedRideRecorder {
public:
    explicit WatchedRecorder(StateTrace& trace) : trace_(trace) {}

    void WriteFrame(const VMvParameter& frame) override
    {
        trace_.Sample();
        if (noteFrames)
            Note(L"тест: кадр записан");
        VHookedRideRecorder::WriteFrame(frame);
    }
    void FinalizeAll() override
    {
        Note(L"тест: запись закрыта");
        VHookedRideRecorder::FinalizeAll();
    }

    bool noteFrames = false;

private:
    StateTrace& trace_;
};

// Outputs that also note their calls in the log, so that they fall in line
// with the ride thread's own records.
class NotingOutput : public testing_support::FakeRideOutput {
public:
    void Record(const VMvMessageData& message, const std::wstring& folder, const std::wstring& partName) override
    {
        Note(L"тест: сообщение " + std::to_wstring(message.kind));
        if (onRecord)
            onRecord(message);
        FakeRideOutput::Record(message, folder, partName);
    }
    void ClosePart(const std::wstring& folder, const std::wstring& partName) override
    {
        Note(L"тест: страницы закрыты");
        FakeRideOutput::ClosePart(folder, partName);
    }

    // On the ride thread, as each message is recorded.
    std::function<void(const VMvMessageData&)> onRecord;
};

using GateClock = testing_support::VGateClock;

template <class Condition>
bool Within(int seconds, Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

using testing_support::TestRideStart;
using testing_support::WaitForAPointThatNeverComes;

// A kilometre of the generated ride and a controller with the watched
// recorder, the noting outputs and a ride clock the test sets.
class RideLifeFixture : public ::testing::Test {
protected:
    RideLifeFixture() : ride_(testing_support::OneKilometreSpec()), process_(ride_)
    {
        std::filesystem::create_directories(dir_.file("work"));
    }

    std::unique_ptr<VMvRideControl> MakeControl(std::shared_ptr<VReceiverClock> replayClock = {})
    {
        VRideControlSetup setup = testing_support::MakeTestRideSetup(dir_.wfile(L"work"));
        if (replayClock)
            setup.receiver->clock = std::move(replayClock);
        setup.receiver->port = sensor_.Port();
        setup.receiver->reconnectPauseMs = 20;
        setup.makeRecorder = [this] {
            recorder_ = std::make_shared<WatchedRecorder>(trace_);
            if (prepareRecorder_)
                prepareRecorder_(*recorder_);
            return recorder_;
        };
        setup.makeOutputs = [this] { return outputs_; };
        setup.folderClock = TestRideStart;
        // The ride thread reads its clock where nothing else shows its state:
        // when frames are let on to the binder, at the first frame.
        setup.clock = [this] {
            trace_.Sample();
            return now_.load();
        };
        return std::make_unique<VMvRideControl>(std::move(setup));
    }

    std::shared_ptr<VMvRideDescr> Describe(const std::string& file, int source = kDataSourceInmFast)
    {
        auto descr = testing_support::DescribeGeneratedRide(ride_, file, TestRideStart());
        descr->dataSource = source;
        if (source == kDataSourceNetwork)
            descr->config.Sensor = std::wstring(L"127.0.0.1");
        return descr;
    }

    std::string WriteFrames(std::size_t count)
    {
        const std::string path = dir_.file("frames" + std::to_string(count) + ".inm");
        EXPECT_TRUE(testing_support::WriteFrameFile(path, ride_.Maker(), count));
        return path;
    }

    // The first frames of the ride from the fake measuring computer, at once.
    bool SendFrames(std::size_t count)
    {
        const std::string bytes = ride_.Maker().FrameBytes(0, count);
        return sensor_.Send(bytes.data(), bytes.size());
    }

    // Polls as the window's timer does, sampling the state, until finished
    // or failed.
    bool RunToEnd(VMvRideControl& control, int seconds = 60)
    {
        return Within(seconds, [&] {
            trace_.Sample();
            for (VMvMessageData& m : control.TakeMessages())
                taken_.push_back(std::move(m));
            return control.finished.get() || control.failed_flag.get();
        });
    }

    // The frames of the file's range: the description's first frame on.
    static std::size_t RangeOf(const VMvRideDescr& descr)
    {
        return static_cast<std::size_t>(descr.inm.lastFrame - descr.inm.firstFrame + 1);
    }

    TempDir dir_;
    VGeneratedRide ride_;
    testing_support::VRideProcessScope process_;
    testing_support::VFakeSensor sensor_;
    StateTrace trace_;
    std::function<void(WatchedRecorder&)> prepareRecorder_;
    std::shared_ptr<WatchedRecorder> recorder_;
    std::shared_ptr<NotingOutput> outputs_ = std::make_shared<NotingOutput>();
    std::atomic<time64_t> now_{1000};
    VMvCoordPointPair pointsAtFinalize_;
    std::vector<VMvMessageData> taken_;
    // Last: it goes first, its thread joined before what it uses.
    std::unique_ptr<VMvRideControl> control_;
};

// The index of the first record from `from` on that begins with the text;
// the number of records when there is none.
std::size_t Find(const std::vector<VLogRecord>& records, const std::wstring& start, std::size_t from = 0)
{
    for (std::size_t i = from; i < records.size(); ++i)
        if (records[i].GetText().rfind(start, 0) == 0)
            return i;
    return records.size();
}

// A file of 200 frames (50 m), too few for the collector to hand any on
// before the end of the file: the ride waits for its start (0) until the
// end of the file is seen (6), then decodes every frame of the file's range
// (1) and ends (6). The replay is held after its first block, so that the
// wait is seen. The end of the ride runs in its order: the processor told
// that the data has ended (its chain's summary), its results recorded and
// moved, the outputs closed, the recording closed, the collector's
// summary, the coordinate server cleared; Stop clears every request.
TEST_F(RideLifeFixture, FileReplayedToItsEnd)
{
    const auto gate = std::make_shared<GateClock>();
    prepareRecorder_ = [this](WatchedRecorder& r) {
        r.noteFrames = true;
        // Still there when the recording is closed: the server is cleared
        // after it.
        r.onFinalize = [this] { pointsAtFinalize_ = control_->coordServer.Published().points.get(); };
    };
    LogCapture log;
    control_ = MakeControl(gate);
    const VMvCoordPointPair marked{1.0, 2.0, 3.0, 4.0};
    control_->coordServer.SetPointPair(marked);
    const auto descr = Describe(WriteFrames(200), kDataSourceInmRide);
    ASSERT_TRUE(control_->Start(descr));
    trace_.Watch(control_.get());
    ASSERT_TRUE(Within(10, [&] { return gate->Holding(1); }));
    SleepMs(20);
    trace_.Sample();
    gate->Open();
    ASSERT_TRUE(RunToEnd(*control_));
    trace_.Sample();

    EXPECT_TRUE(control_->finished.get());
    EXPECT_FALSE(control_->failed_flag.get());
    EXPECT_EQ(trace_.States(), (std::vector<int>{kRideWaitingStart, kRideFinishing, kRideDecoding, kRideFinishing}));
    ASSERT_TRUE(recorder_);
    EXPECT_EQ(recorder_->Frames(), RangeOf(*descr));
    EXPECT_EQ(control_->frameCount.get(), static_cast<int64_t>(recorder_->Frames()) - 1);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"RideControl: Приемник сообщил о конце файла"), 1u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"RideControl: Завершение расшифровки"), 1u);

    const std::vector<VLogRecord> records = log.Records();
    const std::size_t end = Find(records, L"RideControl: Завершение расшифровки");
    ASSERT_LT(end, records.size());
    EXPECT_EQ(Find(records, L"тест: кадр записан", end), records.size());
    const std::size_t finish = Find(records, L"Оценка качества привязки координат", end);
    const std::size_t results = Find(records, L"тест: сообщение ", end);
    const std::size_t closed = Find(records, L"тест: страницы закрыты", end);
    const std::size_t recording = Find(records, L"тест: запись закрыта", end);
    const std::size_t summary = Find(records, L"Время поездки: ", end);
    EXPECT_LT(finish, results);
    EXPECT_LT(results, closed);
    EXPECT_LT(closed, recording);
    EXPECT_LT(recording, summary);
    EXPECT_LT(summary, records.size());
    EXPECT_EQ(Find(records, L"тест: сообщение ", closed), records.size());
    // The results of the end: deviations, kilometres, rail gaps, in that
    // order, recorded and in the window's queue alike.
    std::vector<int> kinds;
    for (std::size_t i = results; i < closed; ++i)
        kinds.push_back(std::stoi(records[i].GetText().substr(std::wstring(L"тест: сообщение ").size())));
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kMessageKilometre), 1);
    const std::vector<VMvMessageData> recorded = outputs_->Recorded();
    ASSERT_EQ(taken_.size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(taken_[i].kind, recorded[i].kind) << i;
    EXPECT_EQ(pointsAtFinalize_, marked);
    EXPECT_EQ(control_->coordServer.Published().points.get(), VMvCoordPointPair{});

    // Stop: state 7 and every request clear, whatever the window had set.
    threads::safe_flag* const requests[] = {
        &control_->finished,          &control_->pauseToggle,         &control_->emergencyChangeRequest,
        &control_->restartRequest,    &control_->changeNowRequest,    &control_->cancelChangeRequest,
        &control_->notificationsRequest, &control_->changePrepared,   &control_->emergencyMarker,
        &control_->settingsChanged,   &control_->startPoint.request,  &control_->startPoint.accept,
        &control_->startPoint.reject, &control_->startPoint.stop,     &control_->stop_flag,
    };
    for (threads::safe_flag* f : requests)
        f->set();
    control_->Stop();
    EXPECT_EQ(control_->rideState.get(), kRideStopped);
    for (std::size_t i = 0; i < std::size(requests); ++i)
        EXPECT_FALSE(requests[i]->get()) << i;
    EXPECT_FALSE(control_->started_flag.get());
    EXPECT_FALSE(control_->failed_flag.get());
}

// 100 frames from the measuring computer, fewer than the collector hands on
// while the ride goes on: a stop request finds them received and not yet
// decoded. The ride finishes (6), decodes and records every one of them (1)
// and ends (6).
TEST_F(RideLifeFixture, StopRequestWhileFramesAreStillQueued)
{
    LogCapture log;
    control_ = MakeControl();
    ASSERT_TRUE(control_->Start(Describe(WriteFrames(10), kDataSourceNetwork)));
    trace_.Watch(control_.get());
    trace_.Sample();
    ASSERT_TRUE(sensor_.Accept());
    ASSERT_TRUE(SendFrames(100));
    ASSERT_TRUE(Within(10, [&] {
        trace_.Sample();
        return control_->framesHeld.get() == 100;
    }));
    EXPECT_EQ(recorder_->Frames(), 0u);
    control_->RequestStop();
    ASSERT_TRUE(RunToEnd(*control_));
    trace_.Sample();
    EXPECT_TRUE(control_->finished.get());
    EXPECT_FALSE(control_->failed_flag.get());
    EXPECT_EQ(trace_.States(), (std::vector<int>{kRideWaitingStart, kRideFinishing, kRideDecoding, kRideFinishing}));
    EXPECT_EQ(recorder_->Frames(), 100u);
    EXPECT_EQ(control_->frameCount.get(), 99);
    control_->Stop();
}

// The window toggles the pause twice before the thread looks: one pause,
// which the next toggle ends; the replay is paused and let on with it, and
// the ride time leaves the pause out.
TEST_F(RideLifeFixture, TwoTogglesMakeOnePause)
{
    const auto gate = std::make_shared<GateClock>();
    gate->Let(10);
    now_ = 100;
    prepareRecorder_ = [this](WatchedRecorder& r) {
        // On the ride thread, between two looks at the toggle.
        r.onFrame = [this](std::size_t n, std::size_t) {
            if (n != 1)
                return;
            now_ = 130;
            control_->pauseToggle.set();
            control_->pauseToggle.set();
        };
    };
    LogCapture log;
    control_ = MakeControl(gate);
    ASSERT_TRUE(control_->Start(Describe(WriteFrames(ride_.FrameCount()), kDataSourceInmRide)));
    ASSERT_TRUE(Within(10, [&] { return control_->rideState.get() == kRidePaused; }));
    EXPECT_EQ(control_->rideTime.GetSeconds(), 30);
    // The replay, held between two blocks, sees the pause at its next block.
    gate->Let(1);
    ASSERT_TRUE(Within(10, [&] { return log.Contains(VLOG_DEBUG, L"FileReceiver: пауза"); }));
    SleepMs(150);
    EXPECT_EQ(control_->rideState.get(), kRidePaused);
    EXPECT_FALSE(log.Contains(L"RideControl: Продолжение поездки"));

    now_ = 200;
    control_->pauseToggle.set();
    // Taken in the turn that ends the pause: the ride time runs again.
    control_->notificationsRequest.set();
    ASSERT_TRUE(Within(10, [&] { return !control_->notificationsRequest.get(); }));
    EXPECT_EQ(control_->rideState.get(), kRideDecoding);
    ASSERT_TRUE(Within(10, [&] { return log.Contains(VLOG_DEBUG, L"FileReceiver: продолжение поездки"); }));
    now_ = 210;
    EXPECT_EQ(control_->rideTime.GetSeconds(), 40);

    control_->RequestStop();
    ASSERT_TRUE(RunToEnd(*control_));
    EXPECT_TRUE(control_->finished.get());
    EXPECT_EQ(control_->rideTime.GetSeconds(), 40);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"RideControl: Пауза"), 1u);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"RideControl: Продолжение поездки"), 1u);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"FileReceiver: пауза"), 1u);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"FileReceiver: продолжение поездки"), 1u);
    control_->Stop();
}

// A pause and its end while the simulated ride waits between two blocks:
// the replay never sees either, and the ride goes on to the end of its file
// with every frame (a second toggle landing on the first left the replay
// paused for good, and the ride without frames until stopped).
TEST_F(RideLifeFixture, PauseEndedBeforeTheReplaySawIt)
{
    const auto gate = std::make_shared<GateClock>();
    gate->Let(10);
    LogCapture log;
    control_ = MakeControl(gate);
    const auto descr = Describe(WriteFrames(ride_.FrameCount()), kDataSourceInmRide);
    ASSERT_TRUE(control_->Start(descr));
    ASSERT_TRUE(Within(10, [&] { return gate->Holding(11) && control_->rideState.get() == kRideDecoding; }));
    control_->pauseToggle.set();
    ASSERT_TRUE(Within(10, [&] { return control_->rideState.get() == kRidePaused; }));
    control_->pauseToggle.set();
    ASSERT_TRUE(Within(10, [&] { return control_->rideState.get() == kRideDecoding; }));
    gate->Open();
    const bool ended = RunToEnd(*control_, 30);
    if (!ended)
        control_->RequestStop();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(control_->finished.get());
    EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"RideControl: Приемник сообщил о конце файла"));
    EXPECT_FALSE(log.Contains(L"FileReceiver: пауза"));
    EXPECT_EQ(recorder_->Frames(), RangeOf(*descr));
    control_->Stop();
}

// The ride time stops with the ride: a clock that goes on after the end
// adds nothing to it.
TEST_F(RideLifeFixture, RideTimeStopsWhenTheRideEnds)
{
    prepareRecorder_ = [this](WatchedRecorder& r) {
        r.onFrame = [this](std::size_t n, std::size_t) {
            if (n == 1)
                now_ = 1020;
        };
    };
    LogCapture log;
    control_ = MakeControl();
    ASSERT_TRUE(control_->Start(Describe(WriteFrames(200))));
    ASSERT_TRUE(RunToEnd(*control_));
    ASSERT_TRUE(control_->finished.get());
    EXPECT_EQ(control_->rideTime.GetSeconds(), 20);
    now_ = 1100;
    EXPECT_EQ(control_->rideTime.GetSeconds(), 20);
    control_->Stop();
}

// While the replay is held and no frame is decoded yet, the window is told
// the ride's folder; its request for the notices is taken once and written
// once by the outputs.
TEST_F(RideLifeFixture, FolderAndNotificationsBeforeTheFirstFrame)
{
    const auto gate = std::make_shared<GateClock>();
    LogCapture log;
    control_ = MakeControl(gate);
    ASSERT_TRUE(control_->Start(Describe(WriteFrames(200), kDataSourceInmRide)));
    ASSERT_TRUE(Within(10, [&] { return gate->Holding(1); }));
    ASSERT_TRUE(Within(10, [&] {
        for (VMvMessageData& m : control_->TakeMessages())
            taken_.push_back(std::move(m));
        return !taken_.empty();
    }));
    EXPECT_EQ(taken_.front().kind, kMessageOutputFolder);
    EXPECT_EQ(control_->frameCount.get(), 0);
    const auto written = [this] {
        const std::vector<std::wstring> calls = outputs_->Calls();
        return std::count(calls.begin(), calls.end(), std::wstring(L"notifications"));
    };
    EXPECT_EQ(written(), 0);
    control_->RequestNotifications();
    ASSERT_TRUE(Within(10, [&] { return !control_->notificationsRequest.get(); }));
    EXPECT_EQ(written(), 1);
    gate->Open();
    ASSERT_TRUE(RunToEnd(*control_));
    EXPECT_EQ(written(), 1);
    control_->Stop();
}

// The frames' own time goes to the outputs and to the window once for each
// minute it shows, the same times in the same order.
TEST_F(RideLifeFixture, FrameTimeOncePerMinuteToTheOutputsAndTheWindow)
{
    LogCapture log;
    control_ = MakeControl();
    ASSERT_TRUE(control_->Start(Describe(WriteFrames(ride_.FrameCount()))));
    ASSERT_TRUE(RunToEnd(*control_));
    ASSERT_TRUE(control_->finished.get());
    std::vector<std::wstring> outputTimes;
    for (const std::wstring& call : outputs_->Calls())
        if (call.rfind(L"time ", 0) == 0)
            outputTimes.push_back(call.substr(5));
    std::vector<std::wstring> windowTimes;
    for (const VMvMessageData& m : taken_)
        if (m.kind == kMessageFrameTime) {
            wchar_t text[16];
            std::swprintf(text, 16, L"%02u:%02u", unsigned(m.time.hour), unsigned(m.time.minute));
            windowTimes.push_back(text);
        }
    ASSERT_FALSE(outputTimes.empty());
    EXPECT_EQ(windowTimes, outputTimes);
    // A kilometre at the generated speed lasts a minute or two: at most
    // three minutes are shown, none twice in a row.
    EXPECT_LE(outputTimes.size(), 3u);
    EXPECT_EQ(std::adjacent_find(outputTimes.begin(), outputTimes.end()), outputTimes.end());
    control_->Stop();
}

// A file of one frame whose start point never comes: no later frame binds
// it, so the end of the file binds it where it is, and it is recorded.
TEST_F(RideLifeFixture, LoneFrameWaitingForAStartPointIsBoundAtTheEnd)
{
    LogCapture log;
    control_ = MakeControl();
    const auto descr = Describe(WriteFrames(1));
    WaitForAPointThatNeverComes(*descr);
    ASSERT_TRUE(control_->Start(descr));
    ASSERT_TRUE(RunToEnd(*control_));
    EXPECT_TRUE(control_->finished.get());
    EXPECT_FALSE(control_->failed_flag.get());
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Участок номер 0: привязка по точке \"принудительно\""), 1u);
    ASSERT_TRUE(recorder_);
    EXPECT_EQ(recorder_->Frames(), 1u);
    control_->Stop();
}

// A network ride waiting for a start point that never comes, paused and
// then stopped: the stream's origin is shown while it runs; the frames
// received are bound where they are, recorded, and the ride ends, its
// states in order.
TEST_F(RideLifeFixture, StopDuringAPauseBindsTheFramesWaitingForAStartPoint)
{
    LogCapture log;
    control_ = MakeControl();
    const auto descr = Describe(WriteFrames(10), kDataSourceNetwork);
    WaitForAPointThatNeverComes(*descr);
    ASSERT_TRUE(control_->Start(descr));
    trace_.Watch(control_.get());
    trace_.Sample();
    EXPECT_EQ(control_->linkKind.get(), kStreamNone);
    ASSERT_TRUE(sensor_.Accept());
    ASSERT_TRUE(SendFrames(100));
    ASSERT_TRUE(Within(10, [&] {
        trace_.Sample();
        return control_->framesHeld.get() == 100;
    }));
    // Frames of version 9 without the original's bit: a duplicate stream.
    ASSERT_TRUE(Within(10, [&] { return control_->linkKind.get() == kStreamDuplicate; }));
    control_->pauseToggle.set();
    ASSERT_TRUE(Within(10, [&] {
        trace_.Sample();
        return control_->rideState.get() == kRidePaused;
    }));
    control_->RequestStop();
    ASSERT_TRUE(RunToEnd(*control_));
    trace_.Sample();
    EXPECT_TRUE(control_->finished.get());
    EXPECT_FALSE(control_->failed_flag.get());
    EXPECT_EQ(trace_.States(), (std::vector<int>{kRideWaitingStart, kRidePaused, kRideFinishing, kRideDecoding,
                                                 kRideFinishing}));
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Участок номер 0: привязка по точке \"принудительно\""), 1u);
    EXPECT_EQ(recorder_->Frames(), 100u);
    control_->Stop();
}

// A stop request while the replay is held between two blocks: the replay is
// stopped before the end of the ride is logged, and the ride ends with the
// frames of the block it had.
TEST_F(RideLifeFixture, StopRequestStopsAHeldReplayFirst)
{
    const auto gate = std::make_shared<GateClock>();
    LogCapture log;
    control_ = MakeControl(gate);
    ASSERT_TRUE(control_->Start(Describe(WriteFrames(ride_.FrameCount()), kDataSourceInmRide)));
    ASSERT_TRUE(Within(10, [&] { return gate->Holding(1); }));
    control_->RequestStop();
    ASSERT_TRUE(RunToEnd(*control_));
    EXPECT_TRUE(control_->finished.get());
    const std::vector<VLogRecord> records = log.Records();
    const std::size_t end = Find(records, L"RideControl: Завершение расшифровки");
    EXPECT_LT(end, records.size());
    EXPECT_LT(Find(records, L"FileReceiver: завершение работы"), end);
    EXPECT_EQ(recorder_->Frames(), VMvReceiverASIO::kRideBlock);
    control_->Stop();
}

// Two rides one after the other on one controller: each ride's time counts
// from its own start, and the end of a part the window has not taken from
// the ride before is not reported for the new one.
TEST_F(RideLifeFixture, EachRideCountsItsOwnTime)
{
    // Half a minute passes at the first frame of each ride.
    prepareRecorder_ = [this](WatchedRecorder& r) {
        r.onFrame = [this](std::size_t n, std::size_t) {
            if (n == 1)
                now_ += 30;
        };
    };
    LogCapture log;
    control_ = MakeControl();
    const auto descr = Describe(WriteFrames(200), kDataSourceInmRide);
    for (const time64_t start : {time64_t{1000}, time64_t{2000}}) {
        now_ = start;
        control_->partFinished.set(true);
        ASSERT_TRUE(control_->Start(descr));
        EXPECT_FALSE(control_->partFinished.get()) << start;
        ASSERT_TRUE(RunToEnd(*control_));
        EXPECT_TRUE(control_->finished.get());
        EXPECT_EQ(now_.load(), start + 30);
        EXPECT_EQ(control_->rideTime.GetSeconds(), 30) << start;
        control_->Stop();
    }
}

// A change of part asked for during a ride is shown as waited for at every
// frame after it, up to the end of the ride, not only until the next frame
// is decoded.
TEST_F(RideLifeFixture, PreparedChangeIsShownAsWaitedForAtEveryFrameAfter)
{
    prepareRecorder_ = [this](WatchedRecorder& r) {
        r.onFrame = [this](std::size_t n, std::size_t) {
            if (n == 10)
                control_->emergencyChangeRequest.set();
        };
    };
    LogCapture log;
    control_ = MakeControl();
    trace_.Watch(control_.get());
    ASSERT_TRUE(control_->Start(Describe(WriteFrames(200))));
    ASSERT_TRUE(RunToEnd(*control_));
    EXPECT_TRUE(control_->finished.get());
    EXPECT_TRUE(control_->changePrepared.get());
    const std::vector<int> states = trace_.States();
    const auto waiting = std::find(states.begin(), states.end(), kRideWaitingChange);
    ASSERT_NE(waiting, states.end()) << ::testing::PrintToString(states);
    EXPECT_TRUE(std::find(states.begin(), waiting, kRideDecoding) != waiting) << ::testing::PrintToString(states);
    EXPECT_TRUE(std::find(waiting, states.end(), kRideDecoding) == states.end()) << ::testing::PrintToString(states);
    control_->Stop();
}

// The state the window is shown agrees with the change of part that the
// frame's step left prepared, from the very step that prepares it, ahead of
// the part's end or asked for, or cancels it. Read on the ride thread as
// the notice of the preparation is recorded (in that step, before the next
// frame's) and as each frame is written.
TEST_F(RideLifeFixture, StateFollowsTheChangePreparedFromTheStepThatPreparesIt)
{
    const std::wstring ahead = L"RideControl: 1000 м до смены направления";
    const std::wstring asked = L"RideControl: Подготовка к внеочередной смене направления-пути";
    struct Case {
        const char* name;
        std::size_t frames;
        std::optional<double> point;  // the part's change-of-track point
        bool emergency;               // asked for at the tenth frame written
        bool cancel;                  // and cancelled with it
        const std::wstring& notice;
        bool prepared;  // as the notice is recorded
    };
    const Case cases[] = {
        {"ahead of the part's end", 1600, 300.0, false, false, ahead, true},
        {"asked for", 200, std::nullopt, true, false, asked, true},
        {"asked for and cancelled", 200, std::nullopt, true, true, asked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, bool>> atNotice;
        std::size_t disagreeing = 0;
        const auto look = [&] {
            const int state = control_->rideState.get();
            const bool prepared = control_->changePrepared.get();
            if ((state == kRideDecoding || state == kRideWaitingChange) && (state == kRideWaitingChange) != prepared)
                ++disagreeing;
            return std::make_pair(state, prepared);
        };
        outputs_->onRecord = [&](const VMvMessageData& m) {
            const std::pair<int, bool> seen = look();
            if (m.kind == kMessageNotice && m.text.rfind(c.notice, 0) == 0)
                atNotice.push_back(seen);
        };
        prepareRecorder_ = [&](WatchedRecorder& r) {
            r.onFrame = [&](std::size_t n, std::size_t) {
                look();
                if (n == 10 && c.emergency)
                    control_->emergencyChangeRequest.set();
                if (n == 10 && c.cancel)
                    control_->cancelChangeRequest.set();
            };
        };
        control_ = MakeControl();
        const auto descr = Describe(WriteFrames(c.frames));
        if (c.point)
            descr->route = {testing_support::MakeRoutePart(descr->route.front(), c.point, 0.0, 3000.0)};
        ASSERT_TRUE(control_->Start(descr));
        ASSERT_TRUE(RunToEnd(*control_));
        EXPECT_TRUE(control_->finished.get());
        control_->Stop();
        outputs_->onRecord = nullptr;
        const std::pair<int, bool> expected(c.prepared ? kRideWaitingChange : kRideDecoding, c.prepared);
        EXPECT_EQ(atNotice, (std::vector<std::pair<int, bool>>{expected}));
        EXPECT_EQ(disagreeing, 0u);
    }
}

// After an emergency change that continued the coordinate, the change ahead
// of the new part's end is a regular one: the part after it is bound at its
// own start point, not continued as the emergency one was.
TEST_F(RideLifeFixture, ChangeAtThePartsEndAfterAnEmergencyChangeBindsAtItsPoint)
{
    using testing_support::MakeRoutePart;
    LogCapture log;
    const auto descr = Describe(WriteFrames(2400));
    descr->config.ImmediateChroute = false;
    descr->config.ExtraChrouteKeepGoing = true;
    const VRouteItem first = descr->route.front();
    descr->route = {MakeRoutePart(first, std::nullopt, 0.0, 3000.0)};
    bool asked = false;
    prepareRecorder_ = [&](WatchedRecorder& r) {
        // On the ride thread, so that the route is changed between two of
        // its frames.
        r.onFrame = [&](std::size_t n, std::size_t inPart) {
            if (n == 40) {
                // Carried out at once, onto a part whose end is ahead at 400 m.
                control_->emergencyTarget.set(std::make_shared<VRouteItem>(MakeRoutePart(first, 400.0, 0.0, 3000.0)));
                control_->emergencyChangeRequest.set();
                control_->changeNowRequest.set();
            } else if (n > inPart && !asked && control_->changePrepared.get()) {
                // Prepared ahead of the new part's end: carried out at once,
                // onto a part that starts at 600 m.
                asked = true;
                descr->route.push_back(MakeRoutePart(first, std::nullopt, 600.0, 3000.0));
                control_->changeNowRequest.set();
            }
        };
    };
    control_ = MakeControl();
    ASSERT_TRUE(control_->Start(descr));
    ASSERT_TRUE(RunToEnd(*control_));
    EXPECT_TRUE(control_->finished.get());
    EXPECT_TRUE(asked);
    EXPECT_EQ(recorder_->Parts(), 3u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"Продолжение координаты: "), 1u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"Съезд на точку: "), 1u);
    EXPECT_FALSE(log.Contains(L"Чрезвычайный съезд на точку"));
    control_->Stop();
}

}  // namespace ridelifecycle_test
