/*
 * Implements the control-receiver fakes. FakeControlSink appends events under a mutex and can be
 * told to throw on one packet text. ControlDatagramSender and BoundUdpPort each own an io_context
 * and a UDP socket bound to port 0, so the system assigns the port.
 */
#include "calclib/ridecontrol/testing/fakecontrolsink.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <stdexcept>

namespace asio = boost::asio;
using asio::ip::udp;

namespace testing_support {

void FakeControlSink::PostPacket(const std::wstring& text)
{
    {
        // The check takes the lock on its own and releases it before Add, which locks the same
        // non-recursive mutex again. A packet that throws is never recorded.
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag, not the stored text, decides whether throwing is on, so any text, however
        // short, can be the trigger.
        if (throwing_ && text == throwOn_)
            throw std::runtime_error("the sink failed");
    }
    Add(ControlEvent::Packet, text);
}

std::vector<ControlEvent> FakeControlSink::GetEvents() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

size_t FakeControlSink::GetCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

void FakeControlSink::ThrowOnPacket(const std::wstring& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only one trigger text is kept: each call replaces the last, and nothing turns throwing off
    // again.
    throwOn_ = text;
    throwing_ = true;
}

void FakeControlSink::Add(ControlEvent::Kind kind, const std::wstring& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({kind, text});
}

struct ControlDatagramSender::Impl {
    asio::io_context io;
    // The io_context is declared first because the socket is built from it. The socket binds to
    // any local IPv4 address on a port the system picks.
    udp::socket socket{io, udp::endpoint(udp::v4(), 0)};
    udp::endpoint target;
};

ControlDatagramSender::ControlDatagramSender(uint16_t port) : impl_(std::make_unique<Impl>())
{
    impl_->target = udp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
}

ControlDatagramSender::~ControlDatagramSender() = default;

void ControlDatagramSender::Send(const std::string& bytes)
{
    // Nothing listening is no error of the sender's: the datagram is lost,
    // as on the car.
    boost::system::error_code ignored;
    // The error_code overload reports failure through `ignored` instead of throwing, and the code
    // is never read.
    impl_->socket.send_to(asio::buffer(bytes), impl_->target, 0, ignored);
}

struct BoundUdpPort::Impl {
    asio::io_context io;
    // The socket stays bound until the object is destroyed, which keeps this port taken on
    // 127.0.0.1.
    udp::socket socket{io, udp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)};
};

BoundUdpPort::BoundUdpPort() : impl_(std::make_unique<Impl>()) {}

BoundUdpPort::~BoundUdpPort() = default;

uint16_t BoundUdpPort::GetPort() const
{
    // Reads back the port the system assigned at bind time.
    return impl_->socket.local_endpoint().port();
}

}  // namespace testing_support
