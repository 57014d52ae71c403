/*
 * Tests how a VDataTree of named values becomes a data block payload, a block in a VBaseDataFile,
 * a MultiData file, and an HTML or separated-text table. Expected payloads are built by hand from
 * the U32 and Utf8Field helpers, so the byte layout itself is under test and not only the round
 * trip. Most tests write through StoreDataTreeToBlock, WriteDataTreeToFile or WriteMultiDataFile,
 * read back into a tree that may already hold values, and compare with ExpectSameValues. Damaged
 * payloads are fed through RawTreeBlock, which puts raw bytes into a block with any record count,
 * so reads must fail or stop without leaving the payload.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/strlib.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "blockfile_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"
#include "vztlib/paramtypes.h"

namespace datatreefile_test {

using namespace blockfile_support;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Gives the four bytes that PutU32 lays out for v, so expected payloads and file headers can be
// assembled as strings.
std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    PutU32(s, 0, v);
    return s;
}

// Builds a name or text field as tag, byte length, then the UTF-8 bytes; for example,
// Utf8Field("a") is 4 + 4 + 1 = 9 bytes.
std::string Utf8Field(const std::string& text)
{
    return U32(0xABECAE13) + U32(static_cast<uint32_t>(text.size())) + text;
}

std::string PayloadOf(const VDataBlock& b)
{
    // Copies exactly GetSize bytes, so a compressed block is compared by its payload as the block
    // hands it out.
    return std::string(reinterpret_cast<const char*>(b.GetPayload()), b.GetSize());
}

// A block whose payload is the bytes, with the record count given.
void RawTreeBlock(VDataBlock& b, const std::string& bytes, uint64_t count)
{
    // An ASSERT failure in a void helper only returns from the helper, so the calling test goes on
    // with whatever state the block was left in.
    ASSERT_TRUE(b.Allocate(1, VDataElementType::Untyped, bytes.size(), count, 0, 0, true, false));
    uint64_t pos = 0;
    ASSERT_TRUE(b.Write(bytes.data(), bytes.size(), pos));
}

VTime SomeTime() { return testing_support::MakeTime(2024, 3, 5, 7, 8, 9, 10, 2); }

// One value of every stored type.
VDataTree AllTypes()
{
    VDataTree t;
    t.SetDouble(L"real", -1234.5625);
    t.SetInt64(L"integer", -9007199254740993LL);
    t.SetString(L"text", L"Станция <Южная> \U0001F686");
    VSpeeds speeds(VSpeed(120), VSpeed(80), VSpeed(90), VSpeed(200));
    t.SetSpeeds(L"speeds", speeds);
    t.SetTime(L"time", SomeTime());
    t.SetWayCoord(L"coord", VWayCoord(-12, 345.25f));
    // An empty name is a valid key; in the size sum below it adds an 8-byte name field with zero
    // text bytes.
    t.SetString(L"", L"empty name");
    // The record count is stored as a ninth field with an 8-character name and an integer value,
    // and it also becomes the block's header value, 3.
    t.SetRecCount(3);
    VDataValue picture;
    picture.type = VDataValue::Picture;
    picture.picture.frameIndex = 1234;
    picture.picture.channel = 2;
    picture.picture.number = 7;
    picture.picture.time = SomeTime();
    picture.picture.name = L"кадр.png";
    picture.picture.image = {0x89, 'P', 'N', 'G', 0, 0xFF};
    t.SetValue(L"picture", picture);
    return t;
}

void ExpectSameValues(const VDataTree& a, const VDataTree& b)
{
    // Every member is compared whatever the type, so unused members must also match; the loop
    // walks both trees in stored order, which is why the counts are checked first.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    auto ib = b.begin();
    for (const auto& [name, v] : a) {
        SCOPED_TRACE(WStringToUtf8(name));
        EXPECT_EQ(ib->first, name);  // the stored order is kept
        const VDataValue& w = ib->second;
        ASSERT_EQ(w.type, v.type);
        EXPECT_EQ(w.real, v.real);
        EXPECT_EQ(w.integer, v.integer);
        EXPECT_EQ(w.text, v.text);
        EXPECT_EQ(w.speeds, v.speeds);
        EXPECT_EQ(w.time, v.time);
        EXPECT_EQ(w.coordinate, v.coordinate);
        EXPECT_EQ(w.picture, v.picture);
        ++ib;
    }
}

TEST(DataTreeBlock, GoldenPayload)
{
    VDataTree t;
    t.SetDouble(L"a", 1.5);
    t.SetString(L"b", L"x");
    VDataBlock b;
    ASSERT_TRUE(StoreDataTreeToBlock(t, b, 77));
    // Worked size: the name "a" is 9 bytes, the double is a 4-byte tag plus 8 bytes = 12, and "b"
    // and "x" are 9 each, so 9 + 12 + 9 + 9 = 39.
    const std::string expected = Utf8Field("a") + U32(0xABECAE11) + std::string("\0\0\0\0\0\0\xF8\x3F", 8) +
                                 Utf8Field("b") + Utf8Field("x");
    ASSERT_EQ(expected.size(), 39u);
    EXPECT_EQ(PayloadOf(b), expected);
    EXPECT_EQ(b.GetRecordCount(), 2u);
    EXPECT_EQ(b.GetRecordSize(), 0u);
    // With no record count set, the header value is 1.
    EXPECT_EQ(b.GetValue(), 1u);
    EXPECT_TRUE(b.HasValue());
    EXPECT_EQ(b.GetTypeCode(), 77);
    EXPECT_EQ(b.GetElementType(), VDataElementType::Untyped);
    EXPECT_TRUE(b.IsCompressed());  // the tuning switch is on by default

    VDataTree back;
    ASSERT_TRUE(ReadDataTreeFromBlock(back, b));
    ExpectSameValues(t, back);
}

TEST(DataTreeBlock, ValueSizesAndRecCount)
{
    VDataTree t;
    t.SetRecCount(5);
    for (int i = 0; i < 5; ++i) {
        VDataTree item;
        item.SetInt64(L"index", i);
        t.AddListItem(i, item);
    }
    VDataValue undefined;
    undefined.type = 42;
    t.SetValue(L"undefined", undefined);
    t.SetValue(L"plain", VDataValue());
    VDataBlock b;
    ASSERT_TRUE(StoreDataTreeToBlock(t, b, 5));
    EXPECT_EQ(b.GetValue(), 5u);
    // Five list items plus the record count make six records; the value of type 42 and the default
    // VDataValue add no bytes.
    EXPECT_EQ(b.GetRecordCount(), 6u);  // undefined values are left out
    // Each field is an 8-byte name header plus the name's bytes plus a 12-byte integer value: one
    // 8-character name for the count, and five 7-character item names.
    EXPECT_EQ(b.GetSize(), (8 + 8 + 12) + 5 * (8 + 7 + 12));

    VDataTree sized = AllTypes();
    VDataBlock s;
    ASSERT_TRUE(StoreDataTreeToBlock(sized, s, 5));
    // names + 12 + 12 + text + 44 + 20 + 12 + text + 12 + picture
    const uint64_t names = 9 * 8 + 4 + 7 + 4 + 6 + 4 + 5 + 0 + 8 + 7;
    const uint64_t text = 8 + WStringToUtf8(L"Станция <Южная> \U0001F686").size();
    const uint64_t picture = 16 + (8 + WStringToUtf8(L"кадр.png").size()) + 20 + (8 + 6);
    // The values in the same order: two 12-byte numbers, the text field, 44 for speeds, 20 for
    // time, 12 for the coordinate, the 10-byte "empty name" text, the 12-byte count, and the
    // picture.
    EXPECT_EQ(s.GetSize(), names + 12 + 12 + text + 44 + 20 + 12 + (8 + 10) + 12 + picture);
    EXPECT_EQ(s.GetValue(), 3u);

    VDataTree empty;
    VDataBlock e;
    // A tree with no fields is refused, and the block is left unallocated.
    EXPECT_FALSE(StoreDataTreeToBlock(empty, e, 5));
    EXPECT_FALSE(e.IsValid());
}

// The writer that lays a record out without a tree gives the tree's block
// byte for byte, header values included, for every type it writes.
TEST(DataTreeBlock, DirectWriterGivesTheTreesBlock)
{
    const VSpeeds speeds(VSpeed(120), VSpeed(80), VSpeed(90), VSpeed(200));
    // Fills the tree and the direct writer with the same calls in the same order, so the two
    // payloads can be compared byte for byte.
    const auto fill = [&](VDataValueSink& sink, int64_t recCount) {
        if (recCount != 0)
            sink.SetInt64(L"recCount", recCount);
        sink.SetDouble(L"0.real", -1234.5625);
        sink.SetInt64(L"0.integer", -9007199254740993LL);
        sink.SetBool(L"0.yes", true);
        sink.SetBool(L"0.no", false);
        sink.SetString(L"0.текст", L"Станция <Южная> \U0001F686");
        sink.SetString(L"0.empty", L"");
        sink.SetSpeeds(L"0.speeds", speeds);
        sink.SetString(L"", L"empty name");
        // A lone surrogate followed by "x" checks that both paths encode text that does not
        // convert cleanly in the same way.
        sink.SetString(L"broken", std::wstring(1, wchar_t(0xD800)) + L"x");
    };
    // Run once without a record count field and once with 7, because the count changes both the
    // payload and the header value.
    for (const int64_t recCount : {int64_t{0}, int64_t{7}}) {
        SCOPED_TRACE(recCount);
        VDataTree tree;
        fill(tree, recCount);
        VDataTreeBlockWriter writer;
        fill(writer, recCount);
        VDataBlock fromTree, direct;
        ASSERT_TRUE(StoreDataTreeToBlock(tree, fromTree, 210, 3));
        // The third argument is the block tag, checked below as 3, next to the type code 210.
        ASSERT_TRUE(writer.Store(direct, 210, 3));
        EXPECT_EQ(PayloadOf(direct), PayloadOf(fromTree));
        EXPECT_EQ(direct.GetRecordCount(), fromTree.GetRecordCount());
        EXPECT_EQ(direct.GetValue(), fromTree.GetValue());
        EXPECT_EQ(direct.GetTag(), 3);
        EXPECT_EQ(direct.GetTypeCode(), 210);
        EXPECT_EQ(direct.IsCompressed(), fromTree.IsCompressed());
        EXPECT_EQ(direct.GetElementType(), VDataElementType::Untyped);
    }
    VDataTreeBlockWriter nothing;
    VDataBlock none;
    // Like the tree path, a writer that was given no values stores nothing.
    EXPECT_FALSE(nothing.Store(none, 210));
}

TEST(DataTreeBlock, ThroughTheDataFile)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"t.vzt"), VBaseDataFile::Create);
    VDataTree t = AllTypes();
    ASSERT_TRUE(WriteDataTreeToFile(t, f, 210));
    // The empty tree is refused before anything is written, so the file still holds only the block
    // of type 210.
    EXPECT_FALSE(WriteDataTreeToFile(VDataTree(), f, 211));

    VDataTree back;
    // This value must be gone after the read: ExpectSameValues checks that the counts are equal,
    // so reading replaces the tree's content.
    back.SetString(L"stale", L"gone");
    ASSERT_TRUE(ReadDataTreeFromFile(back, f, 210));
    ExpectSameValues(t, back);

    VDataTree missing;
    // A type code with no block in the file fails, and the message text is checked exactly.
    EXPECT_FALSE(ReadDataTreeFromFile(missing, f, 999));
    EXPECT_EQ(GetMissingBlockText(), L"Отсутствует блок данных в файле");
    f.Close();

    // Header: has-value with the list count, compressed by the tuning switch.
    const std::string bytes = ReadBytes(dir.file("t.vzt"));
    ASSERT_GT(bytes.size(), 1088u + 128);
    const std::string h = bytes.substr(1088, 128);
    EXPECT_EQ(GetU32(h, 8), 210u);
    // The expected flags are the bits the file writer sets for this block; the test fixes them as
    // one combined word.
    EXPECT_EQ(GetU32(h, 12), 0xE0u | 0x1 | 0x400 | 0x800);
    // Offset 16 holds the record count (nine fields in AllTypes), and offset 88 holds the header
    // value 3 set by SetRecCount.
    EXPECT_EQ(GetU32(h, 16), 9u);
    EXPECT_EQ(GetU32(h, 88), 3u);

    // Reopened read-only, the tree reads back from the mapped file.
    VBaseDataFile g;
    g.Open(dir.wfile(L"t.vzt"), VBaseDataFile::ReadOnly);
    VDataTree again;
    ASSERT_TRUE(ReadDataTreeFromFile(again, g, 210));
    ExpectSameValues(t, again);
}

TEST(DataTreeBlock, ReadingForeignPayloads)
{
    // Older UTF-16 name and text fields, an unknown value tag, a repeated name.
    std::string utf16Name = U32(0xABECAE01) + U32(2) + std::string("k\0m\0", 4);
    // The UTF-16 fields give their length in 16-bit units, so a length of 2 covers the 4 bytes
    // "k\0m\0" and a length of 1 covers two bytes; four records are declared for the four name
    // fields.
    std::string bytes = utf16Name + U32(0xABECAE01) + U32(1) + std::string("\x12\x04", 2) +  // "В"
                        Utf8Field("odd") + U32(0xDEADBEEF) +                                 // undefined
                        Utf8Field("n") + U32(0xABECAE10) + std::string("\x05\0\0\0\0\0\0\0", 8) +
                        Utf8Field("n") + U32(0xABECAE10) + std::string("\x06\0\0\0\0\0\0\0", 8);
    VDataBlock b;
    RawTreeBlock(b, bytes, 4);
    VDataTree t;
    ASSERT_TRUE(ReadDataTreeFromBlock(t, b));
    EXPECT_EQ(t.GetStringRef(L"km"), L"В");
    EXPECT_TRUE(t.HasChild(L"odd"));
    EXPECT_FALSE(t.GetChild(L"odd").IsDefined());
    // The repeated name "n" keeps its last value, 6, so km, odd and n give a count of 3.
    EXPECT_EQ(t.GetInt64(L"n", 0), 6);
    EXPECT_EQ(t.GetCount(), 3u);

    // A name that is no string field ends the reading; what was read stays.
    std::string bad = Utf8Field("a") + U32(0xABECAE10) + std::string(8, '\0') + U32(0xABECAE10) + std::string(8, '\0');
    VDataBlock c;
    RawTreeBlock(c, bad, 2);
    EXPECT_FALSE(ReadDataTreeFromBlock(t, c));
    // The tree held three values from the read above, so a count of 1 shows that the failed read
    // cleared them first and kept only "a".
    EXPECT_EQ(t.GetCount(), 1u);
    EXPECT_EQ(t.GetInt64(L"a", -1), 0);
}

TEST(DataTreeBlock, MalformedPayloadsFailCleanly)
{
    VDataTree source = AllTypes();
    VDataBlock good;
    ASSERT_TRUE(StoreDataTreeToBlock(source, good, 1));
    const std::string payload = PayloadOf(good);

    // Every truncation of a whole payload fails without reading past it.
    for (size_t n = 1; n < payload.size(); ++n) {
        VDataBlock b;
        // Each prefix keeps the full record count, so the read always runs out of bytes partway
        // through a field.
        RawTreeBlock(b, payload.substr(0, n), good.GetRecordCount());
        VDataTree t;
        EXPECT_FALSE(ReadDataTreeFromBlock(t, b)) << n;
    }
    // A huge entry count over a short payload.
    {
        VDataBlock b;
        RawTreeBlock(b, payload, 0xFFFFFFFFull);
        VDataTree t;
        EXPECT_FALSE(ReadDataTreeFromBlock(t, b));
        // Every real field is read before the missing records make the read fail, so the tree
        // holds all of the source values.
        EXPECT_EQ(t.GetCount(), source.GetCount());
    }
    // Lengths that run past the end: of a name, of a text value.
    for (const std::string& bytes :
         {U32(0xABECAE13) + U32(0xFFFFFFF0) + "abc", Utf8Field("a") + U32(0xABECAE13) + U32(100) + "short",
          Utf8Field("a") + U32(0xABECAE01) + U32(0x80000001) + "xy", Utf8Field("a") + U32(0xABECAE11) + "1234567",
          Utf8Field("a") + U32(0xABECAE12) + "1234", Utf8Field("a") + U32(0xABECAE02) + U32(18) + "12",
          Utf8Field("a") + U32(0xABECAE04) + "1234", Utf8Field("a") + "\x13\xAE"}) {
        VDataBlock b;
        RawTreeBlock(b, bytes, 1);
        VDataTree t;
        EXPECT_FALSE(ReadDataTreeFromBlock(t, b));
    }
    // Random damage never reads outside the payload.
    std::mt19937 rng(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = payload;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[rng() % damaged.size()] = static_cast<char>(rng());
        VDataBlock b;
        // The declared record count varies from 1 to 12, so reads stop both early and past the
        // real fields.
        RawTreeBlock(b, damaged, 1 + rng() % 12);
        VDataTree t;
        // The result is not checked; each round only has to finish without faults.
        ReadDataTreeFromBlock(t, b);
    }
}

TEST(DataTreeMultiData, RoundTripOfAllTypes)
{
    TempDir dir;
    const VFileName file(dir.wfile(L"ride.mdf"));
    VDataTree t = AllTypes();
    ASSERT_TRUE(WriteMultiDataFile(t, file));
    const std::string bytes = ReadBytes(dir.file("ride.mdf"));
    ASSERT_GE(bytes.size(), 16u);
    // The layout is a 12-character signature, a four-byte field count (9 here) at offset 12, and
    // then the tree payload starting at offset 16.
    EXPECT_EQ(bytes.substr(0, 12), "MultiData000");
    EXPECT_EQ(GetU32(bytes, 12), 9u);
    VDataBlock b;
    ASSERT_TRUE(StoreDataTreeToBlock(t, b, 0));
    EXPECT_EQ(bytes.substr(16), PayloadOf(b));  // never compressed

    VDataTree back;
    back.SetString(L"stale", L"gone");
    ASSERT_TRUE(ReadMultiDataFile(back, file));
    ExpectSameValues(t, back);
}

TEST(DataTreeMultiData, EmptyAndRejectedFiles)
{
    TempDir dir;
    const VFileName file(dir.wfile(L"empty.mdf"));
    // An empty tree is accepted here, unlike StoreDataTreeToBlock, and is written as the 16-byte
    // header with a zero count.
    ASSERT_TRUE(WriteMultiDataFile(VDataTree(), file));
    EXPECT_EQ(ReadBytes(dir.file("empty.mdf")), std::string("MultiData000\0\0\0\0", 16));
    VDataTree t;
    t.SetString(L"stale", L"gone");
    // An empty file reads as success and still clears the stale value.
    EXPECT_TRUE(ReadMultiDataFile(t, file));
    EXPECT_EQ(t.GetCount(), 0u);

    VDataTree source = AllTypes();
    ASSERT_TRUE(WriteMultiDataFile(source, file));
    const std::string good = ReadBytes(dir.file("empty.mdf"));

    std::string other = good;
    other[11] = '1';  // MultiData001
    std::string count = good;
    PutU32(count, 12, 0x7FFFFFFF);
    const std::string headOnly = good.substr(0, 16);
    // Rejected inputs: another signature, a huge count, a header with a nonzero count and no
    // payload, headers cut at 11, 0 and 15 bytes, and payloads cut every third byte from 17 on.
    std::vector<std::string> bad = {other, count, headOnly, good.substr(0, 11), "", good.substr(0, 15)};
    for (size_t n = 17; n < good.size(); n += 3)
        bad.push_back(good.substr(0, n));
    for (const std::string& bytes : bad) {
        WriteBytes(dir.file("bad.mdf"), bytes);
        VDataTree r;
        EXPECT_FALSE(ReadMultiDataFile(r, VFileName(dir.wfile(L"bad.mdf")))) << bytes.size();
    }
    EXPECT_FALSE(ReadMultiDataFile(t, VFileName(dir.wfile(L"missing.mdf"))));
    EXPECT_FALSE(WriteMultiDataFile(t, VFileName(dir.wfile(L"no/such/folder.mdf"))));
    // Failed reads and writes elsewhere leave the last good file exactly as it was.
    EXPECT_EQ(ReadBytes(dir.file("empty.mdf")), good);
}

TEST(DataTreeTable, Html)
{
    VDataTree t;
    t.SetString(L"b<1>", L"<b>");
    t.SetDouble(L"a", 2.5);
    t.SetInt64(L"c", -3);
    t.SetValue(L"d", VDataValue());
    t.SetTime(L"e", SomeTime());
    t.SetWayCoord(L"f", VWayCoord(12, 345.5f));
    VDataValue picture;
    picture.type = VDataValue::Picture;
    picture.picture.name = L"<p>.jpg";
    picture.picture.image.assign(1500, 0);
    t.SetValue(L"g", picture);
    // "&" and quotes as entities too, and what XML cannot carry as U+FFFD.
    t.SetString(L"h&\"'", L"R&D \"a\" 'b'\x01");
    // Rows come out sorted by name, not in stored order; the title is not used without a page; the
    // double has six decimals; 345.5 m is shown rounded to 346; and a picture shows its name and
    // size.
    EXPECT_EQ(FormatDataTreeTable(t, L"ignored", 0, 2, false),
              "<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>\n\n"
              "<tr><th class=left>a</th>\n<td class=\"left\">double</td><td>2.500000</td></tr>\n"
              "<tr><th class=left>b&lt;1&gt;</th>\n<td class=\"left\">std::wstring</td><td>&lt;b&gt;</td></tr>\n"
              "<tr><th class=left>c</th>\n<td class=\"left\">int64_t</td><td>-3</td></tr>\n"
              "<tr><th class=left>d</th>\n<td class=\"left\">&mdash;</td><td>Значение не определено</td></tr>\n"
              "<tr><th class=left>e</th>\n<td class=\"left\">VTime</td><td>2024-03-05 07:08:09</td></tr>\n"
              "<tr><th class=left>f</th>\n<td class=\"left\">VWayCoord</td><td>12 км 346 м</td></tr>\n"
              "<tr><th class=left>g</th>\n<td class=\"left\">VPicture</td><td class=left>&lt;p&gt;.jpg; 1500 байт</td></tr>\n"
              "<tr><th class=left>h&amp;&quot;&apos;</th>\n<td class=\"left\">std::wstring</td>"
              "<td>R&amp;D &quot;a&quot; &apos;b&apos;\xEF\xBF\xBD</td></tr>\n"
              "</table>");

    const std::string page = FormatDataTreeTable(VDataTree(), L"Описание", 0, 2, true);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<head>\n", 0), 0u);
    EXPECT_NE(page.find("<title>Описание</title>"), std::string::npos);
    EXPECT_NE(page.find("</thead>\n\n</table></body>\n</html>\n"), std::string::npos);
    EXPECT_EQ(page.find("<tr><th class=left>"), std::string::npos);

    // With form 3 and an empty tree, the output is an empty string, even when a page is asked for.
    EXPECT_EQ(FormatDataTreeTable(VDataTree(), L"", 0, 3, true), "");
    // A nonzero parameter code without a page starts the output with an h3 heading of that
    // parameter's name.
    EXPECT_EQ(FormatDataTreeTable(VDataTree(), L"", 42, 2, false).rfind("<h3>" + WStringToUtf8(GetParameterName(42)) + "</h3>\n<table>", 0),
              0u);
}

TEST(DataTreeTable, SeparatedTextInStoredOrder)
{
    VDataTree t;
    t.SetString(L"z", L"<b>");
    t.SetSpeeds(L"v", VSpeeds(VSpeed(120), VSpeed(80)));
    t.SetValue(L"u", VDataValue());
    VDataValue picture;
    picture.type = VDataValue::Picture;
    picture.picture.name = L"p.jpg";
    t.SetValue(L"p", picture);
    const std::wstring sep = GetListSeparator();
    const std::string s = WStringToUtf8(sep);
    // Separated text keeps the stored order z, v, u, p and does not escape "<b>"; the undefined
    // value leaves the type column empty.
    EXPECT_EQ(FormatDataTreeTable(t, L"", 0, 1, true),
              "Тэг" + s + "Тип данных" + s + "Значение\n"
              "z" + s + "std::wstring" + s + "<b>\n"
              "v" + s + "VSpeeds" + s + WStringToUtf8(VSpeeds(VSpeed(120), VSpeed(80)).ToString()) + "\n"
              "u" + s + s + "Значение не определено\n"
              "p" + s + "VPicture" + s + "p.jpg; 0 байт\n");

    TempDir dir;
    ASSERT_TRUE(WriteDataTreeTableFile(t, VFileName(dir.wfile(L"t.txt")), L"", 0, 1));
    // The file form ends its lines with CR LF, while the string form uses LF.
    const std::string head = "Тэг" + s + "Тип данных" + s + "Значение\r\n";
    EXPECT_EQ(ReadBytes(dir.file("t.txt")).substr(0, head.size()), head);
    EXPECT_FALSE(WriteDataTreeTableFile(t, VFileName(dir.wfile(L"no/such/t.txt")), L"", 0, 1));
}

}  // namespace

}  // namespace datatreefile_test
