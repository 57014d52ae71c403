/*
 * Tests the header add-on's block form, where each string is an 8-byte head (a 32-bit tag, then a
 * 32-bit length) followed by its bytes, with keys and values alternating. The tests build such
 * payloads by hand, put them in a VDataBlock with MakeBlock and read them back through
 * VHeaderAddon, or store an add-on and compare the result with a payload built the same way. A
 * damaged block fails to read but keeps the entries read before the damage, and stored keys come
 * out in VUtf16KeyLess order. With MV_WRITE_FUZZ_SEEDS set, each block built here is also written
 * as a fuzz seed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/testing/tempdir.h"
#include "calclib/dataset/headeraddon.h"
#include "calclib/dataset/mainfile.h"
#include "vztlib/datablock.h"

namespace headeraddon_test {

namespace {

// One string in the block string form.
std::string Field(const std::string& utf8, uint32_t tag = 0xABECAE13)
{
    // Tag and count are copied in host byte order into the first and second four bytes. The count
    // is of UTF-8 bytes, not characters, so a six-letter Cyrillic word gives 12.
    std::string b(8, '\0');
    const uint32_t n = static_cast<uint32_t>(utf8.size());
    std::memcpy(b.data(), &tag, 4);
    std::memcpy(b.data() + 4, &n, 4);
    return b + utf8;
}

// One string in the older UTF-16 form: the count is of code units.
std::string Field16(const std::u16string& text)
{
    std::string b(8, '\0');
    const uint32_t tag = 0xABECAE01;
    // The count is of UTF-16 code units while the bytes are twice as many: u"Ж7" gives a count of
    // 2 followed by 4 bytes.
    const uint32_t n = static_cast<uint32_t>(text.size());
    std::memcpy(b.data(), &tag, 4);
    std::memcpy(b.data() + 4, &n, 4);
    return b + std::string(reinterpret_cast<const char*>(text.data()), 2 * text.size());
}

// MV_WRITE_FUZZ_SEEDS=<folder>: the blocks of these tests become the seeds
// of the header add-on's fuzz target (flags, u32 record count, payload).
void Seed(const std::string& name, int type, uint64_t records, const std::string& payload)
{
    // With the variable unset nothing is written, so ordinary runs leave no files behind.
    const char* folder = std::getenv("MV_WRITE_FUZZ_SEEDS");
    if (!folder)
        return;
    // Seed layout: one flag byte (1 for the add-on's own block type, 0 for any other type), the
    // record count cut to 32 bits, then the payload.
    const uint32_t count = static_cast<uint32_t>(records);
    std::string input(1, type == kHeaderAddonBlockType ? '\1' : '\0');
    input.append(reinterpret_cast<const char*>(&count), 4);
    std::ofstream(std::filesystem::path(folder) / name, std::ios::binary) << input + payload;
}

void MakeBlock(VDataBlock& block, int type, uint64_t records, const std::string& payload)
{
    // The file name is the test's name plus the payload's hash modulo 1000, so the different
    // blocks of one test usually land in separate seed files.
    Seed(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(std::hash<std::string>()(payload) % 1000),
         type, records, payload);
    // The block is sized to the payload exactly, but the record count is passed separately, so a
    // test can claim more records than the payload holds. ASSERT_TRUE here returns only from this
    // helper, not from the calling test.
    ASSERT_TRUE(block.Allocate(type, VDataElementType::Untyped, payload.size(), records, 0, 0, true, false));
    uint64_t at = 0;
    // Writing starts at offset 0, so the payload fills the block from its first byte.
    ASSERT_TRUE(block.Write(payload.data(), payload.size(), at));
}

}  // namespace

// Two entries are stored as four UTF-8 strings, each key followed by its value. The record count
// is 2, one per key-value pair, and the record size is 0 because the strings vary in length.
TEST(HeaderAddon, TwoEntriesGiveTheGoldenPayload)
{
    VHeaderAddon addon;
    addon.SetVps(L"1234");
    addon.SetChief(L"Иванов");
    VDataBlock block;
    ASSERT_TRUE(addon.StoreToBlock(block, kHeaderAddonBlockType));
    // The block the add-on stored is also written as a seed, under a fixed name.
    Seed("written", kHeaderAddonBlockType, block.GetRecordCount(),
         std::string(reinterpret_cast<const char*>(block.GetPayload()), block.GetSize()));
    // Key order: "CHIEF" before "VPS".
    const std::string golden = Field("CHIEF") + Field("Иванов") + Field("VPS") + Field("1234");
    ASSERT_EQ(block.GetSize(), golden.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetPayload()), golden.size()), golden);
    EXPECT_EQ(block.GetRecordCount(), 2u);
    EXPECT_EQ(block.GetRecordSize(), 0u);
    EXPECT_EQ(block.GetValue(), 1u);
    EXPECT_FALSE(block.IsCompressed());
    EXPECT_EQ(block.GetElementType(), VDataElementType::Untyped);
}

// In the add-on's block type a key with a trailing backquote is read as the plain key. Because the
// first value wins, the later "ACCOMPANIED" pair is dropped. An empty key becomes PROG_VERSION,
// and UTF-16 strings read the same as UTF-8 ones, so four records give three entries. A missing
// key reads as an empty string.
TEST(HeaderAddon, ReadingMendsOldKeysAndKeepsTheFirstValue)
{
    const std::string payload = Field("ACCOMPANIED`") + Field("x") + Field("ACCOMPANIED") + Field("y") +
                                Field("") + Field("5.1") + Field16(u"VPS") + Field16(u"Ж7");
    VDataBlock block;
    MakeBlock(block, kHeaderAddonBlockType, 4, payload);
    VHeaderAddon addon;
    ASSERT_TRUE(addon.ReadBlock(block));
    EXPECT_EQ(addon.GetValues().size(), 3u);
    EXPECT_EQ(addon.Get(L"VPS"), L"Ж7");
    EXPECT_EQ(addon.Get(L"ACCOMPANIED"), L"x");
    EXPECT_EQ(addon.Get(L"PROG_VERSION"), L"5.1");
    EXPECT_EQ(addon.Get(L"MISSING"), L"");

    // The mending belongs to the add-on's own block type.
    VDataBlock other;
    // Block type 238 is not the add-on's type, so both the backquoted key and the empty key are
    // kept exactly as written.
    MakeBlock(other, 238, 2, Field("ACCOMPANIED`") + Field("x") + Field("") + Field("z"));
    VHeaderAddon plain;
    ASSERT_TRUE(plain.ReadBlock(other));
    EXPECT_EQ(plain.Get(L"ACCOMPANIED`"), L"x");
    EXPECT_EQ(plain.Get(L""), L"z");
}

TEST(HeaderAddon, DamageStopsTheReadAndKeepsWhatCameBefore)
{
    const std::string good = Field("VPS") + Field("1234");
    std::string cut = Field("CHIEF") + Field("Иванов");
    // Removing three bytes leaves the value's head claiming 12 bytes with only 9 present.
    cut.resize(cut.size() - 3);  // the value's bytes run past the payload
    const struct {
        const char* what;
        std::string payload;
        uint64_t records;
    } cases[] = {
        {"cut short", good + cut, 2},
        {"count beyond the payload", good, 1000000},
        {"wrong tag", good + Field("CHIEF", 0x12345678) + Field("x"), 2},
        {"length beyond the payload", good + std::string("\x13\xAE\xEC\xAB\xFF\xFF\xFF\x7F", 8), 2},
    };
    for (const auto& c : cases) {
        VDataBlock block;
        MakeBlock(block, kHeaderAddonBlockType, c.records, c.payload);
        VHeaderAddon addon;
        // Each case must fail yet still hold exactly the VPS entry. The reader keeps the pairs it
        // completed before the damage instead of clearing the map, and a key without a complete
        // value is not added.
        EXPECT_FALSE(addon.ReadBlock(block)) << c.what;
        EXPECT_EQ(addon.GetValues().size(), 1u) << c.what;
        EXPECT_EQ(addon.Get(L"VPS"), L"1234") << c.what;
    }
}

TEST(HeaderAddon, FileRoundTripAndEmptyMap)
{
    testing_support::TempDir dir;
    VMainFile f;
    f.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    VHeaderAddon empty;
    // Saving an empty add-on fails and adds no block, and loading a block that isn't there fails
    // and leaves IsLoaded false.
    EXPECT_FALSE(empty.Save(f, kHeaderAddonBlockType));
    EXPECT_EQ(f.GetBlockCount(), 0u);
    EXPECT_FALSE(empty.Load(f, kHeaderAddonBlockType));
    EXPECT_FALSE(empty.IsLoaded());

    VHeaderAddon addon;
    addon.SetMachineId(L"m");
    addon.SetSessionId(L"g");
    addon.SetRideId(L"f");
    addon.SetDfxPath(L"/ride/файл.dfx");
    ASSERT_TRUE(addon.Save(f, kHeaderAddonBlockType));
    VHeaderAddon back;
    ASSERT_TRUE(back.Load(f, kHeaderAddonBlockType));
    EXPECT_TRUE(back.IsLoaded());
    // The loaded map must equal the saved one entry for entry, including the non-ASCII path value.
    EXPECT_EQ(back.GetValues(), addon.GetValues());
}

TEST(HeaderAddon, KeysSortByUtf16CodeUnits)
{
    const VUtf16KeyLess less;
    EXPECT_TRUE(less(L"VPS", L"VPS_EKASUI"));  // a prefix first
    EXPECT_FALSE(less(L"VPS_EKASUI", L"VPS"));
    EXPECT_TRUE(less(L"CHIEF", L"VPS"));
    EXPECT_FALSE(less(L"A", L"A"));
    // Above the basic plane a character sorts by its surrogates, below U+E000.
    EXPECT_TRUE(less(std::wstring(1, wchar_t(0x1F600)), std::wstring(1, wchar_t(0xE000))));
    EXPECT_FALSE(less(std::wstring(1, wchar_t(0xE000)), std::wstring(1, wchar_t(0x1F600))));
    EXPECT_TRUE(less(std::wstring(1, wchar_t(0xD7FF)), std::wstring(1, wchar_t(0x1F600))));
}

}  // namespace headeraddon_test
