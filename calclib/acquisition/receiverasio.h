#pragma once

// The frame receiver of a ride: a thread of its own that takes the 512-byte
// measurement frames either from the measuring computer over TCP (data
// source 0) or from a recorded frame file (data sources 1 and 2), decodes
// each, and appends a copy to the receiver's frame queue, which the ride
// thread drains into the measurement collector (DrainReceivedFrames).
//
// The network source reconnects by itself for as long as the ride lasts,
// with a growing pause between failed attempts; a connection that breaks
// inside a frame drops only that partial frame. Its queue has a high-water
// mark: beyond it new frames are dropped (one error line per episode), so
// that a stalled ride thread cannot exhaust the memory. The replay reads
// blocks of frames, keeps the queue near 1024 frames, obeys the pause toggle
// and, for a simulated ride, spreads each block over the time the car took.
//
// Either source can write the received frames as text (inm.csv) into the
// dump folder, and the network source also as raw frames (inmdump.inm),
// depending on DUMP_INM of ".mvdebug".
//
// Errors: nothing leaves the receiver thread; bad connections, files and
// frames are logged ("NetworkReceiver: ", "FileReceiver: ", "Имитация
// поездки: ") and the ride goes on.
// Threads: the ride thread calls everything here; the receiver thread
// meets it only at the queue, the dump folder, the stream origin and the
// flags, each under a mutex of its own, never two at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "baselib/threads.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/intake/framedecoder.h"
#include "calclib/intake/measurecollector.h"

// How the replay waits; a test gives one that records the waits.
class VReceiverClock {
public:
    virtual ~VReceiverClock() = default;
    // Waits the milliseconds, or less once stop is set (the pacing).
    virtual void Wait(uint64_t milliseconds, const threads::safe_flag& stop) = 0;
    // A short wait while the queue is above its bound.
    virtual void Poll() = 0;
};

// The real clock: waits in slices of at most 50 ms, looking at stop; polls
// every 0.2 ms, so that a fast replay is not held back by the poll.
class VSystemReceiverClock : public VReceiverClock {
public:
    void Wait(uint64_t milliseconds, const threads::safe_flag& stop) override;
    void Poll() override;
};

// Where the last frame came from.
enum VMvStreamOrigin : int32_t {
    kStreamNone = 0,       // no frame since the network thread started
    kStreamOriginal = 1,   // the original stream
    kStreamDuplicate = 2,  // a duplicate stream
};

// Everything the receiver reads besides the ride description, given when
// it is made.
struct VReceiverSettings {
    // DUMP_INM: 1 or more writes inm.csv, 2 or more also inmdump.inm.
    int dumpInm = 0;
    // The measuring computer's service port.
    uint16_t port = 12345;
    // Frames the network queue may hold; beyond it new frames are dropped.
    size_t queueMark = 100000;
    // Lines of inm.csv that may wait for the dump folder (a line is about
    // 1.2 KB; the folder normally comes seconds after the start).
    size_t dumpLineMark = 20000;
    // Pause after a failed or broken connection, doubled after each
    // failure up to the greatest.
    int reconnectPauseMs = 1000;
    int reconnectPauseMaxMs = 4000;
    // Failed connection attempts are logged the first time and then every
    // this many.
    int failureLogEvery = 30;
    // The decoding settings; taken from the process at Start when not given.
    bool hasDecodeContext = false;
    VFrameDecodeContext decodeContext;
    // The replay's clock; the system clock when null.
    std::shared_ptr<VReceiverClock> clock;

    // DUMP_INM of ".mvdebug", the rest as above.
    static VReceiverSettings FromProcess();
};

class VMvReceiverASIO : public threads::basic_thread {
public:
    // Frames the replay lets wait in the queue before it waits itself.
    static constexpr size_t kReplayQueueBound = 1024;
    // Frames a replay reads at once: fast and simulated ride.
    static constexpr size_t kFastBlock = 1024;
    static constexpr size_t kRideBlock = 64;
    // The longest pause between two blocks of a simulated ride, ms.
    static constexpr uint64_t kMaxPacing = 60000;

    // The settings of the process (logs "Отладочная опция DUMP_INM = N").
    VMvReceiverASIO();
    explicit VMvReceiverASIO(VReceiverSettings settings);
    // Stops and joins the thread.
    ~VMvReceiverASIO() override;

    // Starts the thread of the ride's data source: the network (host and
    // the settings' port) or the frame file of the description's INM part.
    // True once the thread runs; for a file false when it cannot be opened.
    // The network thread starts before it connects.
    bool Start(const VMvRideDescr& ride, const std::wstring& host);
    // Stops and joins the thread, then clears the pause toggle and the end
    // of file. Frames already queued stay.
    void Stop();

    // The folder for inm.csv and inmdump.inm; frames may arrive before it
    // is set.
    void SetDumpFolder(const std::wstring& folder) { dumpFolder_.set(folder); }
    int32_t GetStreamOrigin() const { return origin_.get(); }
    int32_t GetDataSource() const { return dataSource_; }
    VReceivedFrameQueue& GetQueue() { return queue_; }
    const VReceiverSettings& GetSettings() const { return settings_; }

    // Set by the ride thread to pause and again to go on (replay only).
    threads::safe_flag pauseToggle;
    // Set by the replay once the last frame of its range is queued.
    threads::safe_flag endOfFile;

private:
    friend class VReceiverWork;

    static void ThreadFunctionNetwork(threads::basic_thread* self);
    static void ThreadFunctionFile(threads::basic_thread* self);

    VReceiverSettings settings_;
    std::wstring host_;
    threads::safe_value<std::wstring> dumpFolder_;
    VMvInmPart inm_;
    int32_t dataSource_ = -1;
    threads::safe_value<int32_t> origin_{kStreamNone};
    VReceivedFrameQueue queue_;
};

// The pause of a simulated ride after a block, in ms: the path the block
// covers (its first to its last frame) at the block's mean speed, 1 ms a
// millimetre when the car stands (|speed| <= 1 m/s), the path taken whole
// when it falls; 0 for no frame or values that are no numbers. Not yet
// limited to kMaxPacing. Logs the step, the speed and the pause (debug).
uint64_t ComputeReplayPacing(const VMeasurementFrame* frames, size_t count);
// The pause limited to kMaxPacing; a longer one is logged (warning) with
// the figure it replaces.
uint64_t LimitReplayPacing(uint64_t ms);
