#include "calclib/chain/datasourceppr.h"

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/chain/ppranswer.h"

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kSendFailed = "Не удалось отправить запрос серверу ППР";
const char* const kReceiveFailed = "Не удалось получить данные от сервера ППР";

// The outcome of one asynchronous operation.
struct Outcome {
    bool done = false;
    boost::system::error_code error;
    size_t bytes = 0;

    auto Handler()
    {
        return [this](const boost::system::error_code& e, size_t n) {
            error = e;
            bytes = n;
            done = true;
        };
    }
    bool Succeeded() const { return done && !error; }
};

}  // namespace

struct VDataSourceAsyncPPR::Impl {
    asio::io_context io;
    tcp::socket socket{io};
    std::chrono::seconds timeout{1};

    // Runs the I/O until the operation is done or the deadline passes. At
    // the deadline the socket is closed and the aborted operation is run to
    // its end, so that no handler outlives the buffer it writes. True when
    // the operation finished in time (successfully or not).
    bool RunUntil(Outcome& outcome, Clock::time_point deadline)
    {
        io.restart();
        while (!outcome.done) {
            if (io.run_one_until(deadline) == 0 && (io.stopped() || Clock::now() >= deadline))
                break;
        }
        const bool inTime = outcome.done;
        if (!inTime) {
            boost::system::error_code ignored;
            socket.close(ignored);
            io.restart();
            io.run();
        }
        io.restart();
        return inTime;
    }

    Clock::time_point Deadline() const { return Clock::now() + timeout; }
};

VDataSourceAsyncPPR::VDataSourceAsyncPPR() : impl_(std::make_unique<Impl>()) {}

VDataSourceAsyncPPR::~VDataSourceAsyncPPR()
{
    Close();
}

void VDataSourceAsyncPPR::Connect(const std::wstring& host, const std::wstring& port)
{
    Close();
    const std::string where = WStringToUtf8(host) + ":" + WStringToUtf8(port);
    const std::string failed = "Не удалось подключиться к серверу ППР " + where;

    tcp::resolver::results_type endpoints;
    try {
        // A numeric service only: a name would be looked up in the services
        // database, which is not what a port option means.
        tcp::resolver resolver(impl_->io);
        endpoints = resolver.resolve(WStringToUtf8(host), WStringToUtf8(port), tcp::resolver::numeric_service);
    } catch (const std::exception& e) {
        throw std::runtime_error(failed + ": " + e.what());
    }

    Outcome outcome;
    asio::async_connect(impl_->socket, endpoints,
                        [&outcome](const boost::system::error_code& e, const tcp::endpoint&) {
                            outcome.error = e;
                            outcome.done = true;
                        });
    if (!impl_->RunUntil(outcome, impl_->Deadline()))
        throw std::runtime_error(failed + ": время ожидания истекло");
    if (outcome.error) {
        Close();
        throw std::runtime_error(failed + ": " + outcome.error.message());
    }
}

bool VDataSourceAsyncPPR::IsConnected() const
{
    return impl_->socket.is_open();
}

void VDataSourceAsyncPPR::Close()
{
    boost::system::error_code ignored;
    impl_->socket.close(ignored);
}

void VDataSourceAsyncPPR::SendQuery(uint16_t code, uint32_t fileCode, uint16_t value)
{
    const std::array<unsigned char, 8> query = EncodePprQuery(code, fileCode, value);
    Outcome outcome;
    asio::async_write(impl_->socket, asio::buffer(query), outcome.Handler());
    impl_->RunUntil(outcome, impl_->Deadline());
    if (!outcome.Succeeded())
        throw std::runtime_error(kSendFailed);
}

uint32_t VDataSourceAsyncPPR::ReadSize()
{
    std::array<unsigned char, 4> header{};
    Outcome outcome;
    asio::async_read(impl_->socket, asio::buffer(header), outcome.Handler());
    impl_->RunUntil(outcome, impl_->Deadline());
    if (!outcome.Succeeded())
        throw std::runtime_error(kReceiveFailed);
    return ReadPprAnswerSize(header.data());
}

template <class T>
std::deque<T> VDataSourceAsyncPPR::GetParameter(uint16_t code, uint32_t fileCode)
{
    std::deque<T> result;
    if (!IsConnected())
        return result;
    try {
        SendQuery(code, fileCode, 0);
        const uint32_t size = ReadSize();
        CheckPprAnswerSize(size);
        std::vector<unsigned char> buffer(size, 0);
        Outcome outcome;
        asio::async_read(impl_->socket, asio::buffer(buffer), outcome.Handler());
        impl_->RunUntil(outcome, impl_->Deadline());
        if (outcome.bytes < size)
            throw MakeRuntimeError(kReceiveFailed, __FILE__, __LINE__);
        result = DecodePprValues<T>(buffer.data(), size);
    } catch (const std::exception& e) {
        Close();
        VLogStream(VLOG_ERROR) << std::string(e.what());
    }
    return result;
}

template std::deque<float> VDataSourceAsyncPPR::GetParameter<float>(uint16_t, uint32_t);
template std::deque<uint32_t> VDataSourceAsyncPPR::GetParameter<uint32_t>(uint16_t, uint32_t);
