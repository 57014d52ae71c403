/*
 * Each call locks the weak axes anew, so x follows their current view.
 */
#include "grlib/yconstantdata.h"

#include "grlib/axes.h"

double VYConstantData::GetX(uint64_t i) const
{
    const std::shared_ptr<VAxes> axes = axes_.lock();
    if (!axes)
        return 0;
    return i == 0 ? axes->GetMinX() : axes->GetMaxX();
}
