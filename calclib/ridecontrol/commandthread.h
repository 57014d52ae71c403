#pragma once

// The receiver of the registration system's control messages: UDP
// datagrams (port 2424 of every local IPv4 address by default), each taken
// as UTF-8 text, at most 4096 bytes of it. A datagram that repeats the text
// of the previous one is dropped; any other is checked for the keys the
// ride logic needs and handed on, good or bad, as an event to the window
// through a sink. The receiver never acts on a packet itself.
//
// Every datagram is untrusted: it is cut to 4096 bytes, decoded with
// replacement characters where it is no UTF-8, and whatever it holds ends
// in log lines and at most one event; nothing can make the receiver stop
// receiving. Lengths and the short form of the log lines count UTF-16 code
// units, as the registration system does.
//
// A flood of datagrams cannot fill the disk: the lines of repeats, of
// packets that pass, of rejected packets and of failed receives are each
// throttled (VLogThrottle: a burst, then a few a second), and a count of
// those left out is logged before the next that is written or a second
// later. A rejected packet or a failed receive left out of the log posts
// no error event either, since the window logs those; a packet that passes
// is always posted.
//
// Errors: a socket that cannot be opened or bound throws the socket layer's
// error (a std::runtime_error naming "open" or "bind") from the
// constructor, and nothing is started. A failed receive is posted as an
// error event; an error of the I/O loop itself is logged at level error,
// posted, and receiving goes on. No exception leaves the receiver thread.
//
// Threads: the owner's thread makes and destroys the receiver; the receiver
// thread runs the loop and everything a datagram causes, one datagram at a
// time. The sink is called on the receiver thread and must outlive the
// receiver; after the destructor no event is posted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "baselib/logthrottle.h"
#include "baselib/threads.h"

// Where the receiver's three kinds of event go, each with its text. Called
// on the receiver thread.
class VControlEventSink {
public:
    virtual ~VControlEventSink() = default;
    virtual void PostInfo(const std::wstring& text) = 0;
    virtual void PostError(const std::wstring& text) = 0;
    virtual void PostPacket(const std::wstring& text) = 0;
};

// The bytes of a datagram taken at most.
inline constexpr size_t kControlDatagramSize = 4096;

// The steps a datagram goes through once received: decoding, the repeat
// test against the last text (under its own lock), the check, the log
// lines (throttled by kind), and the one event. The receiver owns one; the
// fuzz target drives one directly. Take and the flush belong to one thread
// at a time.
class VControlPacketFilter {
public:
    explicit VControlPacketFilter(VControlEventSink& sink, VLogThrottleSettings throttle = {});

    // The first kControlDatagramSize bytes of the datagram.
    void Take(std::string_view datagram);

    // "Skipped: " or "Received: " lines show the text whole up to 10 UTF-16
    // code units, else its first 5, "..." and its last 5.
    static std::wstring ShortForm(const std::wstring& text);

    // Lines were left out and their count not yet logged.
    bool HasLeftOut() const;
    // Logs the counts of lines left out.
    void FlushLeftOut();

private:
    VControlEventSink& sink_;
    std::mutex lastMutex_;
    std::wstring last_;
    VLogThrottle skipped_;
    VLogThrottle accepted_;
    VLogThrottle rejected_;
};

struct VCommandThreadSettings {
    // The IPv4 address and port bound; port 0 takes any free port.
    std::string address = "0.0.0.0";
    uint16_t port = 2424;
    // How many lines of one kind the receiver logs in a flood.
    VLogThrottleSettings logThrottle;
};

class command_thread : public threads::basic_thread {
public:
    // Binds the socket, starts the thread and logs "Запуск Приёмника
    // управляющей информации: код возврата 0". By the time it returns the
    // first receive is armed and the info event "Успешно запущен Приёмник
    // управляющей информации" posted.
    explicit command_thread(VControlEventSink& sink, VCommandThreadSettings settings = {});
    // Stops the loop and joins the thread; then closes the socket.
    ~command_thread() override;
    command_thread(const command_thread&) = delete;
    command_thread& operator=(const command_thread&) = delete;

    // The port bound.
    uint16_t GetPort() const { return port_; }

    // True when the packet may be posted as a packet event; writes every
    // finding at level error: "Пустая управляющая посылка", the import's
    // error, one "В управляющей посылке отсутствует необходимый параметр: "
    // line per missing key, or "Неопознанный формат управляющей посылки".
    static bool ValidatePacket(const std::wstring& packet);
    // The same check with the findings kept in `findings`, in the order
    // ValidatePacket writes them, and nothing logged.
    static bool CheckPacket(const std::wstring& packet, std::vector<std::wstring>& findings);

private:
    struct Loop;

    static void ThreadFunction(threads::basic_thread* self);
    // The thread body.
    int Entry();
    void ArmReceive();
    // A completed receive, on the receiver thread.
    void OnReceive(const std::error_code& error, size_t bytes);
    void PostError(const std::error_code& error);
    // Logs the counts of lines left out a second from now, unless a line of
    // their kind tells them first.
    void ArmCountTimer();

    VControlEventSink& sink_;
    VControlPacketFilter filter_;
    VLogThrottle receiveErrors_;
    std::unique_ptr<Loop> loop_;
    uint16_t port_ = 0;
};
