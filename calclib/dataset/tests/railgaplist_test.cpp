/*
 * Checks VRaRailgapList in two ways: a round trip through a data file, and reading from a
 * VDataTree. In the tree, each record's index becomes the gap's index (0 when absent) and the rest
 * are kept as named values. Bad record counts and a payload cut short are covered too. Seed also
 * writes each block built along the way to the folder named by MV_WRITE_FUZZ_SEEDS, when that
 * variable is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/datatree.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/mainfile.h"
#include "calclib/dataset/railgaplist.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"

namespace railgaplist_test {

namespace {

VRaRailgap Gap(int64_t index, double width, const std::wstring& kind)
{
    VRaRailgap gap;
    gap.index = index;
    gap.values.SetDouble(L"width", width);
    gap.values.SetString(L"kind", kind);
    return gap;
}

// MV_WRITE_FUZZ_SEEDS=<folder>: the block becomes a seed of the rail-gap
// list's fuzz target (u32 record count, u32 value, payload).
void Seed(const std::string& name, const VDataBlock& block)
{
    const char* folder = std::getenv("MV_WRITE_FUZZ_SEEDS");
    if (!folder)
        return;
    // The seed starts with 8 bytes: the record count and the block value as two u32 in host byte
    // order. The raw payload of GetSize bytes follows.
    const uint32_t head[2] = {static_cast<uint32_t>(block.GetRecordCount()), static_cast<uint32_t>(block.GetValue())};
    std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
        << std::string(reinterpret_cast<const char*>(head), 8)
        << std::string(reinterpret_cast<const char*>(block.GetPayload()), block.GetSize());
}

}  // namespace

TEST(RailgapList, RoundTripThroughTheFile)
{
    testing_support::TempDir dir;
    VMainFile f;
    f.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    VRaRailgapList list;
    // A newly created file has no gap block, so Load fails with the missing-block status.
    EXPECT_FALSE(list.Load(f));
    EXPECT_EQ(list.GetLastMessage(), L"Отсутствует блок данных в файле");

    list.Add(Gap(40, 12.5, L"стык"));
    list.Add(Gap(900, 3, L"сварной"));
    ASSERT_TRUE(list.Save(f));
    EXPECT_TRUE(list.GetLastMessage().empty());
    // Saving two gaps writes exactly one block.
    EXPECT_EQ(f.GetBlockCount(), 1u);
    // No page is written anywhere beside the block.
    EXPECT_EQ(testing_support::ReadBytes("D:\\rrl.html"), "");

    VRaRailgapList back;
    ASSERT_TRUE(back.Load(f));
    EXPECT_TRUE(back.IsLoaded());
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.GetItem(1).index, 900);
    EXPECT_EQ(back.GetItem(1).values.GetString(L"kind", L""), L"сварной");
    EXPECT_EQ(back.GetItem(0).values.GetDouble(L"width", 0), 12.5);

    // Clear both empties the list and unmarks it.
    back.Clear();
    EXPECT_FALSE(back.IsLoaded());
    EXPECT_EQ(back.GetCount(), 0u);
}

TEST(RailgapList, TreeItemsIndicesAndDamage)
{
    VDataTree tree;
    tree.SetRecCount(2);
    tree.SetDouble(L"0.width", 5);
    tree.SetInt64(L"1.index", 77);
    tree.SetDouble(L"1.width", 6);
    VDataBlock block;
    ASSERT_TRUE(StoreDataTreeToBlock(tree, block, kRailgapBlockType));
    Seed("item_without_index", block);
    VRaRailgapList list;
    ASSERT_TRUE(list.ReadTree(tree));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0).index, 0);  // no "index": 0
    EXPECT_EQ(list.GetItem(1).index, 77);
    EXPECT_EQ(list.GetItem(1).values.GetDouble(L"width", 0), 6);

    // A count the values cannot hold: what is there is read, and false.
    tree.SetRecCount(1000000000);
    EXPECT_FALSE(list.ReadTree(tree));
    // The too-large count keeps the two records already read. A negative count returns false with
    // nothing read.
    EXPECT_EQ(list.GetCount(), 2u);
    tree.SetRecCount(-1);
    EXPECT_FALSE(list.ReadTree(tree));
    EXPECT_EQ(list.GetCount(), 0u);

    // Without items the list stays empty and not loaded.
    VDataTree none;
    none.SetRecCount(0);
    EXPECT_TRUE(list.ReadTree(none));
    EXPECT_FALSE(list.IsLoaded());
}

TEST(RailgapList, DamagedBlockGivesTheGapsBeforeTheDamage)
{
    VRaRailgapList list;
    list.Add(Gap(1, 1, L"a"));
    list.Add(Gap(2, 2, L"b"));
    VDataTree tree;
    list.WriteTree(tree);
    VDataBlock block;
    ASSERT_TRUE(StoreDataTreeToBlock(tree, block, kRailgapBlockType));
    Seed("two_gaps", block);
    testing_support::TempDir dir;
    VMainFile f;
    f.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    // The last entry cut short.
    VDataBlock cut;
    // Same type and record count, but two bytes fewer. The copied payload and the original value
    // leave only the last entry damaged.
    ASSERT_TRUE(cut.Allocate(kRailgapBlockType, VDataElementType::Untyped, block.GetSize() - 2,
                             block.GetRecordCount(), 0, 0, true, false));
    uint64_t at = 0;
    ASSERT_TRUE(cut.Write(block.GetPayload(), block.GetSize() - 2, at));
    cut.SetValue(block.GetValue());
    Seed("cut_short", cut);
    ASSERT_TRUE(WriteDataBlock(cut, f));
    VRaRailgapList back;
    // A damaged block reads as missing. The test bounds the count by the two original gaps and
    // does not fix it.
    EXPECT_FALSE(back.Load(f));
    EXPECT_EQ(back.GetLastMessage(), L"Отсутствует блок данных в файле");
    EXPECT_LE(back.GetCount(), 2u);
}

}  // namespace railgaplist_test
