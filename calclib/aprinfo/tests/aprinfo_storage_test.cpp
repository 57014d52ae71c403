// The a-priori block of a real data file in a temporary folder, the older
// binary form's mark, and the a-priori file with every cut of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/filename.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"

namespace aprinfo_storage_test {

using testing_support::FileSizeLimit;
using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

using testing_support::CountRecords;
using testing_support::MakeGeneratedAprinfo;

// These are the exact status texts left in message after a failed block write, and after a
// tree-less block whose mark or version is rejected; the tests compare them character for
// character.
const wchar_t* const kCannotWrite = L"Не удалось записать блок в файл";
const wchar_t* const kBadVersion = L"Некорректная версия или размер записи";

// Sets are compared through their trees: two sets count as equal when Stored gives the same bytes
// for both.
VDataTree TreeOf(const VAprinfo& a)
{
    VDataTree tree;
    a.SaveToTree(tree);
    return tree;
}

std::string Payload(const VDataBlock& block)
{
    return std::string(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
}

// Returns an empty string when the tree cannot be stored.
std::string Stored(const VDataTree& tree)
{
    VDataBlock block;
    if (!StoreDataTreeToBlock(tree, block, 10))
        return std::string();
    return Payload(block);
}

// The four bytes of v in host byte order; they build both the file's entry count and the older
// form's version field.
std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// The new dirName shows which block a later load actually read.
VAprinfo Named(const wchar_t* dirName, int kilometres)
{
    VAprinfo a = MakeGeneratedAprinfo(kilometres);
    a.dirName = dirName;
    return a;
}

// Writes the data set's tree as a block of the type, as an older writer did.
void WriteTreeBlock(VBaseDataFile& file, const VAprinfo& a, int typeCode)
{
    VDataBlock block;
    // ASSERT_TRUE inside a void helper returns only from the helper; the calling test keeps
    // running.
    ASSERT_TRUE(StoreDataTreeToBlock(TreeOf(a), block, typeCode));
    ASSERT_TRUE(WriteDataBlock(block, file));
}

// A block without the data-tree mark holding the bytes.
bool RawBlock(VDataBlock& block, const std::string& bytes)
{
    uint64_t position = 0;
    return block.Allocate(10, VDataElementType::Untyped, bytes.size(), 1, 0, 0, false, false) &&
           block.Write(bytes.data(), bytes.size(), position);
}

// The ride time handed to every loader; TreeBlocks shows that a tree's own dateRide wins over it.
VTime RideTime()
{
    VTime t = VTime::Zero();
    t.year = 2026;
    t.month = 3;
    t.day = 14;
    return t;
}

// FindBlock with index n returns npos once n reaches the number of blocks of that type, so the
// loop counts them.
uint64_t BlocksOfType(const VBaseDataFile& file, int typeCode)
{
    uint64_t n = 0;
    while (file.FindBlock(typeCode, n) != VBaseDataFile::npos)
        ++n;
    return n;
}

}  // namespace

// The file holds a type-229 and a type-10 block, and each load reads only the type it is asked
// for. A save as type 10 removes the 229 block and replaces the old 10 block, and a second save
// still leaves just one. The reopened file then reads back the saved set.
TEST(AprinfoDataFile, ReadsEitherBlockAndKeepsOnlyTheType10Block)
{
    TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    WriteTreeBlock(file, Named(L"новый", 2), 229);
    WriteTreeBlock(file, Named(L"старый", 3), 10);

    VAprinfo a(1);
    ASSERT_TRUE(a.LoadFromDataFile(file, RideTime(), 229));
    EXPECT_TRUE(a.isLoaded);
    EXPECT_EQ(a.dirName, L"новый");
    EXPECT_EQ(a.paramCode, 2);
    EXPECT_EQ(a.kmList.Size(), 2u);
    VAprinfo b(1);
    ASSERT_TRUE(b.LoadFromDataFile(file, RideTime(), 10));
    EXPECT_EQ(b.dirName, L"старый");
    EXPECT_EQ(b.paramCode, 1);

    // An already loaded data set reads nothing.
    ASSERT_TRUE(a.LoadFromDataFile(file, RideTime(), 10));
    EXPECT_EQ(a.dirName, L"новый");
    EXPECT_EQ(a.paramCode, 2);

    // The status text goes into the block as it was before the save.
    a.message = L"до записи";
    ASSERT_TRUE(a.SaveToDataFile(file, 10));
    EXPECT_EQ(a.message, L"");
    // The save drops the type-229 block as well as replacing the type-10 one.
    EXPECT_EQ(BlocksOfType(file, 229), 0u);
    EXPECT_EQ(BlocksOfType(file, 10), 1u);
    VDataTree stored;
    ASSERT_TRUE(ReadDataTreeFromFile(stored, file, 10));
    EXPECT_EQ(stored.GetString(L"message", L""), L"до записи");
    ASSERT_TRUE(a.SaveToDataFile(file, 10));
    EXPECT_EQ(BlocksOfType(file, 10), 1u);
    file.Close();

    VBaseDataFile reopened;
    reopened.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(BlocksOfType(reopened, 229), 0u);
    VAprinfo c(1);
    ASSERT_TRUE(c.LoadFromDataFile(reopened, RideTime(), 10));
    EXPECT_EQ(c.dirName, L"новый");
    EXPECT_EQ(CountRecords(c), CountRecords(a));
    // a's message was cleared by the save while the block kept the earlier text, so it is copied
    // over to compare the rest of the tree.
    c.message = a.message;
    EXPECT_EQ(Stored(TreeOf(c)), Stored(TreeOf(a)));

    // No block of the type: the block reader's text, nothing loaded.
    VAprinfo d(1);
    EXPECT_FALSE(d.LoadFromDataFile(reopened, RideTime(), 229));
    EXPECT_FALSE(d.isLoaded);
    EXPECT_EQ(d.message, L"Отсутствует блок данных в файле");
}

// The size limit lets the file grow by only 200 bytes, so saving a 40-kilometre set fails. The
// failure leaves message as kCannotWrite and isLoaded true, and both original blocks stay
// readable, checked before and after reopening the file ReadWrite.
TEST(AprinfoDataFile, AFailedWriteKeepsTheBlocksTheFileHad)
{
    TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    WriteTreeBlock(file, Named(L"новый", 2), 229);
    WriteTreeBlock(file, Named(L"старый", 3), 10);
    {
        FileSizeLimit limit(file.GetFileSize() + 200);  // the disk is all but full
        ASSERT_TRUE(limit.IsSet());
        VAprinfo big = MakeGeneratedAprinfo(40);
        EXPECT_FALSE(big.SaveToDataFile(file, 10));
        EXPECT_EQ(big.message, kCannotWrite);
        EXPECT_TRUE(big.isLoaded);
    }
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(BlocksOfType(file, 229), 1u);
        EXPECT_EQ(BlocksOfType(file, 10), 1u);
        VAprinfo fresh(1), old(1);
        ASSERT_TRUE(fresh.LoadFromDataFile(file, RideTime(), 229));
        EXPECT_EQ(fresh.dirName, L"новый");
        ASSERT_TRUE(old.LoadFromDataFile(file, RideTime(), 10));
        EXPECT_EQ(old.dirName, L"старый");
        EXPECT_EQ(old.kmList.Size(), 3u);
        file.Close();
        file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::ReadWrite);
    }
}

// An older-form payload starts with the eight bytes "APRINFO " followed by a 32-bit version. A
// different mark, a missing blank, or a payload shorter than mark plus version sets kBadVersion. A
// well-formed mark with version 0, 3 or 2^32-1 fails but leaves message as it was.
TEST(AprinfoBlock, OlderFormMarkAndVersion)
{
    struct Case {
        const char* what;
        std::string payload;
        const wchar_t* message;  // null: the status text stays as it was
    };
    const std::vector<Case> cases = {
        {"no blank after the mark", std::string("APRINFO") + "1" + U32(2) + std::string(40, '\0'), kBadVersion},
        {"another mark", std::string("VZTINFO ") + U32(1) + std::string(40, '\0'), kBadVersion},
        {"shorter than mark and version", std::string("APRINFO ") + "\x01", kBadVersion},
        {"five bytes", "APRIN", kBadVersion},
        {"one byte", "A", kBadVersion},
        {"version 0", std::string("APRINFO ") + U32(0) + std::string(40, '\0'), nullptr},
        {"version 3", std::string("APRINFO ") + U32(3) + std::string(40, '\0'), nullptr},
        {"version 2^32-1", std::string("APRINFO ") + U32(0xFFFFFFFFu), nullptr},
    };
    for (const Case& c : cases) {
        VDataBlock block;
        ASSERT_TRUE(RawBlock(block, c.payload)) << c.what;
        VAprinfo a(1);
        // Clear makes isLoaded false first, since a set that is already loaded takes nothing from
        // a block.
        a.Clear();
        a.message = L"прежний";
        EXPECT_FALSE(a.LoadFromBlock(block, RideTime())) << c.what;
        EXPECT_FALSE(a.isLoaded) << c.what;
        EXPECT_EQ(a.message, c.message ? c.message : L"прежний") << c.what;
    }
}

// A valid tree block loads only into a cleared set; a set that is already loaded returns true but
// keeps its own contents.
TEST(AprinfoBlock, TreeBlocks)
{
    VDataBlock block;
    ASSERT_TRUE(StoreDataTreeToBlock(TreeOf(Named(L"из блока", 2)), block, 10));

    // A loaded data set takes nothing from the block.
    VAprinfo loaded = Named(L"свой", 1);
    ASSERT_TRUE(loaded.LoadFromBlock(block, RideTime()));
    EXPECT_EQ(loaded.dirName, L"свой");

    VAprinfo a(1);
    a.Clear();
    ASSERT_TRUE(a.LoadFromBlock(block, RideTime()));
    EXPECT_EQ(a.dirName, L"из блока");
    EXPECT_EQ(a.dateRide, MakeGeneratedAprinfo(2).dateRide);  // the tree's, not the ride's
    EXPECT_EQ(a.speedStatus, 2);

    // A tree block that cannot be read whole leaves the set as it was.
    std::string damaged = Payload(block);
    // Half the payload, allocated with the tree flag and the original record count, so it is read
    // as a damaged tree. The load fails, message gets the fixed text, and kmList stays empty.
    damaged.resize(damaged.size() / 2);
    VDataBlock cut;
    uint64_t position = 0;
    ASSERT_TRUE(cut.Allocate(10, VDataElementType::Untyped, damaged.size(), block.GetRecordCount(), 0, 0, true, false));
    ASSERT_TRUE(cut.Write(damaged.data(), damaged.size(), position));
    VAprinfo b(1);
    b.Clear();
    EXPECT_FALSE(b.LoadFromBlock(cut, RideTime()));
    EXPECT_FALSE(b.isLoaded);
    EXPECT_EQ(b.message, L"Загрузка не производилась");
    EXPECT_EQ(b.kmList.Size(), 0u);
}

// The file's bytes are the tree's entry count as four bytes, followed by the payload of the tree
// stored as a type-0 block. Loading the file gives the same stored bytes back, and saving over it
// leaves a single file in the folder.
TEST(AprinfoFile, BytesAreTheCountAndTheUncompressedPayload)
{
    TempDir dir;
    const VFileName name(dir.wfile(L"aprInfo.tmp"));
    const VAprinfo a = MakeGeneratedAprinfo(3);
    ASSERT_TRUE(a.SaveToFile(name));

    const VDataTree tree = TreeOf(a);
    VDataBlock block;
    ASSERT_TRUE(StoreDataTreeToBlock(tree, block, 0));
    EXPECT_EQ(ReadBytes(dir.file("aprInfo.tmp")), U32(static_cast<uint32_t>(tree.GetCount())) + Payload(block));

    VAprinfo b(1);
    ASSERT_TRUE(b.LoadFromFile(name));
    EXPECT_TRUE(b.isLoaded);
    EXPECT_EQ(Stored(TreeOf(b)), Stored(tree));

    // Written again over itself; nothing else is left in the folder.
    ASSERT_TRUE(b.SaveToFile(name));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// A count of 0 still loads: the set is marked loaded, with the default check-section types 0 to 10
// and eleven sections, but no records.
TEST(AprinfoFile, CountZeroLoadsAnEmptyLoadedSet)
{
    TempDir dir;
    WriteBytes(dir.file("aprInfo.tmp"), U32(0));
    VAprinfo a(1);
    ASSERT_TRUE(a.LoadFromFile(VFileName(dir.wfile(L"aprInfo.tmp"))));
    EXPECT_TRUE(a.isLoaded);
    EXPECT_EQ(a.checkSectionTypes, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(a.checkSections.size(), 11u);
    EXPECT_EQ(CountRecords(a), 0u);
}

// A missing file and a zero-byte file both fail, leaving isLoaded and every stored byte of the set
// unchanged, for a fresh set and for a loaded one.
TEST(AprinfoFile, MissingOrEmptyFileLeavesTheSetUntouched)
{
    TempDir dir;
    WriteBytes(dir.file("empty.tmp"), "");
    for (const wchar_t* file : {L"missing.tmp", L"empty.tmp"}) {
        for (bool loaded : {false, true}) {
            VAprinfo a = loaded ? MakeGeneratedAprinfo(2) : VAprinfo(1);
            const std::string before = Stored(TreeOf(a));
            EXPECT_FALSE(a.LoadFromFile(VFileName(dir.wfile(file))));
            EXPECT_EQ(a.isLoaded, loaded);
            EXPECT_EQ(Stored(TreeOf(a)), before);
        }
    }
}

// A cut of a valid file fails, and what the entries before the cut hold is
// loaded: nothing readable is lost. Cut at every byte of the count and the
// first entries, and one byte short of and right at every entry's end.
TEST(AprinfoFile, EveryTruncationFailsAndKeepsTheEntriesBeforeTheCut)
{
    // A small set keeps the entry count low, so every cut below stays cheap.
    VAprinfo a(1);
    a.isLoaded = true;
    a.message = L"сообщение";
    a.dirName = L"Южная - Северная";
    a.checkSectionTypes = {2};
    a.checkSections.clear();
    a.checkSections[2].Add(VAprinfoControlAreaRecord());
    VAprinfoKmRecord km;
    km.base = 0;
    km.end = 200;
    km.km = 7;
    km.len = 200;
    km.BuildPickets();
    a.kmList.Add(km);
    const VDataTree tree = TreeOf(a);

    // Where each entry ends in the payload.
    std::vector<uint64_t> ends;
    std::vector<const VDataTree::Entry*> entries;
    uint64_t at = 0;
    for (const auto& entry : tree) {
        VDataTree one;
        one.SetValue(entry.first, entry.second);
        VDataBlock block;
        ASSERT_TRUE(StoreDataTreeToBlock(one, block, 0));
        at += block.GetSize();
        ends.push_back(at);
        entries.push_back(&entry);
    }

    TempDir dir;
    const VFileName name(dir.wfile(L"aprInfo.tmp"));
    ASSERT_TRUE(a.SaveToFile(name));
    const std::string whole = ReadBytes(dir.file("aprInfo.tmp"));
    ASSERT_EQ(whole.size(), 4 + ends.back());

    // Cuts 1 to 63 cover the count and the first entries. A payload end e lies at file byte 4 + e,
    // so e + 3 cuts one byte short of the entry and e + 4 cuts right at its end. For example, an
    // entry ending at payload byte 30 is dropped at cut 33 and kept at cut 34.
    std::set<size_t> cuts;
    for (size_t cut = 1; cut < 64; ++cut)
        cuts.insert(cut);
    for (uint64_t end : ends)
        for (uint64_t cut : {end + 3, end + 4})
            if (cut < whole.size())
                cuts.insert(static_cast<size_t>(cut));
    LogCapture log;
    for (size_t cut : cuts) {
        WriteBytes(dir.file("aprInfo.tmp"), whole.substr(0, cut));
        VAprinfo b(1);
        EXPECT_FALSE(b.LoadFromFile(name)) << cut;
        // Fewer than four bytes leave even the count incomplete, so nothing is loaded.
        if (cut < 4) {
            EXPECT_FALSE(b.isLoaded) << cut;
            continue;
        }
        VDataTree before;
        // The expected set is a cleared set loaded with exactly the entries that end within the
        // cut.
        for (size_t i = 0; i < ends.size() && 4 + ends[i] <= cut; ++i)
            before.SetValue(entries[i]->first, entries[i]->second);
        VAprinfo expected(1);
        expected.Clear();
        expected.LoadFromTree(before);
        EXPECT_TRUE(b.isLoaded) << cut;
        ASSERT_EQ(Stored(TreeOf(b)), Stored(TreeOf(expected))) << cut;
    }
    // Each failure named the file in an error.
    size_t named = 0;
    // Only level-1 texts are scanned; each cut must have produced one that contains the file's
    // path.
    for (const std::wstring& text : log.TextsAtLevel(1))
        named += text.find(dir.wfile(L"aprInfo.tmp")) != std::wstring::npos;
    EXPECT_EQ(named, cuts.size());

    // Bytes behind the last entry are damage too.
    WriteBytes(dir.file("aprInfo.tmp"), whole + "x");
    VAprinfo c(1);
    EXPECT_FALSE(c.LoadFromFile(name));
    EXPECT_EQ(c.dirName, a.dirName);
}

// A save into a missing folder fails without creating the folder. A save that hits the size limit
// fails and leaves the existing four-byte file unchanged, with no other file left in the folder.
TEST(AprinfoFile, AFailedSaveLeavesNoPartialFile)
{
    TempDir dir;
    const VAprinfo a = MakeGeneratedAprinfo(20);
    EXPECT_FALSE(a.SaveToFile(VFileName(dir.wfile(L"no such folder/aprInfo.tmp"))));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no such folder")));

    WriteBytes(dir.file("aprInfo.tmp"), U32(0));
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(a.SaveToFile(VFileName(dir.wfile(L"aprInfo.tmp"))));
    }
    EXPECT_EQ(ReadBytes(dir.file("aprInfo.tmp")), U32(0));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace aprinfo_storage_test
