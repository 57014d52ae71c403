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
    return options->IsInstructionCDI436();
}

bool VWaveContext::IsCp617() const
{
    return options->IsInstructionCP617();
}

VWaveContext MakeWaveContext(std::shared_ptr<const VDetectOptions> options, const VTrackSituation* situation,
                             const VWaveSituation* waves, const VDetectionTuning& tuning, const VWaveTuning& wave)
{
    if (!options || !situation || !waves)
        throw std::invalid_argument("Null pointer");
    VWaveContext context;
    context.options = std::move(options);
    context.tuning = tuning;
    context.wave = wave;
    context.situation = situation;
    context.waves = waves;
    return context;
}

VWaveContext MakeWaveContext(std::shared_ptr<const VDetectOptions> options, const VTrackSituation* situation,
                             const VWaveSituation* waves)
{
    return MakeWaveContext(std::move(options), situation, waves, ResolveDetectionTuning(), ResolveWaveTuning());
}
