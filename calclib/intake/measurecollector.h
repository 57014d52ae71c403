#pragma once

// The measurement collector: the first stage a received frame passes in the
// ride thread. It drops frames whose absolute coordinate steps back towards
// the start or repeats, repairs jumps of the path-sensor counter, numbers the
// frames it accepts, learns the running direction from the first frames,
// optionally drops frames out of order, and hands frames on in batches once
// it has seen enough way. At the end of the ride it logs a summary. A frame
// whose coordinate or way passed is not a finite number in range is dropped,
// and so is one frame far ahead of the frames on either side of it, and a
// first frame far from the frames that follow it.
//
// Errors: nothing throws on data; bad frames are dropped or repaired and
// reported in the log.
// Threads: the collector belongs to the ride thread; only
// DrainReceivedFrames touches the receiver's queue, under that queue's
// mutex.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "baselib/processing.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/intake/recordring.h"

// The receiver's queue of decoded frames: the receiver thread appends under
// the mutex, the ride thread drains it under the same mutex.
struct VReceivedFrameQueue {
    std::mutex mutex;
    VRecordRing<VMvImportedParameter> frames;

    void Push(const VMvImportedParameter& frame)
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(frame);
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }
};

class VMeasureCollector : public VDataIn<VMvImportedParameter>, public VDataOut<VMvImportedParameter> {
public:
    static constexpr double kUnset = -10000000.0;
    // Frames handed on per Release at most.
    static constexpr size_t kReleaseBatch = 100;
    // In replay a drain stops once this many frames are held.
    static constexpr size_t kReplayHoldLimit = 500;

    // replay: the frames come from a raw-frame file, not the network. The
    // order check of the held frames runs when ROLLBACK_IGNORE is off (the
    // process's setting unless given).
    explicit VMeasureCollector(bool replay);
    VMeasureCollector(bool replay, bool rollbackIgnore);
    // Writes the pending rollback and duplicate reports.
    ~VMeasureCollector() override;

    VMeasureCollector(const VMeasureCollector&) = delete;
    VMeasureCollector& operator=(const VMeasureCollector&) = delete;

    // Offers one decoded frame.
    void Put(const VMvImportedParameter& frame) override;
    // Moves held frames to the output; true when the caller should process
    // the output now. With stop, up to 100 frames go without any check;
    // without, a last frame more than 10 m from the one before it stays
    // until the next frame shows whether it was wild.
    bool Release(bool stop);
    // "Время поездки", "Пройденный путь", "Скорость расшифровки",
    // "Измерения" (info), or "Поездка не производилась".
    void LogRideSummary() const;

    bool Ready() const override { return released_ != 0; }
    bool Empty() const override { return released_ == 0; }
    const VMvImportedParameter& Front() const override { return frames_.front(); }
    void Pop() override
    {
        frames_.pop_front();
        --released_;
    }
    // The first output frame, moved out and removed.
    VMvImportedParameter Take();

    bool IsReplay() const { return replay_; }
    size_t GetHeldCount() const { return frames_.size() - released_; }
    uint64_t GetAccepted() const { return accepted_; }
    // Path-sensor counters replaced after a jump.
    uint64_t GetCorrected() const { return corrected_; }
    int32_t GetDirection() const { return direction_; }
    int32_t GetSpeedSign() const { return speedSign_; }

private:
    // The counter in the continuous numbering handed on: the received 24-bit
    // counter shifted by the repairs of earlier jumps.
    uint32_t Continuous(uint32_t dpp24) const;
    void ReportRollbacks();
    void ReportDuplicates();
    void ReportUnusable();
    // Whether a frame at abs after a frame at last steps back towards the
    // start from beyond 10 m of it.
    bool IsRollback(double abs, double last) const;
    // A frame at abs that is a rollback after the last frame accepted: when
    // that frame jumped more than 10 m from the one before it, the frame at
    // abs is more than 10 m back from it and in order after the one before
    // it, the last frame was wild (a corrupt coordinate far ahead). It is
    // removed, still held, with a log line, and true returned; otherwise
    // false. Left in place, it would make every later frame a rollback.
    bool DropWildLast(double abs);
    // A frame at abs after the first two accepted: when the second stepped
    // more than 10 m from the first, and the frame at abs agrees with the
    // second (within 10 m) and is more than 10 m from the first too, the
    // first was wild (a corrupt coordinate at the start). It is removed,
    // still held, with its marks and a log line, and the second becomes the
    // start. Left in place, every later frame stepping towards it from
    // beyond 10 m would be a rollback. A ride that starts moving backwards
    // steps less than 10 m from its first frame and keeps it.
    void DropWildFirst(double abs);
    // The order check of the held frames: removes each frame that steps
    // against the running direction where its neighbours do not.
    void DropFramesOutOfOrder();

    // Frame i of those held, after the output.
    VMvImportedParameter& Held(size_t i) { return frames_[released_ + i]; }

    bool replay_;
    bool rollbackIgnore_;
    // The output (the first released_ frames) followed by the frames held:
    // releasing a frame moves no record.
    VRecordRing<VMvImportedParameter> frames_;
    size_t released_ = 0;
    uint64_t accepted_ = 0;
    uint64_t corrected_ = 0;
    uint32_t lastDpp_ = 0;
    // The full counter of the last frame accepted as it was received.
    uint32_t lastReceivedDpp_ = 0;
    double lastAbs_ = kUnset;
    // What the last frame accepted changed, as it was before that frame.
    struct Accepted {
        double abs = kUnset;
        double way = 0.0;
        uint32_t dpp = 0;
        uint32_t dppShift = 0;
        uint64_t corrected = 0;
        uint32_t receivedDpp = 0;
    };
    Accepted beforeLast_;
    // The last frame accepted, still the last held, stepped more than 10 m
    // from the frame accepted before it.
    bool lastJumped_ = false;
    double startAbs_ = kUnset;
    int32_t direction_ = 0;
    int32_t speedSign_ = 1;
    uint64_t duplicates_ = 0;
    uint64_t rollbacks_ = 0;
    // Frames dropped for a coordinate or way that is not a usable number.
    uint64_t unusable_ = 0;
    // Work space of the order check, kept between calls.
    std::vector<size_t> orderTails_;
    std::vector<size_t> orderLinks_;
    int64_t startTime_ = 0;
    double firstWay_ = 0.0;
    double lastWay_ = 0.0;
    // Added to every received counter (modulo 2^24) since a jump was
    // repaired, so that the counters handed on stay continuous.
    uint32_t dppShift_ = 0;
};

// Offers the queued frames to the collector from the front, removing each,
// under the queue's mutex; in replay it stops as soon as the collector holds
// more than 500 frames, from the network it takes every frame.
void DrainReceivedFrames(VReceivedFrameQueue& queue, VMeasureCollector& collector);
