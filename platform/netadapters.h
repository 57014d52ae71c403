#pragma once

// Errors: by result (and errno where the system sets one); nothing here
// throws.

#include <cstdint>
#include <vector>

namespace platform {

// The hardware addresses of the computer's network adapters, in the order the
// system lists them (a loopback adapter gives an all-zero address). Empty when
// the adapters cannot be listed.
std::vector<std::vector<uint8_t>> ListAdapterHardwareAddresses();

}  // namespace platform
