#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/importedparameter.h"

namespace testing_support {

// The records that reach the program log while it lives, every level.
class VLogWatch {
public:
    VLogWatch();
    ~VLogWatch();
    VLogWatch(const VLogWatch&) = delete;
    VLogWatch& operator=(const VLogWatch&) = delete;

    // The texts written at the level since construction, in order.
    std::vector<std::wstring> At(int level) const;
    // The number of records at the level containing the part.
    std::size_t Count(int level, const std::wstring& part) const;

private:
    std::size_t first_;
    int level_;
};

// A way of count kilometres of length metres each, numbered from firstKm,
// the first starting at the absolute coordinate base.
VAprinfo MakeWay(int firstKm, int count, double base, float length = 1000.0f);

// A received frame with the fields the intake looks at; the others in their
// initial state.
VMvImportedParameter MakeReceived(double absCoord, double wayPassed, std::uint32_t dpp = 0, float speed = 60.0f,
                                  std::uint16_t buttons = 0, std::uint32_t rfid = 0);

}  // namespace testing_support
