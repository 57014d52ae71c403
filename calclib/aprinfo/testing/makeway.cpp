/*
 * Builds a bare way of kilometre records whose coordinates run contiguously from base.
 */
#include "calclib/aprinfo/testing/makeway.h"

#include <cmath>

namespace testing_support {

VAprinfo MakeWay(int firstKm, int count, double base, float length)
{
    const double step = std::fabs(static_cast<double>(length));
    const int direction = length < 0 ? -1 : 1;
    VAprinfo a(1);
    for (int i = 0; i < count; ++i) {
        VAprinfoKmRecord km;
        // With firstKm 10, count 3, base 0 and length -1000, the kilometres are 10, 9 and 8. Their
        // bases are 0, 1000 and 2000, and absCoordEnd is 3000.
        km.km = firstKm + direction * i;
        km.base = base + i * step;
        km.end = km.base + step;
        km.len = length;
        km.BuildPickets();
        a.kmList.Add(km);
    }
    a.absCoordBase = base;
    a.absCoordEnd = base + count * step;
    return a;
}

}  // namespace testing_support
