#pragma once

#include <cstdint>

#include "baselib/speeds.h"

// The band of permitted speeds a norm row applies to.
//
// Containment rests on the asymmetric VSpeed::operator<, and the tables rely
// on what follows from it: the band with both ends not set and excluded (the
// switched-off band, NoSpeedBand) holds no speed at all, which is how a row
// leaves its freight or its greatest-speed test out; and a speed that is not
// set passes any set lower end but no set upper end, so it lies in no band
// with set ends.
struct VSpeedInterval {
    VSpeed Lower;
    bool LowerIncluded = false;
    VSpeed Upper;
    bool UpperIncluded = false;

    constexpr bool Contains(const VSpeed& s) const
    {
        const bool aboveLower = (LowerIncluded && Lower.GetValue() == s.GetValue()) || Lower < s;
        const bool belowUpper = (UpperIncluded && Upper.GetValue() == s.GetValue()) || s < Upper;
        return aboveLower && belowUpper;
    }

    constexpr bool operator==(const VSpeedInterval&) const = default;
};

// [lower, upper], both ends included, as every set band of the tables is.
constexpr VSpeedInterval SpeedBand(int32_t lower, int32_t upper)
{
    return VSpeedInterval{VSpeed(lower), true, VSpeed(upper), true};
}

// The switched-off band: holds no speed.
inline constexpr VSpeedInterval NoSpeedBand{};
