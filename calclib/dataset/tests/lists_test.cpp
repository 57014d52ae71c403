/*
 * Tests the lists stored as blocks in the data file (side tracks, control areas and straight
 * marks): their reading, writing, shape checks and the status each failure leaves. The fixture
 * opens a fresh file in a temporary directory. WriteBlock stores raw blocks, so readers meet
 * shapes no writer makes; Payload and HasBlock read back what a writer stored. U32s builds
 * payloads from 32-bit words, Coordinates lays out points 0.25 m apart, and LoadedWay gives
 * a-priori data marked loaded, which the straight-mark reader needs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/controlarea.h"
#include "calclib/dataset/linemarks.h"
#include "calclib/dataset/sideways.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace lists_test {

namespace {

using namespace vzt_bytes;
using testing_support::TempDir;

// A block file of its own for the list readers and writers.
class Lists : public ::testing::Test {
protected:
    // Create makes a new file in the test's own directory, so no test sees another's blocks.
    void SetUp() override { file_.Open(dir_.wfile(L"lists.vzt"), VBaseDataFile::Create); }

    // The record count and record size are stored as given, so they may disagree with the payload
    // on purpose. A failing ASSERT here returns only from this helper, and the calling test goes
    // on.
    void WriteBlock(int type, int element, uint64_t count, uint64_t recordSize, const std::string& payload)
    {
        VDataBlock block;
        ASSERT_TRUE(block.Allocate(type, element, payload.size(), count, recordSize, 1, false, false));
        std::memcpy(block.GetWritablePayload(), payload.data(), payload.size());
        ASSERT_TRUE(WriteDataBlock(block, file_));
    }
    // The payload of the block of the type; empty when there is none.
    std::string Payload(int type)
    {
        VDataBlock block;
        if (!block.Load(file_, type, true))
            return {};
        // A stored empty payload looks the same as no block here; HasBlock tells the two apart.
        return std::string(reinterpret_cast<const char*>(block.GetPayload()), block.GetSize());
    }
    // FindBlock gives an index, and any value at or past the block count means the type was not
    // found.
    bool HasBlock(int type) { return file_.FindBlock(type, 0) < file_.GetBlockCount(); }

    TempDir dir_;
    VBaseDataFile file_;
};

// Each value becomes four bytes through the library's own StoreU32, so expected payloads have the
// byte order the writers use.
std::string U32s(std::initializer_list<uint32_t> values)
{
    std::string bytes;
    for (const uint32_t v : values) {
        char b[4];
        StoreU32(b, v);
        bytes.append(b, 4);
    }
    return bytes;
}

VAbsCoordData Coordinates(uint64_t count)
{
    VAbsCoordData abs;
    abs.Create(count, 0, 0.0);
    for (uint64_t i = 0; i < count; ++i)
        abs.GetItem(i) = 0.25 * static_cast<double>(i);
    return abs;
}

VAprinfo LoadedWay()
{
    VAprinfo way = testing_support::MakeWay(101, 3);
    way.isLoaded = true;
    return way;
}

}  // namespace

// ------------------------------------------------------------ side tracks

TEST_F(Lists, SidewayRecordsOutsideTheRideAreDropped)
{
    const uint64_t n = 1000;
    // Five 12-byte records of start, end and kind. Dropped are 5..5, 0..1000, whose end is frame
    // 1000 past the last of 1000 frames, and 999..998, which runs backwards. The two kept come out
    // ordered by start.
    WriteBlock(kSidewaysBlockType, VDataElementType::Untyped, 5, 12,
               U32s({5, 5, 1, 0, 1000, 1, 700, 800, 3, 1, 3, 2, 999, 998, 1}));
    VSidewayList list;
    ASSERT_TRUE(list.Load(file_, kSidewaysBlockType, n));
    EXPECT_TRUE(list.GetStatus().empty());
    EXPECT_EQ(list.GetItems(), (std::vector<VSideway>{{1, 3, 2}, {700, 800, 3}}));
    EXPECT_EQ(list.GetKadrCount(), n);
    // The section covering 750 is of kind 3, which does not count as declared.
    EXPECT_TRUE(list.IsInDeclared(750) == false);

    // The list writes back what it kept, as 12-byte records.
    list.GetItems()[1].kind = 1;
    ASSERT_TRUE(list.Save(file_, kSidewaysBlockType));
    EXPECT_EQ(Payload(kSidewaysBlockType), U32s({1, 3, 2, 700, 800, 1}));
    EXPECT_TRUE(list.IsInDeclared(700));
    EXPECT_TRUE(list.IsInDeclared(800));
    EXPECT_FALSE(list.IsInDeclared(801));
    EXPECT_FALSE(list.IsInDeclared(2));  // kind 2 is not declared by others
}

// The cursor answers what IsInDeclared answers, point by point, for
// sections given out of order, overlapping, nested and of other kinds, and
// when it is asked again from an earlier point.
TEST(SidewayCursor, AnswersAsTheListDoes)
{
    // The sections come out of order; 15..40 overlaps 10..20 and holds 16..18, kinds 2 and 3 are
    // mixed in, and 70..90 of kind 3 meets 90..95 of kind 1 at point 90.
    VSidewayList list;
    list.GetItems() = {{50, 60, 1}, {10, 20, 1}, {15, 40, 1}, {16, 18, 1}, {41, 45, 2}, {70, 90, 3}, {90, 95, 1}};
    VDeclaredSidewayCursor cursor(list);
    // The pass from 12 starts before the point where the pass from 30 ended, so the cursor must go
    // back as well as forward.
    for (const uint64_t from : {0u, 30u, 12u}) {
        for (uint64_t i = from; i < 100; ++i)
            ASSERT_EQ(cursor.At(i), list.IsInDeclared(i)) << i << " from " << from;
    }
    // Points skipped on the way are passed over correctly.
    VDeclaredSidewayCursor skipping(list);
    for (const uint64_t i : {5u, 12u, 41u, 55u, 61u, 95u, 96u})
        EXPECT_EQ(skipping.At(i), list.IsInDeclared(i)) << i;
    // A cursor over an empty list answers false.
    VDeclaredSidewayCursor none(VSidewayList{});
    EXPECT_FALSE(none.At(0));
}

TEST_F(Lists, SidewayBlockOfAnotherShapeIsRefused)
{
    const struct {
        uint64_t count;
        uint64_t recordSize;
        std::string payload;
    } cases[] = {
        {2, 8, U32s({1, 2, 3, 4})},
        {2, 12, U32s({1, 2, 3})},         // the payload holds one record of two
        {1, 12, U32s({1, 2, 3, 4, 5, 6})},  // and two of one
    };
    for (const auto& c : cases) {
        // Each case gets a file holding only its own block.
        file_.Close();
        file_.Open(dir_.wfile(L"shape.vzt"), VBaseDataFile::Create);
        WriteBlock(kSidewaysBlockType, VDataElementType::Untyped, c.count, c.recordSize, c.payload);
        VSidewayList list;
        EXPECT_FALSE(list.Load(file_, kSidewaysBlockType, 100));
        EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
        EXPECT_FALSE(list.IsLoaded());
        // A refused load keeps no records.
        EXPECT_EQ(list.GetCount(), 0u);
    }
    VSidewayList missing;
    EXPECT_FALSE(missing.Load(file_, 999, 100));
    EXPECT_EQ(missing.GetStatus(), L"Отсутствует блок данных в файле");
}

TEST_F(Lists, SidewaySaveOfEmptyAndUnloadedLists)
{
    VSidewayList never;
    // A list that was never loaded is not written.
    EXPECT_FALSE(never.Save(file_, kSidewaysBlockType));
    EXPECT_EQ(never.GetStatus(), L"Загрузка не производилась");

    // A block is there first, so the save of the empty list can be seen to delete it.
    WriteBlock(kSidewaysBlockType, VDataElementType::Untyped, 1, 12, U32s({1, 2, 3}));
    VSidewayList empty;
    empty.SetLoaded();
    ASSERT_TRUE(empty.Save(file_, kSidewaysBlockType));
    EXPECT_FALSE(HasBlock(kSidewaysBlockType));
    // Saving an empty list again, with no block left to delete, still succeeds.
    EXPECT_TRUE(empty.Save(file_, kSidewaysBlockType));
}

TEST_F(Lists, SidewaysCopiedOntoOtherCoordinates)
{
    const VAbsCoordData source = Coordinates(400);  // 0 .. 99.75 m
    VAbsCoordData target;
    target.Create(200, 0, 0.0);
    for (uint64_t i = 0; i < 200; ++i)
        target.GetItem(i) = 50 + 0.5 * static_cast<double>(i);  // 50 .. 149.5 m
    VSidewayList list;
    list.GetItems() = {{10, 100, 1}, {220, 300, 3}, {300, 399, 2}};
    list.SetLoaded();
    VSidewayList copy;
    // Target frame i lies at 50 + 0.5 i m. So 55 m maps to 10 and 75 m to 50, and 99.75 m, between
    // frames 99 and 100, gives 99. The record at 2.5 to 25 m lies wholly before 50 m and is
    // dropped.
    ASSERT_TRUE(copy.CopyFrom(list, source, target));
    // 55 m .. 75 m and 75 m .. 99.75 m; the first begins before the target.
    EXPECT_EQ(copy.GetItems(), (std::vector<VSideway>{{10, 50, 3}, {50, 99, 2}}));
    EXPECT_TRUE(copy.IsLoaded());
    // Onto its own coordinates a list stays as it was.
    ASSERT_TRUE(list.CopyFrom(list, source, source));
    EXPECT_EQ(list.GetCount(), 3u);
}

// ------------------------------------------------------------ control areas

TEST_F(Lists, ControlAreaRecordBytes)
{
    VControlArea area;
    area.first = 0x01020304;
    area.second = 1.5;
    area.third = -2;
    area.fourth = -0.25;
    area.fifth = 77;
    area.section.start = VWayCoord(-1, 12.5f);
    area.section.end = VWayCoord(32767, 999.75f);
    unsigned char record[128];
    // The fill byte makes any byte the store leaves untouched stand out.
    std::memset(record, 0xCC, sizeof record);
    StoreControlArea(area, record);
    // These compare bit patterns, so the doubles and floats must match exactly.
    const auto f32 = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    };
    const auto f64 = [](double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        return u;
    };
    // The layout is u32 at 0, f64 at 4, i32 at 12, f64 at 16 and i32 at 24. Each end of the
    // section follows as a 16-bit kilometre and a float metre, at 28/30 and 34/36, and bytes 40 to
    // 127 are zeroed.
    EXPECT_EQ(LoadU32(record + 0), 0x01020304u);
    EXPECT_EQ(LoadU64(record + 4), f64(1.5));
    EXPECT_EQ(LoadI32(record + 12), -2);
    EXPECT_EQ(LoadU64(record + 16), f64(-0.25));
    EXPECT_EQ(LoadI32(record + 24), 77);
    EXPECT_EQ(LoadU16(record + 28), 0xFFFFu);
    EXPECT_EQ(LoadU32(record + 30), f32(12.5f));
    EXPECT_EQ(LoadU16(record + 34), 32767u);
    EXPECT_EQ(LoadU32(record + 36), f32(999.75f));
    for (int i = 40; i < 128; ++i)
        ASSERT_EQ(record[i], 0) << i;
    // Reading back gives km -1 from the stored 0xFFFF, so the reader treats the kilometre as
    // signed.
    EXPECT_EQ(ReadControlArea(record), area);
}

TEST_F(Lists, ControlAreasSaveAndLoad)
{
    VControlAreaList list;
    EXPECT_FALSE(list.Save(file_, kControlAreaBlockType));
    EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");

    VControlArea a;
    a.section.start = VWayCoord(-1, 0.5f);
    // -32768 is the lowest value a signed 16-bit kilometre holds, and it is accepted.
    a.section.end = VWayCoord(-32768, 1.0f);
    VControlArea b;
    b.first = 3;
    b.section.start = VWayCoord(700, 10);
    b.section.end = VWayCoord(701, 20);
    list.GetItems() = {a, b};
    list.SetLoaded();
    ASSERT_TRUE(list.Save(file_, kControlAreaBlockType));
    // Two records of 128 bytes each.
    EXPECT_EQ(Payload(kControlAreaBlockType).size(), 256u);
    VControlAreaList back;
    ASSERT_TRUE(back.Load(file_, kControlAreaBlockType, 4000));
    EXPECT_EQ(back.GetItems(), list.GetItems());
    EXPECT_EQ(back.GetItems()[0].section.start.km, -1);
    // The third argument of Load becomes the frame count of the list.
    EXPECT_EQ(back.GetKadrCount(), 4000u);

    // A kilometre the record cannot hold is not wrapped: the save is refused
    // and the block stays as it was.
    for (const int32_t km : {32768, -32769}) {
        list.GetItems()[1].section.end.km = km;
        EXPECT_FALSE(list.Save(file_, kControlAreaBlockType));
        EXPECT_FALSE(list.GetStatus().empty());
        VControlAreaList kept;
        ASSERT_TRUE(kept.Load(file_, kControlAreaBlockType, 4000));
        // The block still holds 701 from the last save that succeeded.
        EXPECT_EQ(kept.GetItems()[1].section.end.km, 701);
    }

    // An empty loaded list deletes the block; a later load misses it.
    VControlAreaList empty;
    empty.SetLoaded();
    ASSERT_TRUE(empty.Save(file_, kControlAreaBlockType));
    VControlAreaList gone;
    EXPECT_FALSE(gone.Load(file_, kControlAreaBlockType, 4000));
    EXPECT_EQ(gone.GetStatus(), L"Отсутствует блок данных в файле");
}

TEST_F(Lists, ControlAreaBlockOfAnotherRecordSizeIsRefused)
{
    // A record size of 64 where 128 is read is refused.
    WriteBlock(kControlAreaBlockType, VDataElementType::Untyped, 2, 64, std::string(128, '\0'));
    VControlAreaList list;
    EXPECT_FALSE(list.Load(file_, kControlAreaBlockType, 10));
    EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
    EXPECT_FALSE(list.IsLoaded());
    file_.Close();
    file_.Open(dir_.wfile(L"short.vzt"), VBaseDataFile::Create);
    // Three records are claimed, but the 256 bytes hold only two.
    WriteBlock(kControlAreaBlockType, VDataElementType::Untyped, 3, 128, std::string(256, '\0'));
    EXPECT_FALSE(list.Load(file_, kControlAreaBlockType, 10));
    EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
}

// ------------------------------------------------------------ straight marks

TEST_F(Lists, StraightMarksWriteTheirRecords)
{
    VLineMarkList list;
    list.GetItems() = {{100}, {250}};
    list.SetLoaded();
    ASSERT_TRUE(list.Save(file_, kLineMarksBlockType));
    // Each 64-byte record is the frame, the word 3 and 56 zero bytes.
    std::string expected = U32s({100, 3}) + std::string(56, '\0') + U32s({250, 3}) + std::string(56, '\0');
    EXPECT_EQ(Payload(kLineMarksBlockType), expected);
    VDataBlock block;
    ASSERT_TRUE(block.Load(file_, kLineMarksBlockType, true));
    EXPECT_EQ(block.GetElementType(), VDataElementType::Int);
    EXPECT_EQ(block.GetRecordSize(), 64u);
    EXPECT_EQ(block.GetRecordCount(), 2u);
    EXPECT_EQ(block.GetTag(), 10);

    VLineMarkList back;
    const VAbsCoordData abs = Coordinates(1000);
    const VAprinfo way = LoadedWay();
    // Reading needs loaded coordinates and loaded a-priori data, but not the block's tag.
    ASSERT_TRUE(back.Load(file_, kLineMarksBlockType, abs, way));
    EXPECT_EQ(back.GetItems(), list.GetItems());

    // An empty list deletes the block, and again without one.
    VLineMarkList empty;
    empty.SetLoaded();
    EXPECT_TRUE(empty.Save(file_, kLineMarksBlockType));
    EXPECT_FALSE(HasBlock(kLineMarksBlockType));
    EXPECT_TRUE(empty.Save(file_, kLineMarksBlockType));
    VLineMarkList never;
    EXPECT_FALSE(never.Save(file_, kLineMarksBlockType));
    EXPECT_EQ(never.GetStatus(), L"Загрузка не производилась");
}

TEST_F(Lists, StraightMarkRecordsOfAnotherKindOrBeyondTheRide)
{
    const VAbsCoordData abs = Coordinates(1000);
    const VAprinfo way = LoadedWay();
    const std::string pad(56, '\0');
    const struct {
        std::string payload;
        uint64_t count;
        std::vector<VLineMark> marks;
    } cases[] = {
        {U32s({100, 3}) + pad + U32s({200, 1}) + pad + U32s({300, 3}) + pad, 3, {{100}}},
        {U32s({999, 3}) + pad + U32s({1000, 3}) + pad, 2, {{999}}},
        {U32s({5, 0}) + pad, 1, {}},
    };
    // Two records' worth of payload, written below under a header that claims three.
    const std::string two = U32s({100, 3}) + pad + U32s({200, 3}) + pad;
    for (const auto& c : cases) {
        file_.Close();
        file_.Open(dir_.wfile(L"kinds.vzt"), VBaseDataFile::Create);
        WriteBlock(kLineMarksBlockType, VDataElementType::Int, c.count, 64, c.payload);
        VLineMarkList list;
        EXPECT_FALSE(list.Load(file_, kLineMarksBlockType, abs, way));
        EXPECT_EQ(list.GetStatus(), L"Некорректная запись в файле");
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_EQ(list.GetItems(), c.marks);
    }
    // A header that counts more records than the payload holds.
    file_.Close();
    file_.Open(dir_.wfile(L"count.vzt"), VBaseDataFile::Create);
    WriteBlock(kLineMarksBlockType, VDataElementType::Int, 3, 64, two);
    VLineMarkList counted;
    EXPECT_FALSE(counted.Load(file_, kLineMarksBlockType, abs, way));
    EXPECT_EQ(counted.GetStatus(), L"Некорректный блок данных");
    EXPECT_FALSE(counted.IsLoaded());
    // A list that failed to load is not written, whatever its status said.
    EXPECT_FALSE(counted.Save(file_, kLineMarksBlockType));
    EXPECT_EQ(counted.GetStatus(), L"Загрузка не производилась");
}

TEST_F(Lists, StraightMarksOfOtherFormsAndMissingInputs)
{
    const VAbsCoordData abs = Coordinates(12001);
    const VAprinfo way = LoadedWay();
    VLineMarkList list;
    // Element type 3: nothing is read, the list is loaded.
    WriteBlock(kLineMarksBlockType, VDataElementType::UInt, 1, 64, U32s({100, 3}) + std::string(56, '\0'));
    ASSERT_TRUE(list.Load(file_, kLineMarksBlockType, abs, way));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(list.IsLoaded());

    VLineMarkList inputs;
    // The checks below fail on coordinates that are not loaded, a-priori data not marked loaded, a
    // closed file and an absent block type, each with its own status.
    EXPECT_FALSE(inputs.Load(file_, kLineMarksBlockType, VAbsCoordData(), way));
    EXPECT_EQ(inputs.GetStatus(), L"Необходимый параметр не загружен");
    EXPECT_FALSE(inputs.Load(file_, kLineMarksBlockType, abs, testing_support::MakeWay(101, 3)));
    EXPECT_EQ(inputs.GetStatus(), L"Необходимый параметр не загружен");
    VBaseDataFile closed;
    EXPECT_FALSE(inputs.Load(closed, kLineMarksBlockType, abs, way));
    EXPECT_EQ(inputs.GetStatus(), L"Файл данных не загружен");
    EXPECT_FALSE(inputs.Load(file_, 999, abs, way));
    EXPECT_EQ(inputs.GetStatus(), L"Отсутствует блок данных в файле");
}

// The grouped form of older files: groups of railway coordinates turned into
// points through the a-priori data.
TEST_F(Lists, StraightMarksOfTheGroupedForm)
{
    const VAbsCoordData abs = Coordinates(12001);  // 0 .. 3000 m
    const VAprinfo way = LoadedWay();               // km 101 from 0
    const auto entry = [](int32_t km, float m) {
        // An entry is 12 bytes, with the kilometre at byte 4 and a float metre at byte 8.
        std::string e(12, '\0');
        StoreI32(e.data() + 4, km);
        std::memcpy(e.data() + 8, &m, 4);
        return e;
    };
    const auto header = [](uint32_t entries) {
        // A header is 44 bytes, with its entry count at byte 32; every other byte is filler the
        // reader does not depend on.
        std::string h(44, '\x7f');
        StoreU32(h.data() + 32, entries);
        return h;
    };
    // The last group empty, its header the payload's last bytes.
    const std::string payload =
        header(2) + entry(101, 100) + entry(102, 500) + header(0) + header(1) + entry(103, 250) + header(0);
    // The count of 4 is the number of groups.
    WriteBlock(kLineMarksBlockType, VDataElementType::Float, 4, 12, payload);
    VLineMarkList list;
    ASSERT_TRUE(list.Load(file_, kLineMarksBlockType, abs, way)) << list.GetStatus();
    // 100 m on km 101 is frame 400 (100 m), 500 m on km 102 is frame 6000 (1500 m), and 250 m on
    // km 103 is frame 9000 (2250 m). The kilometres of this way follow each other 1000 m apart.
    EXPECT_EQ(list.GetItems(), (std::vector<VLineMark>{{400}, {6000}, {9000}}));

    // Groups that promise more than the payload holds make a damaged block.
    for (const std::string& cut : {header(3) + entry(101, 1) + entry(101, 2), header(1) + entry(101, 1) + header(0).substr(0, 20)}) {
        file_.Close();
        file_.Open(dir_.wfile(L"cut.vzt"), VBaseDataFile::Create);
        WriteBlock(kLineMarksBlockType, VDataElementType::Double, 2, 12, cut);
        VLineMarkList damaged;
        EXPECT_FALSE(damaged.Load(file_, kLineMarksBlockType, abs, way));
        EXPECT_EQ(damaged.GetStatus(), L"Некорректный блок данных");
    }
}

TEST(LineMarks, MarksBetween)
{
    VLineMarkList list;
    EXPECT_TRUE(list.GetMarksBetween(0, 1000).empty());
    list.GetItems() = {{100}, {180}, {250}};
    // Both bounds are excluded: 100 and 250 themselves are left out, and a reversed range gives
    // nothing.
    EXPECT_EQ(list.GetMarksBetween(100, 250), std::vector<VLineMark>{{180}});
    EXPECT_EQ(list.GetMarksBetween(99, 251).size(), 3u);
    EXPECT_TRUE(list.GetMarksBetween(180, 181).empty());
    EXPECT_TRUE(list.GetMarksBetween(250, 100).empty());
}

}  // namespace lists_test
