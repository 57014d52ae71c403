/*
 * Lets tests talk to a coordinate server over TCP on the loopback address. Helpers build binary
 * requests, each an eight-character tag followed by raw fields, and predict how many answer bytes
 * each request gets. VFakeCoordClient sends and reads with a timeout. It owns a private io_context
 * and turns each asynchronous Asio operation into a blocking call through Impl::RunUntil. After a
 * failed connect, Send, Read and WaitForClose give failure without touching the socket.
 */
#include "calclib/ridecontrol/testing/coordclient.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <chrono>
#include <cstring>
#include <thread>

namespace testing_support {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

template <class V>
void Append(std::string& out, V value)
{
    // Values are copied byte for byte in the machine's own byte order, with no conversion.
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

}  // namespace

std::string CoordRequestI(uint32_t dpp)
{
    std::string r = "CXQUESTI";
    Append(r, dpp);
    return r;
}

std::string CoordRequestJ(uint32_t dpp, float offset)
{
    std::string r = "CXQUESTJ";
    Append(r, dpp);
    Append(r, offset);
    return r;
}

std::string CoordRequest2(uint32_t dpp, float offset, int32_t selector)
{
    std::string r = "CXQUEST2";
    Append(r, dpp);
    Append(r, offset);
    Append(r, selector);
    // With the tag, dpp, offset and selector, this makes a 64-byte request: 8 + 4 + 4 + 4 + 44.
    r.append(44, '\x55');
    return r;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls the condition about every millisecond; a condition that becomes true during the last
    // sleep still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

size_t CoordAnswerSizeFor(const std::string& request)
{
    if (request.compare(0, 8, "CXQUESTJ") == 0)
        return 1024;
    // The selector follows the 8-byte tag and the two 4-byte fields, at offset 16, so reading it
    // needs at least 20 bytes; a shorter CXQUEST2 request, like an unknown tag, is given 313
    // bytes.
    if (request.compare(0, 8, "CXQUEST2") == 0 && request.size() >= 20) {
        int32_t selector = 0;
        std::memcpy(&selector, request.data() + 16, 4);
        return selector > 0 ? 1024 : 313;
    }
    return 313;
}

struct VFakeCoordClient::Impl {
    asio::io_context io;
    tcp::socket socket{io};
    bool connected = false;

    // Runs the loop until the operation has completed or the time is up;
    // then cancels what is left and lets its handler run.
    bool RunUntil(const bool& done, int timeoutMs)
    {
        // restart is needed because a previous run that ran out of work leaves the context
        // stopped.
        io.restart();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done && std::chrono::steady_clock::now() < deadline)
            io.run_one_until(deadline);
        // On timeout the pending operation is cancelled and the loop runs until its handler has
        // fired. The handlers write to the caller's locals by reference, so they must not run
        // after the caller returns.
        if (!done) {
            boost::system::error_code ignored;
            socket.cancel(ignored);
            io.restart();
            io.run();
            return false;
        }
        return true;
    }
};

VFakeCoordClient::VFakeCoordClient(uint16_t port, const std::string& localAddress, int timeoutMs)
    : impl_(std::make_unique<Impl>())
{
    boost::system::error_code ec;
    impl_->socket.open(tcp::v4(), ec);
    if (ec)
        return;
    if (!localAddress.empty()) {
        // Port 0 lets the system choose the local port; only the source address is fixed.
        impl_->socket.bind(tcp::endpoint(asio::ip::make_address_v4(localAddress), 0), ec);
        if (ec)
            return;
    }
    bool done = false;
    boost::system::error_code result;
    impl_->socket.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), port),
                                [&](const boost::system::error_code& e) {
                                    result = e;
                                    done = true;
                                });
    // Connected only when the connect finished within the timeout and without error; no_delay is
    // then set so that small requests go out without Nagle's delay.
    impl_->connected = impl_->RunUntil(done, timeoutMs) && !result;
    if (impl_->connected)
        impl_->socket.set_option(tcp::no_delay(true), ec);
}

VFakeCoordClient::~VFakeCoordClient() { Close(); }

bool VFakeCoordClient::Connected() const { return impl_->connected; }

bool VFakeCoordClient::Send(const std::string& bytes, int timeoutMs)
{
    if (!impl_->connected)
        return false;
    bool done = false;
    boost::system::error_code result;
    asio::async_write(impl_->socket, asio::buffer(bytes), [&](const boost::system::error_code& e, size_t) {
        result = e;
        done = true;
    });
    // True only when the whole buffer was written before the timeout.
    return impl_->RunUntil(done, timeoutMs) && !result;
}

std::optional<std::string> VFakeCoordClient::Read(size_t size, int timeoutMs)
{
    if (!impl_->connected)
        return std::nullopt;
    // async_read completes only when exactly size bytes have arrived, so a short answer ends in a
    // timeout or an error and gives nullopt.
    std::string bytes(size, '\0');
    bool done = false;
    boost::system::error_code result;
    asio::async_read(impl_->socket, asio::buffer(bytes), [&](const boost::system::error_code& e, size_t) {
        result = e;
        done = true;
    });
    if (!impl_->RunUntil(done, timeoutMs) || result)
        return std::nullopt;
    return bytes;
}

std::optional<std::string> VFakeCoordClient::Ask(const std::string& request, int timeoutMs)
{
    if (!Send(request, timeoutMs))
        return std::nullopt;
    return Read(CoordAnswerSizeFor(request), timeoutMs);
}

std::vector<std::string> VFakeCoordClient::AskPipelined(const std::vector<std::string>& requests, int timeoutMs)
{
    std::string all;
    // All requests go out in one write before any answer is read. Answers are read in request
    // order, each at its predicted size, and the first failed read ends the list, so it may hold
    // fewer answers than requests.
    for (const std::string& r : requests)
        all += r;
    std::vector<std::string> answers;
    if (!Send(all, timeoutMs))
        return answers;
    for (const std::string& r : requests) {
        std::optional<std::string> answer = Read(CoordAnswerSizeFor(r), timeoutMs);
        if (!answer)
            break;
        answers.push_back(std::move(*answer));
    }
    return answers;
}

bool VFakeCoordClient::WaitForClose(int timeoutMs)
{
    if (!impl_->connected)
        return false;
    char byte = 0;
    bool done = false;
    boost::system::error_code result;
    size_t got = 0;
    // Reads at most one byte. The call counts as a close only when the read ends with no data and
    // either end-of-file or a reset; a received byte or a timeout gives false.
    impl_->socket.async_read_some(asio::buffer(&byte, 1), [&](const boost::system::error_code& e, size_t n) {
        result = e;
        got = n;
        done = true;
    });
    if (!impl_->RunUntil(done, timeoutMs))
        return false;
    return got == 0 && (result == asio::error::eof || result == asio::error::connection_reset);
}

void VFakeCoordClient::Close()
{
    if (impl_->socket.is_open()) {
        boost::system::error_code ignored;
        // Errors from shutdown and close are ignored, and connected is cleared even when the
        // socket was never open, so the destructor can always call Close.
        impl_->socket.shutdown(tcp::socket::shutdown_both, ignored);
        impl_->socket.close(ignored);
    }
    impl_->connected = false;
}

}  // namespace testing_support
