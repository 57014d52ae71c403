#include "baselib/waycoord.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The metre rounded to a whole number (halves away from zero). A metre read
// from a damaged file can lie beyond any integer type, so the whole number is
// printed from the double itself rather than converted.
std::wstring WholeMetres(float m)
{
    const double metre = std::round(static_cast<double>(m));
    if (!std::isfinite(metre))
        return std::to_wstring(m);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", metre == 0.0 ? 0.0 : metre);
    return std::wstring(digits, digits + std::strlen(digits));
}

}  // namespace

std::wstring FormatWayCoord(const VWayCoord& coord)
{
    return std::to_wstring(coord.km) + L" км " + WholeMetres(coord.m) + L" м";
}

std::wstring FormatWayCoordShort(const VWayCoord& coord)
{
    return std::to_wstring(coord.km) + L":" + WholeMetres(coord.m);
}
