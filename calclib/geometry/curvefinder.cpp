/*
 * Splits a point stream into runs for two open interval conditions, one below -threshold and one
 * above +threshold, each held by its own Side. Put gives every point to both Sides and queues each
 * run a Side closes as a VProtoCurve, negative first.
 */
#include "calclib/geometry/curvefinder.h"

#include <utility>

bool VCurveCondition::Check(double value, double) const
{
    const bool aboveLower = value > lower_ || (lowerIncluded_ && value == lower_);
    const bool belowUpper = value < upper_ || (upperIncluded_ && value == upper_);
    return aboveLower && belowUpper;
}

VFindCurve::VFindCurve(double threshold)
    : negative_{VCurveCondition(-DBL_MAX, false, -threshold, false), {}},
      positive_{VCurveCondition(threshold, false, DBL_MAX, false), {}}
{
}

bool VFindCurve::Side::Put(const VPoint& point, std::deque<VPoint>& closed)
{
    if (condition.Check(point.value, 0)) {
        run.push_back(point);
        return false;
    }
    if (run.empty())
        return false;
    closed = std::move(run);
    // A moved-from deque is only valid, not known to be empty; clearing it lets the next run start
    // from nothing.
    run.clear();
    return true;
}

void VFindCurve::Put(const VPoint& point)
{
    std::deque<VPoint> negative;
    std::deque<VPoint> positive;
    const bool negativeClosed = negative_.Put(point, negative);
    const bool positiveClosed = positive_.Put(point, positive);
    if (negativeClosed)
        output_.push_back(VProtoCurve{std::move(negative), {}});
    if (positiveClosed)
        output_.push_back(VProtoCurve{std::move(positive), {}});
}
