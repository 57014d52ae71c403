// The coordinate server's thread on Boost.Asio. Everything here runs on the
// server thread: the exchanger lives on its stack while the loop runs, and
// every handler carries the iterator of its connection in the list, which
// stays valid while other connections come and go.

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <list>
#include <optional>
#include <string>

#include "baselib/log.h"
#include "baselib/logthrottle.h"
#include "calclib/ridecontrol/coordclientaddress.h"
#include "calclib/ridecontrol/coordprocessor.h"
#include "calclib/ridecontrol/coordrequest.h"
#include "calclib/ridecontrol/coordserver.h"
#include "calclib/ridecontrol/coordserverloop.h"
#include "platform/process.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const wchar_t* kServerPrefix = L"Сообщение Сервера Координат: ";
// The pause after a failed accept before the next, so that a lasting
// failure (no descriptors left) does not spin the thread.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

bool IsClientLeaving(const boost::system::error_code& ec)
{
    return ec == asio::error::connection_reset || ec == asio::error::connection_aborted || ec == asio::error::eof;
}

}  // namespace

class VCoordExchanger {
public:
    VCoordExchanger(asio::io_context& io, VMvCoordServer& server)
        : io_(io),
          acceptor_(io),
          server_(&server),
          retry_(io),
          sweep_(io),
          partialTimeout_(std::max(1, server.settings_.partialRequestTimeoutMs)),
          connectionLines_(std::wstring(kServerPrefix) + L"строк о соединениях не записано в журнал: ", VLOG_DEBUG,
                           server.settings_.logThrottle),
          errorLines_(std::wstring(kServerPrefix) + L"ошибок соединений не записано в журнал: ", VLOG_ERROR,
                      server.settings_.logThrottle),
          processor_(server.published_, server.settings_.verbose)
    {
        const tcp::endpoint endpoint(asio::ip::make_address_v4(server.settings_.address), server.settings_.port);
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(tcp::acceptor::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen();
        server.port_ = acceptor_.local_endpoint().port();
    }

    void StartAccept()
    {
        connections_.emplace_back(io_);
        const auto it = std::prev(connections_.end());
        if (connectionLines_.Admit())
            VLogStream(VLOG_DEBUG) << kServerPrefix << L"Добавлен обработчик входящего соединения, всего "
                                   << connections_.size();
        acceptor_.async_accept(it->socket, [this, it](const boost::system::error_code& ec) { OnAccept(it, ec); });
    }

    // Looks for requests held partial too long a few times per time-out.
    void StartSweep()
    {
        sweep_.expires_after(std::clamp<std::chrono::milliseconds>(partialTimeout_ / 4, std::chrono::milliseconds(10),
                                                                   std::chrono::seconds(1)));
        sweep_.async_wait([this](const boost::system::error_code& ec) {
            if (ec)
                return;
            Sweep();
            StartSweep();
        });
    }

private:
    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io) { buffer.prepare(128); }

        tcp::socket socket;
        asio::streambuf buffer;
        std::wstring address;
        CoordAnswer old{};
        CoordAnswerEx ex{};
        // When the first byte of the request being read came; none between
        // requests.
        std::optional<Clock::time_point> partialSince;
        // Closed by the sweep: its read ends with an error that is no news.
        bool timedOut = false;
    };
    using Iterator = std::list<Connection>::iterator;

    // A reset, an abort and the end of the stream are how clients leave: a
    // debug line. Anything else is an error with the system's text. Either
    // line only as often as its throttle lets it through; nothing for a
    // connection the sweep closed, which said why.
    void ReportConnectionError(Iterator it, const std::wstring& prefix, const boost::system::error_code& ec)
    {
        if (it->timedOut)
            return;
        if (IsClientLeaving(ec)) {
            if (connectionLines_.Admit())
                VLogStream(VLOG_DEBUG) << prefix << L": соединение закрыто";
        } else if (errorLines_.Admit()) {
            VLogStream(VLOG_ERROR) << prefix << L": " << ec.message();
        }
    }

    // Reads exactly n bytes into the connection's buffer, noting when the
    // first of a request came.
    template <class Handler>
    void ReadExactly(Iterator it, size_t n, Handler handler)
    {
        asio::async_read(
            it->socket, it->buffer,
            [it, n](const boost::system::error_code& ec, size_t done) -> size_t {
                if (done > 0 && !it->partialSince)
                    it->partialSince = Clock::now();
                return ec || done >= n ? 0 : n - done;
            },
            std::move(handler));
    }

    // Closes every connection whose request has been partial longer than
    // the time-out; its pending read then ends and removes it. Tells the
    // counts of lines left out.
    void Sweep()
    {
        const Clock::time_point now = Clock::now();
        for (Connection& c : connections_) {
            if (c.timedOut || !c.partialSince || now - *c.partialSince < partialTimeout_)
                continue;
            c.timedOut = true;
            if (errorLines_.Admit())
                VLogStream(VLOG_WARN) << kServerPrefix << L"запрос от " << c.address << L" не получен целиком за "
                                      << partialTimeout_.count() << L" мс, соединение закрыто";
            boost::system::error_code ignored;
            c.socket.shutdown(tcp::socket::shutdown_both, ignored);
            c.socket.close(ignored);
        }
        connectionLines_.Flush();
        errorLines_.Flush();
    }

    void OnAccept(Iterator it, const boost::system::error_code& ec)
    {
        if (ec) {
            ReportConnectionError(it, std::wstring(kServerPrefix) + L"Ошибка входящего соединения", ec);
            Remove(it);
            if (ec == asio::error::operation_aborted)
                return;
            retry_.expires_after(kAcceptPause);
            retry_.async_wait([this](const boost::system::error_code& error) {
                if (!error)
                    StartAccept();
            });
            return;
        }
        // Each answer goes out at once: without this, an answer written
        // while the client has not yet acknowledged the last one waits for
        // its delayed acknowledgement (some 40 ms), which pipelining clients
        // meet on every request but the first.
        boost::system::error_code optionError;
        it->socket.set_option(tcp::no_delay(true), optionError);
        const VCoordClientAddress client = ReadCoordClientAddress(it->socket);
        if (client.known) {
            it->address = client.text;
            if (client.isV4)
                server_->clients_.insert(client.address);
        } else if (connectionLines_.Admit()) {
            // Served all the same, only without its address.
            VLogStream(VLOG_DEBUG) << kServerPrefix << L"адрес клиента не прочитан: " << client.error;
        }
        if (connectionLines_.Admit())
            VLogStream(VLOG_DEBUG) << kServerPrefix << L"входящее соединение " << it->address;
        ReadSignature(it);
        StartAccept();
    }

    void ReadSignature(Iterator it)
    {
        ReadExactly(it, kCoordSignatureSize,
                    [this, it](const boost::system::error_code& ec, size_t) { OnSignature(it, ec); });
    }

    void OnSignature(Iterator it, const boost::system::error_code& ec)
    {
        if (ec) {
            ReportConnectionError(it, std::wstring(kServerPrefix) + L"Ошибка чтения сигнатуры", ec);
            Remove(it);
            return;
        }
        uint8_t signature[kCoordSignatureSize];
        asio::buffer_copy(asio::buffer(signature), it->buffer.data(), kCoordSignatureSize);
        it->buffer.consume(kCoordSignatureSize);
        const std::optional<VCoordRequestKind> kind = MatchCoordSignature(signature);
        if (!kind) {
            // The (successful) read's own text, as an error line.
            if (errorLines_.Admit())
                VLogStream(VLOG_ERROR) << L"Некорректная сигнатура: " << ec.message();
            Remove(it);
            return;
        }
        const VCoordRequestKind k = *kind;
        ReadExactly(it, CoordRequestBodySize(k),
                    [this, it, k](const boost::system::error_code& error, size_t) { OnRequest(it, k, error); });
    }

    void OnRequest(Iterator it, VCoordRequestKind kind, const boost::system::error_code& ec)
    {
        if (ec) {
            ReportConnectionError(it, std::wstring(kServerPrefix) + L"Ошибка чтения запроса", ec);
            Remove(it);
            return;
        }
        it->partialSince.reset();
        const size_t size = CoordRequestBodySize(kind);
        uint8_t body[64];
        asio::buffer_copy(asio::buffer(body, size), it->buffer.data(), size);
        it->buffer.consume(size);
        // The body has exactly the size of its kind, so it always parses.
        const VCoordRequest request = ParseCoordRequestBody(kind, body, size).value_or(VCoordRequest{kind});
        const bool newForm = processor_.ProcessRequest(request, it->old, it->ex, it->address);
        processor_.LogAnswer(request.dpp, newForm, it->old, it->ex);
        const asio::const_buffer answer =
            newForm ? asio::buffer(it->ex.data(), it->ex.size()) : asio::buffer(it->old.data(), it->old.size());
        asio::async_write(it->socket, answer,
                          [this, it](const boost::system::error_code& error, size_t) { OnWrite(it, error); });
    }

    void OnWrite(Iterator it, const boost::system::error_code& ec)
    {
        if (ec) {
            ReportConnectionError(it, std::wstring(kServerPrefix) + L"Ошибка отправки ответа", ec);
            Remove(it);
            return;
        }
        ++answered_;
        server_->requests_.fetch_add(1, std::memory_order_relaxed);
        ReadSignature(it);
    }

    void Remove(Iterator it)
    {
        boost::system::error_code ignored;
        it->socket.close(ignored);
        connections_.erase(it);
    }

    asio::io_context& io_;
    tcp::acceptor acceptor_;
    VMvCoordServer* server_;
    asio::steady_timer retry_;
    asio::steady_timer sweep_;
    std::chrono::milliseconds partialTimeout_;
    // The lines every connection writes (debug), and those of connections
    // that fail (errors, warnings): a flood of connections is logged a few
    // times a second.
    VLogThrottle connectionLines_;
    VLogThrottle errorLines_;
    std::list<Connection> connections_;
    uint64_t answered_ = 0;
    VCoordRequestProcessor processor_;
};

void VMvCoordServer::ThreadFunctionASIO(threads::basic_thread* self)
{
    VMvCoordServer& server = *static_cast<VMvCoordServer*>(self);
    server.threadId_ = platform::ThreadId();
    VLogStream(VLOG_DEBUG) << kServerPrefix << L"запущен с TID=" << server.threadId_;
    VLogStream(VLOG_DEBUG) << kServerPrefix << L"COORDSRV_VERBOSE=" << server.settings_.verbose;
    asio::io_context& io = server.loop_->io;
    std::optional<VCoordExchanger> exchanger;
    try {
        exchanger.emplace(io, server);
        exchanger->StartAccept();
        exchanger->StartSweep();
    } catch (const std::exception& e) {
        // A port in use, an address that is none: the start fails, the
        // process goes on.
        VLogStream(VLOG_ERROR) << kServerPrefix << e.what();
        server.failed_flag.set();
        return;
    }
    server.started_flag.set();
    while (!server.stop_flag.get()) {
        try {
            io.run_for(std::chrono::milliseconds(100));
        } catch (const std::exception& e) {
            // A handler that failed loses its own work only; the loop goes on.
            VLogStream(VLOG_ERROR) << kServerPrefix << e.what();
        }
        if (io.stopped() && !server.stop_flag.get())
            io.restart();
    }
    VLog::Instance().Write(VLogRecord(L"Сервер координат завершил цикл", VLOG_INFO));
}
