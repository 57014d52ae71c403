#pragma once

#include "baselib/speeds.h"
#include "calclib/oversteps/overstep.h"

class VDetectOptions;
class VTrackSituation;

// The conditions by which the combination detectors pair an alignment
// deviation with a pit or with a distortion. Under "ЦП-617" the two must
// overlap and be of high degree; under any other instruction both must be of
// degree 2 or more and lie closer than a distance that grows with the
// permitted speed at their middle. The order of the two deviations does not
// matter.

// The pairing distance (m) at a speed: 40 above 140 km/h, 20 above 80 km/h,
// else 12 (also when the speed is not set).
double CombinationDistanceForSpeed(const VSpeed& speed);

class VRichAndPitCondition {
public:
    // The options and the situation must outlive the condition.
    VRichAndPitCondition(const VDetectOptions& options, const VTrackSituation& situation)
        : options_(options), situation_(situation)
    {
    }

    // a the newly arrived deviation, b a held one. Under "ЦП-617" both of
    // degree 3 or 4.
    bool Check(const VOverstepPtr& a, const VOverstepPtr& b) const;

private:
    const VDetectOptions& options_;
    const VTrackSituation& situation_;
};

class VRichAndDistortionCondition {
public:
    VRichAndDistortionCondition(const VDetectOptions& options, const VTrackSituation& situation)
        : options_(options), situation_(situation)
    {
    }

    // As the pit condition, but under "ЦП-617" both of degree exactly 3.
    bool Check(const VOverstepPtr& a, const VOverstepPtr& b) const;

private:
    const VDetectOptions& options_;
    const VTrackSituation& situation_;
};
