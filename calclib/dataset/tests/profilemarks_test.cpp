/*
 * Tests reading and writing the profile-marks block. VProfileMarkList saves version-2 records of
 * 64 bytes keyed by point index. It loads those, and also older 16-byte km/metre records, which it
 * places on the ride through the a-priori way. The fixture creates a fresh file in a temp
 * directory; WriteBlock writes hand-made blocks with a chosen header, and Read loads the block
 * back into a list against a 1 km ride. The last test goes through the full data-set save and open
 * path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/blockloaders.h"
#include "calclib/dataset/profilemarks.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/paramtypes.h"

namespace profilemarks_test {

namespace {

using namespace testing_support;

// Ride of 1 km every 0.25 m over km 101.
struct Ride {
    VAbsCoordData abs;
    VAprinfo way = MakeWay(101, 1);

    Ride()
    {
        // 4001 points cover 0..1000 m inclusive, so index 4000 is at 1000 m.
        abs.Create(4001, 0, 0.0);
        for (uint64_t i = 0; i < abs.GetCount(); ++i)
            abs.GetItem(i) = 0.25 * static_cast<double>(i);
        way.isLoaded = true;
    }
};

// Layout of a version-2 record: point index at byte 0, kind at 4, float height at 8, and zeros in
// the rest of the 64 bytes.
std::string Record64(uint32_t index, int32_t kind, float height)
{
    std::string r(64, '\0');
    vzt_bytes::StoreU32(r.data(), index);
    vzt_bytes::StoreI32(r.data() + 4, kind);
    std::memcpy(r.data() + 8, &height, 4);
    return r;
}

// Layout of an old record: km at byte 0, float metre at 4, double height at 8.
std::string Record16(int32_t km, float metre, double height)
{
    std::string r(16, '\0');
    vzt_bytes::StoreI32(r.data(), km);
    std::memcpy(r.data() + 4, &metre, 4);
    std::memcpy(r.data() + 8, &height, 8);
    return r;
}

class ProfileMarks : public ::testing::Test {
protected:
    void SetUp() override { file_.Open(dir_.wfile(L"marks.vzt"), VBaseDataFile::Create); }

    // Writes a block of the type with the header the case gives.
    void WriteBlock(int32_t version, uint64_t count, uint64_t recordSize, const std::string& payload)
    {
        VDataBlock block;
        // The count and record size come from the caller, so a header can be written that
        // disagrees with its payload.
        ASSERT_TRUE(block.Allocate(kProfileMarksBlockType, VDataElementType::Untyped, payload.size(), count, recordSize,
                                   version, false, false));
        std::memcpy(block.GetWritablePayload(), payload.data(), payload.size());
        ASSERT_TRUE(WriteDataBlock(block, file_));
    }

    bool Read(VProfileMarkList& list)
    {
        VDataBlock block;
        EXPECT_TRUE(block.Load(file_, kProfileMarksBlockType, true));
        // The result comes only from list.Load; a missing block shows up as the failed EXPECT
        // above.
        return list.Load(block, ride_.abs, ride_.way);
    }

    TempDir dir_;
    VBaseDataFile file_;
    Ride ride_;
};

TEST_F(ProfileMarks, SavedAsVersionTwoRecordsByteForByte)
{
    VProfileMarkList list;
    // A false verticalCurve is written as kind 1 and a true one as kind 2, with each index's
    // coordinate (3 * 0.25 = 0.75) restored from abs on load.
    list.GetItems() = {{3, 0.75, 12.5, false}, {7, 1.75, -3.25, true}};
    list.SetLoaded();
    ASSERT_TRUE(list.Save(file_, kProfileMarksBlockType, ride_.abs));
    VDataBlock block;
    ASSERT_TRUE(block.Load(file_, kProfileMarksBlockType, true));
    // The tag carries the record version.
    EXPECT_EQ(block.GetTag(), 2);
    EXPECT_EQ(block.GetElementType(), 10);
    EXPECT_EQ(block.GetRecordSize(), 64u);
    EXPECT_EQ(block.GetRecordCount(), 2u);
    const std::string expected = Record64(3, 1, 12.5f) + Record64(7, 2, -3.25f);
    ASSERT_EQ(block.GetSize(), expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetPayload()), expected.size()), expected);

    VProfileMarkList back;
    ASSERT_TRUE(back.Load(block, ride_.abs, ride_.way));
    EXPECT_EQ(back.GetItems(), list.GetItems());
}

TEST_F(ProfileMarks, EmptyListDeletesTheBlockAndNoCoordinatesWriteNothing)
{
    WriteBlock(2, 1, 64, Record64(3, 1, 1));
    VProfileMarkList list;
    list.SetLoaded();
    // With no coordinates the save fails and the earlier block stays in the file; with
    // coordinates, an empty list deletes the block.
    EXPECT_FALSE(list.Save(file_, kProfileMarksBlockType, VAbsCoordData()));
    EXPECT_NE(file_.FindBlock(kProfileMarksBlockType, 0), VBaseDataFile::npos);
    EXPECT_TRUE(list.Save(file_, kProfileMarksBlockType, ride_.abs));
    EXPECT_EQ(file_.FindBlock(kProfileMarksBlockType, 0), VBaseDataFile::npos);
}

TEST_F(ProfileMarks, BadVersionTwoRecordStopsTheReadingKeepingTheMarksBefore)
{
    struct Case {
        const char* name;
        std::string second;
    };
    const Case cases[] = {
        {"kind 3", Record64(20, 3, 1)},
        {"kind 0", Record64(20, 0, 1)},
        {"beyond the ride", Record64(4001, 1, 1)},
    };
    for (const Case& c : cases) {
        // The first record, kind 2 at index 10, loads as verticalCurve true at 10 * 0.25 = 2.5 m.
        // The bad second record stops the reading, so the third is never read and the list stays
        // unloaded.
        WriteBlock(2, 3, 64, Record64(10, 2, 5) + c.second + Record64(30, 1, 1));
        VProfileMarkList list;
        EXPECT_FALSE(Read(list)) << c.name;
        EXPECT_FALSE(list.IsLoaded()) << c.name;
        EXPECT_EQ(list.GetStatus(), L"Некорректная запись в файле") << c.name;
        ASSERT_EQ(list.GetCount(), 1u) << c.name;
        EXPECT_EQ(list.GetItem(0), (VProfileMark{10, 2.5, 5, true})) << c.name;
    }
    // The last point of the ride is one of its points.
    WriteBlock(2, 1, 64, Record64(4000, 1, 1));
    VProfileMarkList last;
    EXPECT_TRUE(Read(last));
}

TEST_F(ProfileMarks, OldRecordsArePlacedByTheirRailwayCoordinate)
{
    for (const int32_t version : {0, 1}) {
        // Both old versions use 16-byte records. For 100.1 m, 100.1 / 0.25 = 400.4, so the mark
        // goes to point 400, while coord keeps the recorded 100.1. For 999 m it goes to point
        // 3996.
        WriteBlock(version, 2, 16, Record16(101, 100.1f, 150.5) + Record16(101, 999, -1));
        VProfileMarkList list;
        ASSERT_TRUE(Read(list)) << version;
        ASSERT_EQ(list.GetCount(), 2u);
        EXPECT_NEAR(list.GetItem(0).coord, 100.1, 1e-4);
        EXPECT_EQ(list.GetItem(0).index, 400u);  // the nearest point, 100.0 m
        EXPECT_EQ(list.GetItem(0).height, 150.5);
        EXPECT_FALSE(list.GetItem(0).verticalCurve);
        EXPECT_EQ(list.GetItem(1).index, 3996u);
    }
}

TEST_F(ProfileMarks, OtherLayoutsLeaveTheListEmptyAndLoaded)
{
    const struct {
        int32_t version;
        uint64_t recordSize;
    } layouts[] = {{3, 64}, {2, 16}, {1, 64}, {2, 32}};
    for (const auto& layout : layouts) {
        WriteBlock(layout.version, 1, layout.recordSize, std::string(layout.recordSize, '\1'));
        VProfileMarkList list;
        EXPECT_TRUE(Read(list)) << layout.version << " " << layout.recordSize;
        EXPECT_TRUE(list.IsLoaded());
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

TEST_F(ProfileMarks, PayloadShorterThanItsCountIsABadBlock)
{
    // The header claims 3 records but the payload holds 2, so the whole block is rejected with no
    // marks read.
    WriteBlock(2, 3, 64, Record64(10, 1, 5) + Record64(20, 2, 5));
    VProfileMarkList list;
    EXPECT_FALSE(Read(list));
    EXPECT_EQ(list.GetStatus(), L"Некорректный блок данных");
}

TEST_F(ProfileMarks, DataSetWritesAndReadsThemBack)
{
    ScopedOptions scoped;
    auto ride = MakeGeneratedDataSet(VGeneratedRide{0.5, 0, false});
    ride->GetProfileMarks().GetItems() = {{0, 0, 10, false}, {800, 200, 12, true}, {2000, 500, 9, false}};
    ride->GetProfileMarks().SetLoaded();
    ride->MarkChanged(PROF_MARKS);
    const std::wstring path = dir_.wfile(L"ride.vzt");
    ASSERT_TRUE(SaveGeneratedDataFile(*ride, path)) << ride->GetLastMessage();
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path), 1)) << ds.GetLastMessage();
    // The old marks need the a-priori data to be placed.
    EXPECT_FALSE(ds.Load(PROF_MARKS));
    // Without the a-priori data the load fails with the not-loaded message; once APRINFO is
    // loaded, the marks read back equal to the saved ones.
    EXPECT_EQ(ds.GetLastMessage(), VDataSet::MakeNotLoadedMessage(PROF_MARKS, L"Необходимый параметр не загружен"));
    ASSERT_TRUE(ds.Load(APRINFO)) << ds.GetLastMessage();
    ASSERT_TRUE(ds.Load(PROF_MARKS)) << ds.GetLastMessage();
    EXPECT_EQ(ds.GetProfileMarks().GetItems(), ride->GetProfileMarks().GetItems());
}

}  // namespace

}  // namespace profilemarks_test
