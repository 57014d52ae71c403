/*
 * Tests the tuning options: each option type is built from a file path, reads its own key from a
 * line-based file and keeps a built-in default when no usable line is found. The MV_TUNING_OPTIONS
 * table is counted at compile time, and every row is checked by hand against a file that does not
 * exist. The key-line rule is then compared with a regular expression. The TuningFile fixture
 * writes files with awkward content into a temporary folder: CRLF line ends, leading marker bytes
 * and values that cannot be parsed. The last test reads the shared Instance objects from the
 * configuration folder once and removes the file it wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <type_traits>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/testing/tempdir.h"

namespace debugoption_test {

namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

// The number of rows of the option table.
#define MV_COUNT_OPTION(NAME, TYPE, DEFAULT) +1
// Each table row expands to "+1", so the constant becomes 0 +1 +1 ... with one term per option;
// EveryDefault pins it at 77, so adding or removing an option stops the build until the
// hand-written list below is updated.
constexpr int kTuningOptionCount = 0 MV_TUNING_OPTIONS(MV_COUNT_OPTION);
#undef MV_COUNT_OPTION

// One small function per option keeps the test quick to compile.
template <class Option, class T>
[[gnu::noinline]] void ExpectDefault(const char* name, T expected, const std::string& path)
{
    // The static_assert makes the TYPE column a compile-time check: a row that lists int for an
    // option whose value_type is double fails to build instead of comparing loosely.
    static_assert(std::is_same_v<typename Option::value_type, T>);
    // The path names a file that was never written, so the option must keep its default; key must
    // be the bare option name and path the string that was passed in.
    const Option option(path);
    EXPECT_EQ(option.value, expected) << name;
    EXPECT_EQ(option.key, name);
    EXPECT_EQ(option.path, path);
}

TEST(TuningOptions, EveryDefault)
{
    static_assert(kTuningOptionCount == 77);
    TempDir dir;
    // dir.file(".debug") names a file in a fresh temporary folder that is never created, so every
    // option below finds nothing to read.
    const std::string missing = dir.file(".debug");
    // checked counts the expanded rows and is compared with kTuningOptionCount at the end, so a
    // row dropped from this list while kept in the table is also caught.
    int checked = 0;
    // Type and default of every option, written out from the option list.
#define EXPECT_DEFAULT(NAME, TYPE, DEFAULT)                                     \
    ExpectDefault<NAME, TYPE>(#NAME, static_cast<TYPE>(DEFAULT), missing); \
    ++checked;
    // static_cast<TYPE>(DEFAULT) turns literals into the option's own type, so 30 becomes uint64_t
    // for MAX_MARKER_COUNT and 10.0 becomes float for WRONG_LEVEL_SIDE_CURVE_THRESHOLD before
    // EXPECT_EQ compares them.
    EXPECT_DEFAULT(ACCELERATION_DERIVATE_BASE, double, 20.0)
    EXPECT_DEFAULT(ACCELERATION_LENGTH, double, 10.0)
    EXPECT_DEFAULT(ADJUST_INSULATED_JOINT_PIT_DEGREE, bool, true)
    EXPECT_DEFAULT(BACK_ARM_REAL, double, 4.1)
    EXPECT_DEFAULT(BASE_FONT_SIZE, double, 0.25)
    EXPECT_DEFAULT(BASE_GLYPH_SIZE, double, 0.25)
    EXPECT_DEFAULT(BEZIER_POINTS_DISTANCE, int, 50)
    EXPECT_DEFAULT(BUTTSTRAP_CORRECTION_DISTANCE, double, 5.0)
    EXPECT_DEFAULT(CORRUPT_EXPAND, double, 15.0)
    EXPECT_DEFAULT(CURVE_DETECTION_RANGE, double, 2.0)
    EXPECT_DEFAULT(CURVE_DETECTION_RANGE_HIGH, double, 2.0)
    EXPECT_DEFAULT(CURVE_DETECTION_RANGE_LOW, double, 2.0)
    EXPECT_DEFAULT(DEBUG_DARK_THEME, double, 0)
    EXPECT_DEFAULT(DEFAULT_KM_LENGTH, double, 1000.0)
    EXPECT_DEFAULT(DEFAULT_MEAN_BASE, double, 30.0)
    EXPECT_DEFAULT(DETECT_SIDEWAYS, bool, false)
    EXPECT_DEFAULT(DEVELOPER_MODE, bool, false)
    EXPECT_DEFAULT(DISPLAY_WEAR_RANGE, double, 15.0)
    EXPECT_DEFAULT(DISTORTION_OVERSTEP_RANGE_EXPAND_VALUE, double, 5.0)
    EXPECT_DEFAULT(ENABLE_ACCELERATIONS_VERTICAL_DETECTOR, bool, false)
    EXPECT_DEFAULT(ENABLE_CONTROL_CANTING, bool, false)
    EXPECT_DEFAULT(FORCE_CONTROL_SECTION_SKO, bool, false)
    EXPECT_DEFAULT(FRONT_ARM_REAL, double, 17.4)
    EXPECT_DEFAULT(IMPULSE_RANGE10_SOURCE, int, 3)
    EXPECT_DEFAULT(INVERSE_X_AXIS, bool, true)
    EXPECT_DEFAULT(JAGGY_PROFILE_CURVES, bool, true)
    EXPECT_DEFAULT(JOINT_CALCULATOR_BUFFER_LENGTH, double, 10.0)
    EXPECT_DEFAULT(JOINT_DETECTION_RANGE, double, 6.0)
    EXPECT_DEFAULT(KM_LENGTH_WEIGHT_POLICY, int, 0)
    EXPECT_DEFAULT(LEVEL_TRANSITION_SKO_WEIGHT, double, 1.5)
    EXPECT_DEFAULT(LEVEL_WEIGHT_BASE, double, 50.0)
    EXPECT_DEFAULT(LEVEL_WEIGHT_SCALE, double, 3.0)
    EXPECT_DEFAULT(LOAD_OLD_REPAIRS, bool, true)
    EXPECT_DEFAULT(MARKER_ANGLE_DIFFERENCE, double, 20.0)
    EXPECT_DEFAULT(MARKER_IDENTIFICATION_DISTANCE, double, 100.0)
    EXPECT_DEFAULT(MAX_DISTORTION_CONSTANT_LENGTH, double, 30.0)
    EXPECT_DEFAULT(MAX_GPS_TIME_BUFFER_SIZE, int, 100)
    EXPECT_DEFAULT(MAX_MARKER_COUNT, uint64_t, 30)
    EXPECT_DEFAULT(MAX_PIT_CONSTANT_LENGTH, double, 15.0)
    EXPECT_DEFAULT(MAX_RICH_CONSTANT_LENGTH, double, 30.0)
    EXPECT_DEFAULT(MEAN_PARAMETER_BASE, double, 48.0)
    EXPECT_DEFAULT(MEAN_PROFILE_BASE, double, 60.0)
    EXPECT_DEFAULT(MIN_LENGTH_CIRC, double, 5.0)
    EXPECT_DEFAULT(MIN_LENGTH_TRANS, double, 5.0)
    EXPECT_DEFAULT(MIN_LEVEL, double, 5.0)
    EXPECT_DEFAULT(MIN_MARKER_COUNT, uint64_t, 18)
    EXPECT_DEFAULT(OVERSTEP_VALUE_ROUND_TO_LESS, bool, false)
    EXPECT_DEFAULT(PASSPORT_LEVEL_LENGTH_CALUCLATION_METHOD, int, 1)
    EXPECT_DEFAULT(RAIL_LENGTH_CORRECTION_DISTANCE, double, 5.0)
    EXPECT_DEFAULT(RAIL_LENGTH_SCALE, bool, false)
    EXPECT_DEFAULT(REVERSE_LEVEL_SOURCE, int, 1)
    EXPECT_DEFAULT(RICH_CALC_BUFFER, double, 100.0)
    EXPECT_DEFAULT(RICH_CALC_MAX_ITERATIONS, unsigned, 30)
    EXPECT_DEFAULT(RICH_CALC_PRECISION, double, 1.0)
    EXPECT_DEFAULT(RICH_CALC_STEP, double, 0.6)
    EXPECT_DEFAULT(RICH_OVERSTEP_RANGE_EXPAND_VALUE, double, 5.0)
    EXPECT_DEFAULT(SHOW_DIFF_WIDTH, bool, true)
    EXPECT_DEFAULT(SHOW_EXCLUDED_WIDENS, bool, true)
    EXPECT_DEFAULT(SHOW_RAILS_TYPE, bool, false)
    EXPECT_DEFAULT(SPEED_CHANGE_ALGORITHM, int, 1)
    EXPECT_DEFAULT(SSSP_LEVEL_EXPERIMENT, bool, false)
    EXPECT_DEFAULT(SWITCH_X_TOLERANCE, double, 5.0)
    EXPECT_DEFAULT(SYMMETRIC_RICH, bool, false)
    EXPECT_DEFAULT(TEST_RUN_TOTAL_RESTRICT, bool, false)
    EXPECT_DEFAULT(WAVE_SELECTOR_DISTANCE, double, 4.0)
    EXPECT_DEFAULT(WEAR_FORCE_OVER_ZERO, bool, true)
    EXPECT_DEFAULT(WEAR_RESTRICTION_BY_MAX_VALUE, bool, false)
    EXPECT_DEFAULT(WIDEN_WEAR_EXPERIMENTAL, bool, false)
    EXPECT_DEFAULT(WRONG_LEVEL_SIDE_CURVE_THRESHOLD, float, 10.0)
    EXPECT_DEFAULT(ZAZOR_CORRECTION_DISTANCE, double, 5.0)
    EXPECT_DEFAULT(ZERO_LEVEL_WEIGHT_ON_WRONG_SIDE, bool, true)
    EXPECT_DEFAULT(ZERO_LINE_LEVEL_DIFF_AREA, double, 800.0)
    EXPECT_DEFAULT(ZERO_LINE_LEVEL_DIFF_AREA_PASSPORT, double, 200.0)
    EXPECT_DEFAULT(ZERO_LINE_MIN_ANGLE_HIGH_SPEEDS, double, 20.0)
    EXPECT_DEFAULT(ZERO_LINE_MIN_ANGLE_LOW_SPEEDS, double, 40.0)
    EXPECT_DEFAULT(ZIPPED_MULTIDATA, bool, true)
    EXPECT_DEFAULT(ZIPPED_PARAMETER, bool, false)
#undef EXPECT_DEFAULT
    EXPECT_EQ(checked, kTuningOptionCount);
}

TEST(TuningOptions, KeyFromTypeName)
{
    // Only a leading "class " or "struct " word is removed: "struct A B" keeps "A B" with its
    // inner blank, and a name without such a word comes back unchanged.
    EXPECT_EQ(DebugOptionKeyFromTypeName("class ACCELERATION_LENGTH"), "ACCELERATION_LENGTH");
    EXPECT_EQ(DebugOptionKeyFromTypeName("struct A B"), "A B");
    EXPECT_EQ(DebugOptionKeyFromTypeName("ZIPPED_PARAMETER"), "ZIPPED_PARAMETER");
    // TypeName still carries the "class " word, and the key is derived from that text.
    EXPECT_EQ(std::string(ZIPPED_PARAMETER::TypeName), "class ZIPPED_PARAMETER");
}

TEST(TuningOptions, KeyLineMatching)
{
    const std::string key = "CURVE_DETECTION_RANGE";
    struct Case {
        std::string line;
        bool matches;
    };
    // As the cases show, a key line starts with the exact, case-sensitive key, followed directly
    // by blanks, tabs or "\r", then "=", then at least one more character. "KEY==1" matches
    // because the second "=" is that character, and "KEY= " matches on the blank. "KEY=1\r" fails
    // because, as the regex column shows, "." does not match "\r", while "KEY=\r1" passes because
    // the "\r" is taken as whitespace.
    const Case cases[] = {
        {"CURVE_DETECTION_RANGE=1", true},
        {"CURVE_DETECTION_RANGE = 1", true},
        {"CURVE_DETECTION_RANGE\t=\t1", true},
        {"CURVE_DETECTION_RANGE \t =  \t 1.5 # note", true},
        {"CURVE_DETECTION_RANGE==1", true},
        {"CURVE_DETECTION_RANGE= ", true},   // blanks only after "=": still a key line
        {"CURVE_DETECTION_RANGE=  ", true},
        {"CURVE_DETECTION_RANGE=", false},
        {"CURVE_DETECTION_RANGE =", false},
        {"CURVE_DETECTION_RANGE 1", false},
        {"CURVE_DETECTION_RANGE", false},
        {" CURVE_DETECTION_RANGE=1", false},
        {"\tCURVE_DETECTION_RANGE=1", false},
        {"curve_detection_range=1", false},
        {"CURVE_DETECTION_RANGE_HIGH=1", false},
        {"CURVE_DETECTION_RANGEX=1", false},
        {"#CURVE_DETECTION_RANGE=1", false},
        {"CURVE_DETECTION_RANGE=1\r", false},
        {"CURVE_DETECTION_RANGE=\r1", true},
        {"CURVE_DETECTION_RANGE=1\r2", false},
        {"CURVE_DETECTION_RANGE\r=1", true},
        {"", false},
    };
    // The rule is a regular expression; the matcher must agree with it.
    const std::regex pattern(key + "(\\t|\\s){0,}=(\\t|\\s){0,}.+");
    // Both the matcher and the regex are checked on each case, so a failure shows which of the two
    // disagrees; SCOPED_TRACE prints the offending line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsKeyValueLine(c.line, key), c.matches);
        EXPECT_EQ(std::regex_match(c.line, pattern), c.matches);
    }

    // Index 0 is a comment, index 1 has a longer key and index 2 is indented, so the first real
    // key line is index 3; the duplicate at index 4 is never returned because the first match
    // wins.
    const std::vector<std::string> lines = {"# tuning", "CURVE_DETECTION_RANGE_HIGH = 9", " CURVE_DETECTION_RANGE = 8",
                                            "CURVE_DETECTION_RANGE = 3", "CURVE_DETECTION_RANGE = 4"};
    auto it = FindKeyValueLine(lines, key);
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it - lines.begin(), 3);
    EXPECT_EQ(FindKeyValueLine(lines, "MIN_LEVEL"), lines.end());
    // For an empty list the test expects a value-initialised iterator back.
    EXPECT_EQ(FindKeyValueLine({}, key), std::vector<std::string>::const_iterator{});
}

TEST(TuningOptions, LongLineIsMatchedWithoutRecursion)
{
    // 1 << 20 = 1,048,576 'x' characters follow the value; only IsKeyValueLine is run here, and it
    // must handle the whole line without deep recursion.
    const std::string line = "ACCELERATION_LENGTH = 7" + std::string(1 << 20, 'x');
    EXPECT_TRUE(IsKeyValueLine(line, "ACCELERATION_LENGTH"));
}

class TuningFile : public ::testing::Test {
protected:
    // Write stores the bytes exactly as given in ".debug" inside the fixture's folder and returns
    // the path; each call overwrites the same file.
    std::string Write(const std::string& bytes)
    {
        const std::string path = dir_.file(".debug");
        WriteBytes(path, bytes);
        return path;
    }
    // dir_ lives as long as the test, so the path stays valid for every option built in the test
    // body.
    TempDir dir_;
};

TEST_F(TuningFile, ValuesFromKeyLines)
{
    const std::string path = Write(
        "# comment\n"
        "ACCELERATION_LENGTH  =   12.5\n"
        "CURVE_DETECTION_RANGE_HIGH = 7.5 metres\n"
        " CURVE_DETECTION_RANGE_LOW = 9\n"
        "min_level = 9\n"
        "MIN_LEVEL=6\n"
        "MIN_LEVEL=7\n"
        "DETECT_SIDEWAYS = 1\n"
        "ZIPPED_MULTIDATA\t=\t0\n"
        "RICH_CALC_MAX_ITERATIONS = 45\n"
        "MAX_MARKER_COUNT = 12345678901\n"
        "WRONG_LEVEL_SIDE_CURVE_THRESHOLD = 2.25\n"
        "BEZIER_POINTS_DISTANCE = -20\n");
    EXPECT_EQ(ACCELERATION_LENGTH(path).value, 12.5);
    EXPECT_EQ(CURVE_DETECTION_RANGE_HIGH(path).value, 7.5);        // trailing text ignored
    EXPECT_EQ(CURVE_DETECTION_RANGE(path).value, 2.0);             // longer key is another key
    EXPECT_EQ(CURVE_DETECTION_RANGE_LOW(path).value, 2.0);         // indented line ignored
    EXPECT_EQ(MIN_LEVEL(path).value, 6.0);                         // lower case ignored, first wins
    EXPECT_TRUE(DETECT_SIDEWAYS(path).value);
    EXPECT_FALSE(ZIPPED_MULTIDATA(path).value);
    EXPECT_EQ(RICH_CALC_MAX_ITERATIONS(path).value, 45u);
    // 12345678901 needs more than 32 bits, so this checks that MAX_MARKER_COUNT parses into its
    // uint64_t without cutting the value short.
    EXPECT_EQ(MAX_MARKER_COUNT(path).value, 12345678901u);
    // 2.25 is exact in float, so exact equality is expected.
    EXPECT_EQ(WRONG_LEVEL_SIDE_CURVE_THRESHOLD(path).value, 2.25f);
    EXPECT_EQ(BEZIER_POINTS_DISTANCE(path).value, -20);
    EXPECT_EQ(ZIPPED_PARAMETER(path).value, false);                // absent key
}

TEST_F(TuningFile, CrLfLineEnds)
{
    // Every line ends with "\r\n"; the "\r" must be dropped on reading, because
    // "ZIPPED_PARAMETER=1\r" fails the key rule and would leave the default false.
    const std::string path = Write("DETECT_SIDEWAYS = 1\r\nACCELERATION_LENGTH = 3\r\nZIPPED_PARAMETER=1\r\n");
    EXPECT_TRUE(DETECT_SIDEWAYS(path).value);
    EXPECT_EQ(ACCELERATION_LENGTH(path).value, 3.0);
    EXPECT_TRUE(ZIPPED_PARAMETER(path).value);

    std::vector<std::string> lines;
    // ReadDebugFileLines returns true for a readable file and fills lines without line-end
    // characters; three lines come back, with no empty fourth line after the final line end.
    ASSERT_TRUE(ReadDebugFileLines(path, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"DETECT_SIDEWAYS = 1", "ACCELERATION_LENGTH = 3", "ZIPPED_PARAMETER=1"}));
}

TEST_F(TuningFile, ByteOrderMarkDoesNotHideFirstKey)
{
    // Three extra bytes come before the first key. If they were not removed, the first line would
    // not start with the key and ZIPPED_PARAMETER would stay false.
    const std::string path = Write("\xEF\xBB\xBFZIPPED_PARAMETER = 1\nLOAD_OLD_REPAIRS = 0");
    EXPECT_TRUE(ZIPPED_PARAMETER(path).value);
    EXPECT_FALSE(LOAD_OLD_REPAIRS(path).value);  // last line without a line end
}

TEST_F(TuningFile, MissingFileKeepsDefaults)
{
    // lines starts with one entry to show that a failed read clears it instead of leaving stale
    // content.
    std::vector<std::string> lines{"x"};
    EXPECT_FALSE(ReadDebugFileLines(dir_.file("none"), lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(INVERSE_X_AXIS(dir_.file("none")).value);
    // dir_.path() is a folder, so ReadDebugFileLines also returns false for it, and an option
    // built from it keeps its default.
    EXPECT_FALSE(ReadDebugFileLines(dir_.path(), lines));
    EXPECT_EQ(ACCELERATION_LENGTH(dir_.path()).value, 10.0);  // a folder is no file
}

TEST_F(TuningFile, UnparsableValueKeepsDefaultAndWarns)
{
    // Every line holds a value its option's type cannot take: text or blanks for numbers, 2 and
    // "yes" for bools, negative numbers for unsigned types, a number beyond int's range and "x1"
    // for ints.
    const std::string path = Write(
        "ACCELERATION_LENGTH = abc\n"
        "MIN_LEVEL =    \n"
        "DETECT_SIDEWAYS = 2\n"
        "INVERSE_X_AXIS = yes\n"
        "RICH_CALC_MAX_ITERATIONS = -1\n"
        "MAX_MARKER_COUNT = -5\n"
        "BEZIER_POINTS_DISTANCE = 99999999999\n"
        "KM_LENGTH_WEIGHT_POLICY = x1\n");
    // The count of the shared log is taken first, so the new records can be counted whatever
    // earlier tests logged.
    const std::size_t before = VLog::Instance().GetCount();
    EXPECT_EQ(ACCELERATION_LENGTH(path).value, 10.0);
    EXPECT_EQ(MIN_LEVEL(path).value, 5.0);
    EXPECT_FALSE(DETECT_SIDEWAYS(path).value);
    EXPECT_TRUE(INVERSE_X_AXIS(path).value);
    EXPECT_EQ(RICH_CALC_MAX_ITERATIONS(path).value, 30u);
    EXPECT_EQ(MAX_MARKER_COUNT(path).value, 30u);
    EXPECT_EQ(BEZIER_POINTS_DISTANCE(path).value, 50);
    EXPECT_EQ(KM_LENGTH_WEIGHT_POLICY(path).value, 0);
    // There is one warning per bad line, eight in all. "MIN_LEVEL =    " counts because blanks
    // after "=" still make a key line, which then fails to parse instead of being skipped.
    ASSERT_EQ(VLog::Instance().GetCount(), before + 8);
    // The first new record comes from ACCELERATION_LENGTH, the option built first; it names the
    // key, the rejected text "abc" and the default 10 that was kept.
    const VLogRecord first = VLog::Instance().GetRecord(before);
    EXPECT_EQ(first.GetLevel(), VLOG_WARN);
    EXPECT_NE(first.GetText().find(L"ACCELERATION_LENGTH"), std::wstring::npos);
    EXPECT_NE(first.GetText().find(L"abc"), std::wstring::npos);
    EXPECT_NE(first.GetText().find(L"10"), std::wstring::npos);
}

TEST_F(TuningFile, ParseValueReadsAfterFirstEquals)
{
    // An option built directly with default 1.0, a type name and a missing path, so ParseValue can
    // be driven line by line.
    VDebugOption<double> d(1.0, "class X", dir_.file("none"));
    // Parsing starts after the first "=" and the number stops at the first character that cannot
    // continue it, so "2.5=3" yields 2.5.
    EXPECT_TRUE(d.ParseValue("X = 2.5=3"));
    EXPECT_EQ(d.value, 2.5);
    EXPECT_TRUE(d.ParseValue(" 4"));  // no "=": the whole line
    EXPECT_EQ(d.value, 4.0);
    EXPECT_TRUE(d.ParseValue("X = 1,5"));  // no grouping: the number ends at ","
    EXPECT_EQ(d.value, 1.0);
    // Nothing numeric follows "=", so ParseValue returns false and value keeps the 1.0 set by the
    // previous call.
    EXPECT_FALSE(d.ParseValue("X = ,5"));
    EXPECT_EQ(d.value, 1.0);

    // For a string option the key is the type name without "class ", and the value is the first
    // blank-separated word after "=".
    VDebugOption<std::string> s("", "class RA_IMAGE_SERVER", dir_.file("none"));
    EXPECT_EQ(s.key, "RA_IMAGE_SERVER");
    EXPECT_TRUE(s.ParseValue("RA_IMAGE_SERVER = 10.0.0.5 backup"));
    EXPECT_EQ(s.value, "10.0.0.5");
}

TEST(TuningOptions, InstanceReadsConfigurationFolder)
{
    // Both file kinds live in the same config folder under TestHome(); Tuning and Settings differ
    // only in the file name.
    const std::string path = GetDebugFilePath(VDebugFile::Tuning);
    EXPECT_EQ(path, testing_support::TestHome() + "/Korvelin3/config/.debug");
    EXPECT_EQ(GetDebugFilePath(VDebugFile::Settings), testing_support::TestHome() + "/Korvelin3/config/.mvdebug");

    // Only this test asks for these two options' objects.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, "ZERO_LINE_MIN_ANGLE_LOW_SPEEDS = 41\n");
    // Instance builds one object per option type on its first call and reads the file at that
    // moment, so it must come after WriteBytes.
    const auto& option = ZERO_LINE_MIN_ANGLE_LOW_SPEEDS::Instance();
    EXPECT_EQ(option.value, 41.0);
    EXPECT_EQ(option.path, path);
    // A second call returns the same address, so the object is shared.
    EXPECT_EQ(&option, &ZERO_LINE_MIN_ANGLE_LOW_SPEEDS::Instance());
    // Read once: a later edit of the file does not change it.
    WriteBytes(path, "ZERO_LINE_MIN_ANGLE_LOW_SPEEDS = 42\nZERO_LINE_MIN_ANGLE_HIGH_SPEEDS = 21\n");
    EXPECT_EQ(ZERO_LINE_MIN_ANGLE_LOW_SPEEDS::Instance().value, 41.0);
    // HIGH_SPEEDS was never requested before, so its first Instance call reads the current file
    // and sees 21, while LOW_SPEEDS keeps 41.
    EXPECT_EQ(ZERO_LINE_MIN_ANGLE_HIGH_SPEEDS::Instance().value, 21.0);
    // Removing the file stops later tests from reading this test's values.
    std::filesystem::remove(path);
}

}  // namespace

}  // namespace debugoption_test
