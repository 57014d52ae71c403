/*
 * Reads the peer endpoint of an accepted socket without throwing. A failed read leaves known false
 * and keeps the system's message. An IPv4 peer gets its four bytes in network order plus dotted
 * text, and any other peer gets only its text.
 */
#include "calclib/ridecontrol/coordclientaddress.h"

#include <cstring>

#include "baselib/encoding.h"
#include "calclib/ridecontrol/coordserver.h"

VCoordClientAddress ReadCoordClientAddress(const boost::asio::ip::tcp::socket& socket)
{
    VCoordClientAddress result;
    boost::system::error_code ec;
    const boost::asio::ip::tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec) {
        result.error = ec.message();
        return result;
    }
    result.known = true;
    if (peer.address().is_v4()) {
        const boost::asio::ip::address_v4::bytes_type bytes = peer.address().to_v4().to_bytes();
        result.isV4 = true;
        std::memcpy(&result.address, bytes.data(), 4);
        result.text = FormatClientAddress(result.address);
    } else {
        result.text = StringToWString(peer.address().to_string());
    }
    return result;
}
