#include "calclib/chain/deadlineconnection.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The outcome of one asynchronous operation.
struct Outcome {
    bool done = false;
    boost::system::error_code error;
    std::size_t bytes = 0;
};

}  // namespace

struct VDeadlineConnection::Impl {
    asio::io_context io;
    tcp::socket socket{io};

    // Runs the I/O until the operation is done or the deadline passes. At
    // the deadline the socket is closed and the aborted operation run to its
    // end. The outcome's error is timed_out when the deadline passed first.
    void RunUntil(Outcome& outcome, Clock::time_point deadline)
    {
        io.restart();
        while (!outcome.done) {
            if (io.run_one_until(deadline) == 0 && (io.stopped() || Clock::now() >= deadline))
                break;
        }
        if (!outcome.done) {
            boost::system::error_code ignored;
            socket.close(ignored);
            io.restart();
            io.run();
            outcome.error = asio::error::timed_out;
        }
        io.restart();
    }
};

VDeadlineConnection::VDeadlineConnection(std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()), timeout_(timeout)
{
}

VDeadlineConnection::~VDeadlineConnection()
{
    Close();
}

void VDeadlineConnection::Connect(const std::string& host, const std::string& port)
{
    Close();
    tcp::resolver::results_type endpoints;
    {
        // A numeric service only: a name would be looked up in the services
        // database, which is not what a port option means.
        boost::system::error_code error;
        tcp::resolver resolver(impl_->io);
        endpoints = resolver.resolve(host, port, tcp::resolver::numeric_service, error);
        if (error)
            throw boost::system::system_error(error, "resolve");
    }
    Outcome outcome;
    asio::async_connect(impl_->socket, endpoints,
                        [&outcome](const boost::system::error_code& e, const tcp::endpoint&) {
                            outcome.error = e;
                            outcome.done = true;
                        });
    impl_->RunUntil(outcome, Clock::now() + timeout_);
    if (outcome.error) {
        Close();
        throw boost::system::system_error(outcome.error, "connect");
    }
}

bool VDeadlineConnection::IsOpen() const
{
    return impl_->socket.is_open();
}

void VDeadlineConnection::Close()
{
    if (!impl_->socket.is_open())
        return;
    boost::system::error_code ignored;
    impl_->socket.shutdown(tcp::socket::shutdown_both, ignored);
    impl_->socket.close(ignored);
}

namespace {

// Starts the transfer of all n bytes and waits for it within the time-out.
template <class Transfer>
void TransferAll(VDeadlineConnection::Impl& impl, std::chrono::milliseconds timeout, std::size_t n, const char* what,
                 Transfer transfer)
{
    Outcome outcome;
    transfer([&outcome](const boost::system::error_code& e, std::size_t bytes) {
        outcome.error = e;
        outcome.bytes = bytes;
        outcome.done = true;
    });
    impl.RunUntil(outcome, Clock::now() + timeout);
    if (outcome.error || outcome.bytes < n)
        throw boost::system::system_error(outcome.error ? outcome.error : asio::error::eof, what);
}

}  // namespace

void VDeadlineConnection::Write(const void* data, std::size_t n)
{
    TransferAll(*impl_, timeout_, n, "write",
                [&](auto handler) { asio::async_write(impl_->socket, asio::buffer(data, n), handler); });
}

void VDeadlineConnection::Read(void* data, std::size_t n)
{
    TransferAll(*impl_, timeout_, n, "read",
                [&](auto handler) { asio::async_read(impl_->socket, asio::buffer(data, n), handler); });
}
