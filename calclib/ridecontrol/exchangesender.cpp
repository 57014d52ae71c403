/*
 * Sends the exchange packets over one IPv4 UDP socket. VExchangeSender owns that socket inside
 * Impl and offers either a single send or a batched send to many targets through the platform
 * layer. VExchangeTransmitter holds one sender per ride. Prepare turns the configured receiver
 * texts into numeric targets once, and each Send then batches the packet to all of them, logging a
 * target's failure only once until a send to it succeeds again. Until Prepare has run, no target
 * is kept and Send does nothing.
 */
#include "calclib/ridecontrol/exchangesender.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/system_error.hpp>

#include <system_error>

#include "baselib/encoding.h"
#include "baselib/log.h"

namespace asio = boost::asio;
using udp = asio::ip::udp;

namespace {

void Log(int level, const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, level));
}

}  // namespace

// io is declared before socket because the socket is constructed from it, and members are built in
// declaration order.
struct VExchangeSender::Impl {
    asio::io_context io;
    udp::socket socket{io};
};

VExchangeSender::VExchangeSender() : impl_(std::make_unique<Impl>()) {}

VExchangeSender::~VExchangeSender()
{
    // The error_code overload keeps the destructor from throwing; a failed close is dropped.
    boost::system::error_code ignored;
    impl_->socket.close(ignored);
}

bool VExchangeSender::Open()
{
    boost::system::error_code error;
    // A second Open on an already open socket reports success without reopening it.
    if (impl_->socket.is_open())
        return true;
    impl_->socket.open(udp::v4(), error);
    return !error;
}

bool VExchangeSender::IsOpen() const
{
    return impl_->socket.is_open();
}

bool VExchangeSender::SendTo(const std::wstring& address, std::uint16_t port, const std::uint8_t* data, int length)
{
    // Numeric addresses only: a name would mean a look-up on every frame.
    const udp::endpoint to(asio::ip::make_address(WStringToString(address)), port);
    // make_address and the throwing send_to overload are used, so a non-numeric address or a
    // failed send leaves this method as an exception rather than a false result.
    const std::size_t sent =
        impl_->socket.send_to(asio::buffer(data, static_cast<std::size_t>(length < 0 ? 0 : length)), to);
    return sent == static_cast<std::size_t>(length);
}

void VExchangeSender::SendToEach(std::span<platform::VDatagramTarget> targets, const std::uint8_t* data,
                                 std::size_t length)
{
    // On a closed socket the targets are left untouched, so their result fields keep whatever they
    // held before.
    if (!impl_->socket.is_open())
        return;
    // The platform call fills in each target's error and sent count, and Send reads them
    // afterwards.
    platform::SendDatagramToEach(impl_->socket.native_handle(), data, length, targets);
}

bool IsNumericIpv4Address(const std::wstring& address)
{
    boost::system::error_code error;
    // The error_code overload turns a parse failure into false instead of an exception.
    asio::ip::make_address_v4(WStringToString(address), error);
    return !error;
}

VExchangeTransmitter::VExchangeTransmitter(std::uint16_t port) : port_(port) {}

VExchangeTransmitter::~VExchangeTransmitter() = default;

void VExchangeTransmitter::Prepare(const std::vector<std::wstring>& receivers)
{
    // Clearing all three lists first lets Prepare start each ride fresh. The lists stay
    // index-aligned because each kept address is pushed to receivers_ and targets_ together, and
    // failing_ is sized from them afterwards.
    receivers_.clear();
    targets_.clear();
    failing_.clear();
    // If opening fails, the addresses are still filtered and logged, but Send later returns at
    // once because opened_ is false.
    opened_ = sender_.Open();
    if (!opened_)
        Log(VLOG_ERROR, L"RideControl: Не удалось инициализировать передачу координаты");
    for (const std::wstring& address : receivers) {
        boost::system::error_code error;
        const asio::ip::address_v4 numeric = asio::ip::make_address_v4(WStringToString(address), error);
        if (!error) {
            receivers_.push_back(address);
            platform::VDatagramTarget target;
            // The address is parsed once here, so the per-frame send needs no text parsing.
            target.address = numeric.to_uint();
            target.port = port_;
            targets_.push_back(target);
        } else {
            Log(VLOG_ERROR, L"RideControl: Адрес получателя координаты не является адресом IPv4 и пропущен: " +
                                address);
        }
    }
    failing_.assign(receivers_.size(), false);
    if (receivers_.empty())
        Log(VLOG_DEBUG, L"RideControl: Нет адресов для передачи координаты");
    else
        Log(VLOG_DEBUG, L"RideControl: Осуществляется передача координаты " + std::to_wstring(receivers_.size()) +
                            L" адресатам");
}

void VExchangeTransmitter::Send(const std::uint8_t* packet, std::size_t length)
{
    if (!opened_ || targets_.empty())
        return;
    sender_.SendToEach(targets_, packet, length);
    // targets_[i], receivers_[i] and failing_[i] all describe the same receiver.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const platform::VDatagramTarget& target = targets_[i];
        // For example, a receiver that fails on three frames in a row is logged only on the first.
        // Once a send to it reports no error, its flag resets, and a later failure is logged
        // again.
        if (target.error != 0) {
            if (!failing_[i]) {
                Log(VLOG_ERROR, L"RideControl: Передача координаты на " + receivers_[i] + L" не удалась: " +
                                    StringToWString(std::system_category().message(target.error)));
                failing_[i] = true;
            }
            continue;
        }
        // A short send is logged on every frame where it happens, and it still clears the failing
        // flag because the target reported no error.
        if (target.sent != static_cast<long>(length))
            Log(VLOG_ERROR, L"RideControl: Передача координаты провалилась");
        failing_[i] = false;
    }
}
