#pragma once

// The address of a client of the coordinate server, read from its accepted
// socket. Kept apart so that the server's tests can give it a socket whose
// peer is gone; only the server's sources and tests include it (it brings
// Boost.Asio).

#include <cstdint>
#include <string>

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/ip/tcp.hpp>

struct VCoordClientAddress {
    // False when the peer's address cannot be read (a client already gone).
    bool known = false;
    // IPv4 in network byte order, as the socket gives it; 0 for IPv6.
    bool isV4 = false;
    uint32_t address = 0;
    // Dotted IPv4 or the IPv6 text; empty when not known.
    std::wstring text;
    // The system's text of why it is not known.
    std::string error;
};

VCoordClientAddress ReadCoordClientAddress(const boost::asio::ip::tcp::socket& socket);
