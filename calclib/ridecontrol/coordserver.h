#pragma once

// The coordinate server: a TCP service (0.0.0.0:12500 by default) that the
// other programs on the car ask where the car is, for an odometer count
// (DPP) and offset or for "now". One thread serves every client through
// asynchronous operations; each connection is read request by request and
// answered in order, so pipelined requests are answered in the order sent.
// The ride side publishes what the answers need through the setters; the
// server thread picks up what changed when a request comes. The server runs
// for the life of the process, across rides; Reset clears what a ride
// published, so that nothing of an ended ride is served.
//
// Errors: a listener that cannot be set up (a port in use, an address that
// is none) is a failed start: "Ошибка при запуске сервера координат" in the
// log, Start false, the process goes on. An error on a connection removes
// only that connection. Nothing leaves the server thread.
//
// Clients are untrusted: a connection that holds a partial request longer
// than the time-out is closed (an idle one between requests stays), and the
// lines every connection writes are throttled (VLogThrottle), so that a
// flood of connections neither holds the server's memory nor fills the disk.
// Threads: Start and Stop on the owner's thread; the setters and Reset on
// the ride thread; everything else on the server thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "baselib/logthrottle.h"
#include "baselib/threads.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/ridecontrol/coordanswer.h"
#include "calclib/ridecontrol/coordpublished.h"

struct VCoordServerSettings {
    // The listening IPv4 address and port; port 0 takes any free port, which
    // GetPort tells once started.
    std::string address = "0.0.0.0";
    uint16_t port = 12500;
    // COORDSRV_VERBOSE.
    int verbose = 0;
    // How long a request may stay partial (from its first byte) before its
    // connection is closed.
    int partialRequestTimeoutMs = 5000;
    // How many lines of connections the server logs in a flood.
    VLogThrottleSettings logThrottle;

    // COORDSRV_VERBOSE of ".mvdebug", the rest as above.
    static VCoordServerSettings FromProcess();
};

class VCoordServerLoop;

class VMvCoordServer : public threads::basic_thread {
public:
    // The settings of the process.
    VMvCoordServer();
    explicit VMvCoordServer(VCoordServerSettings settings);
    // Stops the server.
    ~VMvCoordServer() override;
    VMvCoordServer(const VMvCoordServer&) = delete;
    VMvCoordServer& operator=(const VMvCoordServer&) = delete;

    // Starts the server thread with a fresh event loop; true once it
    // listens. Logs "Успешно запущен Сервер Координат ID=<thread>" or
    // "Ошибка при запуске сервера координат". A server still running is
    // stopped first.
    bool Start();
    // Stops the event loop, joins the thread with every connection open or
    // idle, and logs the summary: "Успешно остановлен Сервер Координат 0x…",
    // "Сервер Координат: обработано N запросов от M клиентов" and one
    // "Сервер Координат: IP клиента: a.b.c.d" per client. Nothing when no
    // server runs.
    void Stop();
    // What a ride published, back to the state before the first ride.
    void Reset() { published_.Reset(); }

    // Publishing, from the ride thread: each value under its own lock, then
    // its change flag.
    void SetAprinfo(const VAprinfo& aprinfo) { published_.aprinfo.set(aprinfo); }
    void SetPointPair(const VMvCoordPointPair& points) { published_.points.set(points); }
    void SetRideTime(int64_t seconds) { published_.rideTime.set(seconds); }
    void SetDirection(int32_t direction) { published_.direction.set(direction); }
    void SetCarPair(const VMvCarPair& car) { published_.car.set(car); }
    void SetHostInfo(const VHostInfo& host) { published_.host.set(host); }
    void SetCurrentAnswer(const CoordAnswer& answer) { published_.current.set(answer); }
    void SetCurrentAnswerEx(const CoordAnswerEx& answer) { published_.currentEx.set(answer); }
    VCoordPublishedValues& Published() { return published_; }

    const VCoordServerSettings& GetSettings() const { return settings_; }
    // The port listened on; valid once Start has returned true.
    uint16_t GetPort() const { return port_; }
    // Requests answered, at any time.
    uint64_t GetRequestCount() const { return requests_.load(std::memory_order_relaxed); }
    // The clients' IPv4 addresses (network byte order, as the socket gives
    // them); read only while the server is stopped.
    const std::set<uint32_t>& GetClients() const { return clients_; }

private:
    friend class VCoordExchanger;

    static void ThreadFunctionASIO(threads::basic_thread* self);

    VCoordServerSettings settings_;
    std::atomic<uint64_t> requests_{0};
    std::set<uint32_t> clients_;
    VCoordPublishedValues published_;
    std::unique_ptr<VCoordServerLoop> loop_;
    // Written by the server thread before it reports started.
    uint16_t port_ = 0;
    long threadId_ = 0;
};

// "a.b.c.d" of an address in network byte order, first byte first.
std::wstring FormatClientAddress(uint32_t address);
