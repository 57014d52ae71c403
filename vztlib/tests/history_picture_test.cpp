/*
 * Tests two record formats of the data file: the operation history, a list of timed texts with an
 * integer code and optional bytes kept in one block, and pictures, each written into and read from
 * a data block as records laid back to back. The helpers build raw history blocks byte by byte, so
 * damaged layouts can be handed to VHistory::Load. Each test either writes through the library and
 * reads the result back, or feeds crafted bytes to a reader. It then checks the returned flag and
 * checks that earlier contents survive a failed load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/picture.h"
#include "baselib/testing/tempdir.h"
#include "blockfile_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/history.h"
#include "vztlib/pictureio.h"

namespace history_picture_test {

using namespace blockfile_support;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// One history record in its stored layout.
std::string StoredRecord(uint16_t year, int32_t code, const std::string& text, const std::string& data)
{
    // The record begins with a 16-byte time whose first two bytes hold the year, low byte first,
    // and whose other bytes stay zero. After it come the code, the text length, the text, the data
    // length and the data, each number as four bytes. So StoredRecord(2020, 1, "t", "") is 16 + 4
    // + 4 + 1 + 4 = 29 bytes.
    std::string r(16, '\0');
    r[0] = static_cast<char>(year & 0xFF);
    r[1] = static_cast<char>(year >> 8);
    // tail is a reused four-byte buffer: each PutU32 overwrites it before it is appended.
    std::string tail(4, '\0');
    PutU32(tail, 0, static_cast<uint32_t>(code));
    r += tail;
    PutU32(tail, 0, static_cast<uint32_t>(text.size()));
    r += tail + text;
    PutU32(tail, 0, static_cast<uint32_t>(data.size()));
    return r + tail + data;
}

std::string HistoryBlock(uint32_t announced, const std::string& payload)
{
    // RawHeader gives the header for the payload size. Offset 16 carries the record count the
    // reader is told to expect, which cases below set to disagree with the payload.
    std::string h = RawHeader(VHistory::kBlockType, static_cast<uint32_t>(payload.size()));
    PutU32(h, 12, 0x1);
    PutU32(h, 16, announced);
    return h + payload;
}

}  // namespace

TEST(History, RoundTripThroughAFile)
{
    TempDir dir;
    {
        VHistory h;
        // Add with only a text stores code 0, as item 1 shows after loading; the extra bytes go on
        // the third record.
        h.Add(L"Создание файла");
        h.Add(-1, L"Запись параметров");
        h.Add(5, L"plain");
        const unsigned char extra[] = {0, 1, 2, 255};
        h.GetItem(2).SetData(extra, sizeof(extra));
        // Add stamps each record with a time, so the time is set even before saving.
        EXPECT_FALSE(h.GetItem(0).time.IsEmpty());
        VBaseDataFile f;
        f.Open(dir.wfile(L"h.vzt"), VBaseDataFile::Create);
        ASSERT_TRUE(h.Save(f));
        // Saving again replaces the block.
        ASSERT_TRUE(h.Save(f));
        EXPECT_EQ(f.GetBlockCount(), 1u);
    }
    std::string bytes = ReadBytes(dir.file("h.vzt"));
    // The first block's 128-byte header starts right after the 1088 bytes a file has with no
    // block, the size EmptyOrMissing checks.
    std::string hdr = bytes.substr(1088, 128);
    // Offset 8 holds the block type, offset 16 the record count and offset 20 the record size,
    // which is zero here because history records vary in length.
    EXPECT_EQ(GetU32(hdr, 8), 132u);
    EXPECT_EQ(GetU32(hdr, 16), 3u);
    EXPECT_EQ(GetU32(hdr, 20), 0u);
    EXPECT_EQ(GetU32(hdr, 12), 0xE0u | 0x1);
    EXPECT_EQ(GetU32(hdr, 36), 1u);
    // The texts are stored in UTF-8.
    EXPECT_NE(bytes.find(WStringToUtf8(L"Создание файла")), std::string::npos);

    VBaseDataFile f;
    f.Open(dir.wfile(L"h.vzt"), VBaseDataFile::ReadOnly);
    VHistory h;
    // A fresh history reports the not-loaded status until a load succeeds, which clears it to an
    // empty string.
    EXPECT_EQ(h.GetStatus(), L"Загрузка не производилась");
    h.Add(L"already here");
    // Load appends the file's records after the one already present, so the list grows to four and
    // the earlier item stays first.
    ASSERT_TRUE(h.Load(f));
    EXPECT_EQ(h.GetStatus(), L"");
    ASSERT_EQ(h.GetCount(), 4u);
    EXPECT_EQ(h.GetItem(0).text, L"already here");
    EXPECT_EQ(h.GetItem(1).text, L"Создание файла");
    EXPECT_EQ(h.GetItem(1).code, 0);
    EXPECT_EQ(h.GetItem(2).code, -1);
    EXPECT_EQ(h.GetItem(3).text, L"plain");
    EXPECT_EQ(h.GetItem(3).data, (VByteBuffer{0, 1, 2, 255}));
    EXPECT_FALSE(h.GetItem(1).time.IsEmpty());
    // GetItem checks its index and throws past the last item.
    EXPECT_THROW(h.GetItem(4), std::out_of_range);
    // Loading again reads nothing.
    f.Close();
    // The file is closed, so success here shows that a second Load returns without touching the
    // file.
    EXPECT_TRUE(h.Load(f));
    EXPECT_EQ(h.GetCount(), 4u);

    // Deleted through its interface.
    std::unique_ptr<VParameterProto<VOperationRecord>> owned = std::make_unique<VHistory>();
    owned.reset();
}

TEST(History, EmptyOrMissing)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"e.vzt"), VBaseDataFile::Create);
    VHistory h;
    // A file holding no history block fails to load and keeps the not-loaded status.
    EXPECT_FALSE(h.Load(f));
    EXPECT_EQ(h.GetStatus(), L"Загрузка не производилась");
    // Saving a history that was never loaded and holds no records fails and writes nothing, so the
    // file keeps its bare 1088 bytes.
    EXPECT_FALSE(h.Save(f));
    EXPECT_EQ(f.GetFileSize(), 1088u);
    f.Close();
    EXPECT_FALSE(h.Load(f));
}

// The record count lies outside the checksum: a history whose records do not
// fill the block exactly is damaged, and none of it is taken.
TEST(History, RecordsMustFillTheBlockExactly)
{
    // CP1251 bytes of Cyrillic text are not valid UTF-8, yet the first case expects the reader to
    // return the original text from them.
    const std::string cp1251 = WStringToCp1251(L"Старая запись");
    // full holds two whole records: 16 + 4 + 4 + 13 + 4 + 2 = 43 bytes for the first and 16 + 4 +
    // 4 + 6 + 4 = 34 for the second.
    const std::string full = StoredRecord(2020, 3, cp1251, "xy") + StoredRecord(2021, 4, "second", "");
    struct Case {
        const char* name;
        uint32_t announced;
        std::string payload;
        std::vector<std::wstring> texts;  // empty: damaged
    };
    // Only the first case is whole. Each other case changes the announced count, or cuts or
    // stretches a length so the bytes run out: a text length far beyond the three bytes left after
    // the 20 bytes of time and code, a data length beyond the two bytes left after the 25 bytes up
    // to the text, or only ten bytes of the 16-byte time.
    const Case cases[] = {
        {"older CP1251 text", 2, full, {L"Старая запись", L"second"}},
        {"fewer records than announced", 5, full, {}},
        {"more records than announced", 1, full, {}},
        {"a huge count", 0xFFFFFFFFu, full, {}},
        {"text length past the end", 1, StoredRecord(2020, 1, "abc", "").substr(0, 20) + std::string("\xFF\xFF\x00\x00", 4) + "abc",
         {}},
        {"data length past the end", 1, StoredRecord(2020, 1, "t", "").substr(0, 25) + std::string("\xFF\xFF\xFF\x7F", 4) + "dd",
         {}},
        {"cut inside the time", 1, StoredRecord(2020, 1, "t", "").substr(0, 10), {}},
        // 0x98 has no character in CP1251: the block is reported, not thrown.
        {"a byte the code page lacks", 2, StoredRecord(2020, 3, "ab\x98", "") + StoredRecord(2021, 4, "ok", ""), {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes a file holding just the file header and the crafted block, replacing
        // the previous case's file.
        WriteBytes(dir.file("d.vzt"), FileHeader() + HistoryBlock(c.announced, c.payload));
        VBaseDataFile f;
        f.Open(dir.wfile(L"d.vzt"), VBaseDataFile::ReadOnly);
        VHistory h;
        // The item added before loading must survive every case, which shows a damaged block is
        // rejected as a whole rather than appended in part.
        h.Add(L"kept");
        const bool loaded = h.Load(f);
        EXPECT_EQ(loaded, !c.texts.empty());
        std::vector<std::wstring> texts;
        // Loaded texts start at index 1, after the kept item.
        for (uint64_t i = 1; i < h.GetCount(); ++i)
            texts.push_back(h.GetItem(i).text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(h.GetItem(0).text, L"kept");
        // Success clears the status; every damaged case reports the bad-record status.
        EXPECT_EQ(h.GetStatus(), loaded ? L"" : L"Некорректная запись в файле");
    }
}

TEST(Picture, RecordRoundTrip)
{
    VPicture empty;
    EXPECT_EQ(empty.frameIndex, -1);
    EXPECT_TRUE(empty.time.IsEmpty());
    // An empty picture still takes 16 + 8 + 20 + 8 = 52 bytes by the formula checked below, with
    // no name and no image bytes.
    EXPECT_EQ(empty.GetBlockSize(), 52u);

    TempDir dir;
    // A 1008-byte image: an eight-byte signature and 1000 filler bytes.
    std::string image = "\x89PNG\r\n\x1A\n" + std::string(1000, '\x7F');
    WriteBytes(dir.file("cam.png"), image);
    VTime taken;
    VPicture pic;
    ASSERT_TRUE(pic.LoadFromFile(dir.wfile(L"cam.png"), L"Кадр 12", 12, 3, taken, 2));
    EXPECT_EQ(pic.image.size(), image.size());
    EXPECT_EQ(pic.GetName(), L"Кадр 12");
    VPicture untouched = pic;
    // A failed read, whether the file is missing or the path is empty, returns false and leaves
    // every field as it was.
    EXPECT_FALSE(untouched.LoadFromFile(dir.wfile(L"missing.png"), L"x", 1, 1, taken, 1));
    EXPECT_FALSE(untouched.LoadFromFile(dir.wfile(L""), L"x", 1, 1, taken, 1));
    EXPECT_EQ(untouched, pic);

    // Two pictures in one block, through a real file.
    const uint64_t size = pic.GetBlockSize() + empty.GetBlockSize();
    // The name "Кадр 12" is 11 bytes of UTF-8 (four two-byte letters, a space and two digits). So
    // pic takes 16 + 8 + 11 + 20 + 8 + 1008 = 1071 bytes, and size is 1071 + 52 = 1123.
    EXPECT_EQ(pic.GetBlockSize(), 16 + 8 + WStringToUtf8(L"Кадр 12").size() + 20 + 8 + image.size());
    {
        VDataBlock b;
        // The block is sized for exactly both records, with a record count of 2 and no fixed
        // record size.
        ASSERT_TRUE(b.Allocate(60, VDataElementType::Untyped, size, 2, 0, 0, false, false));
        uint64_t pos = 0;
        // Each write moves pos past the record it wrote, so the pictures lie back to back.
        ASSERT_TRUE(WritePictureToBlock(pic, b, pos));
        ASSERT_TRUE(WritePictureToBlock(empty, b, pos));
        EXPECT_EQ(pos, size);
        // With pos at the end no room is left, so a third write fails.
        EXPECT_FALSE(WritePictureToBlock(empty, b, pos));
        VBaseDataFile f;
        f.Open(dir.wfile(L"p.vzt"), VBaseDataFile::Create);
        ASSERT_TRUE(WriteDataBlock(b, f));
    }
    VBaseDataFile f;
    f.Open(dir.wfile(L"p.vzt"), VBaseDataFile::ReadOnly);
    VDataBlock b;
    // Reads back the block of type 60 written above.
    ASSERT_TRUE(b.Load(f, 60, false));
    uint64_t pos = 0;
    VPicture first, second;
    ASSERT_TRUE(ReadPictureFromBlock(first, b, pos));
    ASSERT_TRUE(ReadPictureFromBlock(second, b, pos));
    EXPECT_EQ(pos, size);
    EXPECT_EQ(first, pic);
    EXPECT_EQ(second, empty);
    VPicture none = pic;
    // Reading at the end of the block fails and leaves the target picture unchanged.
    EXPECT_FALSE(ReadPictureFromBlock(none, b, pos));
    EXPECT_EQ(none, pic);
}

TEST(Picture, MalformedRecordsLeaveThePictureAlone)
{
    VPicture pic;
    pic.name = L"n";
    pic.image = {1, 2, 3};
    // good is sized to one record: 16 + 8 + 1 + 20 + 8 + 3 = 56 bytes.
    std::string good(pic.GetBlockSize(), '\0');
    {
        VDataBlock b;
        ASSERT_TRUE(b.Allocate(1, VDataElementType::Untyped, good.size(), 0, 0, 0, false, false));
        uint64_t pos = 0;
        ASSERT_TRUE(WritePictureToBlock(pic, b, pos));
        // Copies the record out of the block's payload, so each case can alter plain bytes.
        std::memcpy(good.data(), b.GetPayload(), good.size());
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string wrongTag = good;
    // The record's first four bytes are replaced by a tag that, by the case name, belongs to
    // another field.
    PutU32(wrongTag, 0, 0xABECAE13);
    std::string hugeImage = good;
    // The four bytes right before the three image bytes, at offset 56 - 7 = 49, hold the image
    // length, which is set far beyond the block.
    PutU32(hugeImage, good.size() - 3 - 4, 0x7FFFFFFF);
    const Case cases[] = {
        {"another field's tag", wrongTag},
        {"cut short", good.substr(0, good.size() - 1)},
        {"only the head", good.substr(0, 16)},
        {"image longer than the block", hugeImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VDataBlock b;
        ASSERT_TRUE(b.Allocate(1, VDataElementType::Untyped, c.bytes.size(), 0, 0, 0, false, false));
        uint64_t pos = 0;
        // Each case goes into a block sized to its own bytes, so cutting the copy also shrinks the
        // block.
        ASSERT_TRUE(b.Write(c.bytes.data(), c.bytes.size(), pos));
        VPicture out;
        out.name = L"before";
        // pos is reset because the write moved it; a failed read must leave it at 0 and the name
        // as set.
        pos = 0;
        EXPECT_FALSE(ReadPictureFromBlock(out, b, pos));
        EXPECT_EQ(out.name, L"before");
        EXPECT_EQ(pos, 0u);
    }
}

}  // namespace history_picture_test
