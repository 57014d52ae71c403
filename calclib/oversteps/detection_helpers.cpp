/*
 * Small standalone predicates: a fixed kind-code set, a count of uncorrupted points, and the
 * closed span between the first and last deviation of a list.
 */
#include "calclib/oversteps/detection_helpers.h"

#include <algorithm>

#include "baselib/constset.h"

bool IsKindInRestrictionSet(int code)
{
    static constexpr auto kKinds = MakeConstSet<int>(1, 3, 4, 5, 6, 7, 9, 10, 11, 12);
    return kKinds.contains(code);
}

bool HasEnoughValidPoints(const std::deque<VPoint>& points)
{
    // Exactly 10 valid points is not enough.
    return std::count_if(points.begin(), points.end(), [](const VPoint& p) { return !p.corrupt; }) > 10;
}

VInterval GetOverstepCoordRange(const std::deque<VOverstepPtr>& oversteps)
{
    if (oversteps.empty())
        return VInterval();
    const double first = oversteps.front()->GetCoord();
    const double last = oversteps.back()->GetCoord();
    // min and max give the same span whichever of the two coordinates is larger.
    return VInterval(std::min(first, last), std::max(first, last), true, true);
}
