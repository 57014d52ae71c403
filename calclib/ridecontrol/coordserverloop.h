#pragma once

// The coordinate server's event loop, kept out of the server's header so
// that its users do not include Boost.Asio. Only the server's own sources
// include this.

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/io_context.hpp>

class VCoordServerLoop {
public:
    boost::asio::io_context io;
};
