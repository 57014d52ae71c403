/*
 * Picks the rail-gap limit by the greatest speed, checking the steps from the highest down.
 */
#include "calclib/norms/zazornorm.h"

double GetZazorNorm(const VSpeeds& speeds)
{
    const VSpeed& g = speeds.GetMaxSpeed();
    if (g > 100)
        return 25.0;
    if (g > 60)
        return 27.0;
    if (g > 25)
        return 31.0;
    return 36.0;
}
