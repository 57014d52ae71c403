#pragma once

// The ride context: what one ride reads of its settings and its neighbours,
// taken once when the ride starts. The stages, the point extractors, the
// binder and the detectors get it (or the parts of it they need) in their
// constructors and read nothing process-wide while the ride runs, so every
// stage sees the same instruction, speeds and situation from the ride's first
// frame to its last, and a change of the live options reaches the next ride,
// not this one.
//
// Plain structs. The context shares the option snapshots (immutable) and
// points at its neighbours, which the code that starts the ride owns and
// keeps alive for the ride's length; a neighbour the ride has not got is
// null.

#include <atomic>
#include <functional>
#include <memory>

#include "calclib/intake/coordcorrection.h"

class VCalcOptions;
class VConditionMakers;
class VDetectOptions;
class VDetectTables;
class VSituationWriter;
class VTrackSituation;

// The values the stages read at every frame, resolved from the option
// snapshots once, so that a stage reads a field instead of looking an option
// up.
struct VRideSettings {
    // INSTRUCTION: its code (1 "ЦП-515", 2 "ЦДИ-436/р", 3 "ЦП-617", 0 other)
    // and the two instructions the detection tells apart.
    int instruction = 0;
    bool cdi436 = false;
    bool cp617 = false;
    // Decoding modes.
    bool useCourse = false;         // USE_COURSE
    bool useP50Correction = false;  // USE_P50_CORRECTION
    // Calculation options.
    bool useDppPpr = false;        // USE_DPP_PPR: the rail-profile unit's path count
    bool diffWidthUsePpr = false;  // DIFF_WIDTH_USE_PPR
    // Side wear.
    bool forceSummaryWear = false;  // FORCE_SUMMARY_WEAR
    bool showWearOver15mm = false;  // SHOW_WEAR_OVER_15MM
    // SWITCH_SIDE_CORRECTION: 1 "Да", 0 "Нет", -1 anything else.
    int switchSideCorrection = -1;
    // Tuning values of the ".debug" file.
    int speedChangeAlgorithm = 1;            // SPEED_CHANGE_ALGORITHM
    bool wearRestrictionByMaxValue = false;  // WEAR_RESTRICTION_BY_MAX_VALUE
    bool detectSideways = false;             // DETECT_SIDEWAYS
    bool symmetricRich = false;              // SYMMETRIC_RICH
    double displayWearRange = 15.0;          // DISPLAY_WEAR_RANGE
    double switchXTolerance = 5.0;           // SWITCH_X_TOLERANCE
    bool enableControlCanting = false;       // ENABLE_CONTROL_CANTING
    bool verticalAccelerations = false;      // ENABLE_ACCELERATIONS_VERTICAL_DETECTOR
    double accelerationLength = 10.0;        // ACCELERATION_LENGTH, m
};

// The settings of two option sets and the tuning file.
VRideSettings ResolveRideSettings(const VDetectOptions& detect, const VCalcOptions& calc);

// The operator's three printing switches of the kilometre sheets as they
// stand at one moment.
struct VSheetPrinting {
    bool geometry = false;
    bool extra = false;
    bool extra2230 = false;
};

// Faults of outside data that a ride logs once, however many of its stages
// meet them; shared by the copies of one ride's context.
struct VRideOnceLog {
    std::atomic<bool> unusableGpsFrameTime{false};
};

struct VRideContext {
    // The option sets as they were when the ride started; never null in a
    // context made by MakeRideContext.
    std::shared_ptr<const VDetectOptions> detectOptions;
    std::shared_ptr<const VCalcOptions> calcOptions;
    VRideSettings settings;

    // The track situation through its reading roles, and the one writing role
    // of the frame stages.
    const VTrackSituation* situation = nullptr;
    VSituationWriter* situationWriter = nullptr;

    // The coordinate correction the binder corrects by.
    VCoordCorrectionAccess correction;

    // The norms the deviation records and detectors judge by.
    const VDetectTables* penaltyTables = nullptr;
    const VConditionMakers* conditionMakers = nullptr;
    // The printing switches: the operator may change them during the ride,
    // so they are asked at every kilometre the sheets take instead of being
    // taken at the start; empty: nothing is printed.
    std::function<VSheetPrinting()> sheetPrinting;

    std::shared_ptr<VRideOnceLog> onceLog = std::make_shared<VRideOnceLog>();
};

// A context of copies of the two option sets, its settings resolved from
// them; the neighbours null.
VRideContext MakeRideContext(const VDetectOptions& detect, const VCalcOptions& calc);
// The same sharing two snapshots; a null snapshot throws "Null pointer".
VRideContext MakeRideContext(std::shared_ptr<const VDetectOptions> detect, std::shared_ptr<const VCalcOptions> calc);
