#pragma once

// What the pit, alignment and distortion detectors, their checks and their
// records read of the ride: the ride context (decoding modes, settings, the
// track situation), the tuning values and the wave families' situation role,
// taken once when the detectors are built. Nothing here is looked up per
// frame.
//
// Errors: MakeWaveContext throws std::invalid_argument "Null pointer" for a
// missing option set or situation role.

#include <memory>

#include "calclib/detection/detectiontuning.h"
#include "calclib/detection/speedstepdown.h"
#include "calclib/oversteps/ridecontext.h"

class VDetectOptions;
class VTrackSituation;
class VWaveSituation;

// The three wave families: pits, alignment, distortion.
enum class VWaveFamily { Pit, Rich, Distortion };

// The tuning values of the ".debug" file the wave families read.
struct VWaveTuning {
    double maxPitConstantLength = 15.0;          // MAX_PIT_CONSTANT_LENGTH
    double maxRichConstantLength = 30.0;         // MAX_RICH_CONSTANT_LENGTH
    double maxDistortionConstantLength = 30.0;   // MAX_DISTORTION_CONSTANT_LENGTH
    double distortionRangeExpand = 5.0;          // DISTORTION_OVERSTEP_RANGE_EXPAND_VALUE
    double richRangeExpand = 5.0;                // RICH_OVERSTEP_RANGE_EXPAND_VALUE
    bool symmetricRich = false;                  // SYMMETRIC_RICH
    bool adjustInsulatedJointPitDegree = true;   // ADJUST_INSULATED_JOINT_PIT_DEGREE
};

// The values of the tuning file (each read once per process, on first use).
VWaveTuning ResolveWaveTuning();

struct VWaveContext {
    VRideContext ride;
    // The ride's decoding modes and track situation (those of ride).
    std::shared_ptr<const VDetectOptions> options;
    VDetectionTuning tuning;
    VWaveTuning wave;
    const VTrackSituation* situation = nullptr;
    const VWaveSituation* waves = nullptr;

    bool IsCdi436() const;
    bool IsCp617() const;
    // RoundDeviationValue under the ride's rounding switch.
    double RoundValue(double x) const { return RoundDeviationValue(x, tuning.roundToLess); }
};

// A context of the ride's context and the wave role with the tuning file's
// values.
VWaveContext MakeWaveContext(const VRideContext& ride, const VWaveSituation* waves);
// The same with tuning values of the caller's.
VWaveContext MakeWaveContext(const VRideContext& ride, const VWaveSituation* waves, const VDetectionTuning& tuning,
                             const VWaveTuning& wave);
