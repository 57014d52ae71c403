/*
 * Checks that a generated 1 km ride with two curves, once saved to a temporary file and opened
 * again as a second data set, gives back the same values for each stored kind it covers. The
 * fixture builds and saves the maker set `made_`, then opens `back_` on the same path; each test
 * loads codes into `back_` on demand and compares them with the maker's copy. Later tests rewrite
 * single blocks of the file or save `back_` over it, and then reopen the result in a fresh
 * `VDataSet`. Before writing, they close whichever sets still hold the file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

namespace roundtrip_test {

namespace {

using namespace testing_support;

// The generated 1 km ride with every stored kind saved, and a second data
// set opened on its file.
class RoundTrip : public ::testing::Test {
protected:
    // The detect option is set and the options are marked initialized before any data set is made,
    // so generation and saving see them. Any ASSERT failing here ends the test before its body
    // runs.
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
        path_ = dir_.wfile(L"ride.vzt");
        made_ = MakeGeneratedDataSet(VGeneratedRide{1, 2, false});
        // Every stored kind gets data before the save, so each code the tests load has a block in
        // the file.
        AddStoredKinds(*made_);
        ASSERT_TRUE(SaveGeneratedDataFile(*made_, path_)) << made_->GetLastMessage();
        ASSERT_TRUE(back_.Open(VFileName(path_), 1)) << back_.GetLastMessage();
    }
    // gtest's `ASSERT_*` may only be used in a function returning void, so a failure returns from
    // this helper and the calling test goes on; the code and the set's last message are printed
    // with it.
    void Load(int32_t code) { ASSERT_TRUE(back_.Load(code)) << code << ": " << back_.GetLastMessage(); }

    // Members are destroyed in reverse order, so `back_` and `made_` go first, then `path_` and
    // `dir_`, and `options_` last.
    ScopedOptions options_;
    TempDir dir_;
    std::wstring path_;
    std::unique_ptr<VDataSet> made_;
    VDataSet back_;
};

// Works for any pair of containers with `GetCount` and `GetItem`; the count is asserted first, so
// the loop never indexes past the shorter one.
template <class A, class B>
void ExpectSameData(const A& a, const B& b, int32_t code)
{
    ASSERT_EQ(a.GetCount(), b.GetCount()) << code;
    for (uint64_t i = 0; i < a.GetCount(); ++i)
        ASSERT_EQ(a.GetItem(i), b.GetItem(i)) << code << " at " << i;
}

}  // namespace

TEST_F(RoundTrip, SaveLeavesNothingStoredChanged)
{
    // What stays changed is derived (TIMESTAMP): never written, not a failure.
    EXPECT_TRUE(made_->GetLastMessage().empty());
    EXPECT_TRUE(made_->IsChanged(TIMESTAMP));
    // Every stored kind listed here was written by the save and is left unchanged; only the
    // derived TIMESTAMP stays changed.
    for (const int32_t code : {ABS_COORD, LEVEL, CORRUPT_BLOCK, OVRS3, SIDEWAYS, LINE_MARKS, CONTROL_AREA, APRINFO})
        EXPECT_FALSE(made_->IsChanged(code)) << code;
    // After saving, the maker set holds its file open for reading only.
    EXPECT_EQ(made_->GetOpenMode(), VDataSet::OpenedForReading);
}

TEST_F(RoundTrip, ParameterArrays)
{
    // Floats with corrupt marks: the values and the marks of block 13.
    for (const int32_t code : {LEVEL, WIDTH, PIT_LEFT, STEP_VERTICAL_RIGHT, EQUIVALENT_CONICITY}) {
        Load(code);
        ExpectSameData(made_->GetParameter(code), back_.GetParameter(code), code);
        const VParameter& p = back_.GetParameter(code);
        // Points 5 and 102 carry corrupt marks after the reload and point 6 does not, so a mark
        // neither spreads to a neighbour nor is lost.
        EXPECT_TRUE(p.GetCorrupt(5)) << code;
        EXPECT_TRUE(p.GetCorrupt(102)) << code;
        EXPECT_FALSE(p.GetCorrupt(6)) << code;
    }
    for (const int32_t code : {TEMP_LEFT, RA_TEMP_LEFT, RA_TEMP_RIGHT, USK_VERT}) {
        Load(code);
        ExpectSameData(made_->GetParameter(code), back_.GetParameter(code), code);
    }
    for (const int32_t code : {DPP, PPR_KADR_CODE, LSF_NAME_LEFT, RA_SYSCOORD, LOCAL_TIME, RIDE_TIME}) {
        Load(code);
        ExpectSameData(made_->GetUlongParameter(code), back_.GetUlongParameter(code), code);
    }
    for (const int32_t code : {GPS_TIME, GPS_LATITUDE, GPS_ALTITUDE}) {
        Load(code);
        ExpectSameData(made_->GetDoubleParameter(code), back_.GetDoubleParameter(code), code);
    }
    Load(GPS_STATUS);
    ExpectSameData(made_->GetGpsStatus(), back_.GetGpsStatus(), GPS_STATUS);
    // Reopening the saved file released the maker's SPEED, as every opening does.
    EXPECT_FALSE(made_->IsLoaded(SPEED));
    Load(SPEED);
    // 4001 points cover the 1 km ride, and the speed keeps its value of 60 up to the last point.
    ASSERT_EQ(back_.GetParameter(SPEED).GetCount(), 4001u);
    EXPECT_EQ(back_.GetParameter(SPEED).GetItem(4000), 60);
    ExpectSameData(made_->GetAbsCoord(), back_.GetAbsCoord(), ABS_COORD);
}

TEST_F(RoundTrip, ListsAndObjects)
{
    for (const int32_t code : {UGON_LEFT, UGON_RIGHT, BEACONS_LEFT, SLEEPERS}) {
        Load(code);
        // Lists are compared by index and value, one entry at a time, after their lengths match.
        const auto& a = made_->GetUgonList(code).GetItems();
        const auto& b = back_.GetUgonList(code).GetItems();
        ASSERT_EQ(a.size(), b.size()) << code;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(a[i].index == b[i].index && a[i].value == b[i].value) << code << " " << i;
    }
    Load(OP_MARKS);
    ASSERT_EQ(back_.GetOpMarkList().GetCount(), made_->GetOpMarkList().GetCount());
    EXPECT_EQ(back_.GetOpMarkList().GetItem(3).index, made_->GetOpMarkList().GetItem(3).index);
    Load(MAG_ZAZOR);
    EXPECT_EQ(back_.GetMagZazorList().GetItem(2).second, made_->GetMagZazorList().GetItem(2).second);
    Load(RFID);
    EXPECT_EQ(back_.GetRfidMarks().GetItem(4).value, made_->GetRfidMarks().GetItem(4).value);
    for (const int32_t code : {ZAZOR_LEFT, ZAZOR_RIGHT}) {
        Load(code);
        const auto& a = made_->GetZazorList(code).GetItems();
        const auto& b = back_.GetZazorList(code).GetItems();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(a[i].index == b[i].index && a[i].value == b[i].value) << i;
    }
    Load(COMMENT);
    EXPECT_EQ(back_.GetComment().GetText(), made_->GetComment().GetText());
    Load(HISTORY);
    // The history holds two entries, and the second one keeps both its text and its code.
    ASSERT_EQ(back_.GetHistory().GetCount(), 2u);
    EXPECT_EQ(back_.GetHistory().GetItem(1).text, L"Разметка кривых");
    EXPECT_EQ(back_.GetHistory().GetItem(1).code, 3);
    Load(REPAIR_ESTIMATION);
    EXPECT_EQ(back_.GetRepairEstimation().GetString(L"source", L""), L"генератор");
    EXPECT_EQ(back_.GetRepairEstimation().GetDouble(L"estimate", 0), 0.75);
    for (const int32_t code : {CURVE_MARKS, MODEL_CURVES}) {
        Load(code);
        const VCurveList& a = made_->GetCurveList(code);
        const VCurveList& b = back_.GetCurveList(code);
        // The ride was generated with two curves, so both lists must hold exactly two, not merely
        // the same count.
        ASSERT_EQ(a.GetCount(), 2u);
        ASSERT_EQ(b.GetCount(), 2u);
        for (uint64_t i = 0; i < 2; ++i) {
            EXPECT_EQ(a.GetItem(i).GetPlanMarks(), b.GetItem(i).GetPlanMarks());
            EXPECT_EQ(a.GetItem(i).GetLevelMarks(), b.GetItem(i).GetLevelMarks());
            EXPECT_EQ(a.GetItem(i).IsModel(), b.GetItem(i).IsModel());
        }
    }
    Load(ZEROLINE_PLAN);
    const VPointList& za = made_->GetZeroLine(ZEROLINE_PLAN).GetBreakPoints();
    const VPointList& zb = back_.GetZeroLine(ZEROLINE_PLAN).GetBreakPoints();
    ASSERT_EQ(za.size(), zb.size());
    for (size_t i = 0; i < za.size(); ++i)
        EXPECT_TRUE(za[i].x == zb[i].x && za[i].y == zb[i].y) << i;
    Load(OVRS3);
    // Only a lower bound is checked for the oversteps, while the car number and header addon must
    // match exactly.
    EXPECT_GE(back_.GetOverstepList().GetOversteps().size(), 15u);
    EXPECT_EQ(back_.GetCarNumber(), L"ВПС-1");
    EXPECT_EQ(back_.GetHeaderAddon().GetValues(), made_->GetHeaderAddon().GetValues());
    Load(SIDEWAYS);
    EXPECT_EQ(back_.GetSideways().GetItems(), made_->GetSideways().GetItems());
    Load(CONTROL_AREA);
    EXPECT_EQ(back_.GetControlAreas().GetItems(), made_->GetControlAreas().GetItems());
    Load(LINE_MARKS);
    EXPECT_EQ(back_.GetLineMarks().GetItems(), made_->GetLineMarks().GetItems());
    Load(APRINFO);
    // For aprinfo only the number of kilometres is compared.
    EXPECT_EQ(back_.GetAprinfo().kmList.Size(), made_->GetAprinfo().kmList.Size());
}

// Older files keep the speed as 16-bit records, signed or unsigned; the
// loader widens them. The movement direction is read from them on opening.
TEST_F(RoundTrip, SpeedOfSixteenBitRecords)
{
    // Both sets that hold the file are closed, so it can be opened for writing below.
    back_.GetFile().Close();
    made_->GetFile().Close();
    for (const int element : {VDataElementType::Short, VDataElementType::UShort}) {
        {
            VMainFile file;
            file.Open(path_, VBaseDataFile::ReadWrite);
            VDataBlock block;
            // The payload holds 4001 two-byte records, one per point of the ride, in the block
            // that `Load(SPEED)` then reads.
            ASSERT_TRUE(block.Allocate(100, element, 2 * 4001, 4001, 2, 0, false, false));
            for (uint64_t i = 0; i < 4001; ++i)
                vzt_bytes::StoreU16(block.GetWritablePayload() + 2 * i, static_cast<uint16_t>(i < 2000 ? 60 : 65000));
            ASSERT_TRUE(WriteDataBlock(block, file));
            file.Close();
        }
        VDataSet ds;
        ASSERT_TRUE(ds.Open(VFileName(path_), 1));
        // The same bytes give direction -1 when read as signed records and 1 when read as
        // unsigned.
        EXPECT_EQ(ds.GetMovementDirection(), element == VDataElementType::Short ? -1 : 1);
        ASSERT_TRUE(ds.Load(SPEED)) << ds.GetLastMessage();
        const VParameter& speed = ds.GetParameter(SPEED);
        ASSERT_EQ(speed.GetCount(), 4001u);
        EXPECT_EQ(speed.GetItem(0), 60);
        // As signed records, 65000 reads as 65000 - 65536 = -536; as unsigned records it stays
        // 65000.
        EXPECT_EQ(speed.GetItem(4000), element == VDataElementType::Short ? -536 : 65000);
    }
    // Records of another kind are refused.
    {
        VMainFile file;
        file.Open(path_, VBaseDataFile::ReadWrite);
        VDataBlock block;
        // One-byte Char records replace the speed block; opening still succeeds, with direction 0,
        // but the load fails with the bad-block message.
        ASSERT_TRUE(block.Allocate(100, VDataElementType::Char, 4001, 4001, 1, 0, false, false));
        ASSERT_TRUE(WriteDataBlock(block, file));
        file.Close();
    }
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path_), 1));
    EXPECT_EQ(ds.GetMovementDirection(), 0);
    EXPECT_FALSE(ds.Load(SPEED));
    EXPECT_EQ(ds.GetLastMessage(), L"Не загружен параметр: Скорость вагона (Некорректный блок данных)");
}

// Changing one code of an opened set writes that code and keeps the rest.
TEST_F(RoundTrip, ChangedCodeOfAnOpenedSet)
{
    made_->GetFile().Close();  // a second reader would keep the file from being written
    Load(CONTROL_AREA);
    // The edit only reaches the file because the code is marked changed; `Save` writes just the
    // changed codes.
    back_.GetControlAreas().GetItems().front().fifth = 99;
    back_.MarkChanged(CONTROL_AREA);
    Load(LINE_MARKS);
    back_.GetLineMarks().GetItems().clear();
    back_.MarkChanged(LINE_MARKS);
    // An empty name saves into the file the set was opened on, since `again` reads the changes
    // back from `path_`.
    ASSERT_TRUE(back_.Save(L"")) << back_.GetLastMessage();
    VDataSet again;
    ASSERT_TRUE(again.Open(VFileName(path_), 1));
    ASSERT_TRUE(again.Load(CONTROL_AREA));
    EXPECT_EQ(again.GetControlAreas().GetItems().front().fifth, 99);
    // A list emptied and then saved leaves no block at all, so loading it reports a missing block
    // rather than an empty list.
    EXPECT_FALSE(again.HasBlock(LINE_MARKS));
    EXPECT_FALSE(again.Load(LINE_MARKS));
    EXPECT_EQ(again.GetLastMessage(), L"Не загружен параметр: Метки прямых (Отсутствует блок данных в файле)");
    ASSERT_TRUE(again.Load(LEVEL)) << again.GetLastMessage();
    // LEVEL was never loaded into `back_` before the save, yet it still matches the maker's copy.
    ExpectSameData(made_->GetParameter(LEVEL), again.GetParameter(LEVEL), LEVEL);
}

// A side track declared on an opened set joins the sections the file holds,
// though they were never loaded: the save keeps them all.
TEST_F(RoundTrip, DeclaredSideTrackJoinsTheStoredOnes)
{
    made_->GetFile().Close();
    // The sideways were never loaded, yet declaring one merges it with those the file holds.
    ASSERT_FALSE(back_.IsLoaded(SIDEWAYS));
    back_.DeclareSideway(400, 475, 2);
    std::vector<VSideway> expected = made_->GetSideways().GetItems();
    // The bounds 400 and 475 come back as point indices 1600 and 1900, four times larger, as with
    // 4001 points over 1 km. The new entry sorts second among the stored ones.
    expected.insert(expected.begin() + 1, VSideway{1600, 1900, 2});
    EXPECT_EQ(back_.GetSideways().GetItems(), expected);
    ASSERT_TRUE(back_.Save(L"")) << back_.GetLastMessage();
    VDataSet again;
    ASSERT_TRUE(again.Open(VFileName(path_), 1));
    ASSERT_TRUE(again.Load(SIDEWAYS));
    EXPECT_EQ(again.GetSideways().GetItems(), expected);
    // Across a curve of the file's marking it is refused.
    EXPECT_THROW(again.DeclareSideway(100, 200, 1), std::runtime_error);
}

}  // namespace roundtrip_test
