#pragma once

// One datagram to several IPv4 receivers through one UDP socket with as few
// calls into the system as it allows: on a virtual machine each call costs
// more than the datagram's own way through the network stack.
//
// Errors: by result, per receiver; nothing here throws.

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct VDatagramTarget {
    // IPv4 address and port, in host order.
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // After SendDatagramToEach: the bytes the system took (-1 when the send
    // failed) and the system's error number of a failed send (0 otherwise).
    long sent = 0;
    int error = 0;
};

// The bytes as one datagram to each target, in the targets' order, through
// the socket (an open IPv4 UDP socket's descriptor). A target whose send
// fails costs the others nothing.
void SendDatagramToEach(int socket, const void* data, std::size_t length, std::span<VDatagramTarget> targets);

}  // namespace platform
