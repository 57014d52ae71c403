#include "reportlib/testing/timedsocket.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <chrono>
#include <optional>
#include <thread>

namespace testing_support {

namespace asio = boost::asio;
using asio::ip::tcp;

struct TimedSocket::Impl {
    asio::io_context io;
    tcp::socket socket{io};
    std::string pending;  // read past the last line

    // Runs the started operation for at most the time; cancels it when it
    // has not ended, and lets its handler run.
    bool Run(const bool& done, int timeoutMs)
    {
        // restart is needed because run_for leaves the context stopped after the previous
        // operation ran out of work.
        io.restart();
        io.run_for(std::chrono::milliseconds(timeoutMs));
        if (!done) {
            boost::system::error_code ec;
            // After the cancel, run lets the handler finish with operation_aborted before the
            // locals it captures by reference go out of scope; done is then true again, so callers
            // also check the handler's error code.
            socket.cancel(ec);
            io.restart();
            io.run();
        }
        return done;
    }
};

TimedSocket::TimedSocket() : impl_(std::make_unique<Impl>()) {}
TimedSocket::~TimedSocket() { Close(); }

bool TimedSocket::Connect(const std::string& host, uint16_t port, int timeoutMs)
{
    boost::system::error_code ec;
    tcp::resolver resolver(impl_->io);
    // Name resolution is synchronous and not bounded by timeoutMs.
    const auto endpoints = resolver.resolve(host, std::to_string(port), ec);
    if (ec)
        return false;
    bool done = false;
    // Kept only if the handler never runs; otherwise the handler's code replaces it.
    boost::system::error_code result = asio::error::timed_out;
    // async_connect tries the resolved endpoints in turn until one connects.
    asio::async_connect(impl_->socket, endpoints, [&](const boost::system::error_code& e, const tcp::endpoint&) {
        result = e;
        done = true;
    });
    return impl_->Run(done, timeoutMs) && !result;
}

bool TimedSocket::WriteAll(const std::string& bytes, int timeoutMs)
{
    bool done = false;
    boost::system::error_code result = asio::error::timed_out;
    // async_write finishes only when every byte is sent or an error occurs; bytes stays alive
    // because Run does not return before the handler has run.
    asio::async_write(impl_->socket, asio::buffer(bytes), [&](const boost::system::error_code& e, std::size_t) {
        result = e;
        done = true;
    });
    return impl_->Run(done, timeoutMs) && !result;
}

long TimedSocket::ReadSome(std::string& bytes, int timeoutMs)
{
    // Bytes ReadLine already took past a line end come first, without touching the socket, so a
    // caller may switch from ReadLine to ReadSome mid-stream.
    if (!impl_->pending.empty()) {
        const long n = static_cast<long>(impl_->pending.size());
        bytes += impl_->pending;
        impl_->pending.clear();
        return n;
    }
    char buffer[8192];
    bool done = false;
    boost::system::error_code result = asio::error::timed_out;
    std::size_t count = 0;
    impl_->socket.async_read_some(asio::buffer(buffer), [&](const boost::system::error_code& e, std::size_t n) {
        result = e;
        count = n;
        done = true;
    });
    if (!impl_->Run(done, timeoutMs))
        return -1;
    // End of stream maps to 0; any other error, including the cancel after a time-out, maps to -1.
    if (result == asio::error::eof)
        return 0;
    if (result)
        return -1;
    bytes.append(buffer, count);
    return static_cast<long>(count);
}

int TimedSocket::ReadLine(std::string& line, int timeoutMs)
{
    // One deadline covers every read this line needs, so a line arriving in several pieces still
    // waits at most timeoutMs in total.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // pending is taken here, so the ReadSome calls below read from the socket.
    std::string data = std::move(impl_->pending);
    impl_->pending.clear();
    for (;;) {
        const std::size_t end = data.find('\n');
        // For "Host: x\r\nAccept" the line becomes "Host: x" and "Accept" stays pending.
        if (end != std::string::npos) {
            line = data.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            impl_->pending = data.substr(end + 1);
            return 1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const long n = left.count() <= 0 ? -1 : ReadSome(data, static_cast<int>(left.count()));
        // Partial data goes back to pending, so the next call can finish the line.
        if (n <= 0) {
            impl_->pending = std::move(data);
            return n == 0 ? 0 : -1;
        }
    }
}

void TimedSocket::Close()
{
    boost::system::error_code ec;
    // Errors from shutdown and close are ignored and a closed socket is left alone, so Close may
    // run again from the destructor.
    if (impl_->socket.is_open()) {
        impl_->socket.shutdown(tcp::socket::shutdown_both, ec);
        impl_->socket.close(ec);
    }
}

bool TimedSocket::IsOpen() const { return impl_->socket.is_open(); }

struct TimedListener::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    uint16_t port = 0;
};

TimedListener::TimedListener() : impl_(std::make_unique<Impl>())
{
    // Port 0 lets the system choose a free port, read back after bind.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // Non-blocking, accept returns would_block at once, which lets Accept poll against its
    // deadline.
    impl_->acceptor.non_blocking(true);
    impl_->port = impl_->acceptor.local_endpoint().port();
}

TimedListener::~TimedListener()
{
    boost::system::error_code ec;
    impl_->acceptor.close(ec);
}

uint16_t TimedListener::Port() const { return impl_->port; }

std::unique_ptr<TimedSocket> TimedListener::Accept(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto socket = std::make_unique<TimedSocket>();
        boost::system::error_code ec;
        impl_->acceptor.accept(socket->impl_->socket, ec);
        if (!ec) {
            // Clears the non-blocking flag on the accepted socket; its steps are bounded by Run
            // instead.
            socket->impl_->socket.non_blocking(false);
            return socket;
        }
        // Any error other than no pending connection ends the wait at once.
        if (ec != asio::error::would_block && ec != asio::error::try_again)
            return nullptr;
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ServeConnections(TimedListener& listener, const std::atomic<bool>& stop, std::atomic<int>& connections,
                      const std::function<void(TimedSocket&)>& handle)
{
    while (!stop) {
        // A 20 ms accept keeps the stop flag checked even when no client comes.
        std::unique_ptr<TimedSocket> socket = listener.Accept(20);
        if (!socket)
            continue;
        // Counted before handling, so a test can see the connection while the handler is still
        // waiting on it.
        ++connections;
        // Handled on this thread, so the next connection waits until this one returns.
        handle(*socket);
    }
}

}  // namespace testing_support
