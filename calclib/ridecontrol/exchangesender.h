#pragma once

// Sending the coordinate exchange packets: one unbound IPv4 UDP socket that
// sends each packet to the receivers of the configuration, and the per-ride
// transmitter over it that the ride thread calls with every positioned frame
// of a network ride.
//
// Errors: VExchangeSender::SendTo throws std::system_error for an address
// that is not numeric or a failed send. The transmitter never throws: a
// receiver address that is not a numeric IPv4 address is logged and left out
// when the ride starts, a failed send is logged once per address until a
// send to it succeeds again, and the next address and frame go on, so one
// mistyped address or a network that goes down never ends a ride.
// Threads: both belong to the ride thread alone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/datagrams.h"

class VExchangeSender {
public:
    VExchangeSender();
    ~VExchangeSender();
    VExchangeSender(const VExchangeSender&) = delete;
    VExchangeSender& operator=(const VExchangeSender&) = delete;

    // Opens the socket for IPv4 without binding it; true when it opened.
    bool Open();
    bool IsOpen() const;
    // One datagram of the bytes to the numeric address and port; true when
    // every byte went out.
    bool SendTo(const std::wstring& address, std::uint16_t port, const std::uint8_t* data, int length);
    // One datagram of the bytes to each target (addresses read before), in
    // order, with as few calls into the system as it allows; each target
    // gets its result. Nothing is sent while the socket is not open.
    void SendToEach(std::span<platform::VDatagramTarget> targets, const std::uint8_t* data, std::size_t length);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A numeric IPv4 address (dotted decimal), the only kind the sender's
// socket can send to.
bool IsNumericIpv4Address(const std::wstring& address);

inline constexpr std::uint16_t kExchangePort = 15998;

class VExchangeTransmitter {
public:
    explicit VExchangeTransmitter(std::uint16_t port = kExchangePort);
    ~VExchangeTransmitter();

    // At the start of a network ride: opens the sender ("RideControl: Не
    // удалось инициализировать передачу координаты" when it cannot), keeps
    // the receivers that are numeric IPv4 addresses (a level-1 line for
    // each other one) and writes the count line.
    void Prepare(const std::vector<std::wstring>& receivers);
    // Sends the first length bytes of the packet to every kept receiver, in
    // order. Nothing when no receiver is kept or the sender did not open.
    void Send(const std::uint8_t* packet, std::size_t length);
    bool HasReceivers() const { return !receivers_.empty(); }
    const std::vector<std::wstring>& Receivers() const { return receivers_; }

private:
    std::uint16_t port_;
    VExchangeSender sender_;
    bool opened_ = false;
    std::vector<std::wstring> receivers_;
    // The kept receivers' addresses, read once: a frame's sends then cost
    // one call into the system.
    std::vector<platform::VDatagramTarget> targets_;
    // Per kept receiver: its last send failed (its error already logged).
    std::vector<bool> failing_;
};
