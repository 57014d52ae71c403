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
