/*
 * Assembles the context of the side-wear, profile, canting, NPK and rail-gap families from the
 * ride context. It checks the ride's pointers, copies them, copies the tuning, builds the point
 * extractors, and reads a few option values once so that no detector reads them per frame.
 */
#include "calclib/detectors/extracontext.h"

#include <stdexcept>

#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"

// Copies the three tuning values the ride's settings already hold. Nothing is read from a file
// here.
VExtraTuning ResolveExtraTuning(const VRideSettings& settings)
{
    VExtraTuning t;
    t.displayWearRange = settings.displayWearRange;
    t.switchXTolerance = settings.switchXTolerance;
    t.enableControlCanting = settings.enableControlCanting;
    return t;
}

VExtraContext MakeExtraContext(const VRideContext& ride, const VExtraTuning& tuning)
{
    // The check comes before any dereference below, so no option is read from a missing set.
    if (!ride.detectOptions || !ride.calcOptions || !ride.situation)
        throw std::invalid_argument("Null pointer");
    VExtraContext context;
    context.ride = ride;
    context.options = ride.detectOptions;
    context.calcOptions = ride.calcOptions;
    context.situation = ride.situation;
    context.tuning = tuning;
    // One set of point extractors is shared by every detector built from this context.
    context.points = std::make_shared<const VPointExtractors>(ride);
    const VDetectOptions& options = *ride.detectOptions;
    context.enable1291 = options.GetOptionByHash(HashName(L"ENABLE_1291")).IsYes();
    context.useTempLeft = options.UseTempLeft();
    context.useTempRight = options.UseTempRight();
    // Only an exact match of the option's text turns the lower-rail profile on. Any other value
    // leaves it off.
    context.lowerRailProfile = ride.calcOptions->GetOptionByHash(HashName(L"PROFILE_TYPE")).IsValue(L"по нижней нити");
    return context;
}

// Takes the tuning from the ride's own settings.
VExtraContext MakeExtraContext(const VRideContext& ride)
{
    return MakeExtraContext(ride, ResolveExtraTuning(ride.settings));
}
