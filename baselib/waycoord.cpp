#include "baselib/waycoord.h"

#include <cmath>
#include <cstdio>
#include <cstring>

std::wstring FormatWayCoord(const VWayCoord& coord)
{
    // std::round rounds halves away from zero. A metre read from a damaged
    // file can lie beyond any integer type, so the whole number is printed
    // from the double itself rather than converted.
    const double metre = std::round(static_cast<double>(coord.m));
    std::wstring text = std::to_wstring(coord.km) + L" км ";
    if (std::isfinite(metre)) {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.0f", metre == 0.0 ? 0.0 : metre);
        text.append(digits, digits + std::strlen(digits));
    } else {
        text += std::to_wstring(coord.m);
    }
    return text + L" м";
}

std::wstring FormatWayCoordShort(const VWayCoord& coord)
{
    const double metre = std::round(static_cast<double>(coord.m));
    std::wstring text = std::to_wstring(coord.km) + L":";
    if (std::isfinite(metre))
        text += std::to_wstring(static_cast<long long>(metre));
    else
        text += std::to_wstring(coord.m);
    return text;
}
