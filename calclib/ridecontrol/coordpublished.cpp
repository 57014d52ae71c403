/*
 * Returns every published value to its unridden state, each set raising that value's change flag.
 */
#include "calclib/ridecontrol/coordpublished.h"

void VCoordPublishedValues::Reset()
{
    aprinfo.set(VAprinfo(1));
    points.set(VMvCoordPointPair{});
    rideTime.set(0);
    direction.set(0);
    car.set(VMvCarPair{});
    host.set(VHostInfo());
    current.set(CoordAnswer{});
    currentEx.set(CoordAnswerEx{});
}
