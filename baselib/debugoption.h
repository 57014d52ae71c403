#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Tuning options: constants of the algorithms that service staff may change
// without a dialog, by a line "KEY = value" in a plain text file of the
// configuration folder. Each option is a class named as its key; its one
// object is built and read on first use (thread-safe one-time
// initialisation) and never changes afterwards, so readers need no lock:
//
//     if (ZIPPED_PARAMETER::Instance().value) ...
//
// The files are only read; a missing file or key line leaves the default.

// The settings file an option reads.
enum class VDebugFile {
    Tuning,    // ".debug"
    Settings,  // ".mvdebug"
};

// Full narrow path of the settings file in the configuration folder.
std::string GetDebugFilePath(VDebugFile file);

// The key from a type name of the form "class NAME": everything up to and
// including the first blank removed (a name without a blank is taken whole).
std::string DebugOptionKeyFromTypeName(std::string_view typeName);

// Whether a line is a key line of the key: the key at the very start, optional
// white space, "=", optional white space and at least one further character.
// Leading blanks, another case or a longer key that starts with this one do
// not match.
bool IsKeyValueLine(const std::string& line, const std::string& key);
// The first key line of the key, or lines.end().
std::vector<std::string>::const_iterator FindKeyValueLine(const std::vector<std::string>& lines,
                                                          const std::string& key);

// The lines of a settings file, split at LF; a CR before the LF, and a UTF-8
// byte-order mark at the start, are not part of a line. False when the file
// cannot be opened.
bool ReadDebugFileLines(const std::string& path, std::vector<std::string>& lines);

// One tuning value of type T (double, int, unsigned, uint64_t, float, bool,
// std::string).
template <class T>
class VDebugOption {
public:
    using value_type = T;

    // The default given by the option class, replaced by the file's value.
    T value;
    // The option's name in the file.
    std::string key;
    // Full path of the settings file.
    std::string path;

    // Takes the key from the type name and loads the file at once.
    VDebugOption(T defaultValue, std::string_view typeName, std::string filePath);

    // Reads the file; the first key line sets the value.
    void Load();
    // Reads the value from the text after the line's first "=" (the whole line
    // when it has none): leading blanks skipped, a number as far as it extends
    // in the classic format, a bool as 0 or 1, a string as one word. A text
    // that is not a value of the type keeps the current value, is logged as a
    // warning and gives false.
    bool ParseValue(const std::string& line);
};

// A yes/no option and an integer option.
using VDebugSwitch = VDebugOption<bool>;
using VDebugSettings = VDebugOption<int>;

// The base of an option class: gives the class its one process-wide object.
template <class Option, class T, VDebugFile File>
class VDebugOptionClass : public VDebugOption<T> {
public:
    // The one object of the option, built and read on first use.
    static const Option& Instance()
    {
        static const Option instance;
        return instance;
    }

protected:
    VDebugOptionClass(T defaultValue, std::string_view typeName)
        : VDebugOption<T>(std::move(defaultValue), typeName, GetDebugFilePath(File))
    {
    }
    VDebugOptionClass(T defaultValue, std::string_view typeName, std::string filePath)
        : VDebugOption<T>(std::move(defaultValue), typeName, std::move(filePath))
    {
    }
};

// Declares the option class NAME of type TYPE with its default, reading the
// settings file FILE (a VDebugFile). The explicit type name stands for the
// class's run-time name. The constructor from a path reads another file in
// place of the configuration folder's (for tests).
#define MV_DEBUG_OPTION(NAME, TYPE, DEFAULT, FILE)                                                       \
    class NAME : public VDebugOptionClass<NAME, TYPE, FILE> {                                            \
    public:                                                                                              \
        static constexpr const char* TypeName = "class " #NAME;                                          \
        NAME() : VDebugOptionClass(DEFAULT, TypeName) {}                                                 \
        explicit NAME(std::string filePath) : VDebugOptionClass(DEFAULT, TypeName, std::move(filePath)) {} \
    };

// The options of the tuning file ".debug": X(NAME, type, default).
#define MV_TUNING_OPTIONS(X) \
    X(ACCELERATION_DERIVATE_BASE, double, 20.0) \
    X(ACCELERATION_LENGTH, double, 10.0) \
    X(ADJUST_INSULATED_JOINT_PIT_DEGREE, bool, true) \
    X(BACK_ARM_REAL, double, 4.1) \
    X(BASE_FONT_SIZE, double, 0.25) \
    X(BASE_GLYPH_SIZE, double, 0.25) \
    X(BEZIER_POINTS_DISTANCE, int, 50) \
    X(BUTTSTRAP_CORRECTION_DISTANCE, double, 5.0) \
    X(CORRUPT_EXPAND, double, 15.0) \
    X(CURVE_DETECTION_RANGE, double, 2.0) \
    X(CURVE_DETECTION_RANGE_HIGH, double, 2.0) \
    X(CURVE_DETECTION_RANGE_LOW, double, 2.0) \
    X(DEBUG_DARK_THEME, double, 0.0) \
    X(DEFAULT_KM_LENGTH, double, 1000.0) \
    X(DEFAULT_MEAN_BASE, double, 30.0) \
    X(DETECT_SIDEWAYS, bool, false) \
    X(DEVELOPER_MODE, bool, false) \
    X(DISPLAY_WEAR_RANGE, double, 15.0) \
    X(DISTORTION_OVERSTEP_RANGE_EXPAND_VALUE, double, 5.0) \
    X(ENABLE_ACCELERATIONS_VERTICAL_DETECTOR, bool, false) \
    X(ENABLE_CONTROL_CANTING, bool, false) \
    X(FORCE_CONTROL_SECTION_SKO, bool, false) \
    X(FRONT_ARM_REAL, double, 17.4) \
    X(IMPULSE_RANGE10_SOURCE, int, 3) \
    X(INVERSE_X_AXIS, bool, true) \
    X(JAGGY_PROFILE_CURVES, bool, true) \
    X(JOINT_CALCULATOR_BUFFER_LENGTH, double, 10.0) \
    X(JOINT_DETECTION_RANGE, double, 6.0) \
    X(KM_LENGTH_WEIGHT_POLICY, int, 0) \
    X(LEVEL_TRANSITION_SKO_WEIGHT, double, 1.5) \
    X(LEVEL_WEIGHT_BASE, double, 50.0) \
    X(LEVEL_WEIGHT_SCALE, double, 3.0) \
    X(LOAD_OLD_REPAIRS, bool, true) \
    X(MARKER_ANGLE_DIFFERENCE, double, 20.0) \
    X(MARKER_IDENTIFICATION_DISTANCE, double, 100.0) \
    X(MAX_DISTORTION_CONSTANT_LENGTH, double, 30.0) \
    X(MAX_GPS_TIME_BUFFER_SIZE, int, 100) \
    X(MAX_MARKER_COUNT, uint64_t, 30) \
    X(MAX_PIT_CONSTANT_LENGTH, double, 15.0) \
    X(MAX_RICH_CONSTANT_LENGTH, double, 30.0) \
    X(MEAN_PARAMETER_BASE, double, 48.0) \
    X(MEAN_PROFILE_BASE, double, 60.0) \
    X(MIN_LENGTH_CIRC, double, 5.0) \
    X(MIN_LENGTH_TRANS, double, 5.0) \
    X(MIN_LEVEL, double, 5.0) \
    X(MIN_MARKER_COUNT, uint64_t, 18) \
    X(OVERSTEP_VALUE_ROUND_TO_LESS, bool, false) \
    X(PASSPORT_LEVEL_LENGTH_CALUCLATION_METHOD, int, 1) \
    X(RAIL_LENGTH_CORRECTION_DISTANCE, double, 5.0) \
    X(RAIL_LENGTH_SCALE, bool, false) \
    X(REVERSE_LEVEL_SOURCE, int, 1) \
    X(RICH_CALC_BUFFER, double, 100.0) \
    X(RICH_CALC_MAX_ITERATIONS, unsigned, 30) \
    X(RICH_CALC_PRECISION, double, 1.0) \
    X(RICH_CALC_STEP, double, 0.6) \
    X(RICH_OVERSTEP_RANGE_EXPAND_VALUE, double, 5.0) \
    X(SHOW_DIFF_WIDTH, bool, true) \
    X(SHOW_EXCLUDED_WIDENS, bool, true) \
    X(SHOW_RAILS_TYPE, bool, false) \
    X(SPEED_CHANGE_ALGORITHM, int, 1) \
    X(SSSP_LEVEL_EXPERIMENT, bool, false) \
    X(SWITCH_X_TOLERANCE, double, 5.0) \
    X(SYMMETRIC_RICH, bool, false) \
    X(TEST_RUN_TOTAL_RESTRICT, bool, false) \
    X(WAVE_SELECTOR_DISTANCE, double, 4.0) \
    X(WEAR_FORCE_OVER_ZERO, bool, true) \
    X(WEAR_RESTRICTION_BY_MAX_VALUE, bool, false) \
    X(WIDEN_WEAR_EXPERIMENTAL, bool, false) \
    X(WRONG_LEVEL_SIDE_CURVE_THRESHOLD, float, 10.0f) \
    X(ZAZOR_CORRECTION_DISTANCE, double, 5.0) \
    X(ZERO_LEVEL_WEIGHT_ON_WRONG_SIDE, bool, true) \
    X(ZERO_LINE_LEVEL_DIFF_AREA, double, 800.0) \
    X(ZERO_LINE_LEVEL_DIFF_AREA_PASSPORT, double, 200.0) \
    X(ZERO_LINE_MIN_ANGLE_HIGH_SPEEDS, double, 20.0) \
    X(ZERO_LINE_MIN_ANGLE_LOW_SPEEDS, double, 40.0) \
    X(ZIPPED_MULTIDATA, bool, true) \
    X(ZIPPED_PARAMETER, bool, false)

#define MV_DECLARE_TUNING_OPTION(NAME, TYPE, DEFAULT) MV_DEBUG_OPTION(NAME, TYPE, DEFAULT, VDebugFile::Tuning)
MV_TUNING_OPTIONS(MV_DECLARE_TUNING_OPTION)
#undef MV_DECLARE_TUNING_OPTION
