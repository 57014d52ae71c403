#pragma once

// A fake measuring computer: a TCP server on 127.0.0.1 with a port of its
// own choice that a test or benchmark feeds bytes through, one connection at
// a time. Every wait is bounded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "calclib/acquisition/receiverasio.h"

namespace testing_support {

class VFakeSensor {
public:
    // Listens on 127.0.0.1, on a free port.
    VFakeSensor();
    ~VFakeSensor();
    VFakeSensor(const VFakeSensor&) = delete;
    VFakeSensor& operator=(const VFakeSensor&) = delete;

    uint16_t Port() const;
    // Waits up to the time for the receiver to connect; true when it has.
    // A connection still open is closed first.
    bool Accept(int timeoutMs = 5000);
    // Writes all bytes to the connection; false when there is none or it
    // broke.
    bool Send(const void* data, size_t size);
    // Closes the connection (the receiver sees the end of the stream).
    void Close();
    // Stops listening: connections are refused from now on.
    void StopListening();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A replay clock that records every wait and waits 1 ms of real time at
// most, so that no test waits for the paced time.
class VRecordingClock : public VReceiverClock {
public:
    void Wait(uint64_t milliseconds, const threads::safe_flag& stop) override;
    void Poll() override;
    // The pacing waits, in order.
    std::vector<uint64_t> Pacing() const;
    // The number of polls while the queue was above its bound.
    size_t BoundWaits() const;

private:
    mutable std::mutex mutex_;
    std::vector<uint64_t> pacing_;
    size_t boundWaits_ = 0;
};

// A replay clock the test opens and closes: the replay of a ride (data
// source "ride", whose pacing waits come between blocks of 64 frames) goes
// on for the blocks let on, then is held between two blocks until it is let
// on again or stopped. So a test sees the ride in a state that lasts until
// the test itself lets the next frames come.
class VGateClock : public VReceiverClock {
public:
    void Wait(uint64_t milliseconds, const threads::safe_flag& stop) override;
    void Poll() override;

    // Lets the replay on for that many more blocks.
    void Let(size_t blocks);
    // Lets it on to its end.
    void Open();
    // The replay is held: every block let on used and the next wait begun,
    // of `waits` in all.
    bool Holding(size_t waits) const;

private:
    static constexpr size_t kOpen = static_cast<size_t>(-1);
    mutable std::mutex mutex_;
    size_t passes_ = 0;
    size_t waits_ = 0;
};

// Polls the condition every millisecond up to the time; true once it holds.
template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000)
{
    for (int i = 0; i < timeoutMs; ++i) {
        if (condition())
            return true;
        SleepMs(1);
    }
    return condition();
}

}  // namespace testing_support
