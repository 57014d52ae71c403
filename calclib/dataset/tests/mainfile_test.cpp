/*
 * Tests VMainFile, the ride file: which files open as rides, the refusal of a second block of a
 * type already present, and a file that stays readable after its writer is killed mid-replacement.
 * MakeFile writes a description with way and station codes, plus optional coordinate and a-priori
 * blocks. Opens reports whether a read-only open succeeds, counting only the wrong-file-type
 * exception as a refusal. The last test forks a writer that keeps replacing the header add-on,
 * kills it and inspects the file after each kill.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "baselib/exception.h"
#include "baselib/testing/childwait.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/headeraddon.h"
#include "calclib/dataset/mainfile.h"
#include "vztlib/datablock.h"
#include "vztlib/parameters.h"

namespace mainfile_test {

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;

// The two flags choose whether blocks of types 11 and 10 are written; a zero number or empty text
// stands for an absent code.
struct FileShape {
    bool coordinates;
    bool aprinfo;
    uint32_t wayNumeric;
    const wchar_t* wayCode;
    uint32_t stationNumeric;
    const wchar_t* stationCode;
};

// A file of the shape, written through the plain block file (the ride
// file's own class would check its type on the way).
void MakeFile(const std::wstring& path, const FileShape& shape)
{
    VMainFile f;
    f.Open(path, VBaseDataFile::Create);
    VDataSetDescription d;
    d.SetU32(VDescriptionField::WayNumericCode, shape.wayNumeric);
    d.SetText(VDescriptionField::WayCode, shape.wayCode);
    d.SetU32(VDescriptionField::StationNumericCode, shape.stationNumeric);
    d.SetText(VDescriptionField::StationCode, shape.stationCode);
    ASSERT_TRUE(f.WriteDescription(d));
    if (shape.coordinates) {
        VAbsCoordData abs;
        abs.Create(4, 0, 1.0);
        ASSERT_TRUE(abs.Save(f, 11));
    }
    if (shape.aprinfo) {
        VTemplateParameter<float> stand;
        stand.Create(4, 0, 1.0f);
        ASSERT_TRUE(stand.Save(f, 10));
    }
    f.Close();
}

bool Opens(const std::wstring& path)
{
    VMainFile f;
    try {
        f.Open(path, VBaseDataFile::ReadOnly);
    } catch (const VSimpleException& e) {
        EXPECT_EQ(e.GetDescription(), L"Неверный тип файла");
        return false;
    }
    return true;
}

}  // namespace

TEST(MainFile, TypeCheckByTheDescriptionAndTheBlocks)
{
    const struct {
        const char* what;
        FileShape shape;
        bool opens;
    } cases[] = {
        {"no coordinates", {false, true, 0, L"15201", 0, L""}, false},
        {"way and station", {true, true, 0, L"15201", 0, L"88"}, false},
        {"way and station numbers", {true, true, 7, L"", 9, L""}, false},
        {"way without a-priori block", {true, false, 0, L"15201", 0, L""}, false},
        {"way with a-priori block", {true, true, 0, L"15201", 0, L""}, true},
        {"way number with a-priori block", {true, true, 7, L"", 0, L""}, true},
        {"station only", {true, false, 0, L"", 0, L"88"}, true},
        {"station number only", {true, false, 0, L"", 9, L""}, true},
        {"neither", {true, true, 0, L"", 0, L""}, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::wstring path = dir.wfile(L"ride.vzt");
        MakeFile(path, c.shape);
        EXPECT_EQ(Opens(path), c.opens) << c.what;
        // The next case's Create then starts from no file.
        std::remove(dir.file("ride.vzt").c_str());
    }
}

TEST(MainFile, SecondBlockOfATypeIsRefusedButReplacementWorks)
{
    TempDir dir;
    const std::wstring path = dir.wfile(L"ride.vzt");
    MakeFile(path, {true, false, 0, L"", 0, L"88"});
    VMainFile f;
    f.Open(path, VBaseDataFile::ReadWrite);
    // The description does not count as a block, so the one block is the coordinate block of type
    // 11.
    ASSERT_EQ(f.GetBlockCount(), 1u);
    const uint64_t size = f.GetFileSize();

    // The header and payload of the block there, offered again.
    VDataFileBlockEntry* entry = f.LoadBlock(0);
    // The header and payload are copied before the block is unloaded, then offered again at the
    // end and at the front. Neither is taken: the count and the file size stay the same.
    const std::string header(reinterpret_cast<const char*>(entry->header), kBlockHeaderSize);
    const std::string payload(reinterpret_cast<const char*>(entry->data), entry->GetStoredSize());
    f.UnloadBlock(0);
    f.AppendBlock(header.data(), payload.data());
    f.InsertBlock(header.data(), payload.data(), 0);
    EXPECT_EQ(f.GetBlockCount(), 1u);
    EXPECT_EQ(f.GetFileSize(), size);

    // A type that differs from the one there only in its high byte is another type.
    std::string other = header;
    const uint32_t high = 0x01000000u + 11u;
    // The type field sits at byte 8 of the block header.
    std::memcpy(other.data() + 8, &high, 4);
    f.AppendBlock(other.data(), payload.data());
    EXPECT_EQ(f.GetBlockCount(), 2u);
    // Removing it leaves the coordinate block alone again for the counts below.
    f.DeleteBlock(1);

    // A new type is added; the writer replaces the block of a type.
    VHeaderAddon addon;
    addon.Set(L"VPS", L"1");
    ASSERT_TRUE(addon.Save(f, kHeaderAddonBlockType));
    addon.Set(L"VPS", L"2");
    ASSERT_TRUE(addon.Save(f, kHeaderAddonBlockType));
    // Coordinates plus one add-on: the second save replaced the first add-on instead of adding a
    // block.
    EXPECT_EQ(f.GetBlockCount(), 2u);
    VHeaderAddon back;
    ASSERT_TRUE(back.Load(f, kHeaderAddonBlockType));
    EXPECT_EQ(back.Get(L"VPS"), L"2");
}

// A writer replacing the header add-on again and again is killed at random
// moments: the file then opens as a ride file and holds one add-on block,
// whole, of a generation the writer had begun.
TEST(MainFile, KilledReplacementLeavesTheOldBlockOrTheNew)
{
    TempDir dir;
    const std::wstring path = dir.wfile(L"ride.vzt");
    MakeFile(path, {true, false, 0, L"", 0, L"88"});
    {
        VMainFile f;
        f.Open(path, VBaseDataFile::ReadWrite);
        VHeaderAddon addon;
        addon.Set(L"GEN", L"0");
        ASSERT_TRUE(addon.Save(f, kHeaderAddonBlockType));
    }
    // A fixed seed makes the kill moments repeat from run to run.
    std::mt19937 rng(4711);
    int lastSeen = 0;
    for (int round = 0; round < 12; ++round) {
        // No other thread runs here that could hold a lock across the fork.
        ASSERT_EQ(testing_support::ThreadsOfThisProcess(), 1);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop and ends only when it is killed. Its lastSeen is the
        // parent's value at the fork, and PAD grows by 100 characters each round so the block's
        // size changes.
        if (child == 0) {
            VMainFile f;
            f.Open(path, VBaseDataFile::ReadWrite);
            VHeaderAddon addon;
            addon.Set(L"PAD", std::wstring(1000 + round * 100, L'ж'));
            for (int gen = lastSeen + 1;; ++gen) {
                addon.Set(L"GEN", std::to_wstring(gen));
                addon.Save(f, kHeaderAddonBlockType);
            }
        }
        // The writer runs for 2 to about 32 ms before it is killed.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 30000));
        const testing_support::VChildEnd end = testing_support::KillChild(child);
        ASSERT_TRUE(end.ended) << end.failure;

        VMainFile f;
        ASSERT_NO_THROW(f.Open(path, VBaseDataFile::ReadOnly)) << round;
        // Looking for a second block of the type finds none.
        ASSERT_EQ(f.FindBlock(kHeaderAddonBlockType, 1), VBaseDataFile::npos) << round;
        VHeaderAddon addon;
        ASSERT_TRUE(addon.Load(f, kHeaderAddonBlockType)) << round;
        const int gen = std::stoi(addon.Get(L"GEN"));
        // The generation may equal lastSeen when the child was killed before its first save
        // completed.
        EXPECT_GE(gen, lastSeen) << round;
        lastSeen = gen;
    }
}

}  // namespace mainfile_test
