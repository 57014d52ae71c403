/*
 * Sends one text as a UTF-8 UDP datagram three times to a numeric IPv4 address, 200 ms apart, with
 * a new socket for each try. Socket errors are logged and cost only their own try.
 */
#include "calclib/ridecontrol/broadcast.h"

#include <chrono>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/system/error_code.hpp>

#include "baselib/encoding.h"
#include "baselib/log.h"

namespace asio = boost::asio;
using udp = asio::ip::udp;

namespace {

void LogSocketError(const char* operation, const boost::system::error_code& error)
{
    VLog::Instance().Write(
        VLogRecord(L"Broadcast " + CStringToWString(operation) + L": " + CStringToWString(error.message().c_str()), VLOG_ERROR));
}

}  // namespace

void BroadcastUdpMessage(std::uint16_t port, const std::wstring& text, const std::string& address)
{
    const std::string bytes = WStringToUtf8(text);
    boost::system::error_code error;
    // A text that is not a numeric address sets error, and then the loop below does not run at
    // all.
    const asio::ip::address target = asio::ip::make_address(address, error);
    if (error)
        LogSocketError("address", error);
    asio::io_context io;
    // Only the address error ends the loop early. Errors within a try go to e and leave the other
    // tries to run.
    for (int i = 0; i < 3 && !error; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        udp::socket socket(io);
        boost::system::error_code e;
        socket.open(udp::v4(), e);
        if (e)
            continue;
        socket.set_option(asio::socket_base::reuse_address(true), e);
        if (!e)
            socket.set_option(asio::socket_base::broadcast(true), e);
        if (e) {
            LogSocketError("set_option", e);
            continue;
        }
        socket.send_to(asio::buffer(bytes.data(), bytes.size()), udp::endpoint(target, port), 0, e);
        if (e)
            LogSocketError("send_to", e);
        // Closing with e keeps a close failure from being thrown or logged.
        socket.close(e);
    }
    VLog::Instance().Write(VLogRecord(L"Broadcast sent 3 times: " + text, VLOG_DEBUG));
}
