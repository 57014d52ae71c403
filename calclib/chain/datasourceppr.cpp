/*
 * Turns a time-out-bounded TCP connection into the query and answer client of the rail-profile
 * server. Connect checks the settings and opens the connection. SendQuery writes an encoded 8-byte
 * query, ReadSize reads the 4-byte header that announces the answer's length, and GetParameter
 * runs these in turn and decodes the body. Each error from the connection is rethrown as a runtime
 * error with a fixed message for the user. GetParameter instead catches it, logs it and closes the
 * connection.
 */
#include "calclib/chain/datasourceppr.h"

#include <array>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/chain/deadlineconnection.h"
#include "calclib/chain/ppranswer.h"

namespace {

// Shared by SendQuery, ReadSize and GetParameter's body read, so every send or receive failure
// shows the same sentence whatever the system reason was.
const char* const kSendFailed = "Не удалось отправить запрос серверу ППР";
const char* const kReceiveFailed = "Не удалось получить данные от сервера ППР";

// The limit applies to each step on its own, so a GetParameter that succeeds slowly can wait
// almost three of them: the write, the header and the body.
constexpr std::chrono::seconds kTimeout{1};

}  // namespace

struct VDataSourceAsyncPPR::Impl {
    VDeadlineConnection connection{kTimeout};
};

VDataSourceAsyncPPR::VDataSourceAsyncPPR() : impl_(std::make_unique<Impl>()) {}

VDataSourceAsyncPPR::~VDataSourceAsyncPPR()
{
    Close();
}

void VDataSourceAsyncPPR::Connect(const std::wstring& host, const std::wstring& port)
{
    // Closing before the checks means an empty host or port leaves the client unconnected rather
    // than still holding the old connection.
    Close();
    if (host.empty())
        throw MakeRuntimeError("Необходимо указать в настройках адрес сервера ППР", __FILE__, __LINE__);
    if (port.empty())
        throw MakeRuntimeError("Необходимо указать в настройках порт сервера ППР", __FILE__, __LINE__);
    try {
        impl_->connection.Connect(WStringToUtf8(host), WStringToUtf8(port));
    } catch (const std::exception& e) {
        // The user sees the plain sentence; the log keeps where and why, so
        // that a misconfigured server can still be found.
        VLogStream(VLOG_DEBUG) << L"Сервер ППР " << host << L":" << port << L": " << std::string(e.what());
        // Ensures IsConnected reports false after the failure, so GetParameter returns empty
        // without touching the network.
        Close();
        throw MakeRuntimeError("Не удалось соединиться с сервером ППР", __FILE__, __LINE__);
    }
}

bool VDataSourceAsyncPPR::IsConnected() const
{
    return impl_->connection.IsOpen();
}

void VDataSourceAsyncPPR::Close()
{
    impl_->connection.Close();
}

void VDataSourceAsyncPPR::SendQuery(uint16_t code, unsigned int first, unsigned int second)
{
    // Only the low 16 bits of second travel in the query; for example 0x12345 is sent as 0x2345.
    const std::array<unsigned char, 8> query =
        EncodePprQuery(code, static_cast<uint32_t>(first), static_cast<uint16_t>(second & 0xFFFFu));
    try {
        impl_->connection.Write(query.data(), query.size());
    } catch (const std::exception&) {
        throw MakeRuntimeError(kSendFailed, __FILE__, __LINE__);
    }
}

unsigned int VDataSourceAsyncPPR::ReadSize()
{
    std::array<unsigned char, 4> header{};
    try {
        impl_->connection.Read(header.data(), header.size());
    } catch (const std::exception&) {
        throw MakeRuntimeError(kReceiveFailed, __FILE__, __LINE__);
    }
    return ReadPprAnswerSize(header.data());
}

template <class T>
std::deque<T> VDataSourceAsyncPPR::GetParameter(uint16_t code, unsigned int fileCode)
{
    std::deque<T> result;
    // An unconnected client costs nothing here, which is what makes the remaining queries after a
    // failure return at once.
    if (!IsConnected())
        return result;
    try {
        SendQuery(code, fileCode, 0);
        const uint32_t size = ReadSize();
        // Rejects the announced size before a buffer of that size is allocated.
        CheckPprAnswerSize(size);
        std::vector<unsigned char> buffer(size, 0);
        try {
            // The inner catch replaces the connection's own text with the receive message, so the
            // outer handler logs the same sentence as a failed header read.
            impl_->connection.Read(buffer.data(), size);
        } catch (const std::exception&) {
            throw MakeRuntimeError(kReceiveFailed, __FILE__, __LINE__);
        }
        result = DecodePprValues<T>(buffer.data(), size);
    } catch (const std::exception& e) {
        // Any failure closes the connection, including a rejected size or a failed decode, so
        // later calls stop at the connection check.
        Close();
        VLogStream(VLOG_ERROR) << std::string(e.what());
    }
    return result;
}

// Only these two element types are instantiated; any other T would fail to link.
template std::deque<float> VDataSourceAsyncPPR::GetParameter<float>(uint16_t, unsigned int);
template std::deque<uint32_t> VDataSourceAsyncPPR::GetParameter<uint32_t>(uint16_t, unsigned int);
