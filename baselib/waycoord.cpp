#include "baselib/waycoord.h"

#include <cmath>

std::wstring FormatWayCoord(const VWayCoord& coord)
{
    // std::round rounds halves away from zero; the metre of a real coordinate
    // is always far inside the range of long long.
    const double metre = std::round(static_cast<double>(coord.m));
    std::wstring text = std::to_wstring(coord.km) + L" км ";
    if (std::isfinite(metre))
        text += std::to_wstring(static_cast<long long>(metre));
    else
        text += std::to_wstring(coord.m);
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
