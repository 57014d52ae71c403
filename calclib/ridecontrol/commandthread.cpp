#include "calclib/ridecontrol/commandthread.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/log.h"

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

const wchar_t* const kMissing = L"В управляющей посылке отсутствует необходимый параметр: ";
const wchar_t* const kIncoming = L"Приёмник управляющей информации: Входящее соединение";

// How long a count of the lines left out waits at most for a line of its
// kind to go before.
constexpr auto kCountDelay = std::chrono::seconds(1);

void LogError(const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, VLOG_ERROR));
}

void LogIncoming()
{
    VLog::Instance().Write(VLogRecord(kIncoming, VLOG_DEBUG));
}

using Findings = std::vector<std::wstring>;

// The XML import stores an attribute under "element.name" and a child
// element under "element/name"; either form carries the key.
bool HasXmlKey(const VDataTree& tree, const wchar_t* key)
{
    return tree.HasChild(std::wstring(L"registrationStart/") + key) ||
           tree.HasChild(std::wstring(L"registrationStart.") + key);
}

bool CheckXml(const std::wstring& packet, Findings& findings)
{
    VDataTree tree;
    if (!tree.ImportXml(packet)) {
        findings.push_back(tree.GetString(L"<errorMessage>", L""));
        return false;
    }
    static const wchar_t* const kKeys[] = {L"direction",    L"putNumber", L"startCOORD_KM", L"startCOORD_M",
                                           L"startType",    L"kmChange",  L"rideType"};
    bool valid = true;
    for (const wchar_t* key : kKeys) {
        if (!HasXmlKey(tree, key)) {
            findings.push_back(kMissing + std::wstring(key));
            valid = false;
        }
    }
    return valid;
}

bool CheckJson(const std::wstring& packet, Findings& findings)
{
    VDataTree tree;
    if (!tree.ImportJson(packet)) {
        findings.push_back(tree.GetString(L"<errorMessage>", L""));
        return false;
    }
    // The stop command needs nothing else. The import keeps every value as
    // text: the number 0 and the text "0" are both the stop, 0.0 is not.
    if (tree.GetString(L"common/regStatus", L"") == L"0")
        return true;
    // A route list of two or more items: its first item; a list of one reads
    // like a plain object.
    const std::wstring prefix =
        tree.HasChild(L"common/route/<recCount>") ? L"common/route#0/" : L"common/route/";
    const bool upnom = tree.HasChild(prefix + L"upnom");
    const bool putnom = tree.HasChild(prefix + L"putnom");
    const bool startKm = tree.HasChild(prefix + L"start_km");
    const bool startM = tree.HasChild(prefix + L"start_m");
    const bool end = tree.HasChild(prefix + L"end_km") && tree.HasChild(prefix + L"end_m");
    const bool start = tree.HasChild(L"livetra/start");
    const bool ride = tree.HasChild(L"livetra/ride");
    const std::pair<bool, std::wstring> lines[] = {
        {upnom, prefix + L"upnom"},
        {putnom, prefix + L"putnom"},
        {startKm, prefix + L"start_km"},
        {startM, prefix + L"start_m"},
        // A missing start of the registration system: the line names the
        // route's start-point type, which the packet's handler reads.
        {start, prefix + L"start_type"},
        {end, prefix + L"end_km"},
        {ride, L"livetra/ride"},
    };
    bool valid = true;
    for (const auto& [present, key] : lines) {
        if (!present) {
            findings.push_back(kMissing + key);
            valid = false;
        }
    }
    return valid;
}

}  // namespace

bool command_thread::CheckPacket(const std::wstring& packet, std::vector<std::wstring>& findings)
{
    if (packet.empty()) {
        findings.push_back(L"Пустая управляющая посылка");
        return false;
    }
    if (packet[0] == L'<')
        return CheckXml(packet, findings);
    if (packet[0] == L'{')
        return CheckJson(packet, findings);
    findings.push_back(L"Неопознанный формат управляющей посылки");
    return false;
}

bool command_thread::ValidatePacket(const std::wstring& packet)
{
    Findings findings;
    const bool valid = CheckPacket(packet, findings);
    for (const std::wstring& finding : findings)
        LogError(finding);
    return valid;
}

VControlPacketFilter::VControlPacketFilter(VControlEventSink& sink, VLogThrottleSettings throttle)
    : sink_(sink),
      skipped_(L"Приёмник управляющей информации: повторов не записано в журнал: ", VLOG_DEBUG, throttle),
      accepted_(L"Приёмник управляющей информации: посылок не записано в журнал: ", VLOG_DEBUG, throttle),
      rejected_(L"Приёмник управляющей информации: отклонённых посылок не записано в журнал: ", VLOG_ERROR,
                throttle)
{
}

bool VControlPacketFilter::HasLeftOut() const
{
    return skipped_.GetLeftOut() > 0 || accepted_.GetLeftOut() > 0 || rejected_.GetLeftOut() > 0;
}

void VControlPacketFilter::FlushLeftOut()
{
    skipped_.Flush();
    accepted_.Flush();
    rejected_.Flush();
}

std::wstring VControlPacketFilter::ShortForm(const std::wstring& text)
{
    const std::u16string units = WStringToUtf16(text);
    if (units.size() <= 10)
        return text;
    return Utf16ToWString(units.substr(0, 5)) + L"..." + Utf16ToWString(units.substr(units.size() - 5));
}

void VControlPacketFilter::Take(std::string_view datagram)
{
    std::wstring last;
    {
        std::lock_guard<std::mutex> lock(lastMutex_);
        last = last_;
    }
    const std::wstring text = Utf8ToWString(std::string(datagram.substr(0, kControlDatagramSize)));
    const size_t length = WStringToUtf16(text).size();
    if (text == last) {
        if (skipped_.Admit()) {
            LogIncoming();
            VLogStream(VLOG_DEBUG) << L"Skipped: " << ShortForm(text) << L" (" << length << L" symbols)";
        }
        return;
    }
    {
        // Before the check: a rejected packet sent again is skipped too.
        std::lock_guard<std::mutex> lock(lastMutex_);
        last_ = text;
    }
    // Checked before its lines are written, so that the throttle of its
    // kind decides on them all; they go in the order received, checked.
    Findings findings;
    bool valid = false;
    try {
        valid = command_thread::CheckPacket(text, findings);
    } catch (const std::exception& e) {
        findings.push_back(Utf8ToWString(e.what()));
        valid = false;
    }
    // The window logs an error event as a line of its own: a rejected
    // packet left out of the log is not posted either. A packet that
    // passes is always posted.
    if ((valid ? accepted_ : rejected_).Admit()) {
        LogIncoming();
        VLogStream(VLOG_DEBUG) << L"Received: " << text << L" (" << length << L" symbols)";
        for (const std::wstring& finding : findings)
            LogError(finding);
        if (!valid)
            sink_.PostError(L"data is not valid: " + text);
    }
    if (valid)
        sink_.PostPacket(text);
}

struct command_thread::Loop {
    asio::io_context io;
    // The loop never runs out of work, so that a handler that throws does
    // not stop it: only the destructor does.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    udp::socket socket{io};
    udp::endpoint sender;
    std::vector<char> buffer;
    // A receive is outstanding; only the receiver thread touches it.
    bool receiving = false;
    // Tells the counts of lines left out when no line of their kind came
    // to tell them; armed while it waits.
    asio::steady_timer countTimer{io};
    bool countPending = false;
};

command_thread::command_thread(VControlEventSink& sink, VCommandThreadSettings settings)
    : sink_(sink),
      filter_(sink, settings.logThrottle),
      receiveErrors_(L"Приёмник управляющей информации: ошибок приёма не записано в журнал: ", VLOG_ERROR,
                     settings.logThrottle),
      loop_(std::make_unique<Loop>())
{
    const udp::endpoint endpoint(asio::ip::make_address_v4(settings.address), settings.port);
    loop_->socket.open(udp::v4());
    loop_->socket.bind(endpoint);
    port_ = loop_->socket.local_endpoint().port();
    const int code = Start(&command_thread::ThreadFunction) ? 0 : 1;
    VLogStream(VLOG_INFO) << L"Запуск Приёмника управляющей информации: код возврата " << code;
}

command_thread::~command_thread()
{
    // The flag first: the thread leaves its loop as soon as the loop returns.
    stop_flag.set();
    loop_->io.stop();
    Stop();
    boost::system::error_code ignored;
    loop_->socket.close(ignored);
}

void command_thread::ThreadFunction(threads::basic_thread* self)
{
    static_cast<command_thread*>(self)->Entry();
}

int command_thread::Entry()
{
    loop_->buffer.assign(kControlDatagramSize, '\0');
    ArmReceive();
    sink_.PostInfo(L"Успешно запущен Приёмник управляющей информации");
    started_flag.set();
    while (!stop_flag.get() && !loop_->io.stopped()) {
        try {
            loop_->io.run();
        } catch (const std::exception& e) {
            // An error of the loop itself (or of what a datagram caused that
            // was not caught on its way): reported, and receiving goes on.
            const std::wstring text = L"Приёмник управляющей информации: " + Utf8ToWString(e.what());
            LogError(text);
            try {
                sink_.PostError(text);
            } catch (const std::exception&) {
            }
        }
        if (!loop_->receiving && !stop_flag.get()) {
            try {
                ArmReceive();
            } catch (const std::exception& e) {
                LogError(L"Приёмник управляющей информации: " + Utf8ToWString(e.what()));
                SleepMs(100);
            }
        }
    }
    return 0;
}

void command_thread::ArmReceive()
{
    loop_->receiving = true;
    loop_->socket.async_receive_from(asio::buffer(loop_->buffer), loop_->sender,
                                     [this](const boost::system::error_code& error, size_t bytes) {
                                         loop_->receiving = false;
                                         OnReceive(error, bytes);
                                     });
}

void command_thread::OnReceive(const std::error_code& error, size_t bytes)
{
    if (error) {
        // The window logs the error event: one left out of the log is not
        // posted either.
        if (receiveErrors_.Admit()) {
            LogIncoming();
            PostError(error);
        }
    } else {
        filter_.Take(std::string_view(loop_->buffer.data(), std::min(bytes, loop_->buffer.size())));
    }
    ArmCountTimer();
    ArmReceive();
}

void command_thread::ArmCountTimer()
{
    if (loop_->countPending || (!filter_.HasLeftOut() && receiveErrors_.GetLeftOut() == 0))
        return;
    loop_->countPending = true;
    loop_->countTimer.expires_after(kCountDelay);
    loop_->countTimer.async_wait([this](const boost::system::error_code& error) {
        loop_->countPending = false;
        if (error)
            return;
        filter_.FlushLeftOut();
        receiveErrors_.Flush();
    });
}

void command_thread::PostError(const std::error_code& error)
{
    sink_.PostError(Utf8ToWString(error.message()));
}
