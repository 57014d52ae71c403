/*
 * Holds the first odometer point of a ride part and pairs it with the latest point of another
 * count.
 */
#include "calclib/ridecontrol/dppcoordtable.h"

bool VDppCoordTable::Add(double absCoord, uint32_t dpp)
{
    if (!hasFirst_) {
        hasFirst_ = true;
        firstDpp_ = dpp;
        firstAbs_ = absCoord;
        return false;
    }
    // A frame at the first count (the car stood) makes no pair.
    if (dpp == firstDpp_)
        return false;
    const VMvCoordPointPair next{static_cast<double>(firstDpp_), firstAbs_, static_cast<double>(dpp), absCoord};
    // A frame that repeats the current pair reports no change, so nothing is republished.
    if (next == summary_)
        return false;
    summary_ = next;
    return true;
}

void VDppCoordTable::Clear()
{
    hasFirst_ = false;
    firstDpp_ = 0;
    firstAbs_ = 0.0;
    summary_ = VMvCoordPointPair();
}
