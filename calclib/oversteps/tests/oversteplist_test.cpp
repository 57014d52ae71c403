/*
 * Checks how VOverstepList saves deviations to a data-file block and loads them back, in a keyed
 * VDataTree form and in a form of fixed-size VOverstepRecord records. The fixture opens a fresh
 * file in a temporary directory. Saved adds deviations and saves them to block kBlock, Loaded
 * reads that block back with frame count 77, and WriteTree and WriteRecords put hand-made blocks
 * in place for the loader. The tests cover the key round trip, hash recomputation, dropping
 * repeated records, load order, refused and damaged blocks, and the exact stored bytes, and they
 * time a large save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/oversteps/oversteplist.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"

namespace oversteplist_test {

using testing_support::FullStoredDeviation;
using testing_support::StoredDeviation;
using testing_support::TempDir;

// Every test uses this block number; the damaged-block warning quotes it as 210.
constexpr int kBlock = 210;

// Type 9, degree 2, with begin and end one either side of coord.
VOverstepData At(double coord, double value = 10)
{
    VOverstepData d;
    d.begin = coord - 1;
    d.end = coord + 1;
    d.coord = coord;
    d.type = 9;
    d.degree = 2;
    d.value = value;
    return d;
}

class OverstepListFile : public ::testing::Test {
protected:
    void SetUp() override { file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create); }

    VOverstepList Saved(const std::vector<VOverstepAnalysisPtr>& oversteps)
    {
        VOverstepList list;
        for (const auto& o : oversteps)
            list.Add(o);
        // EXPECT rather than ASSERT, so that a failed save prints the status and still returns the
        // list.
        EXPECT_TRUE(list.Save(file, kBlock)) << list.GetStatus();
        return list;
    }

    VOverstepList Loaded()
    {
        VOverstepList list;
        // Loaded always passes frame count 77, which the round trip checks.
        EXPECT_TRUE(list.Load(file, kBlock, 77)) << list.GetStatus();
        return list;
    }

    void WriteTree(const VDataTree& tree) { ASSERT_TRUE(WriteDataTreeToFile(tree, file, kBlock)); }

    // The declared record size and count are given apart from the payload, which holds
    // records.size() records whatever count says. This lets malformed record blocks be built on
    // purpose.
    void WriteRecords(const std::vector<VOverstepRecord>& records, uint64_t recordSize, uint64_t count)
    {
        VDataBlock block;
        ASSERT_TRUE(block.Allocate(kBlock, VDataElementType::Untyped, records.size() * VOverstepRecord::Size, count,
                                   recordSize, 0, false, false));
        for (size_t i = 0; i < records.size(); ++i)
            std::memcpy(block.GetWritablePayload() + i * VOverstepRecord::Size, records[i].bytes.data(),
                        VOverstepRecord::Size);
        ASSERT_TRUE(WriteDataBlock(block, file));
    }

    TempDir dir;
    VBaseDataFile file;
};

// Three deviations (excluded with a reason, excluded without one, one with
// GNSS, odometer counts and three speed sets) come back with every key.
TEST_F(OverstepListFile, KeepsEveryKeyOfEveryDeviation)
{
    // The deviation at 1234.6 carries an exclusion reason.
    auto withReason = FullStoredDeviation(1234.6);
    VOverstepData d = At(2000);
    d.excluded = true;
    auto withoutReason = StoredDeviation(d);
    VOverstepData e = At(3000);
    e.prkSpeeds = VSpeeds(120, 80);
    e.restrictedSpeeds = VSpeeds(60, 40);
    e.tempSpeeds = VSpeeds(100, 70);
    e.latitude = 55.1;
    e.endAltitude = 140;
    e.dpp = 12000;
    e.endDpp = 12008;
    auto full = StoredDeviation(e);
    full->SetCorrection(1, 2, 3);
    const VOverstepList saved = Saved({withReason, withoutReason, full});

    VDataTree written;
    saved.WriteTree(written);
    // One count key plus each deviation's keys. The third, not excluded, writes no exclReason and
    // so has one key fewer than the excluded ones.
    EXPECT_EQ(written.GetCount(), 1u + 47 + 47 + 46);
    EXPECT_EQ(written.GetStringRef(L"0.description"), withReason->GetDebugString());
    EXPECT_FALSE(written.HasChild(L"2.exclReason"));

    const VOverstepList loaded = Loaded();
    ASSERT_EQ(loaded.GetOversteps().size(), 3u);
    EXPECT_EQ(loaded.GetFrameCount(), 77);
    EXPECT_TRUE(loaded.GetStatus().empty());
    VDataTree reread;
    loaded.WriteTree(reread);
    ASSERT_EQ(reread.GetCount(), written.GetCount());
    // Each key must come back with the same type and the same real, integer, text and speeds
    // values.
    for (const auto& [name, value] : written) {
        const VDataValue& back = reread.GetChild(name);
        EXPECT_EQ(back.type, value.type) << name;
        EXPECT_EQ(back.real, value.real) << name;
        EXPECT_EQ(back.integer, value.integer) << name;
        EXPECT_EQ(back.text, value.text) << name;
        EXPECT_TRUE(back.speeds == value.speeds) << name;
    }
    const VOverstepAnalysis& first = *loaded.GetOversteps()[0];
    // Made at 1234.6, the exact coordinate loads as 1235, a rounded value.
    EXPECT_EQ(first.GetExactCoord(), 1235);
    EXPECT_EQ(first.GetDescription(), withReason->GetDebugString());
    EXPECT_EQ(first.GetExclusionReason(), L"Стрелка или уравнительный прибор");
    const VOverstepAnalysis& second = *loaded.GetOversteps()[1];
    EXPECT_TRUE(second.IsExcluded());
    EXPECT_TRUE(second.GetExclusionReason().empty());
    EXPECT_EQ(loaded.GetOversteps()[2]->GetCorrectionPoint(), 3);
    // All three have number 0 in their row, so each starts a row.
    EXPECT_EQ(loaded.GetFirstInRow().size(), 3u);
}

TEST_F(OverstepListFile, MissingOrZeroHashIsComputed)
{
    VOverstepList list;
    list.Add(StoredDeviation(At(100)));
    list.Add(StoredDeviation(At(200)));
    VDataTree tree;
    list.WriteTree(tree);
    // The second hash is kept before it is zeroed. A missing 0.hash and a zero 1.hash must both be
    // recomputed to the values the list itself gives.
    const uint64_t second = static_cast<uint64_t>(tree.GetInt64(L"1.hash", 0));
    VDataTree edited;
    for (const auto& [name, value] : tree)
        if (name != L"0.hash")
            edited.SetValue(name, value);
    edited.SetInt64(L"1.hash", 0);
    WriteTree(edited);
    const VOverstepList loaded = Loaded();
    ASSERT_EQ(loaded.GetOversteps().size(), 2u);
    EXPECT_EQ(loaded.GetOversteps()[0]->GetHash(), list.GetOversteps()[0]->GetHash());
    EXPECT_EQ(loaded.GetOversteps()[1]->GetHash(), second);
}

// Repeated records (equal hashes) keep the first of their row and the one
// that closes it; the others are dropped.
TEST_F(OverstepListFile, ResolvesRepeatedRecords)
{
    // Each case saves copies of one deviation, all sharing its hash, under the given numbers in
    // row. kept lists the numbers that come back for that hash in load order. Only 0 and -1 appear
    // there, so surviving copies are renumbered, and {5, 6, 7, -3} keeps a single copy.
    struct Case {
        std::vector<int32_t> numbers;
        std::vector<int32_t> kept;
    };
    const Case cases[] = {
        {{0, -2, 3}, {-1, 0}},
        {{4, -5}, {-1, 0}},
        {{7}, {0}},
        {{5, 6, 7, -3}, {-1}},
    };
    for (const Case& c : cases) {
        std::vector<VOverstepAnalysisPtr> row;
        const auto original = StoredDeviation(At(100));
        for (int32_t n : c.numbers) {
            row.push_back(std::make_shared<VOverstepAnalysis>(*original));
            row.back()->SetNumberInRow(n);
        }
        // A deviation elsewhere stays whatever its number.
        auto alone = StoredDeviation(At(900));
        alone->SetNumberInRow(-8);
        row.push_back(alone);
        Saved(row);
        const VOverstepList loaded = Loaded();
        std::vector<int32_t> numbers;
        for (const auto& o : loaded.GetOversteps())
            if (o->GetHash() == original->GetHash())
                numbers.push_back(o->GetNumberInRow());
        EXPECT_EQ(numbers, c.kept) << c.numbers.size();
        // The lone deviation saved with -8 loads as 0.
        EXPECT_EQ(loaded.GetOversteps().back()->GetNumberInRow(), 0);
        // Each kept 0 starts a row, and the lone deviation adds one more.
        EXPECT_EQ(loaded.GetFirstInRow().size(), static_cast<size_t>(std::count(c.kept.begin(), c.kept.end(), 0)) + 1);
    }
}

// By rounded coordinate, then number in row, then hash as an unsigned number.
TEST_F(OverstepListFile, OrdersByCoordinateNumberInRowAndHash)
{
    VDataTree tree;
    struct Row {
        double coord;
        uint64_t hash;
        int32_t number;
    };
    // 99.6, 100.0, 100.2 and 100.4 all round to 100, so 50 comes first and the other four tie. The
    // -5 row loads as -1 and leads them. The 99.6 row's 4 loads as 0. The three zeros then order
    // by unsigned hash, so 0x8000000000000001 comes last even though as a signed value it would
    // come first.
    const Row rows[] = {
        {100.2, 0x8000000000000001ull, 0},
        {99.6, 0x4000000000000000ull, 4},
        {100.4, 0x0000000000000001ull, 0},
        {100.0, 0x4000000000000000ull, -5},
        {50.0, 0x9000000000000000ull, 0},
    };
    tree.SetRecCount(std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::wstring k = std::to_wstring(i) + L".";
        tree.SetDouble(k + L"absCoord", rows[i].coord);
        tree.SetInt64(k + L"hash", static_cast<int64_t>(rows[i].hash));
        tree.SetInt64(k + L"number_in_row", rows[i].number);
    }
    WriteTree(tree);
    const VOverstepList loaded = Loaded();
    std::vector<std::pair<int32_t, uint64_t>> order;
    for (const auto& o : loaded.GetOversteps())
        order.emplace_back(o->GetNumberInRow(), o->GetHash());
    const std::vector<std::pair<int32_t, uint64_t>> expected = {
        {0, 0x9000000000000000ull},
        {-1, 0x4000000000000000ull},
        {0, 0x0000000000000001ull},
        {0, 0x4000000000000000ull},
        {0, 0x8000000000000001ull},
    };
    EXPECT_EQ(order, expected);
}

TEST_F(OverstepListFile, SaveNeedsALoadedListAndAnEmptyOneDeletesTheBlock)
{
    // A list never loaded refuses to save and writes no block.
    VOverstepList unloaded;
    EXPECT_FALSE(unloaded.Save(file, kBlock));
    EXPECT_EQ(unloaded.GetStatus(), L"Загрузка не производилась");
    EXPECT_EQ(file.FindBlock(kBlock, 0), VBaseDataFile::npos);

    Saved({StoredDeviation(At(100))});
    ASSERT_NE(file.FindBlock(kBlock, 0), VBaseDataFile::npos);
    VOverstepList empty;
    VDataTree none;
    // Reading an empty tree marks the list loaded; saving it then removes the existing block and
    // reports no status.
    empty.ReadTree(none);
    ASSERT_TRUE(empty.IsLoaded());
    EXPECT_TRUE(empty.Save(file, kBlock));
    EXPECT_TRUE(empty.GetStatus().empty());
    EXPECT_EQ(file.FindBlock(kBlock, 0), VBaseDataFile::npos);
}

TEST_F(OverstepListFile, ASecondLoadChangesNothing)
{
    Saved({StoredDeviation(At(100)), StoredDeviation(At(200))});
    VOverstepList list;
    ASSERT_TRUE(list.Load(file, kBlock, 5));
    Saved({StoredDeviation(At(300))});
    // A loaded list ignores a later load, so it keeps its two deviations and frame count 5 despite
    // the changed block.
    EXPECT_TRUE(list.Load(file, kBlock, 9));
    EXPECT_EQ(list.GetOversteps().size(), 2u);
    EXPECT_EQ(list.GetFrameCount(), 5);
}

// A failed load leaves nothing behind for the next one to add to.
TEST_F(OverstepListFile, LoadAfterAFailedOneDoesNotDouble)
{
    VOverstepList list;
    // Loading with no block fails with this status and adds nothing.
    EXPECT_FALSE(list.Load(file, kBlock, 0));
    EXPECT_EQ(list.GetStatus(), L"Отсутствует блок данных в файле");
    VDataTree tree;
    Saved({StoredDeviation(At(100))}).WriteTree(tree);
    list.ReadTree(tree);
    EXPECT_EQ(list.GetOversteps().size(), 1u);
    // After ReadTree the list counts as loaded, so this load leaves its one deviation as it is.
    EXPECT_TRUE(list.Load(file, kBlock, 0));
    EXPECT_EQ(list.GetOversteps().size(), 1u);

    VOverstepList reloaded;
    // 1024 matches neither the payload of one record nor a count of 2. The load fails, and the
    // later good load gets one deviation rather than two.
    WriteRecords(std::vector<VOverstepRecord>(1), 1024, 2);
    EXPECT_FALSE(reloaded.Load(file, kBlock, 0));
    WriteTree(tree);
    EXPECT_TRUE(reloaded.Load(file, kBlock, 0));
    EXPECT_EQ(reloaded.GetOversteps().size(), 1u);
}

// A keyed block cut short loads what it holds, and the log says the list is
// partial: a damaged list must not pass for a whole one.
TEST_F(OverstepListFile, DamagedKeyedBlockLoadsWhatItHoldsAndSaysSo)
{
    VDataTree tree;
    Saved({StoredDeviation(At(100)), StoredDeviation(At(300))}).WriteTree(tree);
    VDataBlock whole;
    ASSERT_TRUE(StoreDataTreeToBlock(tree, whole, kBlock));
    const std::string payload(reinterpret_cast<const char*>(whole.GetPayload()), whole.GetSize());
    VDataBlock cut;
    // The cut block keeps the whole block's record count but holds only half the payload.
    ASSERT_TRUE(cut.Allocate(kBlock, VDataElementType::Untyped, payload.size() / 2, whole.GetRecordCount(), 0, 0,
                             true, false));
    uint64_t pos = 0;
    ASSERT_TRUE(cut.Write(payload.data(), payload.size() / 2, pos));
    ASSERT_TRUE(WriteDataBlock(cut, file));

    testing_support::LogCapture log;
    VOverstepList list;
    EXPECT_TRUE(list.Load(file, kBlock, 0)) << list.GetStatus();
    // The load still succeeds but logs exactly one warning that starts with this text, with the
    // number read after it.
    EXPECT_EQ(log.Count(VLOG_WARN, L"Отступления: блок 210 повреждён, прочитано записей: "), 1u);

    // A whole block says nothing.
    WriteTree(tree);
    log.Restart();
    VOverstepList again;
    EXPECT_TRUE(again.Load(file, kBlock, 0));
    EXPECT_EQ(again.GetOversteps().size(), 2u);
    EXPECT_EQ(log.Count(VLOG_WARN, L"повреждён"), 0u);
}

// Saved as 5000 then 400, the records load sorted by coordinate. The full deviation and its reason
// therefore come second.
TEST_F(OverstepListFile, ReadsTheRecordForm)
{
    std::vector<VOverstepRecord> records(2);
    FullStoredDeviation(5000)->ToRecord(records[0]);
    StoredDeviation(At(400))->ToRecord(records[1]);
    WriteRecords(records, VOverstepRecord::Size, 2);
    const VOverstepList loaded = Loaded();
    ASSERT_EQ(loaded.GetOversteps().size(), 2u);
    EXPECT_EQ(loaded.GetOversteps()[0]->GetCoord(), 400);
    EXPECT_EQ(loaded.GetOversteps()[1]->GetExclusionReason(), L"Стрелка или уравнительный прибор");
}

TEST_F(OverstepListFile, RefusesRecordsOfAnotherSize)
{
    struct Case {
        size_t records;
        uint64_t recordSize;
        uint64_t count;
    };
    // Each case declares a record size or count that does not fit the records written. All are
    // refused with the same status, and the list is left unloaded and empty.
    const Case cases[] = {{2, 1024, 4}, {2, 2048, 3}, {2, 2048, 1}, {1, 2047, 1}};
    for (const Case& c : cases) {
        WriteRecords(std::vector<VOverstepRecord>(c.records), c.recordSize, c.count);
        VOverstepList list;
        EXPECT_FALSE(list.Load(file, kBlock, 0));
        EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_TRUE(list.GetOversteps().empty());
    }
}

// The stored count is only as good as the tree it stands in.
TEST(OverstepListTree, CountIsBoundedByTheTree)
{
    struct Case {
        int64_t count;
        size_t made;
    };
    // A negative or zero count makes no deviations, 2 makes the two keyed ones, and a count far
    // past the tree makes only 3.
    const Case cases[] = {{-1, 0}, {0, 0}, {2, 2}, {1000000000000, 3}};
    for (const Case& c : cases) {
        VDataTree tree;
        tree.SetRecCount(c.count);
        tree.SetDouble(L"0.absCoord", 10);
        tree.SetDouble(L"1.absCoord", 20);
        VOverstepList list;
        list.ReadTree(tree);
        EXPECT_TRUE(list.IsLoaded());
        EXPECT_EQ(list.GetOversteps().size(), c.made) << c.count;
    }
}

TEST(OverstepListTree, CountHashAndFirstInRow)
{
    VOverstepList list;
    const auto a = StoredDeviation(At(100));
    list.Add(a);
    list.Add(std::make_shared<VOverstepAnalysis>(*a));
    list.Add(StoredDeviation(At(200)));
    // CountHash counts the deviations sharing a hash, here the original and its copy; a hash held
    // by none gives 0.
    EXPECT_EQ(list.CountHash(a->GetHash()), 2);
    EXPECT_EQ(list.CountHash(1), 0);
    EXPECT_EQ(list.GetFirstInRow().size(), 3u);
    // The first-in-row list is not updated by SetNumberInRow; only RebuildFirstInRow drops the
    // copy now marked -1.
    list.GetOversteps()[1]->SetNumberInRow(-1);
    list.RebuildFirstInRow();
    EXPECT_EQ(list.GetFirstInRow().size(), 2u);
    EXPECT_EQ(list.GetFirstInRow()[1], list.GetOversteps()[2]);
}

}  // namespace oversteplist_test

namespace oversteplist_test {

// The stored block of varied deviations, byte for byte: the payload's size
// and CRC as the format was first written. Any change to the keys, their
// order, the one-line text, the hash or the number forms shows here.
TEST(OverstepListBlock, StoredBytesStayTheSame)
{
    VOverstepList list;
    list.Add(FullStoredDeviation(1234.5));
    list.Add(StoredDeviation(At(100)));
    // A negative coordinate and a negative value are included, so the signed forms are stored as
    // well.
    list.Add(StoredDeviation(At(-3.25, -0.125)));
    for (const auto& o : testing_support::GeneratedDeviations(40, 11))
        list.Add(o);
    VDataTree tree;
    list.WriteTree(tree);
    VDataBlock block;
    ASSERT_TRUE(StoreDataTreeToBlock(tree, block, kBlock));
    // Any change to the stored form alters this size and CRC of the payload.
    EXPECT_EQ(block.GetSize(), 68032u);
    EXPECT_EQ(DataBlockCrc32(block.GetPayload(), block.GetSize()), 0x07ead7f5u);

    // The save lays the block out without the tree: the same bytes reach
    // the file.
    TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    // Save lays out the block directly, and it must give the same bytes as the tree route.
    ASSERT_TRUE(list.Save(file, kBlock)) << list.GetStatus();
    VDataBlock saved;
    ASSERT_TRUE(saved.Load(file, kBlock, true));
    EXPECT_EQ(saved.GetSize(), 68032u);
    EXPECT_EQ(DataBlockCrc32(saved.GetPayload(), saved.GetSize()), 0x07ead7f5u);
    EXPECT_EQ(saved.GetRecordCount(), block.GetRecordCount());
    // The block's value is 43, the three deviations plus the forty generated.
    EXPECT_EQ(saved.GetValue(), 43u);
}

// A ride's worth of deviations (2 000) through the keyed tree and its block;
// prints the time, for comparing changes to the stored forms.
TEST(OverstepListBlock, SavesARideOfDeviations)
{
    VOverstepList list;
    for (const auto& o : testing_support::GeneratedDeviations(2000, 5))
        list.Add(o);
    // Building the tree and storing the block are timed separately; only the record count is
    // checked.
    const auto start = std::chrono::steady_clock::now();
    VDataTree tree;
    list.WriteTree(tree);
    const auto built = std::chrono::steady_clock::now();
    VDataBlock block;
    ASSERT_TRUE(StoreDataTreeToBlock(tree, block, kBlock));
    const auto stored = std::chrono::steady_clock::now();
    using Ms = std::chrono::duration<double, std::milli>;
    std::printf("2000 deviations: tree %.1f ms, block %.1f ms\n", Ms(built - start).count(), Ms(stored - built).count());
    EXPECT_EQ(tree.GetRecCount(), 2000);
}

}  // namespace oversteplist_test
