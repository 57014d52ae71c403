/*
 * Provides test doubles for a ride's network source: a loopback TCP server and two replay clocks.
 * VFakeSensor binds a port the system picks and listens without blocking, so Accept can poll for
 * the receiver in 1 ms steps. Once connected, Send writes blocking and Close ends the stream.
 * VRecordingClock logs every pacing wait and poll under its mutex. VGateClock keeps each Wait
 * spinning until the test grants passes through Let or Open, or until the stop flag is set.
 */
#include "calclib/acquisition/testing/fakesensor.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <optional>

namespace testing_support {

namespace asio = boost::asio;
using asio::ip::tcp;

// The socket is empty while no connection is held; Send and Close test it first.
struct VFakeSensor::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::optional<tcp::socket> socket;
    uint16_t port = 0;
};

VFakeSensor::VFakeSensor() : impl_(std::make_unique<Impl>())
{
    // Port 0 lets the system choose a free port, which is read back once bound.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // Without this, accept would block forever. With it, accept returns would_block and Accept can
    // bound its wait.
    impl_->acceptor.non_blocking(true);
    impl_->port = impl_->acceptor.local_endpoint().port();
}

VFakeSensor::~VFakeSensor()
{
    // The open connection is closed before the acceptor.
    Close();
    StopListening();
}

uint16_t VFakeSensor::Port() const { return impl_->port; }

bool VFakeSensor::Accept(int timeoutMs)
{
    // Closing first lets a new connection replace one still open.
    Close();
    if (!impl_->acceptor.is_open())
        return false;
    // The loop makes timeoutMs + 1 attempts with 1 ms sleeps, so a timeout of 0 still tries once.
    for (int i = 0; i <= timeoutMs; ++i) {
        tcp::socket socket(impl_->io);
        boost::system::error_code ec;
        impl_->acceptor.accept(socket, ec);
        if (!ec) {
            // The accepted socket is made blocking again so asio::write in Send completes the
            // whole buffer.
            socket.non_blocking(false);
            socket.set_option(tcp::no_delay(true));
            impl_->socket.emplace(std::move(socket));
            return true;
        }
        // Any error other than "no connection yet" ends the wait at once.
        if (ec != asio::error::would_block && ec != asio::error::try_again)
            return false;
        SleepMs(1);
    }
    return false;
}

bool VFakeSensor::Send(const void* data, size_t size)
{
    if (!impl_->socket)
        return false;
    boost::system::error_code ec;
    asio::write(*impl_->socket, asio::buffer(data, size), ec);
    return !ec;
}

void VFakeSensor::Close()
{
    if (impl_->socket) {
        boost::system::error_code ec;
        // Errors are ignored; shutdown before close lets the receiver see the end of the stream.
        impl_->socket->shutdown(tcp::socket::shutdown_both, ec);
        impl_->socket->close(ec);
        impl_->socket.reset();
    }
}

void VFakeSensor::StopListening()
{
    boost::system::error_code ec;
    impl_->acceptor.close(ec);
}

void VRecordingClock::Wait(uint64_t milliseconds, const threads::safe_flag& stop)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The requested time is only recorded; the real sleep is 1 ms, and none when stop is
        // already set.
        pacing_.push_back(milliseconds);
    }
    if (!stop.get())
        SleepMs(1);
}

void VRecordingClock::Poll()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each poll is counted as one wait at the queue's bound.
        ++boundWaits_;
    }
    SleepMs(1);
}

std::vector<uint64_t> VRecordingClock::Pacing() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pacing_;
}

size_t VRecordingClock::BoundWaits() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boundWaits_;
}

void VGateClock::Wait(uint64_t, const threads::safe_flag& stop)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The wait is counted on entry, so Holding sees a wait that has begun but not yet passed.
        ++waits_;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (passes_ > 0) {
                // kOpen is never decremented, so after Open every wait passes.
                if (passes_ != kOpen)
                    --passes_;
                return;
            }
        }
        // A granted pass is checked before stop, so it is used even when stop is set.
        if (stop.get())
            return;
        SleepMs(1);
    }
}

void VGateClock::Poll() { SleepMs(1); }

void VGateClock::Let(size_t blocks)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // After Open, further Let calls change nothing. From a closed gate, Let(2) lets exactly two
    // waits return.
    if (passes_ != kOpen)
        passes_ += blocks;
}

void VGateClock::Open()
{
    std::lock_guard<std::mutex> lock(mutex_);
    passes_ = kOpen;
}

bool VGateClock::Holding(size_t waits) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // For example, after Let(2), Holding(3) turns true once the third Wait has begun and is
    // spinning.
    return passes_ == 0 && waits_ >= waits;
}

}  // namespace testing_support
