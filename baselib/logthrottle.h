#pragma once

// Log lines that someone outside the program can make it write as often as
// he likes (a datagram, a connection): at most a few of one kind a second
// reach the log, so that a flood on the car's network cannot fill the disk.
// After a quiet time a burst of lines passes whole; in a lasting flood one
// line in every 1/rate seconds. What is left out is counted and told in one
// line, the count text followed by the number: before the next line of the
// kind that is written, when the owner flushes, and when the throttle ends.
//
// Threads: a throttle belongs to the one thread that writes the lines of its
// kind (a receiver's thread); it may be destroyed on another once that
// thread has ended.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

struct VLogThrottleSettings {
    // Lines passed a second in a lasting flood (at least 1), and at once
    // after a quiet time (at least 1).
    int perSecond = 5;
    int burst = 20;
};

class VLogThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // countText: the start of the line that tells how many were left out,
    // written at `level` (that of the lines of the kind). A clock for
    // tests; the steady clock when none.
    VLogThrottle(std::wstring countText, int level, VLogThrottleSettings settings = {}, Clock clock = {});
    // Tells what is still left out.
    ~VLogThrottle();
    VLogThrottle(const VLogThrottle&) = delete;
    VLogThrottle& operator=(const VLogThrottle&) = delete;

    // True when a line of the kind may be written now (the count of those
    // left out before it is written first); false counts it as left out.
    bool Admit();
    // Tells the count of those left out, when there is one.
    void Flush();
    // Lines left out and not yet told.
    uint64_t GetLeftOut() const { return leftOut_; }

private:
    std::chrono::steady_clock::time_point Now() const;

    std::wstring countText_;
    int level_;
    Clock clock_;
    // The time between two lines of a flood, and how far ahead of now the
    // lines passed may have used up the time.
    std::chrono::nanoseconds interval_;
    std::chrono::nanoseconds ahead_;
    // When the lines passed so far would have been used up at the rate.
    std::chrono::steady_clock::time_point usedUntil_;
    uint64_t leftOut_ = 0;
};
