/*
 * Resolves the gauge family's tuning switches and puts them, together with the ride's options and
 * situation, into a VGaugeContext. Detectors and conditions then read the context instead of the
 * switches.
 */
#include "calclib/detectors/gaugecontext.h"

#include <stdexcept>

#include "baselib/debugoption.h"

VGaugeTuning ResolveGaugeTuning()
{
    VGaugeTuning t;
    // Each switch is read through its process-wide instance, so every context built in a run sees
    // the same values.
    t.roundToLess = OVERSTEP_VALUE_ROUND_TO_LESS::Instance().value;
    t.wearExperimental = WIDEN_WEAR_EXPERIMENTAL::Instance().value;
    t.showExcludedWidens = SHOW_EXCLUDED_WIDENS::Instance().value;
    return t;
}

VGaugeContext MakeGaugeContext(const VRideContext& ride, const VGaugeTuning& tuning)
{
    // Both pointers are checked before any copy, so a context with a missing set is never
    // returned.
    if (!ride.detectOptions || !ride.situation)
        throw std::invalid_argument("Null pointer");
    VGaugeContext context;
    context.ride = ride;
    context.options = ride.detectOptions;
    context.situation = ride.situation;
    context.tuning = tuning;
    return context;
}

VGaugeContext MakeGaugeContext(const VRideContext& ride)
{
    return MakeGaugeContext(ride, ResolveGaugeTuning());
}
