#pragma once

// The TCP client of the rail-profile unit's data server (ППР): one socket
// and an I/O context of its own, every operation bounded by a time-out
// (1 s) so that a silent or absent server cannot hold the ride thread.
//
// Threads: one client belongs to one thread (the ride thread).
// Errors: Connect, SendQuery and ReadSize throw std::runtime_error;
// GetParameter throws nothing: a failed query is logged at level error, the
// connection closed and what was read returned.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class VDataSourceAsyncPPR {
public:
    // Not connected; time-out 1 s.
    VDataSourceAsyncPPR();
    // Closes the connection.
    ~VDataSourceAsyncPPR();
    VDataSourceAsyncPPR(const VDataSourceAsyncPPR&) = delete;
    VDataSourceAsyncPPR& operator=(const VDataSourceAsyncPPR&) = delete;

    // Connects to the server within the time-out. A connection held before
    // is closed.
    void Connect(const std::wstring& host, const std::wstring& port);

    bool IsConnected() const;
    void Close();

    // Sends the 8-byte query; "Не удалось отправить запрос серверу ППР"
    // when it is not sent within the time-out.
    void SendQuery(uint16_t code, uint32_t fileCode, uint16_t value);
    // The byte count of the answer that follows; "Не удалось получить данные
    // от сервера ППР" when it does not arrive within the time-out.
    uint32_t ReadSize();

    // One array of a file: the query (code, file code, 0) and its answer. An
    // empty result when not connected. A failure (not sent, no answer
    // within the time-out, a count of 0 or above the sane maximum, fewer
    // bytes than announced) is logged, the connection closed and the result
    // empty. T is float or uint32_t.
    template <class T>
    std::deque<T> GetParameter(uint16_t code, uint32_t fileCode);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

extern template std::deque<float> VDataSourceAsyncPPR::GetParameter<float>(uint16_t, uint32_t);
extern template std::deque<uint32_t> VDataSourceAsyncPPR::GetParameter<uint32_t>(uint16_t, uint32_t);
