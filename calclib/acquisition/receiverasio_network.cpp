// The network source of the frame receiver, on Boost.Asio. Everything runs
// on the receiver thread: the event loop lives on its stack and runs in
// slices of 100 ms, between which the thread looks at the stop request, so
// no other thread ever touches the loop or its objects.

#include <algorithm>
// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/acquisition/framestream.h"
#include "calclib/acquisition/inmdump.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/intake/measurementframe.h"

namespace asio = boost::asio;
using asio::ip::tcp;

// The network thread's working object: it lives as long as the thread, so
// it outlives every reconnection.
class VReceiverWork {
public:
    VReceiverWork(VMvReceiverASIO& rx, asio::io_context& io)
        : rx_(rx),
          socket_(io),
          resolver_(io),
          timer_(io),
          host_(WStringToString(rx.host_)),
          service_(std::to_string(rx.settings_.port)),
          stream_(kReadFrames),
          decoder_(rx.settings_.decodeContext),
          dump_(rx.settings_.dumpInm, rx.settings_.dumpLineMark, rx.dumpFolder_, L"NetworkReceiver: "),
          pauseMs_(rx.settings_.reconnectPauseMs)
    {
    }

    // An episode still open when the receiver stops has not ended: it is
    // reported as open, with the frames dropped so far.
    ~VReceiverWork()
    {
        if (dropped_ > 0)
            VLogStream(VLOG_ERROR) << L"NetworkReceiver: приём остановлен при заполненной очереди кадров, отброшено кадров: "
                                   << dropped_;
    }

    void Connect()
    {
        stream_.Reset();
        boost::system::error_code ec;
        const tcp::resolver::results_type endpoints = resolver_.resolve(host_, service_, ec);
        if (ec) {
            Failed(L"не удалось найти адрес " + rx_.host_, ec);
            return;
        }
        asio::async_connect(socket_, endpoints,
                            [this](const boost::system::error_code& error, const tcp::endpoint&) { OnConnect(error); });
    }

private:
    // Frames a read may bring at once.
    static constexpr size_t kReadFrames = 128;

    void OnConnect(const boost::system::error_code& ec)
    {
        if (ec) {
            Failed(L"нет соединения с " + rx_.host_ + L":" + std::to_wstring(rx_.settings_.port), ec);
            return;
        }
        failures_ = 0;
        pauseMs_ = rx_.settings_.reconnectPauseMs;
        VLog::Instance().Write(VLogRecord(L"NetworkReceiver: соединение установлено", VLOG_INFO));
        Read();
    }

    void Read()
    {
        socket_.async_read_some(asio::buffer(stream_.Space(), stream_.SpaceSize()),
                                [this](const boost::system::error_code& ec, size_t n) { OnRead(ec, n); });
    }

    void OnRead(const boost::system::error_code& ec, size_t n)
    {
        if (ec) {
            if (ec == asio::error::eof)
                VLog::Instance().Write(VLogRecord(L"NetworkReceiver: соединение прекращено", VLOG_INFO));
            else
                VLogStream(VLOG_ERROR) << L"NetworkReceiver: " << ec.message();
            // A new connection starts on a frame boundary.
            if (const size_t dropped = stream_.Reset())
                VLogStream(VLOG_WARN) << L"NetworkReceiver: отброшен неполный кадр, байт: " << dropped;
            boost::system::error_code ignored;
            socket_.close(ignored);
            Retry();
            return;
        }
        stream_.Commit(n, [this](const VMeasurementFrame& frame) { Take(frame); });
        Read();
    }

    void Take(const VMeasurementFrame& frame)
    {
        VMvImportedParameter record = decoder_.Decode(frame);
        record.sideway = GetSideTrackFlag().load(std::memory_order_relaxed);
        rx_.origin_.set(record.versionFlag ? kStreamOriginal : kStreamDuplicate);
        if (dump_.WritesText()) {
            dump_.AddLine(frame);
            dump_.FlushLines(frame.GetVersion());
        }
        dump_.WriteRaw(frame);

        bool queued = false;
        size_t held = 0;
        {
            std::lock_guard<std::mutex> lock(rx_.queue_.mutex);
            held = rx_.queue_.frames.size();
            if (held < rx_.settings_.queueMark) {
                rx_.queue_.frames.push_back(record);
                queued = true;
            }
        }
        if (!queued) {
            if (dropped_++ == 0)
                VLogStream(VLOG_ERROR) << L"NetworkReceiver: очередь кадров заполнена (" << held
                                       << L"), новые кадры отбрасываются";
        } else if (dropped_ > 0 && held < std::max<size_t>(1, rx_.settings_.queueMark / 2)) {
            ReportDropEnd();
        }
    }

    void ReportDropEnd()
    {
        VLogStream(VLOG_ERROR) << L"NetworkReceiver: очередь кадров освободилась, отброшено кадров: " << dropped_;
        dropped_ = 0;
    }

    void Failed(const std::wstring& what, const boost::system::error_code& ec)
    {
        const int every = std::max(1, rx_.settings_.failureLogEvery);
        if (failures_ % every == 0)
            VLogStream(VLOG_ERROR) << L"NetworkReceiver: " << what << L" (попытка " << (failures_ + 1) << L"): "
                                   << ec.message();
        ++failures_;
        boost::system::error_code ignored;
        socket_.close(ignored);
        Retry();
    }

    // Connects again after the pause, which grows after each failure.
    void Retry()
    {
        timer_.expires_after(std::chrono::milliseconds(pauseMs_));
        pauseMs_ = std::min(pauseMs_ * 2, std::max(rx_.settings_.reconnectPauseMaxMs, rx_.settings_.reconnectPauseMs));
        timer_.async_wait([this](const boost::system::error_code& ec) {
            if (!ec)
                Connect();
        });
    }

    VMvReceiverASIO& rx_;
    tcp::socket socket_;
    tcp::resolver resolver_;
    asio::steady_timer timer_;
    std::string host_;
    std::string service_;
    VFrameStream stream_;
    VFrameDecoder decoder_;
    VInmDump dump_;
    int failures_ = 0;
    int pauseMs_;
    uint64_t dropped_ = 0;
};

void VMvReceiverASIO::ThreadFunctionNetwork(threads::basic_thread* self)
{
    VMvReceiverASIO& rx = *static_cast<VMvReceiverASIO*>(self);
    asio::io_context io;
    VReceiverWork work(rx, io);
    rx.origin_.set(kStreamNone);
    rx.started_flag.set();
    asio::post(io, [&work] { work.Connect(); });
    while (!rx.stop_flag.get()) {
        io.run_for(std::chrono::milliseconds(100));
        if (io.stopped())
            io.restart();
    }
}
