/*
 * Exercises assessment of complex joints from a whole fake ride. It covers which gap channels the
 * options choose, the failure texts, pits over each rail (recorded or derived as express pits),
 * warnings for joints off the pit parameter, pictures, per-rail operator marks, and loading with
 * stored corrections. The fixture writes the source options into the VDetectOptions singleton and
 * builds coordinates and counters. Each test then adds lists to the ride before calling Assess or
 * LoadComplexJoints on the shared list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/joints/jointassess.h"
#include "calclib/joints/jointdataset.h"
#include "calclib/joints/testing/fakejointdataset.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/paramtypes.h"
#include "calclib/options/testing/scopedoptions.h"

namespace jointdataset_test {

using testing_support::LogCapture;

namespace {

// A 400-point ride, one point every 0.25 m from 1000 m, counters from 5000;
// the decoding modes published with the gap and picture sources given.
class JointDataSetTest : public ::testing::Test {
protected:
    // Point i lies at 1000 + 0.25·i m with counter 5000 + i, so point 200 is 1050 m with counter
    // 5200, and point 320 is 1080 m with counter 5320.
    void SetUp() override
    {
        SetSources(L"стандарт", L"стандарт");
        ride.SetCoordinates(400, 0.25, 1000);
        ride.SetUlongParameter(DPP, [](uint64_t i) { return static_cast<unsigned int>(5000 + i); });
    }
    testing_support::ScopedOptions options_;

    // The singleton is marked initialized after both values are set; tests call this again to
    // switch sources between two Assess calls.
    static void SetSources(const std::wstring& gaps, const std::wstring& pictures)
    {
        auto& options = VSingleton<VDetectOptions>::Instance();
        testing_support::SetOptionValue(options, L"ZAZOR_SOURCE", gaps);
        testing_support::SetOptionValue(options, L"PICTURE_SOURCE", pictures);
        VSingleton<VDetectOptions>::SetInitialized();
    }

    // Adds the gap to whichever channel the code names, chosen or not, so tests can show that an
    // unchosen channel is ignored.
    void Gap(int32_t code, uint64_t index, float value)
    {
        VZazor z;
        z.index = index;
        z.value = value;
        ride.EditZazorList(code).Add(z);
    }

    // Type 5 is given side -1 and every other type side 1; start and end are counters, and may be
    // given reversed.
    static VOverstepAnalysis Pit(uint32_t type, int32_t start, int32_t end, double value)
    {
        VOverstepData data;
        data.type = type;
        data.side = type == 5 ? -1 : 1;
        data.startDpp = start;
        data.endDpp = end;
        data.value = value;
        return VOverstepAnalysis(data, 0, 1, 0);
    }

    testing_support::VFakeJointDataSet ride;
    // One list serves every Assess call of a test, so each failure replaces the status text of the
    // one before.
    VComplexJointList list;
};

TEST_F(JointDataSetTest, GapChannelsChosenAndNamedInTheLog)
{
    // The ППР gap source selects the PPR gap channels in place of the standard ones.
    SetSources(L"ППР", L"стандарт");
    Gap(PPR_ZAZOR_LEFT, 20, 3.0f);
    Gap(PPR_ZAZOR_RIGHT, 21, 4.0f);
    Gap(ZAZOR_LEFT, 100, 5.0f); // not the chosen channel
    LogCapture log;
    ASSERT_TRUE(list.Assess(ride));
    ASSERT_EQ(list.GetJoints().size(), 1u);
    EXPECT_EQ(list.GetJoints()[0].left.gap, 3.0f);
    EXPECT_EQ(list.GetJoints()[0].right.gap, 4.0f);
    // The joint's counter is 5020, the left half's counter, not the right half's 5021.
    EXPECT_EQ(list.GetJoints()[0].GetCounter(), 5020u);
    EXPECT_TRUE(log.Contains(VLOG_INFO, std::wstring(L"Используются каналы зазоров: ") +
                                            GetParameterName(PPR_ZAZOR_LEFT) + L" / " +
                                            GetParameterName(PPR_ZAZOR_RIGHT)));
}

TEST_F(JointDataSetTest, FailuresWithTheirTexts)
{
    const std::wstring noGaps = std::wstring(L"Необходимый параметр не загружен: ") + GetParameterName(ZAZOR_LEFT) +
                                L", " + GetParameterName(ZAZOR_RIGHT);
    // No gaps in the chosen channels, and a source that chooses none: both names of the standard channels.
    Gap(PPR_ZAZOR_LEFT, 20, 3.0f);
    // Under the standard source the PPR gap is not read, so no gaps are found.
    EXPECT_FALSE(list.Assess(ride));
    EXPECT_EQ(list.GetStatusText(), noGaps);
    SetSources(L"другой", L"стандарт");
    // A source that selects no channel fails with the same text, naming the standard channels.
    EXPECT_FALSE(list.Assess(ride));
    EXPECT_EQ(list.GetStatusText(), noGaps);

    // Counters all zero, gaps there.
    SetSources(L"стандарт", L"стандарт");
    Gap(ZAZOR_LEFT, 20, 3.0f);
    ride.SetUlongParameter(DPP, [](uint64_t) { return 0u; });
    // Gaps are present, but with every counter zero the assessment fails and leaves no joints.
    EXPECT_FALSE(list.Assess(ride));
    EXPECT_EQ(list.GetStatusText(), L"Отсутствуют корректные данные ДПП");
    EXPECT_TRUE(list.GetJoints().empty());

    // A picture source that names no picture list ends the assessment with the data set's error.
    ride.SetUlongParameter(DPP, [](uint64_t i) { return static_cast<unsigned int>(i + 1); });
    SetSources(L"стандарт", L"другой");
    // The picture source names no list, so the failure text is the one the data set gives for key
    // 0.
    EXPECT_FALSE(list.Assess(ride));
    EXPECT_EQ(list.GetStatusText(), std::wstring(L"Параметр ") + GetParameterKey(0) +
                                        L" не может быть возвращен как VPictureList");
}

TEST_F(JointDataSetTest, PitOverTheJointCounterAndExpressPits)
{
    // This gives two joints: at 1050 m with both halves, and at 1080 m with the left half only.
    Gap(ZAZOR_LEFT, 200, 5.0f); // 1050 m, counter 5200
    Gap(ZAZOR_RIGHT, 200, 6.0f);
    Gap(ZAZOR_LEFT, 320, 5.0f); // 1080 m, counter 5320
    // A left pit with the reversed range 5210..5200, which still covers the joint counter 5200.
    ride.EditOversteps().push_back(Pit(5, 5210, 5200, 7));
    ride.EditOversteps().push_back(Pit(6, 5201, 5300, 8)); // misses the joint counter
    // The right rail: a dip 12 mm deep at 1050 m, 1 m wide either side;
    // flat elsewhere, so that no wave is found around 1080 m.
    ride.SetParameter(PIT_RIGHT, [](double x) {
        // A triangular dip, 12 mm deep at 1050 m and rising linearly to 0 at 1049 and 1051 m.
        return std::fabs(x - 1050) < 1 ? -12 * (1 - std::fabs(x - 1050)) : 0.0;
    });
    ride.SetParameter(PIT_LEFT, [](double) { return 0.0; });
    LogCapture log;
    ASSERT_TRUE(list.Assess(ride));
    const auto& j = list.GetJoints();
    ASSERT_EQ(j.size(), 2u);

    // Left: the recorded pit, no express pit.
    ASSERT_EQ(j[0].oversteps.count(-1), 1u);
    // The recorded pit's value 7 is kept, and no express pit replaces it on the left rail.
    EXPECT_EQ(j[0].oversteps.find(-1)->second.GetValue(), 7);
    // Right: the express pit from the wave.
    ASSERT_EQ(j[0].oversteps.count(1), 1u);
    const VOverstepAnalysis& express = j[0].oversteps.find(1)->second;
    // The express pit takes the right rail's type 6 and side 1.
    EXPECT_EQ(express.GetType(), 6u);
    EXPECT_EQ(express.GetSide(), 1);
    EXPECT_EQ(express.GetValue(), 12);
    EXPECT_EQ(express.GetData().begin, 1049); // from the edge of the dip to its bottom
    EXPECT_EQ(express.GetData().end, 1050);
    EXPECT_EQ(express.GetData().length, 1);
    EXPECT_EQ(express.GetDegree(), 0);

    // No wave at 1080 m: express pits at the joint coordinate on both rails.
    for (VJointSideKey side : {-1, 1}) {
        ASSERT_EQ(j[1].oversteps.count(side), 1u) << side;
        const VOverstepAnalysis& at = j[1].oversteps.find(side)->second;
        EXPECT_EQ(at.GetType(), side < 0 ? 5u : 6u);
        EXPECT_EQ(at.GetData().begin, 1080);
        EXPECT_EQ(at.GetData().end, 1080);
        EXPECT_EQ(at.GetValue(), 0);
    }
    // None of these joints lies outside the pit parameter, so nothing is logged as a warning.
    EXPECT_TRUE(log.TextsAtLevel(VLOG_WARN).empty());
}

TEST_F(JointDataSetTest, JointOutsideThePitParameterIsWarnedAbout)
{
    // Point 1000 is past the 400-point ride, whose coordinates run from 1000 to 1099.75 m, so the
    // joint falls at 0 m.
    Gap(ZAZOR_LEFT, 1000, 5.0f); // beyond the ride: the joint lies at 0 m
    ride.SetParameter(PIT_LEFT, [](double) { return 0.0; });
    ride.SetParameter(PIT_RIGHT, [](double) { return 0.0; });
    LogCapture log;
    ASSERT_TRUE(list.Assess(ride));
    ASSERT_EQ(list.GetJoints().size(), 1u);
    EXPECT_TRUE(list.GetJoints()[0].oversteps.empty());
    // No pits are attached, and two warnings are logged.
    EXPECT_EQ(log.TextsAtLevel(VLOG_WARN).size(), 2u);
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Некорректная координата стыка: 0.00 м"));
}

TEST_F(JointDataSetTest, PicturesOfTheChosenListByCamera)
{
    // This source selects the RA_PICTURES list; the picture in the PICTURES list at the same frame
    // is ignored.
    SetSources(L"стандарт", L"Орбелиск");
    Gap(ZAZOR_LEFT, 40, 5.0f);
    Gap(ZAZOR_RIGHT, 40, 5.0f);
    for (int32_t channel : {1, 2}) {
        VPicture p;
        p.frameIndex = 40;
        p.channel = channel;
        p.name = channel == 1 ? L"левая" : L"правая";
        // Channel 1 goes to the left rail (-1) and channel 2 to the right (1).
        ride.EditPictureList(RA_PICTURES).Add(p);
    }
    VPicture standard;
    standard.frameIndex = 40;
    standard.channel = 1;
    standard.name = L"стандарт";
    ride.EditPictureList(PICTURES).Add(standard);
    ASSERT_TRUE(list.Assess(ride));
    const auto& pictures = list.GetJoints().at(0).pictures;
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures.at(-1).name, L"левая");
    EXPECT_EQ(pictures.at(1).name, L"правая");
}

TEST(JointOpMarks, EachRailKeepsItsOwnAndTheSharedFlags)
{
    VFlags15 all;
    for (std::size_t i = 0; i < VFlags15::Count; ++i)
        all[i] = true;
    // Flags 0..6 are kept for both rails; above them, odd flags go to the left rail and even flags
    // to the right.
    const VFlags15 left = GetRailMarks(all, -1);
    const VFlags15 right = GetRailMarks(all, 1);
    for (std::size_t i = 0; i < VFlags15::Count; ++i) {
        const bool shared = i < 7;
        EXPECT_EQ(left[i], shared || i % 2 == 1) << i;
        EXPECT_EQ(right[i], shared || i % 2 == 0) << i;
    }
}

TEST_F(JointDataSetTest, OperatorMarksAtTheHalvesPoints)
{
    Gap(ZAZOR_LEFT, 100, 5.0f);
    Gap(ZAZOR_RIGHT, 101, 5.0f);
    // The joint at point 150 finds no mark, so its mark map stays empty.
    Gap(ZAZOR_LEFT, 150, 5.0f); // no mark there
    VFlags15 marks;
    for (std::size_t i : {6, 7, 8, 13, 14})
        marks[i] = true;
    VFlags15 other;
    other[12] = true;
    ride.SetOpMarks({{100, marks.ToFrameWord()}, {101, other.ToFrameWord()}});
    ASSERT_TRUE(list.Assess(ride));
    const auto& j = list.GetJoints();
    ASSERT_EQ(j.size(), 2u);
    ASSERT_EQ(j[0].opMarks.size(), 2u);
    VFlags15 expectedLeft;
    for (std::size_t i : {6, 7, 13})
        expectedLeft[i] = true;
    // The left half's marks 6, 7, 8, 13 and 14 reduce to 6 (shared) and 7 and 13 (odd); the even 8
    // and 14 are dropped.
    EXPECT_EQ(j[0].opMarks.at(-1), expectedLeft);
    EXPECT_EQ(j[0].opMarks.at(1), other); // the right half's own point
    EXPECT_TRUE(j[1].opMarks.empty());
}

TEST_F(JointDataSetTest, LoadOfTheAssessment)
{
    Gap(ZAZOR_LEFT, 100, 5.0f);
    Gap(ZAZOR_RIGHT, 100, 5.0f);
    VJointDefects defects;
    defects.index = 100;
    defects.side = 1;
    defects.values[0] = 77;
    // The defect at point 100, side 1, is expected to show up as the joint's right defects.
    ride.EditJointDefects().GetRecords().push_back(defects);

    // A ride never assessed has no stored block: it is assessed all the same.
    ASSERT_TRUE(LoadComplexJoints(list, ride));
    ASSERT_EQ(list.GetJoints().size(), 1u);
    EXPECT_EQ(list.GetJoints()[0].rightDefects.values[0], 77u);
    EXPECT_TRUE(list.GetStored().empty());
    // The cast picks the data-set overload of Load, which needs the stored block and fails without
    // it.
    EXPECT_FALSE(list.Load(static_cast<VDataSetAccess&>(ride)));
    EXPECT_EQ(list.GetStatusText(), L"В файле отсутствует комплексная оценка стыка");

    // A stored record applies, and a second load reads the block no more.
    {
        testing_support::TempDir dir;
        VBaseDataFile file;
        file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
        VComplexJoint computed = list.GetJoints()[0];
        computed.sleeperKind = 5;
        VComplexJointList corrected;
        corrected.GetJoints().push_back(computed);
        // The file then holds one stored record, for counter 5100, carrying sleeper kind 5.
        ASSERT_TRUE(corrected.Save(file));
        ride.SetDataFile(&file);
        VComplexJointList again;
        ASSERT_TRUE(LoadComplexJoints(again, ride));
        // Loading twice leaves one stored record, not two, and the stored sleeper kind replaces
        // the computed one.
        ASSERT_TRUE(LoadComplexJoints(again, ride));
        EXPECT_EQ(again.GetStored().size(), 1u);
        EXPECT_EQ(again.GetJoints().at(0).sleeperKind, 5);
        // The ride holds a pointer to the file, which ends with this scope, so the pointer is
        // cleared first.
        ride.SetDataFile(nullptr);
    }

    // A stored block that cannot be read stops the load before any assessment.
    testing_support::TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create);
    // An all-zero record does not carry the joint mark, so reading it fails.
    std::vector<unsigned char> payload(COMPLEX_JOINT_RECORD_SIZE, 0);
    VDataBlock block;
    ASSERT_TRUE(block.Allocate(COMPLEX_JOINTS_BLOCK_TYPE, VDataElementType::Untyped, payload.size(), 1,
                               COMPLEX_JOINT_RECORD_SIZE, 0, false, false));
    uint64_t position = 0;
    ASSERT_TRUE(block.Write(payload.data(), payload.size(), position));
    ASSERT_TRUE(WriteDataBlock(block, file));
    ride.SetDataFile(&file);
    VComplexJointList damaged;
    EXPECT_FALSE(LoadComplexJoints(damaged, ride));
    EXPECT_EQ(damaged.GetStatusText(), L"Ошибка чтения записи комплексной оценки стыка");
    EXPECT_TRUE(damaged.GetJoints().empty());
}

}  // namespace

}  // namespace jointdataset_test
