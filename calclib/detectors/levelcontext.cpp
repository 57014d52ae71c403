/*
 * Builds the level context by adding the level role and the tuning values to a copy of the wave
 * part.
 */
#include "calclib/detectors/levelcontext.h"

#include <stdexcept>

#include "baselib/debugoption.h"

VLevelTuning ResolveLevelTuning()
{
    VLevelTuning t;
    t.reverseLevelSource = REVERSE_LEVEL_SOURCE::Instance().value;
    t.passportLevelLengthMethod = PASSPORT_LEVEL_LENGTH_CALUCLATION_METHOD::Instance().value;
    return t;
}

VLevelContext MakeLevelContext(const VWaveContext& wave, const VLevelSituation* levels, const VLevelTuning& tuning)
{
    // The wave context's situation and options are checked as well, so any of the three being null
    // throws.
    if (!levels || !wave.situation || !wave.options)
        throw std::invalid_argument("Null pointer");
    VLevelContext context;
    static_cast<VWaveContext&>(context) = wave;
    context.levels = levels;
    context.level = tuning;
    return context;
}

VLevelContext MakeLevelContext(const VWaveContext& wave, const VLevelSituation* levels)
{
    // The tuning values are read again on each call of this overload.
    return MakeLevelContext(wave, levels, ResolveLevelTuning());
}
