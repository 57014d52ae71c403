/*
 * Turns a ride's section and its a-priori kilometre records into integer spin ranges. Each bound
 * goes through CutSpinBound, and MakeSpinRange puts the pair in order.
 */
#include "uilib/waycoordinateranges.h"

#include <cmath>
#include <limits>

#include "calclib/dataset/dataset.h"

namespace {

int CutSpinBound(double value)
{
    // NaN becomes 0 and values beyond int saturate to its limits, so the cast below never
    // overflows.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

VSpinRange MakeSpinRange(double a, double b)
{
    const int x = CutSpinBound(a), y = CutSpinBound(b);
    // For example, (1200.7, 3.2) cuts to 1200 and 3 and comes out as {3, 1200}.
    return x <= y ? VSpinRange{x, y} : VSpinRange{y, x};
}

const VAprinfo* GetRideAprinfo(VDataSet& ride)
{
    if (ride.GetAprinfo().isLoaded)
        return &ride.GetAprinfo();
    if (ride.GetFileAprinfo().isLoaded)
        return &ride.GetFileAprinfo();
    return nullptr;
}

VSpinRange GetKmMetreRange(VDataSet& ride, int32_t km)
{
    const VAprinfo* aprinfo = GetRideAprinfo(ride);
    if (!aprinfo)
        return MakeSpinRange(0.0, 1000.0);
    const VAprinfoKmRecord record = aprinfo->GetKm(km);
    return MakeSpinRange(record.start_m, static_cast<double>(record.start_m) + record.len);
}

VWayCoordinateRanges GetRideCoordinateRanges(VDataSet& ride)
{
    const VRideSection section = ride.GetRideSection();
    VWayCoordinateRanges ranges;
    ranges.km = MakeSpinRange(section.start.km, section.end.km);
    ranges.metre = GetKmMetreRange(ride, section.start.km);
    return ranges;
}
