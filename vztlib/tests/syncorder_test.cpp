// A power cut keeps only what was synced, in any order: the data file must
// put a block on the disk before the mark that deletes what it replaces, and
// a closed or new file must be on the disk. The platform layer records every
// write and sync, and these tests check their order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "blockfile_support.h"
#include "platform/fileevents.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace syncorder_test {

using namespace blockfile_support;
using platform::FileEvent;
using platform::FileEventRecord;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

bool IsSync(const FileEventRecord& e)
{
    return e.event == FileEvent::Sync || e.event == FileEvent::SyncData;
}

// A mark: the four bytes of a block's type written in place.
bool IsMark(const FileEventRecord& e)
{
    return e.event == FileEvent::Write && e.length == 4;
}

// Every mark comes after a sync of its file that follows the last append or
// cut of that file. Returns the number of marks checked.
size_t ExpectSyncBeforeEveryMark(const std::vector<FileEventRecord>& events)
{
    size_t marks = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (!IsMark(events[i]))
            continue;
        ++marks;
        for (size_t j = i; j-- > 0;) {
            const auto& e = events[j];
            if (e.fd != events[i].fd)
                continue;
            if (IsSync(e))
                break;
            EXPECT_FALSE(e.event == FileEvent::Append || e.event == FileEvent::Resize)
                << "event " << j << " reaches the disk after the mark " << i << " at " << events[i].offset;
        }
    }
    return marks;
}

bool Write(VBaseDataFile& f, uint32_t type, const std::string& bytes)
{
    VDataBlock b;
    uint64_t pos = 0;
    return b.Allocate(static_cast<int>(type), VDataElementType::Untyped, bytes.size(), 0, 0, 0, false, false) &&
           b.Write(bytes.data(), bytes.size(), pos) && WriteDataBlock(b, f);
}

size_t CountOf(const std::vector<FileEventRecord>& events, FileEvent event)
{
    size_t n = 0;
    for (const auto& e : events)
        n += e.event == event ? 1 : 0;
    return n;
}

}  // namespace

TEST(SyncOrder, NewFileIsSyncedWithItsFolderBeforeAnyBlock)
{
    TempDir dir;
    platform::FileEventRecorder recorder;
    VBaseDataFile f;
    f.Open(dir.wfile(L"new.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(Write(f, 1, "first"));
    const auto events = recorder.Events();
    size_t sync = events.size(), folder = events.size(), append = events.size();
    for (size_t i = events.size(); i-- > 0;) {
        if (events[i].event == FileEvent::Sync)
            sync = i;
        if (events[i].event == FileEvent::SyncFolder)
            folder = i;
        if (events[i].event == FileEvent::Append)
            append = i;
    }
    EXPECT_LT(sync, append);
    EXPECT_LT(folder, append);
}

TEST(SyncOrder, OneSyncPerReplacementBeforeItsMark)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    platform::FileEventRecorder recorder;
    // New types only: nothing is replaced, nothing needs a sync.
    for (uint32_t type = 1; type <= 5; ++type)
        ASSERT_TRUE(Write(f, type, std::string(100 + type, static_cast<char>('a' + type))));
    EXPECT_EQ(recorder.Count(FileEvent::SyncData), 0u);
    // Three replacements, each of a block in the middle of the file.
    for (uint32_t type : {2u, 3u, 2u})
        ASSERT_TRUE(Write(f, type, std::string(300, static_cast<char>('A' + type))));
    // The a-priori way: a block of a new type written, then another type deleted.
    ASSERT_TRUE(Write(f, 10, "new form"));
    f.DeleteBlock(f.FindBlock(4, 0));
    const auto events = recorder.Events();
    EXPECT_EQ(ExpectSyncBeforeEveryMark(events), 4u);
    EXPECT_EQ(CountOf(events, FileEvent::SyncData), 4u);
    EXPECT_EQ(CountOf(events, FileEvent::Append), 9u);
}

TEST(SyncOrder, DeletingAfterSeveralAppendsSyncsOnce)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(Write(f, 1, "old"));
    ASSERT_TRUE(Write(f, 2, "kept"));
    platform::FileEventRecorder recorder;
    for (uint32_t type = 3; type <= 6; ++type)
        ASSERT_TRUE(Write(f, type, "more"));
    f.DeleteBlock(f.FindBlock(1, 0));
    f.DeleteBlock(f.FindBlock(2, 0));
    const auto events = recorder.Events();
    EXPECT_EQ(ExpectSyncBeforeEveryMark(events), 2u);
    EXPECT_EQ(CountOf(events, FileEvent::SyncData), 1u);
}

TEST(SyncOrder, CloseSyncsTheFile)
{
    struct Case {
        const char* name;
        bool replace;  // a replaced block makes Close write the file anew
    };
    for (const Case& c : {Case{"nothing to compact", false}, Case{"written anew", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::wstring path = dir.wfile(L"ride.vzt");
        VBaseDataFile f;
        f.Open(path, VBaseDataFile::Create);
        ASSERT_TRUE(Write(f, 1, "one"));
        ASSERT_TRUE(Write(f, 2, "two"));
        if (c.replace) {
            ASSERT_TRUE(Write(f, 1, "one again"));
        }
        platform::FileEventRecorder recorder;
        f.Close();
        const auto events = recorder.Events();
        ASSERT_FALSE(events.empty());
        size_t lastWrite = 0, lastSync = 0;
        bool synced = false;
        size_t clearedAt = events.size();
        for (size_t i = 0; i < events.size(); ++i) {
            const bool clearsSyncedEnd = events[i].event == FileEvent::Write &&
                                         events[i].offset == kDataFileSyncedEndOffset && events[i].length == 8;
            if (clearsSyncedEnd)
                clearedAt = i;
            if (events[i].event == FileEvent::Write || events[i].event == FileEvent::Append)
                lastWrite = i;
            if (events[i].event == FileEvent::Sync)
                synced = true;
            if (IsSync(events[i]))
                lastSync = i;
        }
        ASSERT_TRUE(synced);
        // Every write on the disk when Close returns, the cleared synced
        // length too; that one only after a sync of the blocks before it:
        // should it be lost, the next open only checks blocks that are whole.
        EXPECT_GT(lastSync, lastWrite);
        if (!c.replace) {
            ASSERT_LT(clearedAt, events.size());
            bool syncedBefore = false;
            for (size_t i = 0; i < clearedAt; ++i)
                syncedBefore = syncedBefore || IsSync(events[i]);
            EXPECT_TRUE(syncedBefore);
        }
        EXPECT_EQ(recorder.Count(FileEvent::SyncFolder), c.replace ? 1u : 0u);
    }
}

TEST(SyncOrder, MarkAndLengthBeforeACutAndTheCutBeforeItsSpaceIsWrittenAgain)
{
    // The newest version of type 1 is the last block: deleting it cuts the
    // file. The mark on the version before must be on the disk first (else
    // that version is current again), and the synced length is lowered to
    // the cut, on the disk, before the cut; the next block, appended where
    // the cut was, waits for the cut.
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(Write(f, 1, "one"));
    ASSERT_TRUE(Write(f, 2, "two"));
    ASSERT_TRUE(Write(f, 1, "one again"));
    const uint64_t cutAt = f.GetBlockEntry(f.FindBlock(1, 0)).offset;
    platform::FileEventRecorder recorder;
    f.DeleteBlock(f.FindBlock(1, 0));
    ASSERT_TRUE(Write(f, 3, "three"));
    const auto events = recorder.Events();
    size_t cut = events.size(), lowered = events.size(), append = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        if (e.event == FileEvent::Resize)
            cut = i;
        if (e.event == FileEvent::Write && e.offset == kDataFileSyncedEndOffset && cut == events.size())
            lowered = i;
        if (e.event == FileEvent::Append)
            append = i;
    }
    ASSERT_LT(cut, events.size());
    EXPECT_EQ(events[cut].offset, cutAt);
    ASSERT_LT(lowered, cut);
    ASSERT_LT(append, events.size());
    auto syncBetween = [&](size_t from, size_t to) {
        for (size_t i = from + 1; i < to; ++i)
            if (IsSync(events[i]))
                return true;
        return false;
    };
    EXPECT_TRUE(syncBetween(lowered, cut));
    EXPECT_TRUE(syncBetween(cut, append));
    EXPECT_EQ(f.GetBlockCount(), 2u);
}

TEST(SyncOrder, OpenAfterACrashSyncsBeforeFinishingAReplacement)
{
    // A torn block at the end and a replacement whose mark never came: the
    // newer block (its replacement offset names the older) may be in the
    // page cache only, and must reach the disk before the older is marked.
    TempDir dir;
    const std::string path = dir.file("crashed.vzt");
    const uint64_t olderOffset = kDataFileHeaderSize;
    std::string newer = RawBlock(7, "newer");
    vzt_bytes::StoreU64(newer.data() + block_header::Replaces, olderOffset);
    std::string torn = RawBlock(8, std::string(50, 't')).substr(0, 100);
    WriteBytes(path, FileHeader() + RawBlock(7, "older") + newer + torn);

    platform::FileEventRecorder recorder;
    VBaseDataFile f;
    f.Open(dir.wfile(L"crashed.vzt"), VBaseDataFile::ReadWrite);
    const auto events = recorder.Events();
    EXPECT_EQ(ExpectSyncBeforeEveryMark(events), 1u);
    EXPECT_EQ(CountOf(events, FileEvent::Resize), 1u);
    ASSERT_EQ(f.GetBlockCount(), 1u);
    EXPECT_EQ(LoadPayload(f, 0), "newer");
}

}  // namespace syncorder_test
