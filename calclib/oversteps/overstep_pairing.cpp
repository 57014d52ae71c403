/*
 * Decides whether an alignment deviation pairs with a pit or with a distortion, and gives the
 * speed-dependent pairing distance. Each Check first needs one deviation of each kind, in either
 * order. It then applies the instruction's rule: overlap and degree under "ЦП-617", otherwise the
 * shared CloseEnough test at the midpoint speed.
 */
#include "calclib/oversteps/overstep_pairing.h"

#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

uint64_t Degree(const VBasicOverstep& o)
{
    return static_cast<uint64_t>(o.GetDegree());
}

// The rule away from "ЦП-617": both of degree 2 or more, closer than the
// pairing distance of the largest permitted speed at their middle.
bool CloseEnough(const VBasicOverstep& a, const VBasicOverstep& b, const VTrackSituation& situation)
{
    if (Degree(a) <= 1 || Degree(b) <= 1)
        return false;
    // Example: coordinates 1000 and 1030 give 1015, where the speeds are looked up.
    const double middle = (a.GetCoord() + b.GetCoord()) * 0.5;
    const VSpeeds speeds = situation.GetSpeeds(middle);
    // The comparison is strict: at 100 km/h the distance is 20, so two deviations exactly 20 apart
    // do not pair.
    return CombinationDistanceForSpeed(speeds.GetMaxSpeed()) > a.GetDistance(b);
}

}  // namespace

double CombinationDistanceForSpeed(const VSpeed& speed)
{
    // The thresholds are exclusive: exactly 140 km/h gives 20, and exactly 80 km/h gives 12.
    if (speed > 140)
        return 40;
    if (speed > 80)
        return 20;
    return 12;
}

bool VRichAndPitCondition::Check(const VOverstepPtr& a, const VOverstepPtr& b) const
{
    // A pit with an alignment deviation passes in either order. Two deviations of the same kind
    // never pair here.
    if (!((IsRichOverstep(*b) && IsPitOverstep(*a)) || (IsRichOverstep(*a) && IsPitOverstep(*b))))
        return false;
    if (options_.IsInstructionCP617())
        return Degree(*a) >= 3 && Degree(*b) >= 3 && a->Intersects(*b);
    return CloseEnough(*a, *b, situation_);
}

bool VRichAndDistortionCondition::Check(const VOverstepPtr& a, const VOverstepPtr& b) const
{
    if (!((IsRichOverstep(*b) && IsDistortionOverstep(*a)) || (IsRichOverstep(*a) && IsDistortionOverstep(*b))))
        return false;
    if (options_.IsInstructionCP617())
        return Degree(*a) == 3 && Degree(*b) == 3 && a->Intersects(*b);
    return CloseEnough(*a, *b, situation_);
}
