/*
 * Neither check uses the extent. Example: R=20, a=17 gives floor(15+0.5)=15, which is not off.
 */
#include "calclib/oversteps/controlconditions.h"

#include <cmath>

bool VControlCantingMOCondition::Check(double value, double) const
{
    return std::fabs(value - reference_) > 1;
}

bool VControlCantingSKOCondition::Check(double value, double) const
{
    if (reference_ == 0)
        return value != 0;
    return std::floor(std::fabs(reference_ - value) * 100 / reference_ + 0.5) > 15;
}
