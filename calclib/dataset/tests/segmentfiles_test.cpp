/*
 * Checks the on-disk handling of recorded ride segments, one folder per segment index named after
 * the process id. The tests cover folder and stream naming, listing with and without the finalized
 * flag, and round trips of the ride descriptor and id file with defaults when those are missing.
 * They also cover local standard time conversion across time zones and the removal of a segment
 * folder. Removal must take nested folders and hidden files, delete the save mark last, and log
 * and leave a folder it cannot empty. Segment folders are removed before and after each test, so
 * no test sees another's segments.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/scopedenv.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "platform/process.h"

namespace segmentfiles_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Paths are built from the UTF-8 form of the wide string.
fs::path P(const std::wstring& w) { return fs::path(WStringToUtf8(w)); }

class SegmentFiles : public ::testing::Test {
protected:
    void SetUp() override { RemoveSegmentFolders(); }
    void TearDown() override { RemoveSegmentFolders(); }

    void MakeSegment(uint64_t index, bool finalized)
    {
        fs::create_directories(P(GetSegmentFolder(index)));
        // A segment counts as finalized when its folder holds the empty `flag_finalized` stream.
        if (finalized)
            WriteStreamBytes(GetSegmentFolder(index), L"flag_finalized", "");
    }
};

}  // namespace

TEST_F(SegmentFiles, NamesAndListing)
{
    const std::wstring pid = std::to_wstring(platform::ProcessId());
    EXPECT_EQ(GetSegmentFolderName(4712, 0), L"mv.4712.0");
    const std::wstring folder = GetSegmentFolder(3);
    // Folder names take the form `mv.<pid>.<index>`, using this process's id.
    EXPECT_EQ(P(folder).filename().string(), "mv." + WStringToUtf8(pid) + ".3");
    // Stream and segment file names get `.tmp` appended inside the folder.
    EXPECT_EQ(GetStreamFileName(3, L"absCoord").GetPath(), folder + L"/absCoord.tmp");
    EXPECT_EQ(GetSegmentFileName(folder + L"/", L"descr").GetPath(), folder + L"/descr.tmp");

    MakeSegment(0, true);
    MakeSegment(1, false);
    MakeSegment(2, true);
    MakeSegment(1000, true);  // beyond the listed range
    // Listing with `true` keeps only finalized segments; index 1000 is never listed, while 999 is.
    EXPECT_EQ(ListSegments(true), (std::vector<uint64_t>{0, 2}));
    EXPECT_EQ(ListSegments(false), (std::vector<uint64_t>{0, 1, 2}));
    MakeSegment(999, false);  // the last index listed
    EXPECT_EQ(ListSegments(false), (std::vector<uint64_t>{0, 1, 2, 999}));
}

TEST_F(SegmentFiles, DescriptorAndIdentityRoundTrip)
{
    // The descriptor is written under the Moscow time zone, and its times still come back equal.
    ScopedEnv tz("TZ", "Europe/Moscow");
    MakeSegment(0, false);
    VRideDescriptor d;
    d.fileTime = 1700000000;
    d.rideTime = 1699990000;
    d.source = L"сеть \"A\"";
    d.dfxPath = L"/a/b.dfx";
    d.chief = L"Иванов";
    d.road = L"17";
    d.directionType = 3;
    d.typeOfTrail = 2;
    d.rideIndex = 7;
    ASSERT_TRUE(WriteRideDescriptor(0, d));
    const VRideDescriptor r = ReadRideDescriptor(0);
    EXPECT_EQ(r.fileTime, d.fileTime);
    EXPECT_EQ(r.rideTime, d.rideTime);
    EXPECT_EQ(r.source, d.source);
    EXPECT_EQ(r.dfxPath, d.dfxPath);
    EXPECT_EQ(r.chief, d.chief);
    EXPECT_EQ(r.road, d.road);
    EXPECT_EQ(r.directionType, 3);
    EXPECT_EQ(r.typeOfTrail, 2);
    EXPECT_EQ(r.rideIndex, 7);

    VHostInfo ids;
    ids.hostId = L"m1";
    ids.guid = L"g-1";
    ids.fragment = L"f2";
    LogCapture log;
    // Segment 4's folder does not exist: the write fails and says so.
    EXPECT_FALSE(WriteRideIdFile(ids, 4));
    // The failed write logs an error naming `ids.tmp`, and reading that missing id file gives an
    // empty guid.
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"ids.tmp"));
    EXPECT_EQ(ReadRideIdFile(4).guid, L"");
    ASSERT_TRUE(WriteRideIdFile(ids, 0));
    // The log line names the three ids and the ride index, which is 0 for segment 0.
    EXPECT_TRUE(log.Has(L"Сохранён ID: m1 : g-1 : f2; ride_index = 0"));
    const VHostInfo back = ReadRideIdFile(0);
    EXPECT_EQ(back.hostId, L"m1");
    EXPECT_EQ(back.guid, L"g-1");
    EXPECT_EQ(back.fragment, L"f2");
}

TEST_F(SegmentFiles, MissingDescriptorAndKeysGiveDefaults)
{
    MakeSegment(0, false);
    const VRideDescriptor none = ReadRideDescriptor(0);
    // With no descriptor file, both times read back below 1, the strings are empty and the index
    // is 0.
    EXPECT_LT(none.fileTime, 1);
    EXPECT_LT(none.rideTime, 1);
    EXPECT_EQ(none.source, L"");
    EXPECT_EQ(none.rideIndex, 0);
    VHostInfo ids = ReadRideIdFile(0);
    EXPECT_EQ(ids.hostId, L"");
    EXPECT_EQ(ids.fragment, L"");
}

// Times are written and read as local standard time: a summer count in a
// zone with daylight saving comes back unchanged, and so does a winter one.
TEST_F(SegmentFiles, TimesRoundTripInZonesWithAndWithoutDaylightSaving)
{
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Europe/Moscow"}) {
        ScopedEnv tz("TZ", zone);
        for (const time64_t t : {time64_t{1688000000} /* July */, time64_t{1702000000} /* December */}) {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(t));
            // Each count converted to local standard time and back must give the same seconds,
            // whether in July or December.
            const VTime v = LocalStandardTime(t);
            EXPECT_EQ(v.ToTimeT(), t);
            EXPECT_EQ(LocalStandardSeconds(v), t);
        }
    }
    ScopedEnv tz("TZ", "Europe/Berlin");
    // 2023-06-29 00:53:20 UTC: 02:53:20 summer time, 01:53:20 standard time.
    const VTime summer = LocalStandardTime(1688000000);
    EXPECT_EQ(summer.hour, 1);
    EXPECT_EQ(summer.minute, 53);
    EXPECT_EQ(summer.day, 29);
    EXPECT_EQ(summer.dayOfWeek, 4);
    // A negative count gives an empty time.
    EXPECT_TRUE(LocalStandardTime(-5).IsEmpty());
}

TEST_F(SegmentFiles, DeleteRemovesNestedFoldersAndHiddenFiles)
{
    MakeSegment(0, true);
    const std::wstring folder = GetSegmentFolder(0);
    fs::create_directories(P(folder + L"/graph/inner"));
    fs::create_directories(P(folder + L"/ppr"));
    // A file whose name starts with a dot must be removed like any other.
    WriteStreamBytes(folder, L".hidden", "x");
    WriteStreamBytes(folder + L"/graph", L"G_1_2", "png");
    WriteStreamBytes(folder + L"/graph/inner", L"deep", "d");
    WriteStreamBytes(folder + L"/ppr", L"p", "p");
    LogCapture log;
    DeleteSegmentFiles(0);
    EXPECT_FALSE(fs::exists(P(folder)));
    EXPECT_EQ(log.Count(VLOG_ERROR, L""), 0u);
    // A missing folder is no error.
    DeleteSegmentFiles(0);
    EXPECT_EQ(log.Count(VLOG_ERROR, L""), 0u);
}

// A save mark outlives every other file of its folder while the folder is
// removed: a removal cut short never leaves part of a saved ride's recording
// without the mark that says the ride is in its file already.
TEST_F(SegmentFiles, SaveMarkIsRemovedLast)
{
    MakeSegment(0, true);
    const std::wstring folder = GetSegmentFolder(0);
    for (int i = 0; i < 30; ++i)
        WriteStreamBytes(folder, L"stream" + std::to_wstring(i), "x");
    // The mark is written between two batches of streams, so it is not the last file created, yet
    // it must be the last one removed.
    ASSERT_TRUE(WriteSegmentSaveMark(folder, VSegmentSaveMark{L"/rides/a.vzt.s.tmp", L"/rides/a.vzt", true}));
    for (int i = 30; i < 60; ++i)
        WriteStreamBytes(folder, L"stream" + std::to_wstring(i), "x");

    // The watch is non-blocking, so once the queued events are read, `read` returns -1 and the
    // loop ends.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, WStringToUtf8(folder).c_str(), IN_DELETE), 0);
    DeleteSegmentFiles(0);
    ASSERT_FALSE(fs::exists(P(folder)));
    std::vector<std::string> removed;
    // The buffer is aligned for `inotify_event`; each event takes its header plus `len` bytes of
    // name, and that sum is the step to the next event.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Folder events are skipped, as is the event sent when the watched folder itself goes,
            // since it lacks `IN_DELETE`.
            if ((e->mask & IN_DELETE) && !(e->mask & IN_ISDIR))
                removed.emplace_back(e->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    close(watch);
    ASSERT_EQ(removed.size(), 62u);  // the streams, the finalized flag, the mark
    // Events arrive in the order of removal, so the last file event must be the save mark.
    EXPECT_EQ(removed.back(), "saving.tmp");
}

TEST_F(SegmentFiles, FolderThatCannotBeEmptiedIsLoggedAndLeft)
{
    // Root ignores folder rights, so the removal would succeed and there would be nothing to test.
    if (geteuid() == 0)
        GTEST_SKIP() << "the rights of a folder do not hold for root";
    MakeSegment(0, true);
    const std::wstring folder = GetSegmentFolder(0);
    WriteStreamBytes(folder, L"speed", "abcd");
    // With only read and exec rights on the folder, its entries cannot be removed.
    fs::permissions(P(folder), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    DeleteSegmentFiles(0);
    // The rights are restored before the checks, so `TearDown` can remove the folder.
    fs::permissions(P(folder), fs::perms::owner_all);
    EXPECT_TRUE(log.Has(L"Ошибка удаления файла " + folder + L"/speed.tmp"));
    EXPECT_TRUE(log.Has(L"Ошибка удаления папки " + folder));
    // The file system's own texts, as one more error record.
    EXPECT_EQ(log.Count(VLOG_ERROR, L""), 3u);
    EXPECT_TRUE(fs::exists(P(folder + L"/speed.tmp")));
}

}  // namespace segmentfiles_test
