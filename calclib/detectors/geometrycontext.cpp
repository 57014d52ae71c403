#include "calclib/detectors/geometrycontext.h"

#include <stdexcept>

#include "baselib/debugoption.h"

VDynamicsTuning ResolveDynamicsTuning()
{
    VDynamicsTuning t;
    t.verticalAccelerations = ENABLE_ACCELERATIONS_VERTICAL_DETECTOR::Instance().value;
    t.accelerationLength = ACCELERATION_LENGTH::Instance().value;
    return t;
}

VGeometryContext MakeGeometryContext(const VLevelContext& level, const VGeometrySituation* geometry,
                                     const VDynamicsTuning& dynamics)
{
    if (!level.options || !level.situation || !level.waves || !level.levels || !geometry)
        throw std::invalid_argument("Null pointer");
    VGeometryContext context;
    context.wave = level;
    context.level = level;
    context.geometry = geometry;
    context.dynamics = dynamics;
    return context;
}

VGeometryContext MakeGeometryContext(const VRideContext& ride, const VWaveSituation* waves,
                                     const VLevelSituation* levels, const VGeometrySituation* geometry)
{
    return MakeGeometryContext(MakeLevelContext(MakeWaveContext(ride, waves), levels), geometry,
                               ResolveDynamicsTuning());
}
