#pragma once

// What the cross-level detectors, their conditions and records read of the
// ride: the wave families' context (the ride's decoding modes, the rounding
// and test-run switches, the track situation and the wave role, which the
// level analyser's own distortion detector takes), the level role of the
// situation and the level family's tuning values, taken once when the
// detectors are built.
//
// Errors: MakeLevelContext throws std::invalid_argument "Null pointer" for a
// missing level role.

#include "calclib/detectors/levelsituation.h"
#include "calclib/detectors/wavecontext.h"

// The tuning values of the ".debug" file the level family reads.
struct VLevelTuning {
    // REVERSE_LEVEL_SOURCE: 1 the reverse-level detector reads the mean
    // level, any other value the measured level.
    int reverseLevelSource = 1;
    // PASSPORT_LEVEL_LENGTH_CALUCLATION_METHOD: 1 a passport-level deviation
    // on circular parts counts at most the shorter circular element.
    int passportLevelLengthMethod = 1;
};

// The values of the tuning file (each read once per process, on first use).
VLevelTuning ResolveLevelTuning();

struct VLevelContext : VWaveContext {
    const VLevelSituation* levels = nullptr;
    VLevelTuning level;

    // RoundLevelValue under the ride's rounding switch.
    double RoundLevel(double x) const { return RoundLevelValue(x, tuning.roundToLess); }
};

VLevelContext MakeLevelContext(const VWaveContext& wave, const VLevelSituation* levels);
VLevelContext MakeLevelContext(const VWaveContext& wave, const VLevelSituation* levels, const VLevelTuning& tuning);
