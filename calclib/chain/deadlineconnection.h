#pragma once

// One TCP connection whose every step (connect, write, read) is bounded by a
// time-out, driven in the calling thread: the connection's private I/O
// context runs only while one of its own operations is waited for, so no
// other thread ever runs its handlers and a silent or absent peer costs at
// most the time-out per step. A wait runs until the whole transfer has
// completed or the time-out has passed, so an answer arriving in pieces
// succeeds as long as its last piece is in time. At the time-out the socket
// is closed and the abandoned operation is run to its end before the call
// returns, so that no handler outlives the buffer it writes into.
//
// Used by the rail-profile data client and the picture sources.
//
// Errors: every failure throws boost::system::system_error (a
// std::runtime_error) naming the failed step, "resolve", "connect", "write"
// or "read", with the system's reason; a step that ran out of time gives the
// reason "timed out". Boost is kept out of this header.
//
// Threads: one connection belongs to one thread.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class VDeadlineConnection {
public:
    explicit VDeadlineConnection(std::chrono::milliseconds timeout);
    // Shuts the connection down and closes it; nothing is thrown.
    ~VDeadlineConnection();
    VDeadlineConnection(const VDeadlineConnection&) = delete;
    VDeadlineConnection& operator=(const VDeadlineConnection&) = delete;

    // Resolves the host and the numeric port and connects to the first
    // address that accepts, all within the time-out. A connection held before
    // is closed first.
    void Connect(const std::string& host, const std::string& port);
    bool IsOpen() const;
    // Shuts the connection down in both directions and closes it; a failure
    // of the shutdown is ignored.
    void Close();

    // All n bytes within the time-out, or the error.
    void Write(const void* data, std::size_t n);
    void Read(void* data, std::size_t n);

    std::chrono::milliseconds GetTimeout() const { return timeout_; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::chrono::milliseconds timeout_;
};
