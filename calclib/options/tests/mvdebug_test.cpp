/*
 * Tests the debug option types read from a settings file: defaults when the file is absent, the
 * key-line rules, each yes/no switch's file and default, and the process-wide image-server address
 * and joint-bar request logging.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/mvdebug.h"

namespace mvdebug_test {

using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Scans the log records from index first for one with this level and exactly this text.
bool LoggedSince(size_t first, int level, const std::wstring& text)
{
    for (const VLogRecord& r : testing_support::LogRecordsSince(first))
        if (r.GetLevel() == level && r.GetText() == text)
            return true;
    return false;
}

}  // namespace

TEST(MvDebug, DefaultsWithoutFile)
{
    TempDir dir;
    // The path is never written, so each option falls back to its default.
    const std::string none = dir.file(".mvdebug");
    EXPECT_TRUE(ROLLBACK_IGNORE(none).value);
    EXPECT_EQ(COORDSRV_VERBOSE(none).value, 0);
    EXPECT_EQ(DUMP_INM(none).value, 0);
    EXPECT_EQ(WRITE_ZEROS(none).value, 0);
    EXPECT_EQ(RA_IMAGE_SERVER(none).value, "");
    EXPECT_EQ(CONST_PARAM_ERROR(none).value, 100);
    EXPECT_EQ(PPR_ONLY(none).value, 0);
    EXPECT_EQ(DEBUG_APRINFO_READ(none).value, 0);
    // An option's key is the same text as its type name.
    EXPECT_EQ(ROLLBACK_IGNORE(none).key, "ROLLBACK_IGNORE");
    EXPECT_EQ(DEBUG_APRINFO_READ(none).key, "DEBUG_APRINFO_READ");
}

TEST(MvDebug, ParsesKeyLines)
{
    TempDir dir;
    const std::string path = dir.file(".mvdebug");
    // Each line probes one rule: comment, blanks around "=", words after the value, indent, lower
    // case, tab, a repeated key, a longer key, and a last line without a line end.
    WriteBytes(path,
               "// settings\r\n"
               "ROLLBACK_IGNORE = 0\r\n"
               "COORDSRV_VERBOSE=2 more logging\r\n"
               " DUMP_INM=2\r\n"
               "write_zeros=1\r\n"
               "RA_IMAGE_SERVER =\t10.1.2.3 second\r\n"
               "CONST_PARAM_ERROR=250\r\n"
               "CONST_PARAM_ERROR=7\r\n"
               "PPR_ONLY_X=1\r\n"
               "DEBUG_APRINFO_READ=1");
    EXPECT_FALSE(ROLLBACK_IGNORE(path).value);
    // "2 more logging" reads as 2: the value ends at the first blank.
    EXPECT_EQ(COORDSRV_VERBOSE(path).value, 2);
    EXPECT_EQ(DUMP_INM(path).value, 0);     // indented: not a key line
    EXPECT_EQ(WRITE_ZEROS(path).value, 0);  // another case
    EXPECT_EQ(RA_IMAGE_SERVER(path).value, "10.1.2.3");
    EXPECT_EQ(CONST_PARAM_ERROR(path).value, 250);  // the first line counts
    // PPR_ONLY_X does not count as PPR_ONLY: the key must match whole.
    EXPECT_EQ(PPR_ONLY(path).value, 0);
    // The last line is read although it has no line end.
    EXPECT_EQ(DEBUG_APRINFO_READ(path).value, 1);
}

// The yes/no switches: type, settings file and default of each, from one table.
template <class Switch, VDebugFile File>
void ExpectSwitch(const char* key, bool defaultValue, const std::string& missing)
{
    // The two static_asserts make a wrong file or value type in the table below a compile error
    // rather than a test failure.
    static_assert(std::is_base_of_v<VDebugSwitch, Switch>);
    static_assert(std::is_base_of_v<VDebugOptionClass<Switch, bool, File>, Switch>);
    // Built from a path that does not exist, so the value is the default.
    const Switch option(missing);
    EXPECT_EQ(option.value, defaultValue) << key;
    EXPECT_EQ(option.key, key);
}

TEST(TuningSwitches, KeysFilesAndDefaults)
{
    TempDir dir;
    const std::string missing = dir.file("none");
// #NAME turns the type name into the expected key text.
#define EXPECT_SWITCH(NAME, FILE, DEFAULT) ExpectSwitch<NAME, VDebugFile::FILE>(#NAME, DEFAULT, missing);
    EXPECT_SWITCH(ROLLBACK_IGNORE, Settings, true)
    EXPECT_SWITCH(DEVELOPER_MODE, Tuning, false)
    EXPECT_SWITCH(DETECT_SIDEWAYS, Tuning, false)
    EXPECT_SWITCH(SYMMETRIC_RICH, Tuning, false)
    EXPECT_SWITCH(ZIPPED_MULTIDATA, Tuning, true)
    EXPECT_SWITCH(LOAD_OLD_REPAIRS, Tuning, true)
    EXPECT_SWITCH(ADJUST_INSULATED_JOINT_PIT_DEGREE, Tuning, true)
    EXPECT_SWITCH(ENABLE_ACCELERATIONS_VERTICAL_DETECTOR, Tuning, false)
    EXPECT_SWITCH(ENABLE_CONTROL_CANTING, Tuning, false)
    EXPECT_SWITCH(FORCE_CONTROL_SECTION_SKO, Tuning, false)
    EXPECT_SWITCH(OVERSTEP_VALUE_ROUND_TO_LESS, Tuning, false)
    EXPECT_SWITCH(SHOW_EXCLUDED_WIDENS, Tuning, true)
    EXPECT_SWITCH(TEST_RUN_TOTAL_RESTRICT, Tuning, false)
    EXPECT_SWITCH(WEAR_RESTRICTION_BY_MAX_VALUE, Tuning, false)
    EXPECT_SWITCH(WIDEN_WEAR_EXPERIMENTAL, Tuning, false)
    EXPECT_SWITCH(INVERSE_X_AXIS, Tuning, true)
    EXPECT_SWITCH(SHOW_DIFF_WIDTH, Tuning, true)
    EXPECT_SWITCH(SHOW_RAILS_TYPE, Tuning, false)
    EXPECT_SWITCH(ZIPPED_PARAMETER, Tuning, false)
    EXPECT_SWITCH(ZERO_LEVEL_WEIGHT_ON_WRONG_SIDE, Tuning, true)
    EXPECT_SWITCH(JAGGY_PROFILE_CURVES, Tuning, true)
    EXPECT_SWITCH(WEAR_FORCE_OVER_ZERO, Tuning, true)
    EXPECT_SWITCH(SSSP_LEVEL_EXPERIMENT, Tuning, false)
    EXPECT_SWITCH(RAIL_LENGTH_SCALE, Tuning, false)
#undef EXPECT_SWITCH
}

TEST(TuningSwitches, RollbackIgnoreLines)
{
    struct Case {
        const char* file;
        bool value;
    };
    const Case cases[] = {
        {"ROLLBACK_IGNORE=0\n", false},
        {"ROLLBACK_IGNORE = 0\n", false},
        {"ROLLBACK_IGNORE\t=\t0", false},
        {"ROLLBACK_IGNORE=\nROLLBACK_IGNORE=0\n", false},  // the empty value is no match; the next line is
        {"ROLLBACK_IGNORE=\n", true},
        {"#ROLLBACK_IGNORE=0\n", true},
        {"; ROLLBACK_IGNORE=0\n", true},
        {"ROLLBACK_IGNORE=1\nROLLBACK_IGNORE=0\n", true},  // only the first key line counts
        {"ROLLBACK_IGNORE=0\nROLLBACK_IGNORE=1\n", false},
    };
    TempDir dir;
    const std::string path = dir.file(".mvdebug");
    // The cases show that "#" or ";" before the key, and a key with an empty value, do not count
    // as a match, leaving the default true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The same file is rewritten for each case before a fresh ROLLBACK_IGNORE reads it.
        WriteBytes(path, c.file);
        EXPECT_EQ(ROLLBACK_IGNORE(path).value, c.value);
    }
}

// The process-wide objects read the configuration folder's file; this is the
// only test that makes them.
TEST(MvDebug, ImageServerAddressAndJointBarRequests)
{
    // The process-wide objects read the .mvdebug of the configuration folder, so the test writes
    // that file.
    const std::string file = WStringToUtf8(VAppFolders::Instance().GetConfigFolder().GetPath()) + "/.mvdebug";
    WriteBytes(file, "RA_IMAGE_SERVER=img.local extra\r\n");
    const testing_support::LogCapture log(VLOG_DEBUG);
    // Only records after this count are searched.
    size_t first = VLog::Instance().GetCount();

    EXPECT_EQ(GetImageServerAddress(), L"img.local");
    EXPECT_TRUE(LoggedSince(first, VLOG_INFO, L"Адрес сервера изображений: img.local"));
    // The file sets only RA_IMAGE_SERVER, so the other instances keep their defaults 100 and true.
    EXPECT_EQ(CONST_PARAM_ERROR::Instance().value, 100);
    EXPECT_TRUE(ROLLBACK_IGNORE::Instance().value);

    first = VLog::Instance().GetCount();
    LogJointBarImageRequest(L"img.local", 0, -1);
    LogJointBarImageRequest(L"", 1234, -1);
    // A coordinate of 0 or an empty server address logs nothing.
    EXPECT_EQ(VLog::Instance().GetCount(), first);
    // A coordinate above the int range prints in full; side -1 prints as "лев." and side 1 as
    // "прав.".
    LogJointBarImageRequest(L"img.local", 4000000000u, -1);
    LogJointBarImageRequest(L"img.local", 17, 1);
    EXPECT_TRUE(LoggedSince(first, VLOG_DEBUG, L"Запрос изображения накладки: системная координата 4000000000; сторона лев."));
    EXPECT_TRUE(LoggedSince(first, VLOG_DEBUG, L"Запрос изображения накладки: системная координата 17; сторона прав."));
    // Removed so later runs and tests start without this file.
    std::filesystem::remove(file);
}

}  // namespace mvdebug_test
