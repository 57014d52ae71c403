/*
 * Checks how a situation is installed, built, copied and moved, and what it writes. The singleton
 * test shows the install steps: the situation is built aside, moved into the instance and then
 * flagged, and only then does CheckInitialized hand it out. Other tests build situations from
 * MakeAprinfo and check what is filtered and clipped from the a-priori data. They also check that
 * copies share line traits but drop cached positions, and that working lines follow assignment and
 * new data. The last two tests write the marker log into a temporary directory and check its
 * bytes, or check the log line written when the write fails.
 */
#include <gtest/gtest.h>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace situation_test {

using namespace situation_testing;

namespace {

class SituationTest : public ::testing::Test {
protected:
    SituationScope scope_;
};

}  // namespace

TEST(SituationSingleton, CheckInitializedThrowsUntilInstalled)
{
    // The scope leaves the singleton uninstalled for this test.
    const SituationScope scope;
    try {
        VSingleton<VSituation>::CheckInitialized();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        // The message starts with the class name and also carries the source location of the
        // check.
        EXPECT_EQ(0u, text.find("Object class VSituation is not initialaized. ")) << text;
        EXPECT_NE(std::string::npos, text.find("singleton.h:")) << text;
    }

    // The chain builder's installation: built aside, moved in, flag set.
    VSituation built(MakeAprinfo());
    // Moving the built situation in leaves the instance unmarked. Only SetInitialized lets
    // CheckInitialized pass.
    VSingleton<VSituation>::Instance() = std::move(built);
    VSingleton<VSituation>::SetInitialized();
    // CheckInitialized hands back the installed instance itself, not a copy.
    VSituation& installed = VSingleton<VSituation>::CheckInitialized();
    EXPECT_EQ(&VSingleton<VSituation>::Instance(), &installed);
    EXPECT_EQ(7, installed.GetKmNum(1500));
    // The ride kind was never set on the built situation, so it keeps -1.
    EXPECT_EQ(-1, installed.GetRideKind());
}

TEST_F(SituationTest, DefaultSituationIsEmptyAndUnset)
{
    VSituation s;
    EXPECT_FALSE(s.GetAprinfo().isLoaded);
    EXPECT_EQ(L"Загрузка не производилась", s.GetAprinfo().message);
    EXPECT_EQ(-1, s.GetRideKind());
    EXPECT_EQ(0, s.GetMoveDirection());
    EXPECT_EQ(0, s.GetCarOrientation());
    EXPECT_EQ(0.0, s.GetStartGpsTime());
    EXPECT_EQ(0u, s.GetRideTime());
    EXPECT_TRUE(s.GetVps().empty());
    EXPECT_FALSE(s.HasSpeeds());
    EXPECT_TRUE(s.GetSectionKmList().empty());
    EXPECT_TRUE(s.GetCorrectedSwitches().empty());
}

TEST_F(SituationTest, EmptyAprinfoGivesConstantLines)
{
    // An a-priori data object with nothing in it, the same form as VAprinfo(1) used further down.
    VAprinfo empty(1);
    VSituation s(empty);
    for (double x : {-100.0, 0.0, 2500.0}) {
        // Without data each line is constant at every x, even before 0: gauge norm 1520, the
        // others 0.
        EXPECT_EQ(1520.0, s.GetGaugeNormLine()->GetValue(x));
        EXPECT_EQ(0.0, s.GetWearNormLine()->GetValue(x));
        EXPECT_EQ(0.0, s.GetPassportPlanLine()->GetValue(x));
        EXPECT_EQ(0.0, s.GetPassportLevelLine()->GetValue(x));
        EXPECT_EQ(0.0, s.GetWorkingPlanLine()->GetValue(x));
        EXPECT_EQ(0.0, s.GetWorkingLevelLine()->GetValue(x));
        EXPECT_EQ(0, s.GetKmNum(x));
        EXPECT_TRUE(s.GetSpeeds(x).empty());
    }
}

TEST_F(SituationTest, SectionListsAreSelectedAndClipped)
{
    VAprinfo a = MakeAprinfo();
    a.switchList.Add(Switch(L"1", L"1/11", 1, 1, 1000, 1025, 997, 1028));
    // A switch marked absent, which must not reach the corrected list.
    VAprinfoSwitchRecord absent = Switch(L"2", L"1/11", 1, 1, 2000, 2025, 1997, 2028);
    absent.isThere = false;
    a.switchList.Add(absent);
    VSituation s(a);

    // The zero-length kilometre and the one outside the section are left out.
    std::vector<int32_t> kms;
    for (const auto& km : s.GetSectionKmList())
        kms.push_back(km.km);
    // The kilometres are filtered from the data, and the kilometre lookup below uses the filtered
    // list.
    EXPECT_EQ((std::vector<int32_t>{6, 7, 8, 9, 10}), kms);
    EXPECT_EQ(8, s.GetKmNum(2500));

    // The absent division is left out, the one past the section is clipped.
    const auto divisions = s.GetDivisionList();
    ASSERT_EQ(2u, divisions.size());
    EXPECT_EQ(L"12", divisions[0].pchCode);
    EXPECT_EQ(2500.0, divisions[1].base);
    // The division running past the section is clipped at 5000; SelectDivisions keeps the
    // unclipped end.
    EXPECT_EQ(5000.0, divisions[1].end);
    EXPECT_EQ(L"12", s.GetPchNum(100));

    // Speeds unclipped, outside records left out.
    EXPECT_EQ(2u, s.GetSpeedList().size());
    EXPECT_TRUE(s.HasSpeeds());

    ASSERT_EQ(1u, s.GetCorrectedSwitches().size());
    EXPECT_EQ(L"1", s.GetCorrectedSwitches()[0].num);
    EXPECT_EQ(1u, s.GetChamJoints().size());
    // Joints and GNSS labels are counted only where they fall inside the section.
    EXPECT_EQ(3u, s.GetInsulatedJoints().size());
    ASSERT_EQ(1u, s.GetGnssLabels().size());
    EXPECT_EQ(2100.0, s.GetGnssLabels()[0].coord);

    const auto markers = s.GetMarkerLists();
    // Two marker lists: one of one marker, one of two.
    ASSERT_EQ(2u, markers.size());
    EXPECT_EQ(1u, markers[0].markers.size());
    EXPECT_EQ(L"паспорт", markers[0].markers[0].source);
    EXPECT_EQ(2u, markers[1].markers.size());
}

TEST_F(SituationTest, SetAprinfoLogsCurveSource)
{
    // Capture from debug level, where the curve source is logged.
    const LogCapture log(VLOG_DEBUG);
    VAprinfo a = MakeAprinfo();
    a.crvPassport.dataSource = L"кривые ЕКАСУИ";
    VSituation s(a);
    EXPECT_TRUE(log.Contains(L"Источник кривых: кривые ЕКАСУИ"));
}

// The speeds at a place come by reference into the situation's picture, not
// as a copy, and the reference outlives a new installation (the ride's next
// route section): a reader on another thread never holds a freed picture.
TEST_F(SituationTest, SpeedsByReferenceAcrossInstallations)
{
    VSituation s(MakeAprinfo());
    const VSpeeds& before = s.GetSpeeds(2500);
    // Both places lie in the same record, so the two references share one address.
    EXPECT_EQ(&before, &s.GetSpeeds(3000));  // the same record, not a copy
    EXPECT_NE(&before, &s.GetSpeeds(1000));
    EXPECT_EQ(VSpeed(160), before.GetSpeed(0));

    VAprinfo next = MakeAprinfo();
    next.speedList.records.clear();
    next.speedList.Add(Speed(0, 5000, 40, 40));
    // First new data, then a whole new situation. The reference taken before must still read the
    // old record after both steps.
    s.SetAprinfo(next);
    s = VSituation(next);
    EXPECT_EQ(VSpeed(40), s.GetSpeeds(2500).GetSpeed(0));
    EXPECT_EQ(VSpeed(160), before.GetSpeed(0));  // still the old picture's record
}

TEST_F(SituationTest, CopyKeepsAnswersAndDropsCachedPositions)
{
    VSituation source(MakeAprinfo());
    source.SetRideKind(4);
    source.SetVps(L"vps");
    source.SetMoveDirection(-1);
    // Speed records meet at 2000 m: the record found last answers there.
    EXPECT_EQ(VSpeed(160), source.GetSpeeds(2500).GetSpeed(0));
    EXPECT_EQ(VSpeed(160), source.GetSpeeds(2000).GetSpeed(0));

    VSituation copy;
    // Assignment copies the data and ride values, but not the cached search position.
    copy = source;
    // No cached position came over: the first record in the list answers.
    EXPECT_EQ(VSpeed(120), copy.GetSpeeds(2000).GetSpeed(0));
    EXPECT_EQ(source.GetKmNum(1500), copy.GetKmNum(1500));
    EXPECT_EQ(source.GetAdminSectionPostfix(3000), copy.GetAdminSectionPostfix(3000));
    EXPECT_EQ(4, copy.GetRideKind());
    EXPECT_EQ(L"vps", copy.GetVps());
    EXPECT_EQ(-1, copy.GetMoveDirection());

    // The self-assignment is deliberate: the copy must keep its data and values through it.
    copy = copy;  // self-assignment changes nothing
    EXPECT_EQ(4, copy.GetRideKind());
    EXPECT_EQ(7, copy.GetKmNum(1500));

    // The copy is its own: changing it leaves the source alone.
    copy.SetAprinfo(VAprinfo(1));
    EXPECT_EQ(0, copy.GetKmNum(1500));
    EXPECT_EQ(7, source.GetKmNum(1500));
}

TEST_F(SituationTest, CopySharesZeroLineTraitsAndCopiesCorrections)
{
    // The instruction option is set before the situation is built.
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    VAprinfo a = MakeAprinfo();
    a.switchList.Add(Switch(L"1", L"1/11", 1, 1, 1000, 1025, 997, 1028));
    VSituation source(a);
    ASSERT_NE(nullptr, source.GetWorkingPlanLine()->GetTraits());
    ASSERT_NE(nullptr, source.GetWorkingLevelLine()->GetTraits());
    // An event at 1002 for switch 1, whose start is 1000; the test expects a correction of 2.0.
    source.AddSwitchCorrection(VSwitchCorrectionEvent(1, 1002, 0));
    source.CorrectJoint(1504, 1);

    const VSituation copy(source);
    // The copy points to the same traits objects as the source; they are not copied.
    EXPECT_EQ(source.GetWorkingPlanLine()->GetTraits(), copy.GetWorkingPlanLine()->GetTraits());
    EXPECT_EQ(source.GetWorkingLevelLine()->GetTraits(), copy.GetWorkingLevelLine()->GetTraits());
    ASSERT_EQ(1u, copy.GetCorrectedSwitches().size());
    EXPECT_EQ(2.0, copy.GetCorrectedSwitches()[0].GetCorrection());
    EXPECT_EQ(1u, copy.GetCorrectionCount());
    // The working level line's traits are of the level kind.
    EXPECT_NE(nullptr, dynamic_cast<const VZeroLineTraitsLevel*>(copy.GetWorkingLevelLine()->GetTraits().get()));
}

// The per-frame queries read the working lines in force, whichever way they
// came: set by a refit, copied or moved in with another situation, or reset
// to the picture's by new a-priori data; the situation they came from keeps
// its own.
TEST_F(SituationTest, LineQueriesFollowTheWorkingLinesInForce)
{
    const VZeroLine plan(VPointList{{1000, 0}, {1050, -20}, {1150, -20}, {1200, 0}});
    const VZeroLine level(VPointList{{1000, 0}, {1050, 60}, {1150, 60}, {1200, 0}});
    auto expectLines = [](const VSituation& s, double planValue, double levelValue, const char* step) {
        EXPECT_EQ(planValue, s.GetPlanZeroLine(1100)) << step;
        EXPECT_EQ(levelValue, s.GetLevelZeroLine(1100)) << step;
        // A negative plan value gives side 1, a positive one side -1. Zero gives the
        // straight-thread side, the same as at 3000 outside the curve.
        EXPECT_EQ(planValue < 0 ? 1 : planValue > 0 ? -1 : s.GetCurveSide(3000), s.GetCurveSide(1100)) << step;
        EXPECT_EQ(levelValue != 0 ? 1 : 0, s.GetLevelSign(1100)) << step;
        EXPECT_EQ(planValue, s.GetWorkingPlanLine()->GetValue(1100)) << step;
        EXPECT_EQ(levelValue, s.GetWorkingLevelLine()->GetValue(1100)) << step;
    };
    VSituation source(MakeAprinfo());
    expectLines(source, 0, 0, "built");
    source.SetWorkingPlanLine(plan);
    source.SetWorkingLevelLine(level);
    expectLines(source, -20, 60, "set");

    VSituation copy;
    copy = source;
    expectLines(copy, -20, 60, "copied");
    // A default zero line reads 0, so only the plan changes; the level stays at 60.
    copy.SetWorkingPlanLine(VZeroLine());
    expectLines(copy, 0, 60, "copy refitted");
    expectLines(source, -20, 60, "source after the copy's refit");

    VSituation moved;
    moved = std::move(copy);
    // Moving the copy in carries over its refitted plan and its level.
    expectLines(moved, 0, 60, "moved");
    const VSituation constructed(source);
    expectLines(constructed, -20, 60, "copy constructed");

    // New data resets the working lines to the data's own, which are 0 at 1100.
    source.SetAprinfo(MakeAprinfo());
    expectLines(source, 0, 0, "new a-priori data");
    expectLines(constructed, -20, 60, "copy after the source's new data");
}

TEST_F(SituationTest, SetAprinfoKeepsJointEventsAndRideValues)
{
    VSituation s(MakeAprinfo());
    s.SetRideKind(1);
    // A joint correction counted by GetCorrectionCount; it survives new data.
    s.CorrectJoint(1504, -1);
    ASSERT_EQ(1u, s.GetCorrectionCount());
    s.SetAprinfo(MakeAprinfo());
    EXPECT_EQ(1u, s.GetCorrectionCount());
    EXPECT_EQ(1, s.GetRideKind());
    // The joints themselves are the new data's.
    EXPECT_EQ(1500.0, s.GetInsulatedJoints()[1].coord);
}

TEST_F(SituationTest, WriteMarkersWritesUtf8WithBomAndBlankLines)
{
    testing_support::TempDir dir;
    VSituation s(MakeAprinfo());
    const std::wstring path = dir.wfile(L"ride_apr_markers.log");
    ASSERT_TRUE(s.WriteMarkers(path));
    const std::string bytes = testing_support::ReadBytes(dir.file("ride_apr_markers.log"));
    // The markers carry a zero time, formatted the same way as the file does.
    const std::wstring time = FormatTimeRuW(VTime(static_cast<unsigned>(0)), 2);
    // The file starts with a byte order mark, and lines end in CR LF. The first list has one line
    // and the second two, and each list is followed by an empty line.
    const std::wstring expected = L"\uFEFFкм столб 0x8 с координатой 2000 м " + time + L"\r\n\r\n" +
                                  L"Метка RFID 0x1f с координатой 2100 м " + time + L"\r\n" +
                                  L"Метка RFID 0x20 с координатой 2500 м " + time + L"\r\n\r\n";
    ASSERT_GE(bytes.size(), 3u);
    // The UTF-8 byte order mark, EF BB BF, comes before the text.
    EXPECT_EQ("\xEF\xBB\xBF", bytes.substr(0, 3));
    EXPECT_EQ(expected, Utf8ToWString(bytes));
}

TEST_F(SituationTest, WriteMarkersFailureIsLoggedWithPath)
{
    testing_support::TempDir dir;
    VSituation s(MakeAprinfo());
    // The folders are never created, so opening the file fails.
    const std::wstring path = dir.wfile(L"missing/folder/markers.log");
    const LogCapture log;
    EXPECT_FALSE(s.WriteMarkers(path));
    // The failure is logged with the full path that could not be written.
    EXPECT_TRUE(log.Contains(path));
}

}  // namespace situation_test
