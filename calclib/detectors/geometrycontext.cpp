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

VGeometryContext MakeGeometryContext(const VWaveContext& wave, const VGeometrySituation* geometry,
                                     const VDynamicsTuning& dynamics)
{
    if (!wave.options || !wave.situation || !wave.waves || !geometry)
        throw std::invalid_argument("Null pointer");
    VGeometryContext context;
    context.wave = wave;
    context.geometry = geometry;
    context.dynamics = dynamics;
    return context;
}

VGeometryContext MakeGeometryContext(const VRideContext& ride, const VWaveSituation* waves,
                                     const VGeometrySituation* geometry)
{
    return MakeGeometryContext(MakeWaveContext(ride, waves), geometry, ResolveDynamicsTuning());
}
