/*
 * Checks how parameter containers save to and load from block data files. Each test builds a file
 * either with Save or byte by byte with HandBlock and RawBlock, then reads it back through Load
 * and checks the items, the corrupt flags and the status text. Header fields are read at fixed
 * offsets of the 128-byte block header that follows the 1088-byte file header. A container keeps
 * the outcome of its last Load in GetStatus, and one that has loaded answers Load with true
 * without reading again. The compression switch is tested in a child process because it is read
 * once per process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "baselib/debugoption.h"
#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "blockfile_support.h"
#include "vztlib/datafile.h"
#include "vztlib/history.h"
#include "vztlib/paramio.h"
#include "vztlib/parameters.h"

namespace paramio_test {

using namespace blockfile_support;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Saves the values as block type 40, checks the raw header and file length, then loads them back
// and compares them byte by byte.
template <class T>
void ExpectRoundTrip(const std::vector<T>& values, int32_t elementType)
{
    TempDir dir;
    {
        VTemplateParameter<T> p;
        // The second argument lands in the header field at offset 36, checked below as 17; the
        // third fills the items before they are overwritten.
        p.Create(values.size(), 17, T{});
        for (size_t i = 0; i < values.size(); ++i)
            p.GetItem(i) = values[i];
        // Scoped so that the file is closed before its bytes are read below.
        VBaseDataFile f;
        f.Open(dir.wfile(L"p.vzt"), VBaseDataFile::Create);
        ASSERT_TRUE(p.Save(f, 40));
    }
    std::string bytes = ReadBytes(dir.file("p.vzt"));
    // The first block's header: 128 bytes right after the 1088-byte file header.
    std::string h = bytes.substr(1088, 128);
    // Offset 16 holds the item count, 20 the record size, 28 the element type and 36 the value
    // given to Create; bit 0x800 at offset 12 stays clear because the block is not compressed.
    EXPECT_EQ(GetU32(h, 16), values.size());
    EXPECT_EQ(GetU32(h, 20), sizeof(T));
    EXPECT_EQ(static_cast<int32_t>(GetU32(h, 28)), elementType);
    EXPECT_EQ(GetU32(h, 36), 17u);
    EXPECT_EQ(GetU32(h, 12) & 0x800, 0u);
    // Only the file header, one block header and the raw items: for four unsigned shorts that is
    // 1088 + 128 + 8 = 1224 bytes.
    EXPECT_EQ(bytes.size(), 1088 + 128 + values.size() * sizeof(T));

    VBaseDataFile f;
    f.Open(dir.wfile(L"p.vzt"), VBaseDataFile::ReadOnly);
    VTemplateParameter<T> loaded;
    ASSERT_TRUE(loaded.Load(f, 40));
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.GetStatus(), L"");
    // GetTag reads 0 after this load even though the header carries 17.
    EXPECT_EQ(loaded.GetTag(), 0);
    ASSERT_EQ(loaded.GetCount(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // memcmp rather than == so that a NaN matches itself and -0.0 must keep its sign bit.
        EXPECT_EQ(std::memcmp(&loaded.GetItem(i), &values[i], sizeof(T)), 0) << i;
        EXPECT_FALSE(loaded.GetCorrupt(i));
    }
}

// A block written by hand: header fields and payload.
std::string HandBlock(uint32_t type, int32_t element, uint32_t count, uint32_t recordSize, const std::string& payload)
{
    // The fields below are written over the RawHeader so that the header can claim any count,
    // record size and element type, matching the payload or not.
    std::string h = RawHeader(type, static_cast<uint32_t>(payload.size()));
    // The flag word leaves bit 0x800 clear, the bit that a compressed save sets.
    PutU32(h, 12, 0x1 | 0x2 | 0x8);
    PutU32(h, 16, count);
    PutU32(h, 20, recordSize);
    PutU32(h, 28, static_cast<uint32_t>(element));
    return h + payload;
}

}  // namespace

// Extremes of each element type: the largest unsigned values, negative zero, infinity, a float
// below the smallest normal value of about 1.18e-38, and a NaN double.
TEST(ParameterIO, EveryElementTypeRoundTrips)
{
    ExpectRoundTrip<unsigned short>({0, 1, 65535, 300}, VDataElementType::UShort);
    ExpectRoundTrip<unsigned int>({0, 4000000000u, 7}, VDataElementType::UInt);
    ExpectRoundTrip<float>({1.5f, -0.0f, std::numeric_limits<float>::infinity(), 3e-39f}, VDataElementType::Float);
    ExpectRoundTrip<double>({1e300, -2.25, std::nan("")}, VDataElementType::Double);
}

TEST(ParameterIO, LoadRules)
{
    TempDir dir;
    std::string shorts;
    // Little-endian shorts: 1 gives 01 00, -2 gives FE FF, 300 gives 2C 01.
    for (int16_t v : {1, -2, 300}) {
        shorts.push_back(static_cast<char>(v & 0xFF));
        shorts.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    // Type 1 is well formed; 2 holds a double where a float is wanted; 3 claims 12 bytes but
    // carries 10; 4 claims 8 and carries 12; 5 has only a bare header; 6 claims two shorts over 5
    // bytes; type 9 is absent.
    WriteBytes(dir.file("h.vzt"), FileHeader() + HandBlock(1, VDataElementType::Short, 3, 2, shorts) +
                                      HandBlock(2, VDataElementType::Double, 1, 8, std::string(8, '\1')) +
                                      HandBlock(3, VDataElementType::Float, 3, 4, std::string(10, '\1')) +
                                      HandBlock(4, VDataElementType::Float, 2, 4, std::string(12, '\1')) +
                                      RawBlock(5, "untyped!") + HandBlock(6, VDataElementType::Short, 2, 2, "abcde"));
    VBaseDataFile f;
    f.Open(dir.wfile(L"h.vzt"), VBaseDataFile::ReadOnly);

    VParameter fromShorts;
    // VParameter accepts a Short block and converts each item to float; GetTag then reports the
    // block type that was loaded.
    ASSERT_TRUE(fromShorts.Load(f, 1));
    EXPECT_EQ(fromShorts.GetTag(), 1);
    ASSERT_EQ(fromShorts.GetCount(), 3u);
    EXPECT_EQ(fromShorts.GetItem(0), 1.0f);
    EXPECT_EQ(fromShorts.GetItem(1), -2.0f);
    EXPECT_EQ(fromShorts.GetItem(2), 300.0f);
    EXPECT_EQ(fromShorts.GetStatus(), L"");

    struct Case {
        int type;
        const wchar_t* templateStatus;   // VTemplateParameter<float>::Load
        const wchar_t* parameterStatus;  // VParameter::Load
    };
    // Every bad block fails with both loaders, and each loader words its error in its own way; the
    // absent type 9 gets a different text from each.
    const Case cases[] = {
        {2, L"Некорректная запись в файле", L"Некорректный блок данных"},
        {3, L"Некорректная запись в файле", L"Некорректный блок данных"},
        {4, L"Некорректная запись в файле", L"Некорректный блок данных"},
        {5, L"Некорректная запись в файле", L"Некорректный блок данных"},
        {6, L"Некорректная запись в файле", L"Некорректный блок данных"},
        {9, L"Отсутствует блок данных в файле", L"Блок данных в файле недоступен"},
    };
    for (const auto& c : cases) {
        VTemplateParameter<float> t;
        EXPECT_FALSE(t.Load(f, c.type)) << c.type;
        EXPECT_EQ(t.GetStatus(), c.templateStatus) << c.type;
        // A failed load leaves the container unloaded.
        EXPECT_FALSE(t.IsLoaded());
        VParameter p;
        EXPECT_FALSE(p.Load(f, c.type)) << c.type;
        EXPECT_EQ(p.GetStatus(), c.parameterStatus) << c.type;
    }
    f.Close();
    // After Close no block can be read, and a fresh container reports that no data file is loaded.
    VTemplateParameter<double> closed;
    EXPECT_FALSE(closed.Load(f, 2));
    EXPECT_EQ(closed.GetStatus(), L"Файл данных не загружен");
    // A loaded container does not read again, even from a closed file.
    EXPECT_TRUE(fromShorts.Load(f, 1));
}

// Two parameters loaded with one VParameterCorrupt share it: a flag set through one is read
// through the other, and both return flags that compare equal.
TEST(ParameterIO, SharedCorruptFlags)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"s.vzt"), VBaseDataFile::Create);
    VParameter a, b;
    a.Create(4, 0, 1.0f);
    b.Create(4, 0, 2.0f);
    ASSERT_TRUE(a.Save(f, 1));
    ASSERT_TRUE(b.Save(f, 2));
    // Four flags, the same as the item count of both blocks.
    auto flags = std::make_shared<VParameterCorrupt>(4);
    VParameter la, lb;
    ASSERT_TRUE(la.Load(f, 1, flags));
    ASSERT_TRUE(lb.Load(f, 2, flags));
    la.SetCorrupt(2, true);
    EXPECT_TRUE(lb.GetCorrupt(2));
    EXPECT_EQ(la.GetCorruptFlags(), lb.GetCorruptFlags());
}

// After a save and load, the NaN and infinite items come back flagged corrupt and the finite ones,
// zero included, do not.
TEST(ParameterIO, AbsoluteCoordinateThatIsNotANumberIsMarkedCorrupt)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"a.vzt"), VBaseDataFile::Create);
    const std::vector<double> values{0.0, std::numeric_limits<double>::quiet_NaN(), 2.0,
                                     std::numeric_limits<double>::infinity(), 4.0};
    VAbsCoordData written;
    written.Create(values.size(), 0, 0.0);
    for (size_t i = 0; i < values.size(); ++i)
        written.GetItem(i) = values[i];
    ASSERT_TRUE(written.Save(f, 11));
    VAbsCoordData read;
    ASSERT_TRUE(read.Load(f, 11));
    ASSERT_EQ(read.GetCount(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(read.GetCorrupt(i), !std::isfinite(values[i])) << i;
}

// Saving a parameter with no items returns false and leaves the file size unchanged, so the
// earlier type 1 block still loads with its 2 items.
TEST(ParameterIO, EmptyParameterIsNotWritten)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"e.vzt"), VBaseDataFile::Create);
    VParameter full;
    full.Create(2, 0, 5.0f);
    ASSERT_TRUE(full.Save(f, 1));
    const uint64_t size = f.GetFileSize();
    VParameter empty;
    empty.Create(0, 0, 0.0f);
    EXPECT_FALSE(empty.Save(f, 1));
    EXPECT_EQ(f.GetFileSize(), size);
    VParameter back;
    ASSERT_TRUE(back.Load(f, 1));
    EXPECT_EQ(back.GetCount(), 2u);
}

// Text is stored as UTF-8 with a terminating zero and read back as wide text; an older CP1251
// block without the zero is also read, and saving it again replaces it.
TEST(TextParameter, RoundTripAndOlderEncodings)
{
    TempDir dir;
    const std::wstring text = L"Режимы расшифровки\r\nINSTRUCTION=ЦДИ-436/р";
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"t.vzt"), VBaseDataFile::Create);
        VTextParameter t;
        t.SetText(text);
        ASSERT_TRUE(t.Save(f, 20));
        EXPECT_EQ(t.GetStatus(), L"");
        VTextParameter empty;
        ASSERT_TRUE(empty.Save(f, 21));  // a lone zero byte
    }
    std::string bytes = ReadBytes(dir.file("t.vzt"));
    std::string utf8 = WStringToUtf8(text);
    std::string h = bytes.substr(1088, 128);
    // Element type 6, record size 1, the count of UTF-8 bytes plus the zero, and 1 at offset 36.
    EXPECT_EQ(GetU32(h, 28), 6u);
    EXPECT_EQ(GetU32(h, 20), 1u);
    EXPECT_EQ(GetU32(h, 16), utf8.size() + 1);
    EXPECT_EQ(GetU32(h, 36), 1u);
    EXPECT_EQ(bytes.substr(1088 + 128, utf8.size() + 1), utf8 + std::string(1, '\0'));

    VBaseDataFile f;
    // Opened for writing so that blocks can be appended below.
    f.Open(dir.wfile(L"t.vzt"), VBaseDataFile::ReadWrite);
    VTextParameter t;
    ASSERT_TRUE(t.Load(f, 20));
    EXPECT_EQ(t.GetText(), text);
    VTextParameter empty;
    ASSERT_TRUE(empty.Load(f, 21));
    EXPECT_EQ(empty.GetText(), L"");
    VTextParameter missing;
    EXPECT_FALSE(missing.Load(f, 22));
    EXPECT_EQ(missing.GetStatus(), L"Отсутствует блок данных в файле");

    // A text block of an older writer in CP1251, without a terminating zero.
    std::string cp1251 = WStringToCp1251(L"Проезд");
    // A bare header with only the type and the size, followed by the CP1251 bytes.
    std::string hh = RawHeader(23, static_cast<uint32_t>(cp1251.size()));
    f.AppendBlock(hh.data(), cp1251.data());
    VTextParameter old;
    ASSERT_TRUE(old.Load(f, 23));
    EXPECT_EQ(old.GetText(), L"Проезд");
    // Saving over type 23 replaces the old block rather than adding another: no second type 23
    // block is found.
    ASSERT_TRUE(old.Save(f, 23));
    VTextParameter again;
    ASSERT_TRUE(again.Load(f, 23));
    EXPECT_EQ(again.GetText(), L"Проезд");
    EXPECT_EQ(f.FindBlock(23, 1), VBaseDataFile::npos);

    // A byte that CP1251 leaves undefined makes the block unreadable, not the
    // program: the status says so and the next block is read as usual.
    const std::string stray = "\xCF\xF0\x98";  // not UTF-8, so CP1251
    std::string hs = RawHeader(24, static_cast<uint32_t>(stray.size()));
    f.AppendBlock(hs.data(), stray.data());
    VTextParameter damaged;
    // The load fails, the status names a bad block and the text stays empty; the same container
    // then loads type 20 as usual.
    EXPECT_FALSE(damaged.Load(f, 24));
    EXPECT_EQ(damaged.GetStatus(), L"Некорректный блок данных");
    EXPECT_EQ(damaged.GetText(), L"");
    ASSERT_TRUE(damaged.Load(f, 20));
    EXPECT_EQ(damaged.GetText(), text);
}

// A block whose size runs past the end of the file while whole blocks follow
// it is listed by the scan but cannot be mapped: every reader reports it as
// its own error (the exception escaped the readers and stopped the program)
// and the blocks behind it read as usual.
TEST(ParameterIO, BlockListedButNotWholeIsTheReadersError)
{
    TempDir dir;
    const std::string text = "text\0";
    const std::string values(8, '\0');
    std::string bytes = FileHeader() + RawBlock(1, values) + RawBlock(VHistory::kBlockType, "xxxx") +
                        RawBlock(20, text) + RawBlock(21, "after");
    // The word at offset 4 of the headers at 1088, 1224 (after the 8-byte payload) and 1356 (after
    // 4 more bytes) is overwritten with 0xFFFFFFF0; only the last block, type 21, stays intact.
    for (size_t at : {size_t(1088), size_t(1088 + 128 + 8), size_t(1088 + 2 * 128 + 12)})
        PutU32(bytes, at + 4, 0xFFFFFFF0u);
    WriteBytes(dir.file("d.vzt"), bytes);
    VBaseDataFile f;
    f.Open(dir.wfile(L"d.vzt"), VBaseDataFile::ReadOnly);
    // All four blocks are still listed despite the broken sizes.
    ASSERT_EQ(f.GetBlockCount(), 4u);
    VParameter p;
    EXPECT_FALSE(p.Load(f, 1));
    EXPECT_EQ(p.GetStatus(), L"Блок данных в файле недоступен");
    VHistory h;
    // VHistory reads its own block type and reports the same status.
    EXPECT_FALSE(h.Load(f));
    EXPECT_EQ(h.GetStatus(), L"Блок данных в файле недоступен");
    VTextParameter t;
    EXPECT_FALSE(t.Load(f, 20));
    VTextParameter behind;
    ASSERT_TRUE(behind.Load(f, 21));
    EXPECT_EQ(behind.GetText(), L"after");
}

// The compression switch is read once per process, so it is tested in a
// process of its own.
TEST(ParameterIODeathTest, ZippedParameterSwitch)
{
    // The threadsafe style runs the child by executing the test binary again, so the switch is
    // read fresh in a process that sees the tuning file written below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 100000 floats take 400000 bytes raw; the child exits with 0 only if bit 0x800 is set, the
    // file is under 1088 + 128 + 10000 bytes, and the items read back as 0.25.
    EXPECT_EXIT(
        {
            std::filesystem::path config(GetDebugFilePath(VDebugFile::Tuning));
            std::filesystem::create_directories(config.parent_path());
            std::ofstream(config) << "ZIPPED_PARAMETER = 1\n";
            TempDir dir;
            VBaseDataFile f;
            f.Open(dir.wfile(L"z.vzt"), VBaseDataFile::Create);
            VParameter p;
            p.Create(100000, 0, 0.25f);
            bool ok = p.Save(f, 7);
            f.Close();
            std::string bytes = ReadBytes(dir.file("z.vzt"));
            ok = ok && (GetU32(bytes, 1088 + 12) & 0x800) && bytes.size() < 1088 + 128 + 10000;
            f.Open(dir.wfile(L"z.vzt"), VBaseDataFile::ReadOnly);
            VParameter back;
            ok = ok && back.Load(f, 7) && back.GetCount() == 100000 && back.GetItem(99999) == 0.25f;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace paramio_test
