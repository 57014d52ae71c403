/*
 * Maps a speed to the length of each base in metres. Each method tests bands from the top down,
 * the first match wins, and a fallback value covers speeds in no band.
 */
#include "calclib/norms/speedbases.h"

double ANP_BASE::GetValue(const VSpeed& speed) const
{
    if (speed > 140)
        return 70.0;
    if (speed > 60)
        return 50.0;
    return 30.0;
}

double PSI_BASE::GetValue(const VSpeed& speed) const
{
    if (speed > 140)
        return 40.0;
    if (speed > 60)
        return 30.0;
    return 20.0;
}

double LEVEL_OTVOD_BASE::GetValue(const VSpeed& speed) const
{
    if (speed > 140)
        return 40.0;
    // Tests the raw number, not operator>, so 60 itself gets 30 m.
    if (speed.GetValue() < 60)
        return 20.0;
    return 30.0;
}

namespace {

// Ends are included and the speed must be set. So 140 gives JAGGY_BASE 70 m and 141 gives 100 m,
// while a speed that is not set falls through to the default.
bool InBand(const VSpeed& speed, int32_t low, int32_t high)
{
    return speed.IsSet() && speed.GetValue() >= low && speed.GetValue() <= high;
}

}  // namespace

double JAGGY_BASE::GetValue(const VSpeed& speed) const
{
    if (InBand(speed, 121, 140))
        return 70.0;
    if (InBand(speed, 141, 160))
        return 100.0;
    if (InBand(speed, 161, 200))
        return 120.0;
    if (InBand(speed, 201, 250))
        return 150.0;
    return 60.0;
}

double JAGGY_OTVOD_BASE::GetValue(const VSpeed& speed) const
{
    if (InBand(speed, 141, 160))
        return 30.0;
    if (InBand(speed, 161, 200))
        return 40.0;
    if (InBand(speed, 201, 250))
        return 50.0;
    return 30.0;
}
