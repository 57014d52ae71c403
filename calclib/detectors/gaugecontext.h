#pragma once

// What the gauge detectors, their conditions and their records read of the
// ride: the decoding modes and the instruction the ride started with, the
// track situation, the coordinate correction (the express records) and the
// tuning switches of the gauge family, taken once when the detectors are
// built. Nothing here is looked up per frame.
//
// Errors: MakeGaugeContext throws std::invalid_argument "Null pointer" for a
// missing option set or situation.

#include <memory>

#include "calclib/detection/speedstepdown.h"
#include "calclib/oversteps/ridecontext.h"

class VDetectOptions;
class VTrackSituation;

// The tuning switches of the ".debug" file the gauge family reads.
struct VGaugeTuning {
    bool roundToLess = false;        // OVERSTEP_VALUE_ROUND_TO_LESS
    bool wearExperimental = false;   // WIDEN_WEAR_EXPERIMENTAL
    bool showExcludedWidens = true;  // SHOW_EXCLUDED_WIDENS
};

// The values of the tuning file (each read once per process, on first use).
VGaugeTuning ResolveGaugeTuning();

struct VGaugeContext {
    VRideContext ride;
    // The ride's decoding modes and track situation (those of ride).
    std::shared_ptr<const VDetectOptions> options;
    const VTrackSituation* situation = nullptr;
    VGaugeTuning tuning;

    bool IsCdi436() const { return ride.settings.cdi436; }
    bool IsCp617() const { return ride.settings.cp617; }
    // The widening and the narrowing value of a gauge by the ride's rounding.
    double RoundWiden(double x) const { return RoundDeviationValue(x, tuning.roundToLess); }
    double RoundNarrow(double x) const { return RoundNarrowValue(x, tuning.roundToLess); }
    // The joining distance of the episodes: 2 m under "ЦДИ-436/р", else 1 m.
    double JoinDistance() const { return IsCdi436() ? 2.0 : 1.0; }
};

// A context of the ride's context with the tuning file's switches, or with
// the caller's.
VGaugeContext MakeGaugeContext(const VRideContext& ride);
VGaugeContext MakeGaugeContext(const VRideContext& ride, const VGaugeTuning& tuning);
