/*
 * Builds the geometry context from a ride or from a level context. It refuses missing situation
 * roles and takes the dynamics tuning from the ride's resolved settings.
 */
#include "calclib/detectors/geometrycontext.h"

#include <stdexcept>


VDynamicsTuning ResolveDynamicsTuning(const VRideSettings& settings)
{
    VDynamicsTuning t;
    t.verticalAccelerations = settings.verticalAccelerations;
    t.accelerationLength = settings.accelerationLength;
    return t;
}

VGeometryContext MakeGeometryContext(const VLevelContext& level, const VGeometrySituation* geometry,
                                     const VDynamicsTuning& dynamics)
{
    // Every pointer is checked before anything is built, so the result never holds a null role.
    if (!level.options || !level.situation || !level.waves || !level.levels || !geometry)
        throw std::invalid_argument("Null pointer");
    VGeometryContext context;
    // The one level context fills both the wave member and the level member.
    context.wave = level;
    context.level = level;
    context.geometry = geometry;
    context.dynamics = dynamics;
    return context;
}

VGeometryContext MakeGeometryContext(const VRideContext& ride, const VWaveSituation* waves,
                                     const VLevelSituation* levels, const VGeometrySituation* geometry)
{
    // Builds the wave context, then the level context on it, then the geometry context with the
    // settings' tuning.
    return MakeGeometryContext(MakeLevelContext(MakeWaveContext(ride, waves), levels), geometry,
                               ResolveDynamicsTuning(ride.settings));
}
