// Zero-line segments, gauge norms and welded rail strings.

#include <cmath>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

template class VAprinfoFields<VAprinfoZLRecord, VAprinfoBasicRecord>;
template class VAprinfoFields<VAprinfoWidthRecord, VAprinfoBasicRecord>;
template class VAprinfoFields<VAprinfoWobLabel, VAprinfoBasicLabel>;
template class VAprinfoFields<VAprinfoWobRecord, VAprinfoObjectRecord>;

// -------------------------------------------------------- zero-line segment

void VAprinfoZLRecord::ClassifyType(bool forPlan)
{
    const double t = forPlan ? 5.0 : 10.0;
    const double a = std::fabs(value_base);
    const double b = std::fabs(value_end);
    if (a < t && b < t)
        zlType = 1;
    else if ((a < t) != (b < t))
        zlType = 2;
    else
        zlType = (std::fabs(value_base - value_end) < 0.1 && value_base * value_end > 0) ? 3 : 4;
}

double VAprinfoZLRecord::Interpolate(double x, bool fromBase) const
{
    const double d = value_end - value_base;
    const double length = end - base;
    // A segment of zero length has one value, its base value: the part reached
    // is nothing from the base and everything from the end, never inf or NaN.
    if (length == 0.0)
        return fromBase ? 0.0 : d;
    return fromBase ? d * (x - base) / length : d * (end - x) / length;
}
