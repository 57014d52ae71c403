/*
 * Tests how a situation built from the shared test section plus extra switches assigns switch
 * correction events to switches, shifts and orients them, answers switch and joint searches, moves
 * insulated joints and writes the CSV of corrected switches. Every test holds a SituationScope, so
 * the options start from ResetOptions (maximum correction distance 30 m, side correction on).
 * Because a situation keeps every event it is given, each case builds a fresh one with With.
 * Per-switch queries take the value of SWITCH_SIDE_CORRECTION as an argument, while the
 * situation's own queries read the option in force.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace switch_corrections_test {

using namespace situation_testing;

namespace {

// The values of SWITCH_SIDE_CORRECTION as a ride holds them.
constexpr int kOn = 1;
constexpr int kOff = 0;
// Any value other than kOn behaves like kOff here: the tests expect the same direction and side
// for both.
constexpr int kOther = -1;

class SwitchCorrections : public ::testing::Test {
protected:
    SituationScope scope_;
    // Members are built in declaration order, so the options are already reset when the capture
    // starts. Tests call Restart before the step whose log they check, which drops what was logged
    // while the situation was built.
    LogCapture log_{VLOG_DEBUG};

    // Copies the shared section and appends the switches, so each call returns a situation with no
    // corrections yet.
    static VSituation With(const std::vector<VAprinfoSwitchRecord>& switches)
    {
        VAprinfo a = MakeAprinfo();
        for (const auto& s : switches)
            a.switchList.Add(s);
        return VSituation(a);
    }

    // A "1/11" switch of known direction: point at 1000, frog at 1025.
    static VAprinfoSwitchRecord Known(const std::wstring& mark = L"1/11")
    {
        // The Switch helper also sets base 997 and end 1028 from the front and rear, with
        // direction 1 and side 1.
        return Switch(L"С1", mark, 1, 1, 1000, 1025, 997, 1028);
    }
};

}  // namespace

TEST_F(SwitchCorrections, CorrectionRounding)
{
    struct Case {
        std::vector<double> points;  // measured positions of the switch point
        bool assigned;
        double correction;
    };
    const Case cases[] = {
        {{1003, 998}, true, -2},   // the nearer event wins
        {{1002.5}, true, 3},       // halves round up
        {{997.5}, true, -2},
        {{1030}, false, 0},        // exactly the maximum distance: not assigned
        {{1029.9}, true, 30},
        {{1000.49}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.front());
        // A new situation per case, so events from earlier cases do not carry over.
        VSituation s = With({Known()});
        for (double p : c.points)
            s.AddSwitchCorrection(VSwitchCorrectionEvent(1, p, 0));
        const VCorrectedSwitch sw = s.GetCorrectedSwitches().at(0);
        EXPECT_EQ(c.assigned, !sw.corrections.empty());
        EXPECT_EQ(c.correction, sw.GetCorrection());
        // Point and frog, front and rear all move by the same correction.
        EXPECT_EQ(1000 + c.correction, sw.GetCoord(1));
        EXPECT_EQ(1025 + c.correction, sw.GetCoord(2));
        EXPECT_EQ(997 + c.correction, sw.GetFrontCoord());
        EXPECT_EQ(1028 + c.correction, sw.GetRearCoord());
    }
}

TEST_F(SwitchCorrections, AssignmentIsLoggedAndGoesToTheNearestSwitch)
{
    // Points at 1000 and 1040: the event at 1031 is 31 m from С1 and 9 m from С3, so it goes to С3
    // at index 1. The event at 2500 has no switch within 30 m and is logged as not found.
    VSituation s = With({Known(), Switch(L"С3", L"1/11", 1, 1, 1040, 1065, 1037, 1068)});
    log_.Restart();
    s.AddSwitchCorrection(VSwitchCorrectionEvent(1, 1031, 0));
    s.AddSwitchCorrection(VSwitchCorrectionEvent(1, 2500, 0));
    const auto switches = s.GetCorrectedSwitches();
    EXPECT_TRUE(switches[0].corrections.empty());
    ASSERT_EQ(1u, switches[1].corrections.size());
    EXPECT_TRUE(log_.Contains(L"1031.00 - Положение стрелки С3"));
    EXPECT_TRUE(log_.Contains(L"2500.00 - Положение стрелки (не найдена в БПД) x"));

    // The option is read at each use.
    SetDetectOption(L"MAX_SWITCH_CORRECTION_DISTANCE", L"5");
    // 1006 is 6 m from С1's point, past the new 5 m limit, so the limit is taken when the event is
    // added, not when the situation was built.
    s.AddSwitchCorrection(VSwitchCorrectionEvent(1, 1006, 0));
    EXPECT_TRUE(s.GetCorrectedSwitches()[0].corrections.empty());
}

TEST_F(SwitchCorrections, DirectionOfAnUnknownSwitchComesFromBothParts)
{
    // Direction not given: point and frog both at 2000 in the passport.
    VSituation s = With({Switch(L"7", L"1/11", 0, 0, 2000, 2000, 1990, 2010)});
    // The lambda returns a copy, so each call sees the events added so far.
    auto sw = [&] { return s.GetCorrectedSwitches().at(0); };
    EXPECT_EQ(0, sw().GetDirection(kOn));

    s.AddSwitchCorrection(VSwitchCorrectionEvent(1, 2001, 0));
    EXPECT_EQ(0, sw().GetDirection(kOn));
    // Until the direction is known the range is the passport's, uncorrected.
    EXPECT_EQ(1990.0, sw().GetRange(kOn).begin);
    EXPECT_EQ(2010.0, sw().GetRange(kOn).end);

    // With the frog event at 2020 above the point at 2001, the direction becomes -1. The
    // correction of 1 (2001 - 2000) then moves the range to 1991..2011.
    s.AddSwitchCorrection(VSwitchCorrectionEvent(2, 2020, 1));
    EXPECT_EQ(-1, sw().GetDirection(kOn));  // the frog lies beyond the point
    EXPECT_EQ(1.0, sw().GetCorrection());
    EXPECT_EQ(1991.0, sw().GetRange(kOn).begin);
    EXPECT_EQ(2011.0, sw().GetRange(kOn).end);
    EXPECT_EQ(1, sw().GetSide(kOn));  // the frog event's side, direction -1

    // Without the correction of the side the direction stays unknown; any
    // other value of the option keeps the measured side.
    EXPECT_EQ(0, sw().GetDirection(kOff));
    EXPECT_EQ(0, sw().GetSide(kOff));
    EXPECT_EQ(1990.0, sw().GetRange(kOff).begin);
    EXPECT_EQ(0, sw().GetDirection(kOther));
    EXPECT_EQ(0, sw().GetSide(kOther));
    // The situation's queries take the value of the options in force.
    const VInterval beyond(2010.5, 2010.9, true, true);
    EXPECT_TRUE(s.HasSwitchInRange(beyond).found);
    SetDetectOption(L"SWITCH_SIDE_CORRECTION", L"Нет");
    EXPECT_FALSE(s.HasSwitchInRange(beyond).found);
}

// Each switch gets a point event 1 m above its base and a frog event 20 m below, so both come out
// with direction 1. The crossing's side stays at its passport 0, while the plain switch takes the
// side from the frog event.
TEST_F(SwitchCorrections, SideOfCrossingsStaysThePassports)
{
    VSituation s = With({Switch(L"9", L"Гл.пер.2/9", 0, 0, 2000, 2000, 1990, 2010),
                         Switch(L"10", L"1/11", 0, 0, 3000, 3000, 2990, 3010)});
    for (double base : {2000.0, 3000.0}) {
        s.AddSwitchCorrection(VSwitchCorrectionEvent(1, base + 1, 0));
        s.AddSwitchCorrection(VSwitchCorrectionEvent(2, base - 20, -1));
    }
    const auto switches = s.GetCorrectedSwitches();
    EXPECT_TRUE(switches[0].IsDiamondCrossing());
    EXPECT_EQ(1, switches[0].GetDirection(kOn));
    EXPECT_EQ(0, switches[0].GetSide(kOn));
    EXPECT_EQ(1, switches[1].GetDirection(kOn));
    EXPECT_EQ(1, switches[1].GetSide(kOn));  // the negated frog event's side
}

TEST_F(SwitchCorrections, CrossMarkSetsAndRanges)
{
    VCorrectedSwitch sw(Known(L"1/22п"));
    EXPECT_TRUE(sw.IsPMark());
    EXPECT_FALSE(sw.IsDoubleCrossover());
    EXPECT_TRUE(VCorrectedSwitch(Known(L"Дв.перекр.")).IsDoubleCrossover());
    EXPECT_FALSE(VCorrectedSwitch(Known(L"1/11")).IsPMark());

    // Added straight to the list, bypassing assignment and the distance limit: a correction of
    // 1002 - 1000 = 2, so the front moves 997 to 999.
    sw.corrections.emplace_back(1, 1002, 0);
    const VInterval extended = sw.GetExtendedRange(kOn);
    EXPECT_EQ(999.0, extended.begin);
    EXPECT_EQ(1040.0, extended.end);  // rear moved 10 m away from the front
    const VInterval front = sw.GetFrontRange();
    EXPECT_EQ(999.0, front.begin);
    EXPECT_EQ(1002.0, front.end);
    EXPECT_TRUE(sw.MatchesSide(-1, kOn));   // side 1 x direction 1 = -(-1)
    EXPECT_FALSE(sw.MatchesSide(1, kOn));
}

// Direction 1: from the corrected point 1002 to the corrected frog 1027 plus 10, giving 1037. For
// direction -1 the section runs from frog 1975 minus 10 (1965) up to the point 2000.
TEST_F(SwitchCorrections, SectionRunsFromThePointTo10MetresPastTheFrog)
{
    VCorrectedSwitch forward(Known());
    forward.corrections.emplace_back(1, 1002, 0);
    const VInterval a = forward.GetSectionRange(kOn);
    EXPECT_EQ(1002.0, a.begin);
    EXPECT_EQ(1037.0, a.end);
    EXPECT_TRUE(a.beginClosed && a.endClosed);
    // Against the coordinate: 10 m below the frog.
    const VCorrectedSwitch backward(Switch(L"С2", L"1/11", -1, 1, 2000, 1975, 2003, 1972));
    const VInterval b = backward.GetSectionRange(kOn);
    EXPECT_EQ(1965.0, b.begin);
    EXPECT_EQ(2000.0, b.end);
    // No direction: the switch's range.
    const VCorrectedSwitch unknown(Switch(L"С4", L"1/11", 0, 0, 3000, 3000, 2990, 3010));
    const VInterval c = unknown.GetSectionRange(kOn);
    const VInterval range = unknown.GetRange(kOn);
    EXPECT_EQ(range.begin, c.begin);
    EXPECT_EQ(range.end, c.end);
}

TEST_F(SwitchCorrections, FrogZoneWidths)
{
    VSituation s = With({Switch(L"1", L"1/11п", 1, 1, 1000, 1025, 997, 1028),
                         Switch(L"2", L"1/11", 1, 1, 3000, 3025, 2997, 3028)});
    // The frog event at 1027 against the passport frog 1025 gives a correction of 2. The zone is
    // then 2.5 m either side of 1027 for the 1/11п switch, and 7.5 m either side of the
    // uncorrected 3025 for the plain 1/11 one. An interval starting exactly 7.5 m past still
    // counts as inside.
    s.AddSwitchCorrection(VSwitchCorrectionEvent(2, 1027, 0));  // frog corrected by 2 m
    EXPECT_TRUE(s.IsOutsideFrogZone(1027 + 2.6));
    EXPECT_FALSE(s.IsOutsideFrogZone(1027 + 2.4));
    EXPECT_TRUE(s.IsOutsideFrogZone(1025 - 2.6));
    EXPECT_FALSE(s.IsOutsideFrogZone(3025 + 7.4));
    EXPECT_TRUE(s.IsOutsideFrogZone(3025 + 7.6));
    EXPECT_FALSE(s.IsOutsideFrogZone(VInterval(3032.5, 3040, true, true)));
    EXPECT_TRUE(s.IsOutsideFrogZone(VInterval(3032.6, 3040, true, true)));
}

TEST_F(SwitchCorrections, SwitchSearches)
{
    VSituation s = With({Known(), Switch(L"2", L"1/22", 1, 1, 3000, 3025, 2997, 3028)});
    EXPECT_TRUE(s.HasSwitchAt(1010).found);
    EXPECT_TRUE(s.HasSwitchAt(1010).foundUncorrected);
    EXPECT_FALSE(s.HasSwitchAt(1500).found);
    // A correction of 1 moves С1 to 998..1029: 1010 is still found, but no longer as an
    // uncorrected switch.
    s.AddSwitchCorrection(VSwitchCorrectionEvent(1, 1001, 0));
    EXPECT_TRUE(s.HasSwitchAt(1010).found);
    EXPECT_FALSE(s.HasSwitchAt(1010).foundUncorrected);

    EXPECT_TRUE(s.FindMark122Switch(VInterval(3020, 3021, true, true)).found);
    EXPECT_TRUE(s.FindSwitchZone(VInterval(3020, 3021, true, true)));
    EXPECT_FALSE(s.FindMark122Switch(VInterval(1020, 1021, true, true)).found);
    // Side 1, direction 1: found for side 1 readings, not for side -1.
    EXPECT_TRUE(s.FindSwitchInRange(VInterval(1005, 1010, true, true), 1, false).found);
    EXPECT_FALSE(s.FindSwitchInRange(VInterval(1005, 1010, true, true), -1, false).found);
    // After the correction the front is at 998. An interval starting at 990 is found only when the
    // last argument is true.
    EXPECT_FALSE(s.FindSwitchInRange(VInterval(990, 1010, true, true), 1, false).found);
    EXPECT_TRUE(s.FindSwitchInRange(VInterval(990, 1010, true, true), 1, true).found);
    EXPECT_TRUE(s.FindSwitchBySide(VInterval(1035, 1036, true, true), -1, true).found);
    EXPECT_FALSE(s.FindSwitchBySide(VInterval(1035, 1036, true, true), 1, true).found);

    EXPECT_TRUE(s.HasSwitchPointInRange(VInterval(1025, 1027, true, true), -1));
    EXPECT_FALSE(s.HasSwitchPointInRange(VInterval(1025, 1027, true, true), 1));
    EXPECT_TRUE(s.HasSwitchRearInRange(VInterval(1028, 1030, true, true), 0));
    EXPECT_TRUE(s.HasSwitchFrontInRange(VInterval(997, 999, true, true)));
    EXPECT_FALSE(s.HasSwitchFrontInRange(VInterval(996, 997, true, true)));
    EXPECT_TRUE(s.HasSwitchFrontPartInRange(VInterval(999, 999.5, true, true)));

    // С1 spans 998..1029 and the second switch 2997..3028. So 0..2000 holds one, 1020..3000
    // touches both, and 1100..2000 holds none.
    EXPECT_EQ(1u, s.GetSwitchesInRange(VInterval(0, 2000, true, true)).size());
    EXPECT_EQ(2u, s.GetSwitchesInRange(VInterval(1020, 3000, true, true)).size());
    EXPECT_TRUE(s.GetSwitchesInRange(VInterval(1100, 2000, true, true)).empty());
}

TEST_F(SwitchCorrections, JointsAreMovedOnceWithinOneToSixMetres)
{
    VSituation s(MakeAprinfo());  // joints at 1000, 1500, 3000
    // A joint is moved only when the reading is 1 to 6 m away. Here 1000.8 is 0.8 m from 1000 and
    // 1507 is 7 m from 1500, so neither moves.
    s.CorrectJoint(1000.8, -1);
    s.CorrectJoint(1507, 1);
    EXPECT_EQ(0u, s.GetCorrectionCount());

    s.CorrectJoint(1504, 1);
    ASSERT_EQ(1u, s.GetCorrectionCount());
    EXPECT_EQ(1504.0, s.GetCorrectionEvent(0).coord);
    EXPECT_EQ(L"Положение изостыка (4 м)", s.GetCorrectionEvent(0).text);
    EXPECT_EQ(1504.0, s.GetInsulatedJoints()[1].coord);

    // 1506 is 2 m from the joint already moved to 1504, yet nothing changes: each joint moves
    // once.
    s.CorrectJoint(1506, -1);  // near the moved joint: nothing more
    EXPECT_EQ(1u, s.GetCorrectionCount());
    EXPECT_EQ(1504.0, s.GetInsulatedJoints()[1].coord);
    EXPECT_THROW(s.GetCorrectionEvent(1), std::out_of_range);

    s.CorrectJoint(2997, 1);
    ASSERT_EQ(2u, s.GetCorrectionCount());
    EXPECT_EQ(L"Положение изостыка (-3 м)", s.GetCorrectionEvent(1).text);

    EXPECT_TRUE(s.HasInsulatedJointNear(VInterval(1508, 1509, true, true)));
    EXPECT_FALSE(s.HasInsulatedJointNear(VInterval(1511, 1512, true, true)));
    // The open begin leaves out the joint at 1000. The joint moved to 1504 is counted.
    EXPECT_EQ(1u, s.SelectInsulatedJoints(VInterval(1000, 1504, false, true)).size());
    // 3991 is 9 m before the chamfered joint at 4000 and counts as near; 3980..3989 ends 11 m
    // before it and does not.
    EXPECT_TRUE(s.HasChamJointNear(VInterval(3990, 3991, true, true)));
    EXPECT_FALSE(s.HasChamJointNear(VInterval(3980, 3989, true, true)));
}

TEST_F(SwitchCorrections, CsvListsCorrectedSwitchesOnly)
{
    testing_support::TempDir dir;
    const std::string header = WStringToUtf8(L"Номер, Тип, Координата по БПД (км:м), Координата (км:м), Коррекция (м)");

    VSituation s = With({Known(), Switch(L"С3", L"1/22", 1, 1, 3000, 3025, 2997, 3028)});
    ASSERT_TRUE(s.WriteSwitchCorrections(dir.wfile(L"none.csv")));
    // With no corrections the file holds only the header, CRLF line ends and a closing empty line.
    EXPECT_EQ(header + "\r\n\r\n", testing_support::ReadBytes(dir.file("none.csv")));

    // 998.2 - 1000 = -1.8 rounds to -2. The passport point 1000 is metre 0 of kilometre 7, the
    // corrected 998 is metre 998 of kilometre 6, and the correction is printed with two decimals.
    s.AddSwitchCorrection(VSwitchCorrectionEvent(1, 998.2, 0));
    ASSERT_TRUE(s.WriteSwitchCorrections(dir.wfile(L"some.csv")));
    EXPECT_EQ(header + "\r\n" + WStringToUtf8(L"С1, 1/11, 7:0, 6:998, -2.00") + "\r\n\r\n",
              testing_support::ReadBytes(dir.file("some.csv")));
}

TEST_F(SwitchCorrections, CsvFailureIsLoggedWithPath)
{
    testing_support::TempDir dir;
    VSituation s = With({Known()});
    // The folders under the temporary directory do not exist, so the file cannot be opened, and
    // the log must name the full path.
    const std::wstring path = dir.wfile(L"no/such/folder/ride_switches.csv");
    log_.Restart();
    EXPECT_FALSE(s.WriteSwitchCorrections(path));
    EXPECT_TRUE(log_.Contains(path));
}

}  // namespace switch_corrections_test
