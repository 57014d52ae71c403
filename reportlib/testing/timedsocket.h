#pragma once

// A TCP connection on which every step has a time-out, for the loopback
// servers of the export tests and the socket transport that talks to them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

class TimedSocket {
public:
    TimedSocket();
    ~TimedSocket();
    TimedSocket(const TimedSocket&) = delete;
    TimedSocket& operator=(const TimedSocket&) = delete;

    bool Connect(const std::string& host, uint16_t port, int timeoutMs);
    bool WriteAll(const std::string& bytes, int timeoutMs);
    // Appends what arrives: the count (> 0), 0 at the end of the stream, -1
    // on a time-out or an error.
    long ReadSome(std::string& bytes, int timeoutMs);
    // One line without its line end: 1; 0 at the end of the stream or on an
    // error before a line end; -1 on a time-out (what came stays for the
    // next call).
    int ReadLine(std::string& line, int timeoutMs);
    void Close();
    bool IsOpen() const;

private:
    friend class TimedListener;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A listening socket on 127.0.0.1 with a port of the system's choice.
class TimedListener {
public:
    TimedListener();
    ~TimedListener();
    TimedListener(const TimedListener&) = delete;
    TimedListener& operator=(const TimedListener&) = delete;

    uint16_t Port() const;
    // A connection that arrives within the time, or nothing.
    std::unique_ptr<TimedSocket> Accept(int timeoutMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The loop of a loopback server's thread: takes one connection at a time
// and hands it over, until the stop flag is set; counts the connections.
void ServeConnections(TimedListener& listener, const std::atomic<bool>& stop, std::atomic<int>& connections,
                      const std::function<void(TimedSocket&)>& handle);

}  // namespace testing_support
