#pragma once

#include <cstdint>

#include "calclib/intake/importedparameter.h"

namespace testing_support {

// A received frame with the fields the intake looks at; the others in their
// initial state.
VMvImportedParameter MakeReceived(double absCoord, double wayPassed, std::uint32_t dpp = 0, float speed = 60.0f,
                                  std::uint16_t buttons = 0, std::uint32_t rfid = 0);

}  // namespace testing_support
