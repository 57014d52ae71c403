/*
 * Receives datagrams on a bound UDP socket in a thread that the constructor starts last. Run polls
 * in 10 ms steps, so it sees stop_ soon after it is set. It appends each datagram and its kernel
 * arrival stamp under the mutex, then wakes any waiter. The destructor sets stop_, joins the
 * thread and only then closes the socket, so Run never polls a closed descriptor.
 */
#include "calclib/ridecontrol/testing/udpcatcher.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testing_support {

UdpCatcher::UdpCatcher(const std::string& address, std::uint16_t port)
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        throw std::runtime_error("UdpCatcher: socket failed");
    // 4 << 20 is 4 MiB of receive buffer, to hold a burst that arrives between two polls.
    int size = 4 << 20;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    // Makes the kernel attach a nanosecond arrival stamp to each datagram as control data; Run
    // reads it back from recvmsg.
    const int stamp = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_TIMESTAMPNS, &stamp, sizeof stamp);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 ||
        ::bind(socket_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(socket_);
        throw std::runtime_error("UdpCatcher: cannot bind " + address + ": " + reason);
    }
    // With port 0 the system picked the port; reading it back makes Port() return the real one.
    socklen_t length = sizeof at;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &length);
    port_ = ntohs(at.sin_port);
    // Started only after socket_ and port_ are set, since Run reads socket_ at once.
    thread_ = std::thread([this] { Run(); });
}

UdpCatcher::~UdpCatcher()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    thread_.join();
    ::close(socket_);
}

void UdpCatcher::Run()
{
    // 70000 bytes is more than the largest UDP payload over IPv4 (65507), so a datagram is never
    // cut short.
    std::string buffer(70000, '\0');
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        pollfd p{socket_, POLLIN, 0};
        // The 10 ms timeout bounds how long the destructor's join waits for the loop to see stop_;
        // an interrupted or empty poll just loops.
        if (::poll(&p, 1, 10) <= 0)
            continue;
        iovec part{buffer.data(), buffer.size()};
        // Room for exactly one SCM_TIMESTAMPNS message, aligned so that CMSG_DATA can be read.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(socket_, &message, 0);
        if (got < 0)
            continue;
        // The system's stamp of the arrival; the time of the read without one.
        auto at = std::chrono::system_clock::now();
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec t{};
                std::memcpy(&t, CMSG_DATA(c), sizeof t);
                at = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
            }
        }
        std::lock_guard lock(mutex_);
        // Copies only the got bytes; an empty datagram is kept as an empty string, so counts stay
        // in step with times_.
        datagrams_.emplace_back(buffer.data(), static_cast<std::size_t>(got));
        times_.push_back(at);
        arrived_.notify_all();
    }
}

std::vector<std::string> UdpCatcher::WaitFor(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Returns either when the count is reached or when the limit passes; the caller gets every
    // datagram so far and must check the size itself.
    arrived_.wait_for(lock, limit, [&] { return datagrams_.size() >= count; });
    return datagrams_;
}

std::vector<std::string> UdpCatcher::Datagrams() const
{
    std::lock_guard lock(mutex_);
    return datagrams_;
}

std::vector<std::chrono::system_clock::time_point> UdpCatcher::Times() const
{
    std::lock_guard lock(mutex_);
    return times_;
}

}  // namespace testing_support
