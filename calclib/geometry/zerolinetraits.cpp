#include "calclib/geometry/zerolinetraits.h"

bool VZeroLineTraits::PostProcess(std::deque<point_t>&, const std::deque<point_t>&, const VSpeeds&, uint8_t) const
{
    return false;
}

bool VZeroLineTraits::CheckAndEdit(std::deque<point_t>&, const std::deque<point_t>&, const VSpeeds&,
                                   const std::deque<point_t>&, bool) const
{
    return false;
}

bool VZeroLineTraits::CheckDeviation(const std::deque<point_t>&, const std::deque<point_t>&) const
{
    return false;
}
