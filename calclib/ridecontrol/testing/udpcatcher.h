#pragma once

// A UDP receiver on a loopback address for the tests of what the ride sends
// (exchange packets, announcements): a thread of its own drains the socket
// into a list, so a fast sender never overflows the socket's buffer, and
// the test waits for a count with a bound.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class UdpCatcher {
public:
    // Bound to the address (e.g. "127.0.0.2") and the port; port 0 takes a
    // free one. Throws std::runtime_error when it cannot bind.
    explicit UdpCatcher(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~UdpCatcher();
    UdpCatcher(const UdpCatcher&) = delete;
    UdpCatcher& operator=(const UdpCatcher&) = delete;

    std::uint16_t Port() const { return port_; }
    // Waits until at least count datagrams arrived or the time is up; the
    // datagrams so far.
    std::vector<std::string> WaitFor(std::size_t count, std::chrono::milliseconds limit);
    std::vector<std::string> Datagrams() const;
    // The arrival times, in the order of the datagrams: stamped by the
    // system as each datagram reached the socket, so that how late the
    // catcher's thread gets to read it does not move them.
    std::vector<std::chrono::system_clock::time_point> Times() const;

private:
    void Run();

    int socket_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> datagrams_;
    std::vector<std::chrono::system_clock::time_point> times_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace testing_support
