#pragma once

// What the side-wear, profile, canting, NPK and rail-gap detectors, their
// conditions and their records read of the ride: the ride context (decoding
// modes, calculation options, the track situation, the coordinate
// correction), the settings of those families resolved from the option
// snapshots, and the tuning values, all taken once when the detectors are
// built. Nothing here is looked up per frame.
//
// Errors: MakeExtraContext throws std::invalid_argument "Null pointer" for a
// missing option set or situation; an option that holds no number where one
// is needed throws the option's error when the detector that needs it is
// built.

#include <memory>

#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/pointextractors.h"

class VCalcOptions;
class VDetectOptions;
class VTrackSituation;

// The tuning values of the ".debug" file these families read.
struct VExtraTuning {
    double displayWearRange = 15.0;          // DISPLAY_WEAR_RANGE
    double switchXTolerance = 5.0;           // SWITCH_X_TOLERANCE
    bool enableControlCanting = false;       // ENABLE_CONTROL_CANTING
};

// The tuning file's values as the ride context resolved them.
VExtraTuning ResolveExtraTuning(const VRideSettings& settings);

struct VExtraContext {
    VRideContext ride;
    // Those of ride.
    std::shared_ptr<const VDetectOptions> options;
    std::shared_ptr<const VCalcOptions> calcOptions;
    const VTrackSituation* situation = nullptr;
    VExtraTuning tuning;
    // The point extractors of the ride.
    std::shared_ptr<const VPointExtractors> points;

    // The decoding modes these families read beyond the ride's settings.
    bool enable1291 = true;      // ENABLE_1291
    bool useTempLeft = true;     // USE_TEMP_LEFT
    bool useTempRight = true;    // USE_TEMP_RIGHT
    // PROFILE_TYPE "по нижней нити": the profile of the lower rail.
    bool lowerRailProfile = false;

    bool IsCdi436() const { return ride.settings.cdi436; }
    bool IsCp617() const { return ride.settings.cp617; }
};

// A context of the ride's context with the tuning file's values.
VExtraContext MakeExtraContext(const VRideContext& ride);
// The same with tuning values of the caller's.
VExtraContext MakeExtraContext(const VRideContext& ride, const VExtraTuning& tuning);
