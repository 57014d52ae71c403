#pragma once

// The TCP client of the rail-profile unit's data server (ППР): one
// connection of its own, every step (the connect included) bounded by a
// time-out (1 s) so that a silent or absent server cannot hold the ride
// thread; a wait runs until its transfer has completed or the time-out has
// passed.
//
// Threads: one client belongs to one thread (the ride thread).
// Errors: Connect, SendQuery and ReadSize throw std::runtime_error;
// GetParameter throws nothing: a failed query is logged at level error, the
// connection closed for good (every later exchange is empty at once) and
// the result empty.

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
    // is closed. An empty host throws "Необходимо указать в настройках адрес
    // сервера ППР", an empty port "Необходимо указать в настройках порт
    // сервера ППР", both before any network is touched; a failed resolution
    // or connection throws "Не удалось соединиться с сервером ППР" after the
    // address and the system's reason are logged at level debug.
    void Connect(const std::wstring& host, const std::wstring& port);

    bool IsConnected() const;
    void Close();

    // Sends the 8-byte query: the first argument, the low 16 bits of the
    // second and the code; "Не удалось отправить запрос серверу ППР" when it
    // is not sent within the time-out.
    void SendQuery(uint16_t code, unsigned int first, unsigned int second);
    // The byte count of the answer that follows; "Не удалось получить данные
    // от сервера ППР" when it does not arrive within the time-out.
    unsigned int ReadSize();

    // One array of a file: the query (code, file code, 0) and its answer. An
    // empty result when not connected. A failure (not sent, no answer
    // within the time-out, a count of 0 or above the sane maximum, fewer
    // bytes than announced) is logged, the connection closed and the result
    // empty. T is float or uint32_t.
    template <class T>
    std::deque<T> GetParameter(uint16_t code, unsigned int fileCode);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

extern template std::deque<float> VDataSourceAsyncPPR::GetParameter<float>(uint16_t, unsigned int);
extern template std::deque<uint32_t> VDataSourceAsyncPPR::GetParameter<uint32_t>(uint16_t, unsigned int);
