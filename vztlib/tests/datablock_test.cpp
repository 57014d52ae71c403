/*
 * Tests how single data blocks are written to and read from a block file. Covered are the exact
 * bytes of a written block header, plain and zstd-packed payloads written and read back, a write
 * replacing every earlier block of its type, and damaged blocks refused with a status or a
 * VException. It also checks bounded payload access and the text, time, speed and blob field
 * codecs. The helpers build a VDataBlock with Allocate and Write, pass it to WriteDataBlock, and
 * read it back with Load. Each test uses its own file in a TempDir. Many tests close the file and
 * inspect the raw bytes, where blocks start at byte 1088 and each block is a 128-byte header
 * followed by its payload.
 */
#include <gtest/gtest.h>

#include <zstd.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/speeds.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "baselib/testing/logcapture.h"
#include "blockfile_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace datablock_test {

using namespace blockfile_support;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// The second varies so that created and changed times differ. The eighth argument ends up in the
// third 16-bit word of the stored time, as WrittenHeaderBytes and RawTimeHasNoTag check.
VTime FixedTime(uint16_t second) { return testing_support::MakeTime(2024, 3, 5, 7, 8, second, 10, 2); }

// Allocates and fills a block with the bytes.
void Fill(VDataBlock& b, int type, const std::string& bytes, int elementType = VDataElementType::Untyped,
          uint64_t count = 0, uint64_t recordSize = 0, bool compressed = false)
{
    // The arguments after the size are the record count, the record size, the tag 0, no value, and
    // the packing choice. ASSERT_TRUE returns only from Fill, so on failure the caller goes on
    // with an unfilled block while gtest still records the failure.
    ASSERT_TRUE(b.Allocate(type, elementType, bytes.size(), count, recordSize, 0, false, compressed));
    uint64_t pos = 0;
    // Write advances pos. Starting at 0 with exactly bytes.size() of room fills the payload
    // completely.
    ASSERT_TRUE(b.Write(bytes.data(), bytes.size(), pos));
}

// Returns what WriteDataBlock returns. This is false, for example, once the file has been closed
// (see HeaderValuesAreReadBack).
bool WriteBytesBlock(VBaseDataFile& f, int type, const std::string& bytes, bool compressed = false)
{
    VDataBlock b;
    Fill(b, type, bytes, VDataElementType::Untyped, 0, 0, compressed);
    return WriteDataBlock(b, f);
}

std::string LoadBytes(VBaseDataFile& f, int type, std::wstring* status = nullptr)
{
    VDataBlock b;
    // The third argument is true here. With false, a plain block is read in place from the file
    // instead (see RoundTripsPlainAndCompressed).
    bool ok = b.Load(f, type, true);
    // The status is taken before the early return, so failed loads still report why.
    if (status)
        *status = b.GetStatus();
    if (!ok)
        return "<failed>";
    // Copies the payload, so the result does not depend on the block after it goes out of scope.
    return std::string(reinterpret_cast<const char*>(b.GetPayload()), b.GetSize());
}

// A block whose payload is the given field bytes.
void FieldBlock(VDataBlock& b, const std::string& bytes)
{
    // Type 1, untyped, with a payload of exactly these bytes, so a field reader that runs past
    // them reaches the end of the payload.
    Fill(b, 1, bytes);
}

// A four-byte field in the byte order PutU32 writes, used to assemble field tags and lengths by
// hand.
std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    PutU32(s, 0, v);
    return s;
}

}  // namespace

TEST(DataBlock, Crc32)
{
    EXPECT_EQ(DataBlockCrc32("abc", 3), 0xCA6598D0u);
    // A thousand zero bytes give 0, the same as no bytes. DamagedBlocksAreRefused relies on this,
    // because checksum 0 means the block is not checked.
    EXPECT_EQ(DataBlockCrc32(std::string(1000, '\0').data(), 1000), 0u);
    EXPECT_EQ(DataBlockCrc32("", 0), 0u);
    // The running form: a checksum continues over a second piece.
    EXPECT_EQ(DataBlockCrc32("c", 1, DataBlockCrc32("ab", 2)), 0xCA6598D0u);
}

TEST(DataBlock, WrittenHeaderBytes)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"h.vzt"), VBaseDataFile::Create);
    const std::string payload = "\x01\x02\x03\x04\x05\x06\x07\x08";
    {
        VDataBlock b;
        // Element type Float, an 8-byte payload made of 2 records of 4 bytes, tag -7, and a value
        // present. Each choice should set its own flag bit and field below.
        ASSERT_TRUE(b.Allocate(42, VDataElementType::Float, 8, 2, 4, -7, true, false));
        // The value does not fit in 32 bits, so the header can only show its low half.
        b.SetValue(0x123456789ull);
        b.SetCreated(FixedTime(9));
        b.SetChanged(FixedTime(10));
        uint64_t pos = 0;
        ASSERT_TRUE(b.Write(payload.data(), 8, pos));
        ASSERT_TRUE(WriteDataBlock(b, f));
        EXPECT_EQ(b.GetStatus(), L"");
    }
    {
        VDataBlock b;  // untyped, no counts
        Fill(b, 43, "xyz");
        ASSERT_TRUE(WriteDataBlock(b, f));
    }
    f.Close();
    std::string bytes = ReadBytes(dir.file("h.vzt"));
    // No padding: two 128-byte headers follow the file header directly, with payloads of 8 and 3
    // bytes.
    ASSERT_EQ(bytes.size(), 1088u + 128 + 8 + 128 + 3);
    std::string h = bytes.substr(1088, 128);
    // The first header word holds the header size itself.
    EXPECT_EQ(GetU32(h, 0), 128u);
    EXPECT_EQ(GetU32(h, 4), 8u);
    EXPECT_EQ(GetU32(h, 8), 42u);
    // 0xE0 is set on every block written here (the untyped block below gets exactly 0xE0). 0x1 and
    // 0x2 mark the counts, 0x8 the element type and 0x400 the value, matching
    // ReaderDefaultsForMissingFlags.
    EXPECT_EQ(GetU32(h, 12), 0xE0u | 0x1 | 0x2 | 0x8 | 0x400);
    EXPECT_EQ(GetU32(h, 16), 2u);
    EXPECT_EQ(GetU32(h, 20), 4u);
    EXPECT_EQ(GetU32(h, 28), 0u);  // float
    // The negative tag is stored as its two's-complement 32-bit pattern.
    EXPECT_EQ(GetU32(h, 36), static_cast<uint32_t>(-7));
    // The created time as eight little-endian 16-bit words: the year 2024, the month, the eighth
    // MakeTime argument, then day through millisecond.
    const unsigned char created[16] = {0xE8, 0x07, 3, 0, 2, 0, 5, 0, 7, 0, 8, 0, 9, 0, 10, 0};
    EXPECT_EQ(std::memcmp(h.data() + 40, created, 16), 0);
    // The changed time starts at 56. Its seventh word, at byte 12, holds the second, which
    // FixedTime(10) set to 10.
    EXPECT_EQ(static_cast<unsigned char>(h[56 + 12]), 10u);
    EXPECT_EQ(GetU32(h, 76), DataBlockCrc32(payload.data(), 8));
    // Offset 84 holds the unpacked size, which is 0 for a plain block.
    EXPECT_EQ(GetU32(h, 84), 0u);
    EXPECT_EQ(GetU32(h, 88), 0x23456789u);  // the low 32 bits
    // Byte 92 is the packing method: 0 for plain here, 1 for zstd in the tests below.
    EXPECT_EQ(h[92], 0);
    EXPECT_EQ(h.substr(93, 17), std::string("3.76.28987") + std::string(7, '\0'));
    EXPECT_EQ(h.substr(120), std::string("DATABLK\0", 8));
    // These ranges stay zero. Bytes 110 to 118 hold the offset of a replaced older block when one
    // exists, and a fresh file has none.
    for (auto [from, to] : {std::pair{24, 28}, {32, 36}, {72, 76}, {80, 84}, {110, 120}})
        for (int i = from; i < to; ++i)
            EXPECT_EQ(h[i], 0) << i;
    EXPECT_EQ(bytes.substr(1088 + 128, 8), payload);

    // The second header starts 136 bytes after the first: 128 for the header plus the 8-byte
    // payload.
    std::string h2 = bytes.substr(1088 + 136, 128);
    // An untyped block with no counts gets only the base flags, and its count, size, type and
    // value fields stay zero.
    EXPECT_EQ(GetU32(h2, 12), 0xE0u);
    EXPECT_EQ(GetU32(h2, 16), 0u);
    EXPECT_EQ(GetU32(h2, 20), 0u);
    EXPECT_EQ(GetU32(h2, 28), 0u);
    EXPECT_EQ(GetU32(h2, 88), 0u);
}

TEST(DataBlock, RoundTripsPlainAndCompressed)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::Create);
    std::mt19937 rng(7);
    // Random bytes barely shrink, so the packed form of block 1 is roughly as large as its
    // payload.
    const std::string random = RandomBytes(rng, 300000);
    const std::string repetitive(500000, 'q');
    ASSERT_TRUE(WriteBytesBlock(f, 1, random, true));
    ASSERT_TRUE(WriteBytesBlock(f, 2, repetitive, true));
    ASSERT_TRUE(WriteBytesBlock(f, 3, random, false));
    // Packed as tightly as zstd packs anything: still accepted when read.
    const std::string zeros(40u << 20, '\0');
    ASSERT_TRUE(WriteBytesBlock(f, 4, zeros, true));
    f.Close();

    std::string bytes = ReadBytes(dir.file("r.vzt"));
    // Block 2's header sits after block 1's header plus block 1's stored size, read from offset 4.
    std::string h2 = bytes.substr(1088 + 128 + GetU32(bytes, 1088 + 4), 128);
    EXPECT_EQ(GetU32(h2, 12) & 0x800, 0x800u);
    EXPECT_EQ(GetU32(h2, 84), repetitive.size());
    // 500000 equal bytes pack into fewer than 1000 stored bytes.
    EXPECT_LT(GetU32(h2, 4), 1000u);
    EXPECT_EQ(h2[92], 1);

    f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_TRUE(LoadBytes(f, 1) == random);
    EXPECT_TRUE(LoadBytes(f, 2) == repetitive);
    EXPECT_TRUE(LoadBytes(f, 4) == zeros);
    VDataBlock b;
    ASSERT_TRUE(b.Load(f, 3, false));
    EXPECT_FALSE(b.OwnsPayload());  // read in place
    EXPECT_TRUE(std::memcmp(b.GetPayload(), random.data(), random.size()) == 0);
    // Releasing an in-place block gives up its view of the file, so the payload pointer becomes
    // null.
    b.ReleaseFileBlock(f, 3);
    EXPECT_EQ(b.GetPayload(), nullptr);
    // A packed block cannot be used in place, so even with false its unpacked bytes are owned by
    // the block.
    ASSERT_TRUE(b.Load(f, 2, false));
    EXPECT_TRUE(b.OwnsPayload());
    EXPECT_TRUE(b.IsCompressed());
    EXPECT_EQ(b.GetMethod(), 1);
    EXPECT_EQ(b.GetSize(), repetitive.size());
    EXPECT_EQ(b.GetWriterVersion(), L"3.76.28987");
}

TEST(DataBlock, HeaderValuesAreReadBack)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"v.vzt"), VBaseDataFile::Create);
    {
        VDataBlock b;
        // Double, a 16-byte payload made of 2 records of 8 bytes, tag 5, and a value present.
        ASSERT_TRUE(b.Allocate(12, VDataElementType::Double, 16, 2, 8, 5, true, false));
        b.SetValue(77);
        b.SetCreated(FixedTime(1));
        b.SetChanged(FixedTime(2));
        std::string bytes(16, 'd');
        uint64_t pos = 0;
        b.Write(bytes.data(), 16, pos);
        ASSERT_TRUE(WriteDataBlock(b, f));
    }
    ASSERT_TRUE(WriteBytesBlock(f, 13, "no counts"));
    VDataBlock b;
    ASSERT_TRUE(b.Load(f, 12, true));
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetTypeCode(), 12);
    EXPECT_EQ(b.GetElementType(), VDataElementType::Double);
    EXPECT_EQ(b.GetRecordCount(), 2u);
    EXPECT_EQ(b.GetRecordSize(), 8u);
    EXPECT_EQ(b.GetTag(), 5);
    EXPECT_TRUE(b.HasValue());
    EXPECT_EQ(b.GetValue(), 77u);
    EXPECT_EQ(b.GetCreated(), FixedTime(1));
    EXPECT_EQ(b.GetChanged(), FixedTime(2));
    EXPECT_EQ(b.GetStatus(), L"");
    // Without counts a block is one record of its whole size, untyped.
    ASSERT_TRUE(b.Load(f, 13, true));
    EXPECT_EQ(b.GetRecordCount(), 1u);
    EXPECT_EQ(b.GetRecordSize(), 9u);
    EXPECT_EQ(b.GetElementType(), VDataElementType::Untyped);
    EXPECT_FALSE(b.HasValue());
    // Clear returns the block to its never-loaded state: invalid, type -1, and the same status a
    // failed checksum gives.
    b.Clear();
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.GetTypeCode(), -1);
    EXPECT_EQ(b.GetStatus(), L"Загрузка не производилась");

    // A zero size, zero counts and an untyped element are refused with a parameter status.
    EXPECT_FALSE(b.Allocate(1, 0, 0, 0, 0, 0, false, false));
    EXPECT_EQ(b.GetStatus(), L"Некорректный набор параметров для выполнения операции");
    EXPECT_FALSE(b.Load(f, 99, true));
    EXPECT_EQ(b.GetStatus(), L"Отсутствует блок данных в файле");
    f.Close();
    // After Close, Load reports that the file is not loaded instead of a missing block.
    EXPECT_FALSE(b.Load(f, 12, true));
    EXPECT_EQ(b.GetStatus(), L"Файл данных не загружен");
    EXPECT_FALSE(WriteBytesBlock(f, 1, "closed"));
}

TEST(DataBlock, WritingReplacesTheFirstBlockOfItsType)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"w.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(WriteBytesBlock(f, 1, "one"));
    ASSERT_TRUE(WriteBytesBlock(f, 2, "two"));
    // The replacement is appended and the old type 1 block is dropped, so type 2 now comes first
    // in the index.
    ASSERT_TRUE(WriteBytesBlock(f, 1, "one again"));
    ASSERT_EQ(f.GetBlockCount(), 2u);
    EXPECT_EQ(f.GetBlockEntry(0).GetTypeCode(), 2u);
    EXPECT_EQ(f.GetBlockEntry(1).GetTypeCode(), 1u);
    EXPECT_EQ(LoadBytes(f, 1), "one again");

    // A block read in place from the file can be written back.
    VDataBlock b;
    // Loaded in place, so the payload being written lies inside the very block the write replaces.
    // The assertions below show the bytes survive the write.
    ASSERT_TRUE(b.Load(f, 1, false));
    ASSERT_TRUE(WriteDataBlock(b, f));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetPayload()), b.GetSize()), "one again");
    // Only one block of type 1 remains after writing a block over itself.
    EXPECT_EQ(f.FindBlock(1, 1), VBaseDataFile::npos);
    EXPECT_EQ(LoadBytes(f, 1), "one again");
}

// A file with several blocks of a type (not written so by this program):
// readers take the first, so a write must leave no other of the type, or the
// older next one would be read instead of what was written.
TEST(DataBlock, WritingOverSeveralBlocksOfATypeLeavesOnlyTheNewOne)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"d.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(WriteBytesBlock(f, 1, "first"));
    ASSERT_TRUE(WriteBytesBlock(f, 2, "two"));
    for (const std::string stale : {"second", "third"}) {
        // AppendBlock with a hand-built header skips WriteDataBlock, which is the only way this
        // test can plant extra blocks of type 1.
        const std::string h = RawHeader(1, static_cast<uint32_t>(stale.size()));
        f.AppendBlock(h.data(), stale.data());
    }
    ASSERT_TRUE(WriteBytesBlock(f, 3, "three"));
    // The index is first(0), two(1), second(2), third(3), three(4), so the third block of type 1
    // is at index 3.
    ASSERT_EQ(f.FindBlock(1, 2), 3u);
    EXPECT_EQ(LoadBytes(f, 1), "first");

    // Writing type 1 must remove all three earlier type 1 blocks, not just the first.
    ASSERT_TRUE(WriteBytesBlock(f, 1, "saved"));
    EXPECT_EQ(f.FindBlock(1, 1), VBaseDataFile::npos);
    EXPECT_EQ(LoadBytes(f, 1), "saved");
    EXPECT_EQ(LoadBytes(f, 2), "two");
    EXPECT_EQ(LoadBytes(f, 3), "three");
    f.Close();
    // Closed, the file has the plain layout of one block per type, the
    // written one last.
    const std::string bytes = ReadBytes(dir.file("d.vzt"));
    // Payloads of 3, 5 and 5 bytes after three 128-byte headers.
    ASSERT_EQ(bytes.size(), 1088u + 128 + 3 + 128 + 5 + 128 + 5);
    EXPECT_EQ(GetU32(bytes, 1088 + 8), 2u);
    // 131 is the first block, a 128-byte header plus 3 payload bytes. The next 133 is a header
    // plus 5 bytes.
    EXPECT_EQ(GetU32(bytes, 1088 + 131 + 8), 3u);
    EXPECT_EQ(GetU32(bytes, 1088 + 131 + 133 + 8), 1u);
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "saved");
    f.Open(dir.wfile(L"d.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(f.GetBlockCount(), 3u);
    EXPECT_EQ(LoadBytes(f, 1), "saved");
}

// With one block per type a rewrite touches no other block: their bytes stay
// where they were.
TEST(DataBlock, WritingOverSingleBlocksKeepsTheOthersInPlace)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"s.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(WriteBytesBlock(f, 1, "one"));
    ASSERT_TRUE(WriteBytesBlock(f, 2, "two"));
    ASSERT_TRUE(WriteBytesBlock(f, 3, "three"));
    f.Close();
    const std::string before = ReadBytes(dir.file("s.vzt"));
    f.Open(dir.wfile(L"s.vzt"), VBaseDataFile::ReadWrite);
    ASSERT_TRUE(WriteBytesBlock(f, 3, "drei"));
    f.Close();
    const std::string after = ReadBytes(dir.file("s.vzt"));
    // "drei" is one byte shorter than "three", and the block it replaces was the last one.
    ASSERT_EQ(after.size(), before.size() - 1);
    // 262 bytes are the first two blocks, 128 plus 3 each, which stay byte for byte.
    EXPECT_EQ(after.substr(0, kDataFileHeaderSize + 262), before.substr(0, kDataFileHeaderSize + 262));
    EXPECT_EQ(after.substr(after.size() - 4), "drei");
}

TEST(DataFile, DeletingTheBlocksOfAType)
{
    struct Case {
        uint64_t keep;
        uint64_t left;
    };
    // keep is how many type 7 blocks to keep, and left is what should remain. With 5 kept and only
    // 3 present, all 3 stay.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{5, 3}}) {
        TempDir dir;
        VBaseDataFile f;
        f.Open(dir.wfile(L"k.vzt"), VBaseDataFile::Create);
        // Each round appends a raw type 7 block and then writes a block of type 'a', 'b' or 'c',
        // so the type 7 blocks are interleaved with others.
        for (const std::string payload : {"a", "b", "c"}) {
            const std::string h = RawHeader(7, 1);
            f.AppendBlock(h.data(), payload.data());
            ASSERT_TRUE(WriteBytesBlock(f, static_cast<int>(payload[0]), payload));
        }
        f.DeleteBlocksOfType(7, c.keep);
        // The three other blocks plus the type 7 blocks that are left.
        EXPECT_EQ(f.GetBlockCount(), 3 + c.left) << c.keep;
        EXPECT_EQ(f.FindBlock(7, c.left), VBaseDataFile::npos) << c.keep;
        // The first ones stay, in their order.
        for (uint64_t n = 0; n < c.left; ++n)
            EXPECT_EQ(LoadPayload(f, f.FindBlock(7, n)), std::string(1, static_cast<char>('a' + n))) << c.keep;
        f.DeleteBlocksOfType(8);  // none of the type: nothing happens
        EXPECT_EQ(f.GetBlockCount(), 3 + c.left);
    }
}

// A file class that refuses to add a type it already holds, as the ride's
// file does: rewriting a block must still reach the file.
TEST(DataBlock, WritingPassesAFileThatRefusesDuplicates)
{
    // A file that drops any InsertBlock whose header type, read from offset 8, it already holds.
    class UniqueTypes : public VBaseDataFile {
    public:
        void InsertBlock(const void* header, const void* payload, uint64_t index) override
        {
            if (FindBlock(static_cast<int>(vzt_bytes::LoadU32(static_cast<const char*>(header) + 8)), 0) != npos)
                return;
            VBaseDataFile::InsertBlock(header, payload, index);
        }
    };
    TempDir dir;
    UniqueTypes f;
    f.Open(dir.wfile(L"u.vzt"), VBaseDataFile::Create);
    // The second write still yields one block holding "new". The new block reaches the file even
    // though inserting a type that is already held is refused.
    ASSERT_TRUE(WriteBytesBlock(f, 1, "old"));
    ASSERT_TRUE(WriteBytesBlock(f, 1, "new"));
    EXPECT_EQ(f.GetBlockCount(), 1u);
    EXPECT_EQ(LoadBytes(f, 1), "new");
}

TEST(DataBlock, AFailedWriteKeepsTheOldBlock)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"full.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(WriteBytesBlock(f, 1, "precious"));
    ASSERT_TRUE(WriteBytesBlock(f, 2, "other"));
    const uint64_t size = f.GetFileSize();

    VDataBlock b;
    Fill(b, 1, std::string(5000, 'n'));
    bool written = false;
    {
        // The new block needs 128 + 5000 bytes, but only 1000 more fit under the limit.
        FileSizeLimit limit(size + 1000);  // the disk is all but full
        ASSERT_TRUE(limit.IsSet());
        written = WriteDataBlock(b, f);
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(b.GetStatus(), L"Не удалось записать блок в файл");
    // The failed append left the file size where it was.
    EXPECT_EQ(f.GetFileSize(), size);
    EXPECT_EQ(LoadBytes(f, 1), "precious");
    EXPECT_EQ(LoadBytes(f, 2), "other");
    // The file is still usable.
    ASSERT_TRUE(WriteBytesBlock(f, 1, "replaced later"));
    f.Close();
    f.Open(dir.wfile(L"full.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(f.GetBlockCount(), 2u);
    EXPECT_EQ(LoadBytes(f, 1), "replaced later");
}

// Damaged blocks are refused with a status (or the container's exception)
// and nothing is read outside the file or the payload.
TEST(DataBlock, DamagedBlocksAreRefused)
{
    TempDir dir;
    std::mt19937 rng(3);
    const std::string plain = RandomBytes(rng, 5000);
    const std::string packable(100000, 'a');
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"src.vzt"), VBaseDataFile::Create);
        ASSERT_TRUE(WriteBytesBlock(f, 1, plain));
        ASSERT_TRUE(WriteBytesBlock(f, 2, packable, true));
        ASSERT_TRUE(WriteBytesBlock(f, 3, std::string(64, '\0')));
    }
    const std::string good = ReadBytes(dir.file("src.vzt"));
    // Block 2's header follows block 1, whose 5000 plain bytes are stored as they are.
    const size_t h1 = 1088, h2 = h1 + 128 + plain.size();
    // Block 2 is packed, so its stored size must be read from its header to find block 3.
    const size_t h3 = h2 + 128 + GetU32(good, h2 + 4);

    struct Case {
        const char* name;
        int type;
        std::string bytes;
        const wchar_t* status;  // null: the load throws
    };
    std::vector<Case> cases;
    // Each case damages its own copy of the good file.
    auto with = [&](auto change) {
        std::string s = good;
        change(s);
        return s;
    };
    // A flipped byte fails the checksum, and the status is the one Clear sets.
    cases.push_back({"flipped plain byte", 1, with([&](std::string& s) { s[h1 + 128 + 77] ^= 1; }), L"Загрузка не производилась"});
    cases.push_back({"flipped packed byte", 2, with([&](std::string& s) { s[h2 + 128 + 12] ^= 0x55; }), nullptr});
    cases.push_back({"packed frame damaged, no checksum", 2,
                     with([&](std::string& s) {
                         s[h2 + 128 + 12] ^= 0x55;
                         // Checksum 0 disables the check, so only unpacking can catch the damaged
                         // frame.
                         PutU32(s, h2 + 76, 0);
                     }),
                     nullptr});
    // The frame unpacks to 100000 bytes, not the 99 the header claims.
    cases.push_back({"unpacked size disagrees", 2, with([&](std::string& s) { PutU32(s, h2 + 84, 99); }), L"Некорректный блок данных"});
    // Random plain bytes marked as packed are not a zstd frame, so unpacking fails with its own
    // status.
    cases.push_back({"packed flag on plain bytes", 1,
                     with([&](std::string& s) { PutU32(s, h1 + 12, GetU32(s, h1 + 12) | 0x800); }), L"Ошибка распаковки ZSTD"});
    // The stored size reaches far past the end of the file, so the container refuses to map it.
    cases.push_back({"huge stored size", 3, with([&](std::string& s) { PutU32(s, h3 + 4, 0x7FFFFFF0); }), nullptr});
    cases.push_back({"cut in the middle of a block", 1, good.substr(0, h1 + 128 + 2000), nullptr});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.file("bad.vzt"), c.bytes);
        VBaseDataFile f;
        f.Open(dir.wfile(L"bad.vzt"), VBaseDataFile::ReadOnly);
        VDataBlock b;
        bool threw = false;
        bool loaded = false;
        try {
            loaded = b.Load(f, c.type, true);
        } catch (const VException& e) {
            threw = true;
            // Any exception from Load carries this one description.
            EXPECT_EQ(e.GetDescription(), L"Не удалось загрузить блок данных");
        }
        EXPECT_FALSE(loaded);
        if (c.status) {
            EXPECT_FALSE(threw);
            EXPECT_EQ(b.GetStatus(), c.status);
        } else if (!threw) {
            EXPECT_NE(b.GetStatus(), L"");
        }
        EXPECT_FALSE(b.IsValid());
    }

    // Zero bytes have checksum 0, which means none: such a block is not checked.
    std::string s = good;
    // A byte inside the all-zero payload, whose checksum 0 means unchecked, so the change is not
    // detected.
    s[h3 + 128 + 5] = 1;
    WriteBytes(dir.file("bad.vzt"), s);
    VBaseDataFile f;
    f.Open(dir.wfile(L"bad.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(GetU32(s, h3 + 76), 0u);
    EXPECT_EQ(LoadBytes(f, 3).size(), 64u);
}

TEST(DataBlock, ZstdFrameWithoutSizeIsRefused)
{
    TempDir dir;
    const std::string data(1000, 'k');
    // A streamed frame does not record its content size.
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    // Without the content size flag the frame does not record its unpacked size, and the reader
    // refuses such a frame.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
    std::string frame(ZSTD_compressBound(data.size()), '\0');
    size_t n = ZSTD_compress2(cctx, frame.data(), frame.size(), data.data(), data.size());
    ZSTD_freeCCtx(cctx);
    ASSERT_FALSE(ZSTD_isError(n));
    frame.resize(n);
    std::string h = RawHeader(4, static_cast<uint32_t>(frame.size()));
    // Only the packed flag: no counts, no times, no value.
    PutU32(h, 12, 0x800);
    WriteBytes(dir.file("z.vzt"), FileHeader() + h + frame);
    VBaseDataFile f;
    f.Open(dir.wfile(L"z.vzt"), VBaseDataFile::ReadOnly);
    VDataBlock b;
    EXPECT_FALSE(b.Load(f, 4, true));
    EXPECT_EQ(b.GetStatus(), L"Загрузка не производилась");
}

// A tiny frame that claims a huge unpacked size is refused before anything
// of that size is allocated.
TEST(DataBlock, ZstdFrameClaimingTooMuchIsRefused)
{
    TempDir dir;
    // Magic, a header with a 4-byte content size, then one raw block "abc".
    std::string frame("\x28\xB5\x2F\xFD\xA0", 5);
    std::string size(4, '\0');
    PutU32(size, 0, 0x7FFFFFF0u);
    frame += size + std::string("\x19\x00\x00", 3) + "abc";
    // zstd itself reads the claimed size from the handmade frame, so the test only relies on what
    // zstd reports.
    ASSERT_EQ(ZSTD_getFrameContentSize(frame.data(), frame.size()), 0x7FFFFFF0u);
    std::string h = RawHeader(4, static_cast<uint32_t>(frame.size()));
    PutU32(h, 12, 0x800);
    WriteBytes(dir.file("z.vzt"), FileHeader() + h + frame);
    VBaseDataFile f;
    f.Open(dir.wfile(L"z.vzt"), VBaseDataFile::ReadOnly);
    VDataBlock b;
    testing_support::LogCapture logged(VLOG_INFO);
    EXPECT_FALSE(b.Load(f, 4, true));
    // Refused with a status before any payload was allocated, so the pointer stays null.
    EXPECT_EQ(b.GetStatus(), L"Некорректный блок данных");
    EXPECT_EQ(b.GetPayload(), nullptr);
    // Refused from the header alone: no unpacking was tried.
    for (const auto& text : logged.Texts())
        EXPECT_EQ(text.find(L"Ошибка распаковки"), std::wstring::npos) << WStringToUtf8(text);
}

TEST(DataBlock, PayloadAccessIsBounded)
{
    VDataBlock b;
    Fill(b, 1, "0123456789");
    char buf[16];
    // The payload is 10 bytes. Reading 3 from 8 would end at 11, so nothing is read and pos stays
    // at 8.
    uint64_t pos = 8;
    EXPECT_FALSE(b.Read(buf, 3, pos));
    EXPECT_EQ(pos, 8u);
    // Reading 2 from 8 ends exactly at 10, which is allowed.
    EXPECT_TRUE(b.Read(buf, 2, pos));
    EXPECT_EQ(pos, 10u);
    EXPECT_FALSE(b.Read(buf, 1, pos));
    // pos + 4 wraps past UINT64_MAX, and the read must still be refused.
    pos = UINT64_MAX - 1;
    EXPECT_FALSE(b.Read(buf, 4, pos));
    pos = 9;
    // Writing 2 bytes at 9 would end at 11.
    EXPECT_FALSE(b.Write("ab", 2, pos));
    double d;
    pos = 3;
    // A double is 8 bytes: from 3 it would end at 11, but from 2 it ends exactly at 10.
    EXPECT_FALSE(b.Read(d, pos));
    pos = 2;
    EXPECT_TRUE(b.Read(d, pos));
}

TEST(DataBlockFields, TextTimeSpeedsBlobRoundTrip)
{
    const std::wstring text = L"Путь №1, km 5";
    VSpeeds speeds(VSpeed(120), VSpeed(80), VSpeed(60));
    const VByteBuffer blob{1, 2, 3, 250};
    const VTime t = FixedTime(33);

    // Each field's size is known before writing, so the block is allocated to fit them exactly.
    const uint64_t size = GetStringBlockSize(text) + kTimeFieldSize + kSpeedsFieldSize + GetBlobBlockSize(blob) +
                          GetBlobBlockSize(VByteBuffer{}) + GetStringBlockSize(L"");
    // A text field is 8 bytes of tag and length plus its UTF-8 bytes.
    EXPECT_EQ(GetStringBlockSize(text), 8u + WStringToUtf8(text).size());
    // A blob field is the same 8 bytes plus its 4 data bytes.
    EXPECT_EQ(GetBlobBlockSize(blob), 12u);
    VDataBlock b;
    ASSERT_TRUE(b.Allocate(1, VDataElementType::Untyped, size, 0, 0, 0, false, false));
    uint64_t pos = 0;
    ASSERT_TRUE(WriteStringToBlock(text, b, pos));
    ASSERT_TRUE(WriteTimeToBlock(t, b, pos));
    ASSERT_TRUE(WriteSpeedsToBlock(speeds, b, pos));
    ASSERT_TRUE(WriteBlobToBlock(blob, b, pos));
    ASSERT_TRUE(WriteBlobToBlock(VByteBuffer{}, b, pos));
    ASSERT_TRUE(WriteStringToBlock(L"", b, pos));
    EXPECT_EQ(pos, size);
    EXPECT_FALSE(WriteStringToBlock(L"x", b, pos));  // no room left

    pos = 0;
    std::wstring readText;
    VTime readTime;
    VSpeeds readSpeeds;
    // Pre-filled, so the test shows that a read replaces the buffer instead of appending to it.
    VByteBuffer readBlob{9, 9};
    ASSERT_TRUE(ReadStringFromBlock(readText, b, pos));
    ASSERT_TRUE(ReadTimeFromBlock(readTime, b, pos));
    ASSERT_TRUE(ReadSpeedsFromBlock(readSpeeds, b, pos));
    ASSERT_TRUE(ReadBlobFromBlock(readBlob, b, pos));
    EXPECT_EQ(readText, text);
    EXPECT_EQ(readTime, t);
    EXPECT_EQ(readSpeeds, speeds);
    EXPECT_EQ(readBlob, blob);
    ASSERT_TRUE(ReadBlobFromBlock(readBlob, b, pos));
    EXPECT_TRUE(readBlob.empty());
    // Pre-filled, so the test shows that an empty stored text clears the string.
    readText = L"old";
    ASSERT_TRUE(ReadStringFromBlock(readText, b, pos));
    EXPECT_EQ(readText, L"");
    EXPECT_EQ(pos, size);
}

TEST(DataBlockFields, RawTimeHasNoTag)
{
    std::string bytes;
    // Eight 16-bit words written low byte first.
    for (uint16_t v : {2009, 11, 3, 25, 14, 30, 59, 999})
        bytes += std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    VDataBlock b;
    FieldBlock(b, bytes + "x");
    uint64_t pos = 0;
    VTime t = FixedTime(1);
    ASSERT_TRUE(b.ReadRawTime(t, pos));
    EXPECT_EQ(pos, 16u);
    // The third stored word, 3, becomes the eighth MakeTime argument, while 25 is the day.
    EXPECT_EQ(t, testing_support::MakeTime(2009, 11, 25, 14, 30, 59, 999, 3));
    // One byte left: nothing read, nothing moved.
    EXPECT_FALSE(b.ReadRawTime(t, pos));
    EXPECT_EQ(pos, 16u);
    // The failed read left the time it had.
    EXPECT_EQ(t.year, 2009);
}

TEST(DataBlockFields, MalformedFieldsAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        int reader;  // 0 text, 1 time, 2 speeds, 3 blob
        bool ok;
        uint64_t position;  // after the call
    };
    std::string utf16 = U32(0xABECAE01) + U32(3) + std::string("\x1F\x04\x43\x04\x42\x04", 6);  // "Пут"
    // The position shows how far a reader got. A good text moves 4 + 4 + 6 = 14 bytes. A failure
    // after the tag and length leaves pos at 8, a wrong tag leaves it at 4, and fewer than 4 bytes
    // leave it at 0.
    const Case cases[] = {
        {"UTF-16 text", utf16, 0, true, 14},
        {"text longer than the payload", U32(0xABECAE13) + U32(100) + "abc", 0, false, 8},
        {"UTF-16 length past the payload", U32(0xABECAE01) + U32(0x80000000u) + "ab", 0, false, 8},
        {"wrong tag for text", U32(0xABECAE04) + std::string(16, '\0'), 0, false, 4},
        {"too short for a tag", "ab", 0, false, 0},
        {"time cut short", U32(0xABECAE04) + std::string(10, '\0'), 1, false, 4},
        {"speeds with 17 words", U32(0xABECAE02) + U32(17) + std::string(36, '\0'), 2, false, 8},
        {"speeds cut short", U32(0xABECAE02) + U32(18) + std::string(20, '\0'), 2, false, 8},
        {"blob longer than the payload", U32(0xABECAE05) + U32(0xFFFFFFFFu) + "xyz", 3, false, 8},
        {"blob with a text tag", U32(0xABECAE13) + U32(1) + "x", 3, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VDataBlock b;
        FieldBlock(b, c.bytes);
        uint64_t pos = 0;
        std::wstring text = L"unchanged";
        VTime time = FixedTime(1);
        VSpeeds speeds(VSpeed(50));
        VByteBuffer blob{7};
        bool ok = false;
        switch (c.reader) {
        case 0: ok = ReadStringFromBlock(text, b, pos); break;
        case 1: ok = ReadTimeFromBlock(time, b, pos); break;
        case 2: ok = ReadSpeedsFromBlock(speeds, b, pos); break;
        case 3: ok = ReadBlobFromBlock(blob, b, pos); break;
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(pos, c.position);
        if (ok) {
            EXPECT_EQ(text, L"Пут");
        } else {
            // A failed read leaves every output as it was.
            EXPECT_EQ(text, L"unchanged");
            EXPECT_EQ(time, FixedTime(1));
            EXPECT_EQ(speeds, VSpeeds(VSpeed(50)));
            EXPECT_EQ(blob, VByteBuffer{7});
        }
    }
}

TEST(DataBlock, LoggedWarnings)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"l.vzt"), VBaseDataFile::Create);
    // Type 300 loads silently, but type 301 logs an unknown-type warning naming it.
    ASSERT_TRUE(WriteBytesBlock(f, 300, "a"));
    ASSERT_TRUE(WriteBytesBlock(f, 301, "b"));
    VDataBlock b;
    testing_support::LogCapture logged(VLOG_INFO);
    ASSERT_TRUE(b.Load(f, 300, true));
    EXPECT_TRUE(logged.Texts().empty());
    ASSERT_TRUE(b.Load(f, 301, true));
    EXPECT_EQ(logged.Texts(), std::vector<std::wstring>{L"Неизвестный тип параметра [301]"});

    // An absolute coordinate with 4-byte records is written, with a record.
    logged.Restart();
    // Type 11 with 4-byte Float records logs a warning but is still written. The same type with
    // 8-byte Double records writes silently.
    Fill(b, 11, std::string(8, '\0'), VDataElementType::Float, 2, 4);
    EXPECT_TRUE(WriteDataBlock(b, f));
    EXPECT_EQ(logged.Texts(), std::vector<std::wstring>{L"Попытка записать абсолютную координату с записью типа 0 (sizeof=4)"});
    logged.Restart();
    Fill(b, 11, std::string(16, '\0'), VDataElementType::Double, 2, 8);
    EXPECT_TRUE(WriteDataBlock(b, f));
    EXPECT_TRUE(logged.Texts().empty());
    f.Close();

    // A checksum that does not match names the block's type.
    std::string bytes = ReadBytes(dir.file("l.vzt"));
    // Flips the first payload byte of the type 300 block, so its checksum no longer matches and
    // the log names type 300.
    bytes[1088 + 128] ^= 1;
    WriteBytes(dir.file("l.vzt"), bytes);
    f.Open(dir.wfile(L"l.vzt"), VBaseDataFile::ReadOnly);
    logged.Restart();
    EXPECT_FALSE(b.Load(f, 300, true));
    EXPECT_EQ(logged.Texts(), std::vector<std::wstring>{L"Контрольная сумма блока не совпадает с записанной в заголовке [300]"});
}

namespace {

// The tuple compares moments field by field in this order, so EXPECT_LE can order two times. The
// eighth time word is left out.
std::tuple<int, int, int, int, int, int, int> Moment(const VTime& t)
{
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond};
}

}  // namespace

TEST(DataBlock, CompressedHeaderBytes)
{
    // The stored bytes are the level-3 zstd frame; the checksum covers the
    // unpacked payload, so other readers can verify it after unpacking.
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"z.vzt"), VBaseDataFile::Create);
    std::string payload;
    for (int i = 0; i < 400; ++i)
        payload += "rail " + std::to_string(i % 7) + ";";
    VDataBlock b;
    Fill(b, 5, payload, VDataElementType::Untyped, 0, 0, true);
    ASSERT_TRUE(WriteDataBlock(b, f));
    f.Close();

    std::string frame(ZSTD_compressBound(payload.size()), '\0');
    // Level 3 rebuilds the exact frame the writer stores, so the stored bytes can be compared byte
    // for byte.
    frame.resize(ZSTD_compress(frame.data(), frame.size(), payload.data(), payload.size(), 3));
    const std::string bytes = ReadBytes(dir.file("z.vzt"));
    ASSERT_EQ(bytes.size(), 1088 + 128 + frame.size());
    const std::string h = bytes.substr(1088, 128);
    EXPECT_EQ(GetU32(h, 4), frame.size());
    // Only the base flags and the packed flag, because the block has no counts and no value.
    EXPECT_EQ(GetU32(h, 12), 0xE0u | 0x800);
    // The checksum covers the unpacked payload, not the stored frame.
    EXPECT_EQ(GetU32(h, 76), DataBlockCrc32(payload.data(), payload.size()));
    EXPECT_EQ(GetU32(h, 84), payload.size());
    EXPECT_EQ(h[92], 1);
    EXPECT_EQ(bytes.substr(1088 + 128), frame);
}

TEST(DataBlock, ReaderDefaultsForMissingFlags)
{
    // A header written by another tool: every field holds a value, and only
    // the flags say which of them count. Without 0x20 the tag is 0, without
    // 0x40 or 0x80 the time is the time of reading, without 0x8 the records
    // are untyped, without 0x1 and 0x2 the block is one record of its size,
    // without 0x400 there is no value.
    const uint32_t cases[] = {0x0, 0x1, 0x2, 0x1 | 0x8, 0x20, 0x40, 0x80, 0x400, 0xE0 | 0x3 | 0x8 | 0x400};
    for (uint32_t flags : cases) {
        TempDir dir;
        // Every field is filled, so only the flags decide which values the reader takes.
        std::string h(kBlockHeaderSize, '\0');
        PutU32(h, 0, 128);
        PutU32(h, 4, 6);
        PutU32(h, 8, 5);
        PutU32(h, 12, flags);
        PutU32(h, 16, 3);
        PutU32(h, 20, 2);
        PutU32(h, 28, VDataElementType::UShort);
        PutU32(h, 36, 77);
        for (int i = 0; i < 8; ++i) {
            const uint16_t created[8] = {2019, 4, 1, 15, 6, 7, 8, 9};
            h[40 + 2 * i] = static_cast<char>(created[i] & 0xFF);
            h[41 + 2 * i] = static_cast<char>(created[i] >> 8);
            // The changed time is the same as the created time.
            h[56 + 2 * i] = h[40 + 2 * i];
            h[57 + 2 * i] = h[41 + 2 * i];
        }
        PutU32(h, 88, 99);
        h.replace(120, 8, std::string("DATABLK\0", 8));
        WriteBytes(dir.file("m.vzt"), FileHeader() + h + "abcdef");

        VBaseDataFile f;
        f.Open(dir.wfile(L"m.vzt"), VBaseDataFile::ReadOnly);
        VDataBlock b;
        // Taken before and after the load, so a time the reader fills in itself must fall between
        // them.
        const VTime before;
        ASSERT_TRUE(b.Load(f, 5, true)) << flags;
        const VTime after;
        EXPECT_EQ(b.GetFlags(), static_cast<int32_t>(flags));
        EXPECT_EQ(b.GetTag(), (flags & 0x20) ? 77 : 0) << flags;
        for (auto [bit, t] : {std::pair{0x40u, b.GetCreated()}, {0x80u, b.GetChanged()}}) {
            if (flags & bit) {
                // The stored words are 2019, 4, 1, 15, and so on. The third word is not in Moment,
                // so the day is 15.
                EXPECT_EQ(Moment(t), std::make_tuple(2019, 4, 15, 6, 7, 8, 9)) << flags;
            } else {
                EXPECT_LE(Moment(before), Moment(t)) << flags;
                EXPECT_LE(Moment(t), Moment(after)) << flags;
            }
        }
        // Either count bit alone makes the counts count. Without both, the 6-byte payload is one
        // record of 6 bytes.
        const bool counted = (flags & 0x3) != 0;
        EXPECT_EQ(b.GetRecordCount(), counted ? 3u : 1u) << flags;
        EXPECT_EQ(b.GetRecordSize(), counted ? 2u : 6u) << flags;
        EXPECT_EQ(b.GetElementType(), counted && (flags & 0x8) ? VDataElementType::UShort : VDataElementType::Untyped)
            << flags;
        EXPECT_EQ(b.HasValue(), (flags & 0x400) != 0) << flags;
        if (b.HasValue()) {
            EXPECT_EQ(b.GetValue(), 99u);
        }
    }
}

}  // namespace datablock_test
