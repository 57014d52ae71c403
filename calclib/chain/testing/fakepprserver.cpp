#include "calclib/chain/testing/fakepprserver.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "calclib/chain/testing/chaintesting.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace testing_support {

namespace {

std::string Le32(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

uint32_t FloatBits(float f)
{
    uint32_t w = 0;
    std::memcpy(&w, &f, 4);
    return w;
}

}  // namespace

std::string EncodePprAnswer(const std::vector<uint32_t>& words)
{
    std::string bytes = Le32(static_cast<uint32_t>(words.size() * 4));
    for (uint32_t w : words)
        bytes += Le32(w);
    return bytes;
}

PprAnswer PprWords(const std::vector<uint32_t>& values)
{
    return {EncodePprAnswer(values), false};
}

PprAnswer PprValues(const std::vector<float>& values)
{
    std::vector<uint32_t> words;
    for (float v : values)
        words.push_back(FloatBits(v));
    return PprWords(words);
}

PprAnswer PprRaw(uint32_t announced, const std::string& bytes, bool close)
{
    return {Le32(announced) + bytes, close};
}

PprAnswer PprSilent()
{
    return {};
}

PprAnswer PprInPieces(PprAnswer answer, size_t split, int delayMs)
{
    answer.split = std::min(split, answer.bytes.size());
    answer.delayMs = delayMs;
    return answer;
}

struct FakePprServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    uint16_t port = acceptor.local_endpoint().port();
    std::thread thread;

    mutable std::mutex mutex;
    std::map<uint16_t, PprAnswer> byCode;
    std::map<std::pair<uint16_t, uint32_t>, PprAnswer> byFile;
    std::vector<PprQuery> queries;
    int connections = 0;

    // One connection: reads queries one after the other and answers each.
    struct Session : std::enable_shared_from_this<Session> {
        Impl& owner;
        tcp::socket socket;
        std::array<unsigned char, 8> query{};
        std::string reply;
        asio::steady_timer timer{socket.get_executor()};

        Session(Impl& o, tcp::socket s) : owner(o), socket(std::move(s)) {}

        void ReadQuery()
        {
            asio::async_read(socket, asio::buffer(query),
                             [self = shared_from_this()](const boost::system::error_code& e, size_t) {
                                 if (!e)
                                     self->Answer();
                             });
        }

        void Answer()
        {
            PprQuery q;
            q.fileCode = static_cast<uint32_t>(query[0]) | static_cast<uint32_t>(query[1]) << 8 |
                         static_cast<uint32_t>(query[2]) << 16 | static_cast<uint32_t>(query[3]) << 24;
            q.value = static_cast<uint16_t>(query[4] | query[5] << 8);
            q.code = static_cast<uint16_t>(query[6] | query[7] << 8);
            const PprAnswer answer = owner.Record(q);
            if (answer.bytes.empty() && !answer.close) {
                ReadQuery();  // silent: the client's close ends the session
                return;
            }
            reply = answer.bytes;
            if (answer.delayMs > 0) {
                asio::async_write(socket, asio::buffer(reply.data(), answer.split),
                                  [self = shared_from_this(), answer](const boost::system::error_code& e, size_t) {
                                      if (e)
                                          return;
                                      self->timer.expires_after(std::chrono::milliseconds(answer.delayMs));
                                      self->timer.async_wait([self, answer](const boost::system::error_code& e) {
                                          if (!e)
                                              self->WriteRest(answer.split, answer.close);
                                      });
                                  });
                return;
            }
            WriteRest(0, answer.close);
        }

        void WriteRest(size_t from, bool close)
        {
            asio::async_write(socket, asio::buffer(reply.data() + from, reply.size() - from),
                              [self = shared_from_this(), close](const boost::system::error_code& e, size_t) {
                                  if (e || close) {
                                      boost::system::error_code ignored;
                                      self->socket.shutdown(tcp::socket::shutdown_both, ignored);
                                      self->socket.close(ignored);
                                      return;
                                  }
                                  self->ReadQuery();
                              });
        }
    };

    PprAnswer Record(const PprQuery& q)
    {
        std::lock_guard<std::mutex> lock(mutex);
        queries.push_back(q);
        if (auto it = byFile.find({q.code, q.fileCode}); it != byFile.end())
            return it->second;
        if (auto it = byCode.find(q.code); it != byCode.end())
            return it->second;
        std::vector<uint32_t> words;
        for (uint32_t k = 0; k < kDefaultRows; ++k)
            words.push_back(FloatBits(DefaultValue(q.code, k)));
        return {EncodePprAnswer(words), false};
    }

    void Accept()
    {
        acceptor.async_accept([this](const boost::system::error_code& e, tcp::socket socket) {
            if (e)
                return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++connections;
            }
            std::make_shared<Session>(*this, std::move(socket))->ReadQuery();
            Accept();
        });
    }
};

FakePprServer::FakePprServer() : impl_(std::make_unique<Impl>())
{
    impl_->Accept();
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

FakePprServer::~FakePprServer()
{
    impl_->io.stop();
    impl_->thread.join();
}

uint16_t FakePprServer::GetPort() const
{
    return impl_->port;
}

void FakePprServer::UseInOptions() const
{
    SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
    SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(GetPort()));
}

void FakePprServer::SetAnswer(uint16_t code, PprAnswer answer)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->byCode[code] = std::move(answer);
}

void FakePprServer::SetAnswer(uint16_t code, uint32_t fileCode, PprAnswer answer)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->byFile[{code, fileCode}] = std::move(answer);
}

std::vector<PprQuery> FakePprServer::GetQueries() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->queries;
}

int FakePprServer::GetConnectionCount() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->connections;
}

uint16_t GetClosedPort()
{
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

}  // namespace testing_support
