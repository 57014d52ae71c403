/*
 * Reads the wave tuning values from the debug options and builds the wave context. The context
 * copies the ride context together with its option set and situation, plus the tuning.
 * Construction fails when an option set, a situation or a wave role is missing.
 */
#include "calclib/detectors/wavecontext.h"

#include <stdexcept>

#include "baselib/debugoption.h"
#include "calclib/options/detectoptions.h"

VWaveTuning ResolveWaveTuning()
{
    VWaveTuning t;
    t.maxPitConstantLength = MAX_PIT_CONSTANT_LENGTH::Instance().value;
    t.maxRichConstantLength = MAX_RICH_CONSTANT_LENGTH::Instance().value;
    t.maxDistortionConstantLength = MAX_DISTORTION_CONSTANT_LENGTH::Instance().value;
    t.distortionRangeExpand = DISTORTION_OVERSTEP_RANGE_EXPAND_VALUE::Instance().value;
    t.richRangeExpand = RICH_OVERSTEP_RANGE_EXPAND_VALUE::Instance().value;
    t.symmetricRich = SYMMETRIC_RICH::Instance().value;
    t.adjustInsulatedJointPitDegree = ADJUST_INSULATED_JOINT_PIT_DEGREE::Instance().value;
    return t;
}

bool VWaveContext::IsCdi436() const
{
    // Taken from the ride's settings, not from the option set.
    return ride.settings.cdi436;
}

bool VWaveContext::IsCp617() const
{
    return ride.settings.cp617;
}

VWaveContext MakeWaveContext(const VRideContext& ride, const VWaveSituation* waves, const VDetectionTuning& tuning,
                             const VWaveTuning& wave)
{
    // Throws before anything is copied; options and situation come from ride itself, so they
    // always match it.
    if (!ride.detectOptions || !ride.situation || !waves)
        throw std::invalid_argument("Null pointer");
    VWaveContext context;
    context.ride = ride;
    context.options = ride.detectOptions;
    context.situation = ride.situation;
    context.tuning = tuning;
    context.wave = wave;
    context.waves = waves;
    return context;
}

VWaveContext MakeWaveContext(const VRideContext& ride, const VWaveSituation* waves)
{
    // Resolves both tuning sets on each call, though each debug value is read once per process.
    return MakeWaveContext(ride, waves, ResolveDetectionTuning(), ResolveWaveTuning());
}
