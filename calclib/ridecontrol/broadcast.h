#pragma once

// The registration system of the car learns of the program's rides from
// short texts broadcast by UDP: every text goes out three times, 200 ms
// apart, so that one lost datagram does not lose the notice.
//
// Errors never leave BroadcastUdpMessage: a socket that cannot be opened
// costs its try silently, an option or send error is logged at level 1 with
// the system's text and the next try goes on. The caller's thread is
// blocked for at least 400 ms. Calls share nothing.

#include <cstdint>
#include <functional>
#include <string>

inline constexpr std::uint16_t kRegistrationPort = 2423;
inline constexpr const char* kBroadcastAddress = "255.255.255.255";

// The text as UTF-8 without a terminating zero, three times to the address
// (numeric IPv4) and port; then "Broadcast sent 3 times: " and the text at
// level 4.
void BroadcastUdpMessage(std::uint16_t port, const std::wstring& text, const std::string& address = kBroadcastAddress);

// How the ride thread sends its notices: the port and the text.
using VBroadcastSender = std::function<void(std::uint16_t port, const std::wstring& text)>;
