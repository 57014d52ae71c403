#pragma once

// What the geometry detector and the families it assembles read of the
// ride: the wave context (the ride context, its decoding modes, situation
// and tuning values, the wave role), the level role and tuning of the
// cross-level family, the geometry role of the situation and the tuning
// values of the dynamics detectors, taken once when the detectors are built.
//
// Errors: MakeGeometryContext throws std::invalid_argument "Null pointer"
// for a missing option set, situation or situation role.

#include "calclib/detectors/levelcontext.h"
#include "calclib/detectors/wavecontext.h"

class VGeometrySituation;

// The tuning values of the ".debug" file the dynamics detectors read.
struct VDynamicsTuning {
    bool verticalAccelerations = false;  // ENABLE_ACCELERATIONS_VERTICAL_DETECTOR
    double accelerationLength = 10.0;    // ACCELERATION_LENGTH, m
};

// The tuning file's values as the ride context resolved them.
VDynamicsTuning ResolveDynamicsTuning(const VRideSettings& settings);

struct VGeometryContext {
    VWaveContext wave;
    const VGeometrySituation* geometry = nullptr;
    VDynamicsTuning dynamics;
    // The cross-level family's context.
    VLevelContext level;

    const VRideContext& Ride() const { return wave.ride; }
    const VTrackSituation& Situation() const { return *wave.situation; }
    const VDetectOptions& Options() const { return *wave.options; }
    bool IsCdi436() const { return wave.IsCdi436(); }
    bool IsCp617() const { return wave.IsCp617(); }
};

// A context of the ride's context and the three roles with the tuning
// file's values.
VGeometryContext MakeGeometryContext(const VRideContext& ride, const VWaveSituation* waves,
                                     const VLevelSituation* levels, const VGeometrySituation* geometry);
// The same with tuning values of the caller's.
VGeometryContext MakeGeometryContext(const VLevelContext& level, const VGeometrySituation* geometry,
                                     const VDynamicsTuning& dynamics);
