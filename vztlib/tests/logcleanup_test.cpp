/*
 * Tests the log clean-up calls against files whose ages are set through their write times.
 * RemoveOldLogs is expected to delete only regular files named like the prefix's logs (mv.log,
 * mv[...].log) that were last written more than thirty days back, and to return their full paths.
 * ArchiveLegacyLog is expected to move a legacy log into a backup folder under a name built from
 * its local write time, and to prune same-prefix archives that are too old. The LegacyLog fixture
 * fixes the time zone so those names are predictable. The last test runs both calls in start-up
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "baselib/vtime.h"
#include "vztlib/logcleanup.h"
#include "baselib/testing/scopedenv.h"

namespace logcleanup_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Takes the vector by value and sorts the copy, so a comparison does not depend on the order in
// which RemoveOldLogs lists what it deleted.
std::vector<std::wstring> Sorted(std::vector<std::wstring> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// New files get a short CRLF body, which the archive test later reads back to prove the moved file
// replaced an older one.
void Touch(const std::string& path, fs::file_time_type when)
{
    if (!fs::exists(path))
        WriteBytes(path, "log\r\n");
    fs::last_write_time(path, when);
}

TEST(LogCleanup, LogsOlderThanThirtyDaysAreDeleted)
{
    TempDir dir;
    const auto now = fs::file_time_type::clock::now();
    // These two sit one minute either side of the thirty-day cut, so a boundary that is off by
    // more than a minute fails the test.
    Touch(dir.file("mv[20240101.000000.1].log"), now - 30 * 24h - 60s);
    Touch(dir.file("mv[20240102.000000.2].log"), now - 30 * 24h + 60s);  // not yet 30 days old
    Touch(dir.file("mv.log"), now - 45 * 24h);
    Touch(dir.file("mv[20240103.000000.3].log"), now);
    // An upper-case twin that is just as old must survive, so name matching is case sensitive.
    Touch(dir.file("MV.LOG"), now - 45 * 24h);
    Touch(dir.file("other.log"), now - 45 * 24h);
    Touch(dir.file("mv.txt"), now - 45 * 24h);
    // A directory whose name starts with the prefix and ends in .log is old enough, but it must
    // not be removed.
    fs::create_directory(dir.file("mvold.log"));
    fs::last_write_time(dir.file("mvold.log"), now - 45 * 24h);

    const std::vector<std::wstring> removed = RemoveOldLogs(VFileName(dir.wpath()), L"mv");
    EXPECT_EQ(Sorted(removed), (std::vector<std::wstring>{dir.wfile(L"mv.log"), dir.wfile(L"mv[20240101.000000.1].log")}));
    for (const char* kept : {"mv[20240102.000000.2].log", "mv[20240103.000000.3].log", "MV.LOG", "other.log", "mv.txt",
                             "mvold.log"})
        EXPECT_TRUE(fs::exists(dir.file(kept))) << kept;
    EXPECT_FALSE(fs::exists(dir.file("mv.log")));

    // A folder that does not exist yields an empty list rather than a failure.
    EXPECT_TRUE(RemoveOldLogs(VFileName(dir.wfile(L"missing")), L"mv").empty());
}

// Archive names are local times.
class LegacyLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(logs.file("backup"));
        archive = VFileName(logs.wfile(L"backup"));
        legacy = VFileName(logs.wfile(L"mv.log"));
    }
    std::string Archived(const std::string& name) { return logs.file("backup/" + name); }

    // The POSIX TZ string puts local time three hours east of UTC. Declaring it before the TempDir
    // makes it take effect before any file is touched.
    testing_support::ScopedEnv zone_{"TZ", "MSK-3"};
    TempDir logs;
    VFileName archive;
    VFileName legacy;
};

// 2024-01-05 09:30:12 in UTC+3.
const std::chrono::sys_seconds kWritten{std::chrono::seconds(1704436212)};

TEST_F(LegacyLog, MovedUnderItsDateAndOldArchivesDeleted)
{
    Touch(logs.file("mv.log"), std::chrono::file_clock::from_sys(kWritten));
    // Checks that the write time formats to the expected local time under the pinned zone, so the
    // archive suffix below is predictable.
    EXPECT_EQ(FormatTimeIso(VTime(time64_t(1704436212)), 2), "2024-01-05 09:30:12");

    // The files were just written, so only the dates in their names can make one of them old; the
    // 31-day name goes and the 29-day name stays.
    WriteBytes(Archived("mv.log.20231205_093012"), "31 days earlier");
    WriteBytes(Archived("mv.log.20231207_093012"), "29 days earlier");
    WriteBytes(Archived("mv.log.20240105_093012"), "same name: replaced");
    WriteBytes(Archived("mvx.log.20000101_000000"), "other file");
    WriteBytes(Archived("notes.txt"), "x");

    const std::vector<std::wstring> removed = ArchiveLegacyLog(archive, legacy);
    // The same-name archive is overwritten, not reported as removed. Names with another prefix or
    // without a date suffix are left alone.
    EXPECT_EQ(removed, (std::vector<std::wstring>{logs.wfile(L"backup/mv.log.20231205_093012")}));
    EXPECT_FALSE(fs::exists(logs.file("mv.log")));
    EXPECT_EQ(testing_support::ReadBytes(Archived("mv.log.20240105_093012")), "log\r\n");
    EXPECT_TRUE(fs::exists(Archived("mv.log.20231207_093012")));
    EXPECT_TRUE(fs::exists(Archived("mvx.log.20000101_000000")));
    EXPECT_TRUE(fs::exists(Archived("notes.txt")));
}

TEST_F(LegacyLog, WithoutALegacyLogNothingMovesAndNoDatedArchiveGoes)
{
    WriteBytes(Archived("mv.log.20000101_000000"), "x");
    WriteBytes(Archived("mv.log.bak"), "x");
    // Without a legacy log to move, nothing is pruned, not even a very old dated archive.
    EXPECT_TRUE(ArchiveLegacyLog(archive, legacy).empty());
    EXPECT_TRUE(fs::exists(Archived("mv.log.20000101_000000")));
    EXPECT_TRUE(fs::exists(Archived("mv.log.bak")));
}

TEST_F(LegacyLog, AStartUpRemovesAnOldLegacyLogBeforeArchiving)
{
    // Last written more than 30 days ago, mv.log falls under the log clean-up first.
    Touch(logs.file("mv.log"), std::chrono::file_clock::from_sys(kWritten));
    const VFileName folder(logs.wpath());
    // mv.log is past the thirty-day cut, so this call deletes it and ArchiveLegacyLog then has
    // nothing to move or prune.
    std::vector<std::wstring> removed = RemoveOldLogs(folder, L"mv");
    const std::vector<std::wstring> archived = ArchiveLegacyLog(archive, legacy);
    removed.insert(removed.end(), archived.begin(), archived.end());
    EXPECT_EQ(removed, (std::vector<std::wstring>{logs.wfile(L"mv.log")}));
    EXPECT_TRUE(fs::is_empty(logs.file("backup")));
}

}  // namespace

}  // namespace logcleanup_test
