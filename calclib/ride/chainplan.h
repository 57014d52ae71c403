#pragma once

// Which stages a ride's main and processing chains get, and in what order,
// from the ride's decoding modes and the two tuning switches of the ".debug"
// file. The chain builder creates one stage per tag, in the order given, so
// a test reads the chain's order from the tags alone.

#include <string>
#include <vector>

class VDetectOptions;

enum class VRideStage {
    // Main chain.
    ParameterSourcePpr,
    JointCalculator,
    JointValidator,
    ZazorCalculatorLeft,
    ZazorCalculatorRight,
    RailCalculatorLeft,
    RailCalculatorRight,
    ButtstrapCalculatorLeft,
    ButtstrapCalculatorRight,
    ZazorValidatorLeft,
    ZazorValidatorRight,
    // Processing chain.
    SidewayDetector,
    SidewayHandler,
    Writer,
    TrashFilter,
    GpsTimeInterpolation,
    VerifyTime,
    RichCalculator,
    ProfileCalculator,
    MeanCalculatorExperiment,
    MeanCalculator,
    MarkerDetector,
    CurveDetectorLeft,
    CurveDetectorRight,
    CorrectedCurveDetectorLeft,
    CorrectedCurveDetectorRight,
    CoordCorrector,
    CorrectionVerificator,
    LevelWeightLeft,
    LevelWeightRight,
    ZeroLineCreator,
    SwitchDetector,
    JointDetector,
    InvalidCoordFilter,
};

// The stage's class name, with its side where it has one
// ("VCurveDetector(-1, true)").
std::wstring GetRideStageName(VRideStage stage);

// The tuning switches DETECT_SIDEWAYS and SYMMETRIC_RICH.
struct VChainSwitches {
    bool detectSideways = false;
    bool symmetricRich = false;
};

// Where the writer records the frames: before the processing (raw
// coordinate, SAVE_CORRECTED_COORDINATE "Нет") or after the coordinate
// correction and the detectors of curves, switches and joints ("Да").
enum class VWriterPlace { BeforeProcessing, AfterDetectors };

struct VWriterPlacement {
    VWriterPlace place = VWriterPlace::AfterDetectors;
    // SAVE_CORRECTED_COORDINATE held neither "Да" nor "Нет": the default
    // place was taken, so that the ride still records its frames.
    bool unknownValue = false;
};

// An option missing from the set throws the set's own error.
VWriterPlacement GetWriterPlacement(const VDetectOptions& options);

// The main chain: the rail-profile source, then the joint calculator and its
// validator, or else the gap, rail-length and butt-strap calculators and the
// gap validators of the sides that measure them.
std::vector<VRideStage> PlanMainChain(const VDetectOptions& options);

// The processing chain, the writer placed by GetWriterPlacement; an unknown
// value of SAVE_CORRECTED_COORDINATE is logged as a warning, once per plan.
std::vector<VRideStage> PlanProcessingChain(const VDetectOptions& options, const VChainSwitches& switches);
