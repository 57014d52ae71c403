/*
 * Closes the finder's still-open run at ride end through the shared switch.
 */
#include "calclib/dataset/rideend.h"

#include "calclib/geometry/excessfinder.h"

void CloseRunAtRideEnd(VFindExcess& finder)
{
    CloseAtRideEnd([&finder] { finder.Flush(); });
}
