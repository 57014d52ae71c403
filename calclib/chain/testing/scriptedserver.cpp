#include "calclib/chain/testing/scriptedserver.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace testing_support {

// Puts the low byte first: each shift brings the next byte down and the char cast keeps its low 8
// bits, so 0x01020304 gives the bytes 04 03 02 01.
std::string Le32Bytes(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

struct ScriptedTcpServer::Impl {
    size_t requestSize;
    Responder responder;
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    uint16_t port = acceptor.local_endpoint().port();
    std::thread thread;
    mutable std::mutex mutex;
    int connections = 0;

    Impl(size_t size, Responder r) : requestSize(size), responder(std::move(r)) {}

    // One connection: reads requests one after the other and answers each.
    struct Session : std::enable_shared_from_this<Session> {
        Impl& owner;
        tcp::socket socket;
        std::string request;
        // Kept in the session because the async writes point into its bytes, and those bytes must
        // stay alive until the writes complete.
        ScriptedReply reply;
        asio::steady_timer timer{socket.get_executor()};

        Session(Impl& o, tcp::socket s) : owner(o), socket(std::move(s)), request(o.requestSize, '\0') {}

        void ReadRequest()
        {
            // Completes only when the buffer is full or the read fails; on failure, such as the
            // client closing, no new handler captures self, and the session is released with the
            // last pointer.
            asio::async_read(socket, asio::buffer(request),
                             [self = shared_from_this()](const boost::system::error_code& e, size_t) {
                                 if (!e)
                                     self->Answer();
                             });
        }

        void Answer()
        {
            reply = owner.responder(request);
            // Empty bytes with close set still go on to WriteFrom, which writes nothing and then
            // closes.
            if (reply.bytes.empty() && !reply.close) {
                ReadRequest();  // silent: the client's close ends the session
                return;
            }
            if (reply.delayMs <= 0) {
                WriteFrom(0);
                return;
            }
            // Clamped so that a split past the end sends everything first; for example, 12 bytes
            // with split 20 send all 12, wait, then write the remaining 0 bytes before closing or
            // reading on.
            const size_t split = std::min(reply.split, reply.bytes.size());
            asio::async_write(socket, asio::buffer(reply.bytes.data(), split),
                              [self = shared_from_this(), split](const boost::system::error_code& e, size_t) {
                                  if (e)
                                      return;
                                  self->timer.expires_after(std::chrono::milliseconds(self->reply.delayMs));
                                  self->timer.async_wait([self, split](const boost::system::error_code& e) {
                                      if (!e)
                                          self->WriteFrom(split);
                                  });
                              });
        }

        void WriteFrom(size_t from)
        {
            asio::async_write(socket, asio::buffer(reply.bytes.data() + from, reply.bytes.size() - from),
                              [self = shared_from_this()](const boost::system::error_code& e, size_t) {
                                  if (e || self->reply.close) {
                                      boost::system::error_code ignored;
                                      self->socket.shutdown(tcp::socket::shutdown_both, ignored);
                                      self->socket.close(ignored);
                                      return;
                                  }
                                  self->ReadRequest();
                              });
        }
    };

    void Accept()
    {
        // Re-arms itself after every successful accept; an accept error stops further accepts.
        acceptor.async_accept([this](const boost::system::error_code& e, tcp::socket socket) {
            if (e)
                return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++connections;
            }
            std::make_shared<Session>(*this, std::move(socket))->ReadRequest();
            Accept();
        });
    }
};

ScriptedTcpServer::ScriptedTcpServer(size_t requestSize, Responder responder)
    : impl_(std::make_unique<Impl>(requestSize, std::move(responder)))
{
    // Queued before the thread starts so that io.run finds work and does not return at once.
    impl_->Accept();
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

ScriptedTcpServer::~ScriptedTcpServer()
{
    // stop makes run return despite pending reads and timers; the join must come before impl_ is
    // destroyed, because the thread uses it.
    impl_->io.stop();
    impl_->thread.join();
}

uint16_t ScriptedTcpServer::GetPort() const
{
    return impl_->port;
}

int ScriptedTcpServer::GetConnectionCount() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->connections;
}

}  // namespace testing_support
