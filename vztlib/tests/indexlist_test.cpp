/*
 * Tests the lists that tie values to frame numbers and store them in data file blocks.
 * VOpMarkList, VMagZazorList and VSpalaMarkerList use fixed 8-byte records; VUgonList and
 * VZazorList use keyed data trees, with VUgonList also reading the record form and VZazorList an
 * older per-frame block; VPictureList uses picture records. Helpers create a temporary file, write
 * raw record blocks and find block headers in the closed file's bytes, so tests can check both the
 * stored layout and what Load makes of damaged or out-of-range input. Load takes a frame count
 * that drops record-form items at or past it and reports its outcome through GetStatus. Add or
 * FromFrameValues marks a list loaded, and Save refuses a list that is neither loaded nor added
 * to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/logcapture.h"
#include "blockfile_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"
#include "vztlib/indexlist.h"
#include "vztlib/pictureio.h"

namespace indexlist_test {

using namespace blockfile_support;
using testing_support::TempDir;

namespace {

// The status strings GetStatus returns, each named for the case it stands for.
const std::wstring kNotLoaded = L"Загрузка не производилась";
const std::wstring kBadRecordSize = L"Некорректная версия или размер записи";
const std::wstring kBadRecord = L"Некорректная запись в файле";
const std::wstring kBlockMissing = L"Отсутствует блок данных в файле";

// A fresh data file in a temporary folder.
struct DataFileFixture {
    TempDir dir;
    VBaseDataFile file;
    // The file is created empty, so each fixture starts with no blocks.
    DataFileFixture() { file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create); }
    // Closes and opens the file again, as a later reader would.
    void Reopen()
    {
        file.Close();
        // Reopening read-write lets a test read what was saved and then save again.
        file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::ReadWrite);
    }
    bool Has(int type) const { return file.FindBlock(type, 0) != VBaseDataFile::npos; }
};

// Writes 8-byte records (u32 frame, u32 word) as a list block.
bool WriteRawRecords(VBaseDataFile& f, int type, const std::vector<std::pair<uint32_t, uint32_t>>& records,
                     uint64_t recordSize = 8, uint64_t count = UINT64_MAX)
{
    // Records are joined as given, so the payload is 8 bytes per pair even when recordSize or
    // count claim otherwise. This lets tests build blocks whose header disagrees with their bytes.
    std::string bytes;
    for (auto [frame, word] : records) {
        std::string r(8, '\0');
        PutU32(r, 0, frame);
        PutU32(r, 4, word);
        bytes += r;
    }
    VDataBlock b;
    // count defaults to UINT64_MAX, which means the true number of pairs; any other value goes
    // into the header's record count unchanged.
    if (!b.Allocate(type, VDataElementType::Untyped, bytes.size(), count == UINT64_MAX ? records.size() : count,
                    recordSize, 1, false, false))
        return false;
    uint64_t pos = 0;
    b.Write(bytes.data(), bytes.size(), pos);
    return WriteDataBlock(b, f);
}

std::string BlockHeader(const std::string& path, int type)
{
    // The header of the last block of the type in the closed file's bytes.
    const std::string bytes = testing_support::ReadBytes(path);
    // Blocks follow the 1088-byte file header back to back. Each has a 128-byte header whose
    // offset 4 gives the payload size and offset 8 the type. So after a first block with a 24-byte
    // payload, the next starts at 1088 + 128 + 24 = 1240.
    size_t at = 1088, found = std::string::npos;
    while (at + 128 <= bytes.size()) {
        // found is overwritten on each match, so the last block of the type wins; an empty string
        // means there is none.
        if (GetU32(bytes, at + 8) == static_cast<uint32_t>(type))
            found = at;
        at += 128 + GetU32(bytes, at + 4);
    }
    return found == std::string::npos ? std::string() : bytes.substr(found, 128);
}

VOpMark Mark(uint64_t frame, std::initializer_list<int> set)
{
    // The mark has the given frame, the listed flag positions set and all others clear.
    VOpMark m;
    m.index = frame;
    for (int i : set)
        m.flags[i] = true;
    return m;
}

TEST(IndexList, OperatorMarksRoundTripAsRecords)
{
    DataFileFixture f;
    VOpMarkList list;
    EXPECT_FALSE(list.IsLoaded());
    EXPECT_EQ(list.GetStatus(), kNotLoaded);
    EXPECT_EQ(list.GetKadrCount(), 0u);
    // A list that was never loaded or added to is not saved, and its status is left alone.
    EXPECT_FALSE(list.Save(f.file, 21));  // never loaded
    EXPECT_EQ(list.GetStatus(), kNotLoaded);

    list.Add(Mark(3, {1}));
    list.Add(Mark(10, {0, 5, 14}));
    list.Add(Mark(0x1'0000'0007ull, {2}));  // stored as the low 32 bits
    // Add alone makes the list count as loaded.
    EXPECT_TRUE(list.IsLoaded());
    ASSERT_TRUE(list.Save(f.file, 21));
    EXPECT_EQ(list.GetStatus(), L"");
    f.file.Close();

    const std::string h = BlockHeader(f.dir.file("ride.vzt"), 21);
    ASSERT_EQ(h.size(), 128u);
    EXPECT_EQ(GetU32(h, 12), 0xE0u | 0x1 | 0x2);  // untyped, no value, not compressed
    // Three 8-byte records: count 3 at offset 16, record size 8 at offset 20 and payload size 3 ×
    // 8 = 24 at offset 4.
    EXPECT_EQ(GetU32(h, 16), 3u);
    EXPECT_EQ(GetU32(h, 20), 8u);
    EXPECT_EQ(GetU32(h, 36), 1u);
    EXPECT_EQ(GetU32(h, 4), 24u);

    f.file.Open(f.dir.wfile(L"ride.vzt"), VBaseDataFile::ReadOnly);
    VOpMarkList back;
    // The frame count passed to Load becomes GetKadrCount and bounds which records are kept.
    ASSERT_TRUE(back.Load(f.file, 21, 1000));
    EXPECT_EQ(back.GetStatus(), L"");
    EXPECT_EQ(back.GetKadrCount(), 1000u);
    ASSERT_EQ(back.GetCount(), 3u);
    EXPECT_EQ(back.GetItem(0).index, 3u);
    EXPECT_EQ(back.GetItem(0).flags, Mark(0, {1}).flags);
    EXPECT_EQ(back.GetItem(1).flags, Mark(0, {0, 5, 14}).flags);
    EXPECT_EQ(back.GetItem(2).index, 7u);
    EXPECT_THROW(back.GetItem(3), std::out_of_range);
    // FindIndex returns the list position of the mark at that frame, or -1 when none is there,
    // including frames past the frame count.
    EXPECT_EQ(back.FindIndex(10), 1);
    EXPECT_EQ(back.FindIndex(4), -1);
    EXPECT_EQ(back.FindIndex(2000), -1);
}

TEST(IndexList, EmptyListRemovesItsBlockAndAddMarksLoaded)
{
    DataFileFixture f;
    ASSERT_TRUE(WriteRawRecords(f.file, 21, {{1, 2}}));
    VOpMarkList list;
    ASSERT_TRUE(list.Load(f.file, 21, 10));
    // GetItems gives direct access, so clearing it empties the list while it stays loaded.
    list.GetItems().clear();
    // Saving an empty loaded list removes the block rather than writing an empty one.
    ASSERT_TRUE(list.Save(f.file, 21));
    EXPECT_FALSE(f.Has(21));
    EXPECT_TRUE(list.Save(f.file, 21));  // nothing to remove: still fine

    // A new two-record block is written, so a real read would have given two items instead of one.
    ASSERT_TRUE(WriteRawRecords(f.file, 21, {{1, 2}, {2, 4}}));
    VOpMarkList added;
    added.Add(Mark(5, {3}));
    EXPECT_TRUE(added.Load(f.file, 21, 10));  // already loaded: reads nothing
    EXPECT_EQ(added.GetCount(), 1u);
}

TEST(IndexList, ButtonsWord)
{
    VOpMark m;
    m.flags[0] = true;
    // SetFromButtons stores the frame and returns whether any flag after the first is set. A zero
    // word sets none, so it returns false.
    EXPECT_FALSE(m.SetFromButtons(0, 42));
    EXPECT_EQ(m.index, 42u);
    EXPECT_TRUE(m.flags[0]);  // the frame word leaves the first flag alone
    VFlags15 expected;
    // The expected flags are what FromFrameWord makes of the same word, with the first flag kept
    // from before.
    expected.FromFrameWord(0x0008);
    expected[0] = true;
    EXPECT_EQ(m.SetFromButtons(0x0008, 43), expected.AnyAfterFirst());
    EXPECT_EQ(m.flags, expected);
}

TEST(IndexList, MagneticGapsAndSleeperMarks)
{
    DataFileFixture f;
    // Each word's two lowest bits become the pair: 3 sets both, 2 only second, 1 only first.
    // 0xFFFFFFFC, whose low two bits are clear, sets neither, so the higher bits are ignored.
    ASSERT_TRUE(WriteRawRecords(f.file, 130, {{1, 3}, {2, 2}, {3, 1}, {4, 0xFFFFFFFC}}));
    VMagZazorList mag;
    ASSERT_TRUE(mag.Load(f.file, 130, 100));
    ASSERT_EQ(mag.GetCount(), 4u);
    EXPECT_TRUE(mag.GetItem(0).first && mag.GetItem(0).second);
    EXPECT_TRUE(!mag.GetItem(1).first && mag.GetItem(1).second);
    EXPECT_TRUE(mag.GetItem(2).first && !mag.GetItem(2).second);
    EXPECT_TRUE(!mag.GetItem(3).first && !mag.GetItem(3).second);
    // Saving after Load writes the pairs back for the reopened file to read.
    ASSERT_TRUE(mag.Save(f.file, 130));

    VSpalaMarkerList spala;
    // -5 comes back as -5 below, so the stored word keeps the sign.
    spala.Add({7, -5});
    spala.Add({9, 123456});
    ASSERT_TRUE(spala.Save(f.file, 159));
    f.Reopen();

    VMagZazorList mag2;
    ASSERT_TRUE(mag2.Load(f.file, 130, 100));
    ASSERT_EQ(mag2.GetCount(), 4u);
    EXPECT_TRUE(mag2.GetItem(0).first && mag2.GetItem(0).second);
    EXPECT_TRUE(!mag2.GetItem(3).first && !mag2.GetItem(3).second);
    VSpalaMarkerList spala2;
    ASSERT_TRUE(spala2.Load(f.file, 159, 10));
    ASSERT_EQ(spala2.GetCount(), 2u);
    EXPECT_EQ(spala2.GetItem(0).value, -5);
    EXPECT_EQ(spala2.GetItem(1).index, 9u);
    EXPECT_EQ(spala2.GetItem(1).value, 123456);
}

TEST(IndexList, RecordsAtOrPastTheFrameCountAreDropped)
{
    DataFileFixture f;
    // With 100 frames, 99 is the last valid frame. Frames 100 and 0xFFFFFFFF are at or past the
    // count and are dropped without failing the load.
    ASSERT_TRUE(WriteRawRecords(f.file, 159, {{99, 1}, {100, 2}, {0xFFFFFFFF, 3}}));
    VSpalaMarkerList list;
    ASSERT_TRUE(list.Load(f.file, 159, 100));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0).index, 99u);
}

TEST(IndexList, MalformedRecordBlocksFailCleanly)
{
    struct Case {
        const char* what;
        uint64_t recordSize;
        uint64_t count;
        size_t records;
    };
    // Each case writes a record-form block whose header contradicts its bytes: 4-byte records, 3 ×
    // 8 = 24 bytes claimed against 16, a count far beyond the bytes, or a zero count over 8 bytes.
    const Case cases[] = {
        {"record size 4", 4, 2, 2},
        {"size is not 8 x count", 8, 3, 2},
        {"count past the bytes", 8, 0xFFFFFFFF, 2},
        {"no records", 8, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataFileFixture f;
        std::vector<std::pair<uint32_t, uint32_t>> records(c.records, {1, 1});
        if (c.records == 0) {
            // An 8-byte block whose header claims no record.
            ASSERT_TRUE(WriteRawRecords(f.file, 21, {{1, 1}}, 8, 0));
        } else {
            ASSERT_TRUE(WriteRawRecords(f.file, 21, records, c.recordSize, c.count));
        }
        VOpMarkList list;
        EXPECT_FALSE(list.Load(f.file, 21, 100));
        // All these cases give the record-size status and leave the list unloaded and empty.
        EXPECT_EQ(list.GetStatus(), kBadRecordSize);
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_EQ(list.GetCount(), 0u);
    }

    DataFileFixture f;
    VOpMarkList missing;
    // A file with no block of the type gives the missing-block status instead.
    EXPECT_FALSE(missing.Load(f.file, 21, 100));
    EXPECT_EQ(missing.GetStatus(), kBlockMissing);
}

TEST(IndexList, CreepListsWriteTreesAndReadBothForms)
{
    DataFileFixture f;
    VUgonList list;
    // An empty list that was never loaded is not saved.
    EXPECT_FALSE(list.Save(f.file, 19));
    list.Add({5, 1.25f, false});
    list.Add({8, -3.5f, true});
    ASSERT_TRUE(list.Save(f.file, 19));
    EXPECT_EQ(list.GetStatus(), L"");

    // Form 2: keys in insertion order, no frame count, corrupt as an integer.
    VDataTree tree;
    // The list was saved in the tree form, although the same class also reads 8-byte records
    // below.
    ASSERT_TRUE(ReadDataTreeFromFile(tree, f.file, 19));
    std::vector<std::wstring> names;
    for (const auto& [name, v] : tree)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"0.index", L"0.value", L"0.corrupt", L"1.index", L"1.value",
                                                 L"1.corrupt", L"recCount"}));
    EXPECT_EQ(tree.GetChild(L"1.corrupt").type, VDataValue::Int64);
    // The float value is widened to a double in the tree.
    EXPECT_EQ(tree.GetChild(L"1.value").type, VDataValue::Double);

    // Block 20 holds a list as 8-byte records whose second word carries the float's bits.
    ASSERT_TRUE(WriteRawRecords(f.file, 20, {{2, 0x3FC00000}, {50, 0x40000000}}));  // 1.5, 2.0
    f.Reopen();

    VUgonList fromTree;
    ASSERT_TRUE(fromTree.Load(f.file, 19, 6));  // tree items are never dropped
    ASSERT_EQ(fromTree.GetCount(), 2u);
    // The tree holds no frame count, so GetKadrCount is the one passed to Load.
    EXPECT_EQ(fromTree.GetKadrCount(), 6u);
    EXPECT_EQ(fromTree.GetItem(1).index, 8u);
    EXPECT_EQ(fromTree.GetItem(1).value, -3.5f);
    EXPECT_TRUE(fromTree.GetItem(1).corrupt);
    EXPECT_FALSE(fromTree.GetItem(0).corrupt);

    VUgonList fromRecords;
    ASSERT_TRUE(fromRecords.Load(f.file, 20, 10));
    // Only frame 2 survives: frame 50 is past the frame count of 10, and record-form items past it
    // are dropped.
    ASSERT_EQ(fromRecords.GetCount(), 1u);
    EXPECT_EQ(fromRecords.GetItem(0).index, 2u);
    EXPECT_EQ(fromRecords.GetItem(0).value, 1.5f);

    // Emptied and saved: the block goes.
    fromTree.GetItems().clear();
    ASSERT_TRUE(fromTree.Save(f.file, 19));
    EXPECT_FALSE(f.Has(19));
}

TEST(IndexList, TreeItemsWithoutAFrameIndexAreSkipped)
{
    DataFileFixture f;
    VDataTree tree;
    // Only indexes from 0 to 4294967295 fit a frame. -1, 2^40 and INT64_MAX are skipped, while
    // 4294967295 is kept even past the frame count of 10.
    const int64_t indexes[] = {5, -1, int64_t(1) << 40, INT64_MAX, 4294967295};
    for (size_t i = 0; i < std::size(indexes); ++i) {
        tree.SetInt64(std::to_wstring(i) + L".index", indexes[i]);
        tree.SetDouble(std::to_wstring(i) + L".value", 2.0);
    }
    // recCount equals the number of items; the damaged-count test below shows that a count that
    // differs is rejected.
    tree.SetRecCount(std::size(indexes));
    ASSERT_TRUE(WriteDataTreeToFile(tree, f.file, 19));
    // The same tree serves both lists, each under its own block type.
    ASSERT_TRUE(WriteDataTreeToFile(tree, f.file, 113));
    VUgonList ugon;
    ASSERT_TRUE(ugon.Load(f.file, 19, 10));
    VZazorList zazor;
    ASSERT_TRUE(zazor.Load(f.file, 113));
    ASSERT_EQ(ugon.GetCount(), 2u);
    EXPECT_EQ(ugon.GetItem(0).index, 5u);
    EXPECT_EQ(ugon.GetItem(1).index, 4294967295u);
    ASSERT_EQ(zazor.GetCount(), 2u);
    EXPECT_EQ(zazor.GetItem(0).index, 5u);
    EXPECT_EQ(zazor.GetItem(1).index, 4294967295u);
}

TEST(IndexList, TreeFormsWithDamagedCountsFailCleanly)
{
    // A negative count, a count of 2^40, and a count of 50 for a tree with a single item each make
    // the load fail as a bad record.
    for (int64_t count : {int64_t(-1), int64_t(1) << 40, int64_t(50)}) {
        SCOPED_TRACE(count);
        DataFileFixture f;
        VDataTree tree;
        tree.SetInt64(L"0.index", 1);
        tree.SetDouble(L"0.value", 2.0);
        tree.SetRecCount(count);
        ASSERT_TRUE(WriteDataTreeToFile(tree, f.file, 19));
        ASSERT_TRUE(WriteDataTreeToFile(tree, f.file, 113));
        VUgonList ugon;
        EXPECT_FALSE(ugon.Load(f.file, 19, 10));
        EXPECT_EQ(ugon.GetStatus(), kBadRecord);
        // A failed load leaves the list empty.
        EXPECT_EQ(ugon.GetCount(), 0u);
        VZazorList zazor;
        EXPECT_FALSE(zazor.Load(f.file, 113));
        EXPECT_EQ(zazor.GetStatus(), kBadRecord);
        EXPECT_EQ(zazor.GetCount(), 0u);
        EXPECT_FALSE(zazor.IsLoaded());
    }
    // A tree block cut short.
    DataFileFixture f;
    VDataTree tree;
    tree.SetString(L"0.index", L"x");
    tree.SetRecCount(1);
    VDataBlock good;
    ASSERT_TRUE(StoreDataTreeToBlock(tree, good, 113));
    VDataBlock cut;
    // cut copies all but the last three payload bytes of a valid tree block, so the tree cannot be
    // read to its end.
    ASSERT_TRUE(cut.Allocate(113, VDataElementType::Untyped, good.GetSize() - 3, 2, 0, 0, true, false));
    uint64_t pos = 0;
    ASSERT_TRUE(cut.Write(good.GetPayload(), good.GetSize() - 3, pos));
    ASSERT_TRUE(WriteDataBlock(cut, f.file));
    VZazorList zazor;
    EXPECT_FALSE(zazor.Load(f.file, 113));
    EXPECT_EQ(zazor.GetStatus(), kBadRecord);
}

TEST(IndexList, RailGapsRoundTripAsTree)
{
    DataFileFixture f;
    VZazorList list;
    EXPECT_FALSE(list.Save(f.file, 113));
    EXPECT_EQ(list.GetStatus(), kNotLoaded);  // unchanged
    list.Add({4, 12.5f, false});
    list.Add({17, 0.0f, true});
    // The frame count is set by hand because the list was built by Add.
    list.SetKadrCount(40);
    ASSERT_TRUE(list.Save(f.file, 113));

    VDataTree tree;
    ASSERT_TRUE(ReadDataTreeFromFile(tree, f.file, 113));
    // kadrCount is the tree's first key, written before any item.
    EXPECT_EQ(tree.begin()->first, L"kadrCount");
    EXPECT_EQ(tree.GetChild(L"1.corrupt").type, VDataValue::Int64);
    EXPECT_EQ(tree.GetRecCount(), 2);
    f.Reopen();

    VZazorList back;
    ASSERT_TRUE(back.Load(f.file, 113));
    EXPECT_TRUE(back.IsLoaded());
    EXPECT_EQ(back.GetKadrCount(), 40u);
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.GetItem(0).index, 4u);
    EXPECT_EQ(back.GetItem(0).value, 12.5f);
    // IsCorrupt takes a list position. Item 1, at frame 17, is flagged, and position 2, past the
    // end, reads as not corrupt.
    EXPECT_FALSE(back.IsCorrupt(0));
    EXPECT_TRUE(back.IsCorrupt(1));
    EXPECT_FALSE(back.IsCorrupt(2));
    EXPECT_EQ(back.FindIndex(17), 1);
    EXPECT_EQ(back.FindIndex(5), -1);

    // An empty loaded list still writes its tree, and reads back loaded.
    VZazorList empty;
    VParameter none;
    none.Create(0, 0, 0.0f);
    // FromFrameValues on a parameter of zero frames gives a loaded empty list with frame count 0.
    ASSERT_TRUE(empty.FromFrameValues(none));
    // Unlike an empty VUgonList, an empty loaded VZazorList still writes a block.
    ASSERT_TRUE(empty.Save(f.file, 117));
    EXPECT_TRUE(f.Has(117));
    VZazorList emptyBack;
    ASSERT_TRUE(emptyBack.Load(f.file, 117));
    EXPECT_TRUE(emptyBack.IsLoaded());
    EXPECT_EQ(emptyBack.GetCount(), 0u);

    VZazorList missing;
    // Here a missing block leaves the not-loaded status, whereas VOpMarkList reports the
    // missing-block status.
    EXPECT_FALSE(missing.Load(f.file, 205));
    EXPECT_EQ(missing.GetStatus(), kNotLoaded);  // left as it was
}

// The gap and creep lists lay their blocks out without a tree in memory:
// each block holds the very bytes the tree of the same values, set in the
// same order, stored before (files written either way read alike).
TEST(IndexList, KeyedListBlocksAreTheBytesOfTheirTrees)
{
    struct Item {
        uint64_t index;
        float value;
        bool corrupt;
    };
    // Three lists: none, one item, and four items ending at the largest 32-bit frame.
    const std::vector<Item> lists[] = {
        {},
        {{4, 12.5f, false}},
        {{0, 0.0f, true}, {9, 1.0e-3f, false}, {10, -1.0f, true}, {4294967295u, 3.25f, false}},
    };
    for (const std::vector<Item>& items : lists) {
        SCOPED_TRACE(items.size());
        DataFileFixture f;
        VZazorList gaps;
        VUgonList creep;
        for (const Item& i : items) {
            gaps.Add({i.index, i.value, i.corrupt});
            creep.Add({i.index, i.value, i.corrupt});
        }
        gaps.SetKadrCount(123456);
        VParameter none;
        none.Create(0, 0, 0.0f);
        // An empty list must be marked loaded to be saved. FromFrameValues does this and also
        // resets the frame count to 0, hence kadrCount 0 in the expected tree. A non-empty creep
        // list is saved; an empty one is not.
        if (items.empty())
            ASSERT_TRUE(gaps.FromFrameValues(none));
        else
            ASSERT_TRUE(creep.Save(f.file, 19));
        ASSERT_TRUE(gaps.Save(f.file, 113));

        VDataTree gapTree;
        // The expected trees are built key by key in the order the lists write them: kadrCount
        // first (for gaps only), then index, value and corrupt for each item, then recCount.
        gapTree.SetInt64(L"kadrCount", items.empty() ? 0 : 123456);
        VDataTree creepTree;
        for (size_t n = 0; n < items.size(); ++n) {
            for (VDataTree* t : {&gapTree, &creepTree}) {
                t->SetInt64(std::to_wstring(n) + L".index", static_cast<int64_t>(items[n].index));
                t->SetDouble(std::to_wstring(n) + L".value", items[n].value);
                t->SetBool(std::to_wstring(n) + L".corrupt", items[n].corrupt);
            }
        }
        gapTree.SetRecCount(static_cast<int64_t>(items.size()));
        creepTree.SetRecCount(static_cast<int64_t>(items.size()));
        const std::pair<int, const VDataTree*> blocks[] = {{113, &gapTree}, {19, &creepTree}};
        for (const auto& [type, tree] : blocks) {
            SCOPED_TRACE(type);
            if (type == 19 && items.empty()) {
                EXPECT_FALSE(f.Has(19));  // an empty creep list stores no block
                continue;
            }
            VDataBlock expected;
            // StoreDataTreeToBlock gives the reference block; the stored block must match its
            // payload bytes, record count and value.
            ASSERT_TRUE(StoreDataTreeToBlock(*tree, expected, type));
            VDataBlock stored;
            ASSERT_TRUE(stored.Load(f.file, type, false));
            ASSERT_EQ(stored.GetSize(), expected.GetSize());
            EXPECT_EQ(std::memcmp(stored.GetPayload(), expected.GetPayload(), expected.GetSize()), 0);
            EXPECT_EQ(stored.GetRecordCount(), expected.GetRecordCount());
            EXPECT_EQ(stored.GetValue(), expected.GetValue());
            stored.ReleaseFileBlock(f.file, type);
        }
    }
}

TEST(IndexList, RailGapValuesBelowMinusOneAreLoggedAndSkipped)
{
    // CheckZazorValue accepts -1 and throws for anything below it. Its message starts with a fixed
    // text, then the header file name and a colon.
    EXPECT_NO_THROW(CheckZazorValue(-1.0f));
    try {
        CheckZazorValue(-1.5f);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Некорректная величина зазора. indexlist.h:", 0), 0u) << e.what();
    }

    DataFileFixture f;
    VDataTree tree;
    tree.SetInt64(L"kadrCount", 10);
    const float values[] = {3.0f, -1.5f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        tree.SetInt64(VDataTree::MakeListKey(L"", i, L"index"), i + 1);
        tree.SetDouble(VDataTree::MakeListKey(L"", i, L"value"), values[i]);
        tree.SetBool(VDataTree::MakeListKey(L"", i, L"corrupt"), false);
    }
    tree.SetRecCount(3);
    ASSERT_TRUE(WriteDataTreeToFile(tree, f.file, 113));
    // Captures log output from info level while the list loads.
    testing_support::LogCapture logged(VLOG_INFO);
    VZazorList list;
    // The -1.5 item is skipped and logged once, yet the load succeeds, and the -1.0 item at frame
    // 3 is kept.
    ASSERT_TRUE(list.Load(f.file, 113));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0).value, 3.0f);
    EXPECT_EQ(list.GetItem(1).value, -1.0f);
    EXPECT_EQ(list.GetItem(1).index, 3u);
    const auto log = logged.Texts();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(L"Некорректная величина зазора. indexlist.h:", 0), 0u);
}

TEST(IndexList, RailGapsFromFrameValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VParameter p;
    p.Create(9, 0, 0.0f);
    // Trace: frame 0 is -1 and starts nothing; frame 1 starts 0; frame 2 repeats it; frame 3
    // starts 2.5; frame 4 repeats it; frame 5 is -1; frame 6 starts 2.5 again after it; frame 7 is
    // NaN; frame 8 starts 2.5 once more. That gives items at frames 1, 3, 6 and 8.
    const float v[] = {-1, 0, 0, 2.5f, 2.5f, -1, 2.5f, nan, 2.5f};
    for (int i = 0; i < 9; ++i)
        p.GetItem(i) = v[i];
    // Frame 6 is flagged, so the item starting there, at position 2, is corrupt.
    p.SetCorrupt(6, true);
    VZazorList list;
    ASSERT_TRUE(list.FromFrameValues(p));
    EXPECT_TRUE(list.IsLoaded());
    // The frame count is the parameter's length.
    EXPECT_EQ(list.GetKadrCount(), 9u);
    std::vector<std::pair<uint64_t, float>> got;
    for (const auto& z : list.GetItems())
        got.emplace_back(z.index, z.value);
    EXPECT_EQ(got, (std::vector<std::pair<uint64_t, float>>{{1, 0}, {3, 2.5f}, {6, 2.5f}, {8, 2.5f}}));
    EXPECT_TRUE(list.IsCorrupt(2));
    EXPECT_FALSE(list.IsCorrupt(1));

    VZazorList shortFlags;
    auto flags = std::make_shared<VParameterCorrupt>(2);
    // Flags shorter than the values make this call throw out_of_range, unlike the vector<bool>
    // form below.
    EXPECT_THROW(shortFlags.FromFrameValuesWithCorrupt(p, flags), std::out_of_range);
    VZazorList noFlags;
    // A flag set built with no size counts as no flags at all, so no item is corrupt.
    ASSERT_TRUE(noFlags.FromFrameValuesWithCorrupt(p, std::make_shared<VParameterCorrupt>()));
    EXPECT_FALSE(noFlags.IsCorrupt(2));
}

// The plain values with their flags give the list the parameter gives:
// the same items, flags and frame count, a flag vector shorter than the
// values leaving the rest clear.
TEST(IndexList, RailGapsFromPlainValuesAsFromTheParameter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values = {-1, 0, 0, 2.5f, 2.5f, -1, 2.5f, nan, 2.5f, 3, 3, 4};
    // Flag sets of 0, 4 and 12 entries; the parameter gets the same flags, with the missing ones
    // clear.
    const std::vector<std::vector<bool>> flagSets = {
        {}, {false, true, false, true}, std::vector<bool>(values.size(), true),
        {true, false, true, false, true, false, true, false, true, false, true, false}};
    for (const std::vector<bool>& flags : flagSets) {
        SCOPED_TRACE(flags.size());
        VParameter p;
        p.Create(values.size(), 0, 0.0f);
        for (size_t i = 0; i < values.size(); ++i) {
            p.GetItem(i) = values[i];
            p.SetCorrupt(i, i < flags.size() && flags[i]);
        }
        VZazorList fromParameter, fromValues;
        ASSERT_TRUE(fromParameter.FromFrameValues(p));
        ASSERT_TRUE(fromValues.FromFrameValues(values, flags));
        EXPECT_TRUE(fromValues.IsLoaded());
        EXPECT_EQ(fromValues.GetKadrCount(), values.size());
        ASSERT_EQ(fromValues.GetCount(), fromParameter.GetCount());
        // The extra values 3, 3, 4 add items at frames 9 and 11 to the four of the earlier trace.
        ASSERT_EQ(fromValues.GetCount(), 6u);
        for (uint64_t k = 0; k < fromValues.GetCount(); ++k) {
            EXPECT_EQ(fromValues.GetItem(k).index, fromParameter.GetItem(k).index);
            EXPECT_EQ(fromValues.GetItem(k).value, fromParameter.GetItem(k).value);
            EXPECT_EQ(fromValues.GetItem(k).corrupt, fromParameter.GetItem(k).corrupt);
        }
    }
    VZazorList none;
    // No values give a loaded empty list with frame count 0, whatever the flags.
    ASSERT_TRUE(none.FromFrameValues(std::vector<float>(), std::vector<bool>{true}));
    EXPECT_TRUE(none.IsLoaded());
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(none.GetKadrCount(), 0u);
}

TEST(IndexList, RailGapsFromAnOlderPerFrameBlock)
{
    DataFileFixture f;
    VParameter p;
    // Six frames filled with -1, then 7 at frames 2 and 3 and 9 at frame 5. They are saved as an
    // ordinary per-frame parameter under the list's block type.
    p.Create(6, 0, -1.0f);
    p.GetItem(2) = 7.0f;
    p.GetItem(3) = 7.0f;
    p.GetItem(5) = 9.0f;
    ASSERT_TRUE(p.Save(f.file, 113));
    f.Reopen();

    VZazorList list;
    // Load reads the per-frame block as FromFrameValues would: items at frames 2 and 5, and frame
    // count 6.
    ASSERT_TRUE(list.Load(f.file, 113));
    EXPECT_EQ(list.GetKadrCount(), 6u);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0).index, 2u);
    EXPECT_EQ(list.GetItem(1).value, 9.0f);

    auto flags = std::make_shared<VParameterCorrupt>(6);
    // Flagging frame 5 marks the second item, which starts there.
    flags->Set(5, true);
    VZazorList withFlags;
    ASSERT_TRUE(withFlags.LoadWithCorrupt(f.file, 113, flags));
    EXPECT_TRUE(withFlags.IsCorrupt(1));

    VZazorList shortFlags;  // flags of a damaged file, shorter than the values
    EXPECT_FALSE(shortFlags.LoadWithCorrupt(f.file, 113, std::make_shared<VParameterCorrupt>(3)));
    // Three flags for six frames are rejected as a bad record, and the list is left unloaded and
    // empty.
    EXPECT_EQ(shortFlags.GetStatus(), kBadRecord);
    EXPECT_FALSE(shortFlags.IsLoaded());
    EXPECT_EQ(shortFlags.GetCount(), 0u);
}

VPicture MakePicture(int32_t frame, int32_t channel, const std::wstring& name, size_t bytes)
{
    VPicture p;
    p.frameIndex = frame;
    p.channel = channel;
    // Fields follow the frame so the pictures differ; image byte i is i * 7 cut to one byte.
    p.number = frame * 10;
    p.time.year = 2024;
    p.time.month = 5;
    p.time.day = 6;
    p.name = name;
    for (size_t i = 0; i < bytes; ++i)
        p.image.push_back(static_cast<unsigned char>(i * 7));
    return p;
}

TEST(IndexList, PicturesRoundTripWithoutDoubling)
{
    DataFileFixture f;
    VPictureList list;
    // Find returns -1 on an empty list.
    EXPECT_EQ(list.Find(1, 0), -1);
    list.Add(MakePicture(1, 0, L"без данных", 0));
    list.Add(MakePicture(2, 1, L"путь.jpg", 300));
    list.Add(MakePicture(-1, 2, L"", 5));
    // Only pictures with image bytes count. "путь.jpg" is 12 bytes of UTF-8, giving 16 + 8 + 12 +
    // 20 + 8 + 300 = 364, and the unnamed picture gives 16 + 8 + 20 + 8 + 5 = 57; the first
    // picture adds nothing.
    EXPECT_EQ(list.GetBlockSize(), (16 + 8 + 12 + 20 + 8 + 300) + (16 + 8 + 20 + 8 + 5u));
    ASSERT_TRUE(list.Save(f.file, 228));
    f.file.Close();
    const std::string h = BlockHeader(f.dir.file("ride.vzt"), 228);
    EXPECT_EQ(GetU32(h, 16), 2u);  // the picture without bytes is left out
    EXPECT_EQ(GetU32(h, 12), 0xE0u | 0x1);
    EXPECT_EQ(GetU32(h, 36), 1u);
    f.Reopen();

    VPictureList back;
    ASSERT_TRUE(back.Load(f.file, 228));
    ASSERT_EQ(back.GetCount(), 2u);
    // Loaded pictures equal the saved ones field for field, each one position lower because the
    // empty picture was dropped.
    EXPECT_EQ(back.GetItem(0), list.GetItem(1));
    EXPECT_EQ(back.GetItem(1), list.GetItem(2));
    EXPECT_EQ(back.Find(2, 1), 0);
    EXPECT_EQ(back.Find(2, 0), -1);
    EXPECT_EQ(back.Find(0xFFFFFFFFull, 2), 1);  // frame -1 taken as unsigned 32-bit
    EXPECT_EQ(back.Find(UINT64_MAX, 2), -1);

    ASSERT_TRUE(back.Load(f.file, 228));  // a second load does not double the pictures
    EXPECT_EQ(back.GetCount(), 2u);

    // Only pictures without bytes: the block goes.
    VPictureList blank;
    blank.Add(MakePicture(1, 0, L"a", 0));
    // A list of only empty pictures has block size 0, and saving it removes the block.
    EXPECT_EQ(blank.GetBlockSize(), 0u);
    ASSERT_TRUE(blank.Save(f.file, 228));
    EXPECT_FALSE(f.Has(228));
    VPictureList none;
    EXPECT_FALSE(none.Load(f.file, 228));
    EXPECT_EQ(none.GetStatus(), kBlockMissing);
}

TEST(IndexList, DamagedPictureBlocksFailCleanly)
{
    VPictureList source;
    source.Add(MakePicture(1, 0, L"a.jpg", 40));
    source.Add(MakePicture(2, 0, L"b.jpg", 40));
    // Each picture is 16 + 8 + 5 + 20 + 8 + 40 = 97 bytes, so size is 194 and size / 2 marks the
    // end of the first picture.
    const uint64_t size = source.GetBlockSize();
    VDataBlock good;
    ASSERT_TRUE(good.Allocate(228, VDataElementType::Untyped, size, 2, 0, 1, false, false));
    uint64_t pos = 0;
    for (const auto& p : source.GetItems())
        ASSERT_TRUE(WritePictureToBlock(p, good, pos));
    const std::string payload(reinterpret_cast<const char*>(good.GetPayload()), size);

    // Cuts at 3, 20, 107 and 193 bytes. The last two fall inside the second picture, so the first
    // is read before the damage is found.
    for (size_t cut : {size_t(3), size_t(20), size / 2 + 10, size - 1}) {
        SCOPED_TRACE(cut);
        DataFileFixture f;
        VDataBlock b;
        ASSERT_TRUE(b.Allocate(228, VDataElementType::Untyped, cut, 2, 0, 1, false, false));
        uint64_t p = 0;
        ASSERT_TRUE(b.Write(payload.data(), cut, p));
        ASSERT_TRUE(WriteDataBlock(b, f.file));
        VPictureList list;
        EXPECT_FALSE(list.Load(f.file, 228));
        EXPECT_EQ(list.GetStatus(), kBadRecord);
        EXPECT_EQ(list.GetCount(), cut > size / 2 ? 1u : 0u);  // pictures before the damage stay
    }
    // A huge record count over two records.
    DataFileFixture f;
    VDataBlock b;
    // The header claims 0xFFFFFFFF records over two whole ones; both are read and kept, yet the
    // load still reports failure.
    ASSERT_TRUE(b.Allocate(228, VDataElementType::Untyped, size, 0xFFFFFFFF, 0, 1, false, false));
    uint64_t p = 0;
    ASSERT_TRUE(b.Write(payload.data(), size, p));
    ASSERT_TRUE(WriteDataBlock(b, f.file));
    VPictureList list;
    EXPECT_FALSE(list.Load(f.file, 228));
    EXPECT_EQ(list.GetCount(), 2u);
}

}  // namespace

}  // namespace indexlist_test
