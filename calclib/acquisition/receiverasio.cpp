/*
 * Runs the replay source of the frame receiver, along with the start and stop logic shared with
 * the network source. Start joins any earlier thread, records the data source, takes the decode
 * context once, and starts one of the two thread functions. ThreadFunctionFile reads blocks of
 * frames from the file range and honours pause and stop. It decodes each block outside the queue
 * lock, queues the block in one piece, and writes the dump lines. It then waits until the queue
 * falls to its bound, and waits again for the pacing from ComputeReplayPacing and
 * LimitReplayPacing. All waits go through VReceiverClock, so they can be replaced.
 */
#include "calclib/acquisition/receiverasio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/acquisition/inmdump.h"
#include "calclib/intake/measurementframe.h"
#include "calclib/options/mvdebug.h"

void VSystemReceiverClock::Wait(uint64_t milliseconds, const threads::safe_flag& stop)
{
    // Slices bound how long a stop can go unseen: 120 ms waits 50, 50, then 20.
    constexpr uint64_t kSlice = 50;
    while (milliseconds > 0 && !stop.get()) {
        const uint64_t slice = std::min(milliseconds, kSlice);
        SleepMs(static_cast<int>(slice));
        milliseconds -= slice;
    }
}

void VSystemReceiverClock::Poll() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

VReceiverSettings VReceiverSettings::FromProcess()
{
    VReceiverSettings settings;
    settings.dumpInm = DUMP_INM::Instance().value;
    return settings;
}

VMvReceiverASIO::VMvReceiverASIO() : VMvReceiverASIO(VReceiverSettings::FromProcess()) {}

VMvReceiverASIO::VMvReceiverASIO(VReceiverSettings settings) : settings_(std::move(settings))
{
    // A settings object without a clock gets the system clock.
    if (!settings_.clock)
        settings_.clock = std::make_shared<VSystemReceiverClock>();
    VLogStream(VLOG_DEBUG) << L"Отладочная опция DUMP_INM = " << settings_.dumpInm;
}

// The thread reads this object's members, so it is joined before they go away.
VMvReceiverASIO::~VMvReceiverASIO() { Stop(); }

bool VMvReceiverASIO::Start(const VMvRideDescr& ride, const std::wstring& host)
{
    // A thread still running from an earlier Start reads the members below.
    Stop();
    dataSource_ = ride.dataSource;
    // The context is taken from the process only once; later Starts reuse it.
    if (!settings_.hasDecodeContext) {
        settings_.decodeContext = VFrameDecodeContext::FromProcess();
        settings_.hasDecodeContext = true;
    }
    if (dataSource_ == kDataSourceNetwork) {
        host_ = host;
        return basic_thread::Start(&VMvReceiverASIO::ThreadFunctionNetwork);
    }
    inm_ = ride.inm;
    return basic_thread::Start(&VMvReceiverASIO::ThreadFunctionFile);
}

void VMvReceiverASIO::Stop()
{
    // The flags are cleared after the join, so a toggle or end of file left by the old thread
    // cannot reach the next run.
    basic_thread::Stop();
    pauseToggle.reset();
    endOfFile.reset();
}

uint64_t ComputeReplayPacing(const VMeasurementFrame* frames, size_t count)
{
    if (count == 0)
        return 0;
    // The path covered from the first to the last frame; a single frame gives 0, and so a pause of
    // 0.
    const double step = frames[count - 1].wayPassed() - frames[0].wayPassed();
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += frames[i].speed();
    // Mean speed in km/h turned into m/s. For 10 m at 72 km/h (20 m/s): 10 * 1000 / 20 = 500 ms.
    const double speed = sum / static_cast<double>(count) / 3.6;
    // A path that falls across the block paces by its length, as one that
    // grows: read as a huge unsigned number it stalled the replay a minute.
    double sleep = std::fabs(step) * 1000.0;
    if (std::fabs(speed) > 1.0)
        sleep /= std::fabs(speed);
    // NaN, infinity or a value too large for the cast give 0 instead of an undefined conversion.
    const uint64_t ms = std::isfinite(sleep) && sleep < 1e18 ? static_cast<uint64_t>(sleep) : 0;
    VLogStream(VLOG_DEBUG) << L"Имитация поездки: step: " << step << L"; avgSpeed: " << speed << L"; sleepTimer: "
                           << ms;
    return ms;
}

uint64_t LimitReplayPacing(uint64_t ms)
{
    // For example, 90000 ms becomes kMaxPacing (60000) with a warning.
    if (ms <= VMvReceiverASIO::kMaxPacing)
        return ms;
    VLogStream(VLOG_WARN) << L"Имитация поездки: коррекция таймера ожидания " << ms << L" -> "
                          << VMvReceiverASIO::kMaxPacing;
    return VMvReceiverASIO::kMaxPacing;
}

namespace {

// Looks at the pause toggle, then at the stop request. False when the
// replay must end. The toggle is taken in one step, so that the ride thread
// can take back a pause this thread has not seen yet (two toggles while it
// waits between blocks cancel out instead of leaving it paused for ever).
bool PauseOrStop(VMvReceiverASIO& rx)
{
    if (!rx.pauseToggle.take())
        return !rx.stop_flag.get();
    VLog::Instance().Write(VLogRecord(L"FileReceiver: пауза", VLOG_DEBUG));
    // While paused, looks every 100 ms; a second toggle resumes, and a stop ends the replay.
    while (!rx.pauseToggle.take()) {
        if (rx.stop_flag.get())
            return false;
        SleepMs(100);
    }
    VLog::Instance().Write(VLogRecord(L"FileReceiver: продолжение поездки", VLOG_DEBUG));
    return true;
}

}  // namespace

void VMvReceiverASIO::ThreadFunctionFile(threads::basic_thread* self)
{
    VMvReceiverASIO& rx = *static_cast<VMvReceiverASIO*>(self);
    // A simulated ride reads 64 frames so it can pace finely; the buffers hold kFastBlock, which
    // fits either size.
    const size_t block = rx.dataSource_ == kDataSourceInmRide ? kRideBlock : kFastBlock;
    std::ifstream file(WStringToString(rx.inm_.fileName.GetPath()), std::ios::in | std::ios::binary);
    // Returns before started_flag is set, so the failure shows only through failed_flag.
    if (!file.is_open()) {
        rx.failed_flag.set();
        return;
    }
    const uint64_t first = rx.inm_.firstFrame;
    const uint64_t last = rx.inm_.lastFrame;
    // For first 10 and last 19 this gives 10 frames; last below first gives an empty range.
    uint64_t remaining = last >= first ? last - first + 1 : 0;
    file.seekg(static_cast<std::streamoff>(first * VMeasurementFrame::kSize));
    rx.started_flag.set();

    // Fallback ride time: the file's last-write time truncated to 32 bits.
    const uint32_t defaultTime = static_cast<uint32_t>(rx.inm_.lastWriteTime);
    VFrameDecoder decoder(rx.settings_.decodeContext);
    VInmDump dump(rx.settings_.dumpInm, rx.settings_.dumpLineMark, rx.dumpFolder_, L"FileReceiver: ");
    VReceiverClock& clock = *rx.settings_.clock;
    std::vector<VMeasurementFrame> frames(kFastBlock);
    std::vector<VMvImportedParameter> records(kFastBlock);

    for (;;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, block));
        size_t got = 0;
        // After a read error got stays 0, which the short-read branch below turns into the end.
        if (n > 0 && file.good()) {
            file.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(n * VMeasurementFrame::kSize));
            // Only whole frames that were read: the tail of a file cut short
            // is no frame.
            got = static_cast<size_t>(file.gcount()) / VMeasurementFrame::kSize;
        }
        // Checked after the read and before queuing, so a stop leaves the block that was just read
        // unqueued.
        if (!PauseOrStop(rx))
            break;
        uint64_t pacing = 0;
        if (rx.dataSource_ == kDataSourceInmRide && got > 0) {
            pacing = LimitReplayPacing(ComputeReplayPacing(frames.data(), got));
        }
        // Decoded before the queue is locked, so that the ride thread drains
        // while the next block is decoded; queued in one piece.
        const bool sideTrack = GetSideTrackFlag().load(std::memory_order_relaxed);
        for (size_t i = 0; i < got; ++i) {
            VMvImportedParameter& record = records[i];
            decoder.DecodeInPlace(frames[i], record);
            // Every replayed record gets versionFlag false.
            record.versionFlag = false;
            record.sideway = sideTrack;
            if (record.rideTime == 0)
                record.rideTime = defaultTime;
        }
        {
            // One lock for the whole block keeps the ride thread from seeing half a block.
            std::lock_guard<std::mutex> lock(rx.queue_.mutex);
            for (size_t i = 0; i < got; ++i)
                rx.queue_.frames.push_back(records[i]);
        }
        if (dump.WritesText() && got > 0) {
            for (size_t i = 0; i < got; ++i)
                dump.AddLine(frames[i]);
            // The first frame's version serves as the header of inm.csv when it opens; the replay
            // never writes raw frames.
            dump.FlushLines(frames[0].GetVersion());
        }
        // A short read ends the replay. With remaining 500, n 64 and got 20, it warns of 480
        // frames, sets remaining to 20, and the subtraction below reaches 0.
        if (got < n) {
            VLogStream(VLOG_WARN) << L"FileReceiver: файл " << rx.inm_.fileName.GetPath()
                                  << L" короче заданного диапазона: не прочитано кадров " << (remaining - got);
            remaining = got;
        }
        remaining -= got;
        if (remaining == 0) {
            VLog::Instance().Write(VLogRecord(L"FileReceiver: конец файла", VLOG_DEBUG));
            // Set only after the last block is queued; an empty range reaches this on the first
            // pass.
            rx.endOfFile.set();
            break;
        }
        bool stopped = false;
        // Back-pressure: waits while more than 1024 frames are queued, still honouring pause and
        // stop.
        while (rx.queue_.Size() > kReplayQueueBound) {
            if (!PauseOrStop(rx)) {
                stopped = true;
                break;
            }
            clock.Poll();
        }
        if (stopped)
            break;
        // The pacing wait comes after the drain, and a stop cuts it short.
        if (pacing > 0)
            clock.Wait(pacing, rx.stop_flag);
    }
    file.close();
    VLog::Instance().Write(VLogRecord(L"FileReceiver: завершение работы", VLOG_INFO));
}
