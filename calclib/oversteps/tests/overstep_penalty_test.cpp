#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/log.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/testing/fakes.h"
#include "baselib/testing/logcapture.h"

namespace overstep_penalty_test {

// Points from the process-wide penalty tables, installed once for the
// program; most deviations here run at 120 km/h with a freight speed of 80.

namespace {

std::shared_ptr<const VDetectOptions> Modes(const wchar_t* instruction)
{
    auto o = std::make_shared<VDetectOptions>();
    o->GetOption(L"INSTRUCTION").SetValue(instruction);
    return o;
}

VOverstepData Deviation(double value, double length, int64_t degree = 2)
{
    VOverstepData data;
    data.begin = 1000;
    data.end = 1000 + length;
    data.coord = 1000 + length / 2;
    data.wayCoord = VWayCoord(1, 0);
    data.value = value;
    data.length = length;
    data.degree = degree;
    data.prkSpeeds = VSpeeds(120, 80);
    return data;
}

VOverstepData Restricting(VOverstepData data)
{
    data.restrictedSpeeds = VSpeeds(60, 60);
    return data;
}

// The text of the newest log record at debug level, or empty when nothing
// was written since `before`.
std::wstring LogSince(std::size_t before)
{
    VLog& log = VLog::Instance();
    if (log.GetCount() == before)
        return std::wstring();
    return log.GetRecord(log.GetCount() - 1).GetText();
}

class Penalty : public ::testing::Test {
protected:
    testing_support::LogCapture log_{VLOG_DEBUG};
};

}  // namespace

// At 120 km/h: pit 13 mm 1 point, 15 mm 2, 26 mm 100; alignment up to 20 m
// 16 mm 1 point, 25 mm 6, 36 mm 100.
TEST_F(Penalty, PitAndAlignment)
{
    VOverstepData pit = Deviation(15, 8);
    EXPECT_EQ(VPitOverstep(pit).GetPenalty(), 2);
    pit.comments = {L"ис"};
    EXPECT_EQ(VPitOverstep(pit).GetPenalty(), 2);  // the mark alone raises nothing
    EXPECT_EQ(VPitOverstep(Restricting(pit)).GetPenalty(), 100);
    pit.comments.clear();
    EXPECT_EQ(VPitOverstep(Restricting(pit)).GetPenalty(), 100);
    VPitOverstep excluded(Restricting(pit));
    excluded.Exclude(L"r");
    EXPECT_EQ(excluded.GetPenalty(), 0);
    EXPECT_EQ(VPitOverstep(Deviation(12.9, 8)).GetPenalty(), 0);  // below the first band
    EXPECT_EQ(VPitOverstep(Deviation(26, 80)).GetPenalty(), 100);  // not raised by the length
    EXPECT_EQ(VRichOverstep(Deviation(16, 8)).GetPenalty(), 1);
    EXPECT_EQ(VRichOverstep(Deviation(15, 8)).GetPenalty(), 0);
    EXPECT_EQ(VRichOverstep(Deviation(25, 8)).GetPenalty(), 6);
    EXPECT_EQ(VRichOverstep(Deviation(25, 21)).GetPenalty(), 2);  // the longer group
    EXPECT_EQ(VRichOverstep(Restricting(Deviation(25, 8))).GetPenalty(), 100);
    VOverstepData curve = Deviation(30, 8);
    curve.passportRadius = 600;  // the radius plays no part in the pit and alignment tables
    EXPECT_EQ(VPitOverstep(curve).GetPenalty(), 100);
    EXPECT_EQ(VRichOverstep(curve).GetPenalty(), 28);
}

// The short-distortion table only for 0 < length < 10 m, a largest speed of
// 61 to 120 km/h and a freight speed of 61 to 90 km/h; the general table
// where it gives nothing. At 61-120 km/h 15 mm gives 22 in the short table
// and 19 in the general one.
TEST_F(Penalty, DistortionChoosesItsTable)
{
    const struct {
        double value;
        double length;
        VSpeeds speeds;
        int points;
    } cases[] = {
        {15, 5, VSpeeds(100, 80), 22},
        {15, 9.9, VSpeeds(61, 61), 22},
        {15, 5, VSpeeds(120, 90), 22},
        {14, 9.9, VSpeeds(100, 80), 6},
        {15, 10, VSpeeds(100, 80), 19},  // the bound 10 is excluded
        {15, 0, VSpeeds(100, 80), 0},  // 0 is no length of a distortion at all
        {15, 20, VSpeeds(100, 80), 19},
        {15, 20.5, VSpeeds(100, 80), 0},
        {15, 5, VSpeeds(121, 80), 26},  // the general table's 121-140 km/h row
        {15, 5, VSpeeds(60, 60), 1},
        {15, 5, VSpeeds(100, 91), 19},
        {15, 5, VSpeeds(100, 60), 19},
        {15, 5, VSpeeds(VSpeed(100), VSpeed()), 19},  // no freight speed
        {10.5, 9.9, VSpeeds(100, 80), 0},  // in neither table
        {24, 5, VSpeeds(30, 30), 4},
        {26.5, 5, VSpeeds(30, 30), 19},
    };
    for (const auto& c : cases) {
        VOverstepData data = Deviation(c.value, c.length);
        data.prkSpeeds = c.speeds;
        EXPECT_EQ(VDistortionOverstep(data).GetPenalty(), c.points)
            << c.value << " mm, " << c.length << " m, " << c.speeds.ToString();
    }
}

// At 120 km/h 15 mm gives 2 points and 26 mm 100; the length raises them.
TEST_F(Penalty, LevelIsScaledByLength)
{
    EXPECT_EQ(VLevelOverstep(Deviation(15, 25)).GetPenalty(), 2);
    EXPECT_EQ(VLevelOverstep(Deviation(15, 40)).GetPenalty(), 3);
    EXPECT_EQ(VLevelOverstep(Restricting(Deviation(15, 40))).GetPenalty(), 100);
    EXPECT_EQ(VLevelOverstep(Restricting(Deviation(26, 40))).GetPenalty(), 110);
    VOverstepData level = Deviation(18, 30.5);
    level.prkSpeeds = VSpeeds(130, 80);
    EXPECT_EQ(VLevelOverstep(level).GetPenalty(), 22);
    level.length = 30;
    EXPECT_EQ(VLevelOverstep(level).GetPenalty(), 20);

    // Degree 1: no points under "ЦДИ-436/р", the table's under the other
    // instruction the option offers.
    VOverstepData first = Deviation(8, 5, 1);
    first.prkSpeeds = VSpeeds(220, 80);
    first.options = Modes(L"ЦДИ-436/р");
    EXPECT_EQ(VLevelOverstep(first).GetPenalty(), 0);
    first.options = Modes(L"ЦП-617");
    EXPECT_EQ(VLevelOverstep(first).GetPenalty(), 1);
}

// The table for a 1520 mm norm on the flagged sleepers up to 200 km/h. A
// gauge of 1514 mm on a 1520 mm norm gives 1 point there at 161-200 km/h and
// none up to 160; the general table gives 18 above 200, 2 at 161-200 and 1
// at 141-160 km/h.
TEST_F(Penalty, NarrowingChoosesItsTable)
{
    const struct {
        double norm;
        bool flagged;
        int speed;
        int points;
    } cases[] = {
        {1520, true, 200, 1},    {1520, true, 201, 18},  {1520, true, 160, 0},
        {1520, false, 200, 2},   {1520, false, 160, 1},  {1524, true, 140, 2},
        {1520.7, true, 200, 2},  // truncated to 1520 for the look-up, but not a 1520 mm norm
        {1520, true, VSpeed::NotSet, 0}, {1540, false, 100, 100},
    };
    for (const auto& c : cases) {
        VOverstepData data = Deviation(1514, 4);
        data.norm = c.norm;
        data.prkSpeeds = c.speed == VSpeed::NotSet ? VSpeeds(VSpeed()) : VSpeeds(VSpeed(c.speed), VSpeed(80));
        EXPECT_EQ(VNarrowOverstep(data, c.flagged).GetPenalty(), c.points) << c.norm << " " << c.speed;
    }
    VOverstepData longer = Deviation(1514, 5);
    longer.norm = 1524;
    EXPECT_EQ(VNarrowOverstep(longer).GetPenalty(), 2);  // 1 point, raised past 4 m
}

// At 120 km/h on a 1520 mm norm a gauge of 1539 mm gives 5 points; at 180
// km/h 1530 mm gives 1 on a curve up to 3000 m and 2 on a wider one.
TEST_F(Penalty, Widening)
{
    auto widening = [](double gauge, double length, int64_t degree = 2) {
        VOverstepData data = Deviation(gauge, length, degree);
        data.norm = 1520;
        return data;
    };
    EXPECT_EQ(VWidenOverstep(widening(1539, 4)).GetPenalty(), 5);
    EXPECT_EQ(VWidenOverstep(widening(1539, 8)).GetPenalty(), 6);
    EXPECT_EQ(VWidenOverstep(widening(1539, 4, 0)).GetPenalty(), 0);
    EXPECT_EQ(VWidenOverstep(Restricting(widening(1539, 4, 0))).GetPenalty(), 0);
    EXPECT_EQ(VWidenOverstep(Restricting(widening(1539, 4))).GetPenalty(), 100);
    EXPECT_EQ(VWidenOverstep(Restricting(widening(1543, 5))).GetPenalty(), 105);
    VOverstepData other = widening(1539, 4);
    other.norm = 1521;  // no such norm in the table
    EXPECT_EQ(VWidenOverstep(other).GetPenalty(), 0);

    VOverstepData curve = widening(1530, 4);
    curve.prkSpeeds = VSpeeds(180, 80);
    curve.passportRadius = 3000;
    EXPECT_EQ(VWidenOverstep(curve).GetPenalty(), 1);
    curve.passportRadius = 3001;
    EXPECT_EQ(VWidenOverstep(curve).GetPenalty(), 2);
    curve.passportRadius = 0;
    EXPECT_EQ(VWidenOverstep(curve).GetPenalty(), 0);
}

TEST_F(Penalty, MembersDecideSummaryPoints)
{
    auto member = [](uint32_t type, bool restricting, int64_t degree = 2) {
        VOverstepData data = Deviation(15, 4, degree);
        data.type = type;
        return std::make_shared<VBasicOverstep>(restricting ? Restricting(data) : data);
    };
    // 50 for each restricting 59 and 105, once for 57, 58 and an ordinary 76.
    const std::deque<VOverstepPtr> curve = {member(59, true), member(59, true), member(76, false, 1)};
    EXPECT_EQ(VSummaryCurveOverstep(Deviation(0, 0), curve).GetPenalty(), 150);
    EXPECT_EQ(VSummaryCurveOverstep(Deviation(0, 0), {member(57, true), member(57, true), member(58, true),
                                                       member(105, true), member(59, false), member(76, false, 3)})
                  .GetPenalty(),
              150);
    VSummaryCurveOverstep excludedCurve(Deviation(0, 0), curve);
    excludedCurve.Exclude(L"r");
    EXPECT_EQ(excludedCurve.GetPenalty(), 0);

    EXPECT_EQ(VSummaryWearOverstep(Deviation(0, 0), {member(1, false), member(2, true)}).GetPenalty(), 50);
    EXPECT_EQ(VSummaryWearOverstep(Deviation(0, 0), {member(1, false)}).GetPenalty(), 0);

    // The ANP average group restricts by its members of type 56 only.
    const VAnpAverageGroupOverstep anp(Deviation(0, 0), {member(57, true), member(56, true)});
    EXPECT_TRUE(anp.RestrictsSpeed());
    EXPECT_EQ(anp.GetPenalty(), 50);
    const VAnpAverageGroupOverstep other(Restricting(Deviation(0, 0)), {member(57, true), member(56, false)});
    EXPECT_FALSE(other.RestrictsSpeed());
    EXPECT_EQ(other.GetPenalty(), 0);
}

TEST_F(Penalty, CheckAgainstDegreeAndRestriction)
{
    const struct {
        int points;
        int64_t degree;
        bool restricting;
        bool mismatch;
        int after;
    } cases[] = {
        {3, 1, false, true, 0},    {0, 1, false, false, 0},  {0, 2, false, true, 0}, {50, 2, true, true, 50},
        {100, 3, true, false, 100}, {4, 2, false, false, 4}, {3, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        VOverstepData data = Deviation(15, 4, c.degree);
        data.type = 5;
        const VBasicOverstep o(c.restricting ? Restricting(data) : data);
        int points = c.points;
        const std::size_t before = VLog::Instance().GetCount();
        EXPECT_EQ(o.CheckPenalty(points), c.mismatch) << c.points << " " << c.degree;
        EXPECT_EQ(points, c.after) << c.points << " " << c.degree;
        EXPECT_EQ(LogSince(before), c.mismatch ? L"Ошибка вычисления баллов: " + o.GetDebugString() : L"");
    }
}

TEST_F(Penalty, VerificationOnlyUnderCdi436)
{
    VOverstepData data = Deviation(15, 4, 1);
    data.type = 5;
    data.wayCoord = VWayCoord(7, 10);
    data.prkSpeeds = VSpeeds(120, 80);
    data.options = Modes(L"ЦП-617");
    int points = 3;
    EXPECT_FALSE(VBasicOverstep(data).VerifyPenalty(points, 1520, 600, 10));
    EXPECT_EQ(points, 3);

    data.options = Modes(L"ЦДИ-436/р");
    const VBasicOverstep o(data);
    std::size_t before = VLog::Instance().GetCount();
    EXPECT_TRUE(o.VerifyPenalty(points, 1520, 600, 10));
    EXPECT_EQ(points, 0);
    EXPECT_EQ(LogSince(before), L"Penalty table verification warning: " + o.GetDebugString() +
                                    L"  Прк 120/80 Норма 1520 R 600 Изн 10 Балл 3");
    // No norm, radius 50000 and no wear leave their parts out.
    points = 3;
    before = VLog::Instance().GetCount();
    EXPECT_TRUE(o.VerifyPenalty(points, 0, 50000, 0));
    EXPECT_EQ(LogSince(before), L"Penalty table verification warning: " + o.GetDebugString() + L"  Прк 120/80 Балл 3");
    points = 0;
    before = VLog::Instance().GetCount();
    EXPECT_FALSE(o.VerifyPenalty(points, 0, 0, 0));
    EXPECT_EQ(LogSince(before), L"");

    // The table classes clear points of a degree-1 deviation under "ЦДИ-436/р".
    VOverstepData pit = Deviation(15, 8, 1);
    pit.options = Modes(L"ЦДИ-436/р");
    EXPECT_EQ(VPitOverstep(pit).GetPenalty(), 0);
    pit.options = Modes(L"ЦП-617");
    EXPECT_EQ(VPitOverstep(pit).GetPenalty(), 2);
}

TEST(OverstepAmount, LevelByInstruction)
{
    const struct {
        const wchar_t* instruction;
        int64_t degree;
        int64_t amount;
    } cases[] = {
        {L"ЦП-617", 2, 3}, {L"ЦДИ-436/р", 2, 1}, {L"ЦП-617", 4, 1}, {L"ЦДИ-436/р", 4, 1},
    };
    for (const auto& c : cases) {
        VOverstepData data = Deviation(15, 25, c.degree);
        data.options = Modes(c.instruction);
        EXPECT_EQ(VLevelOverstep(data).GetAmount(), c.amount) << c.degree;
    }
}

TEST(OverstepGroups, ExtraColumnSumsTheMembers)
{
    VOverstepData level = Deviation(15, 25);
    level.options = Modes(L"ЦП-617");
    const std::deque<VOverstepPtr> members = {std::make_shared<VLevelOverstep>(level),
                                              std::make_shared<VPitOverstep>(Deviation(15, 8))};
    EXPECT_EQ(VD3Overstep(Deviation(0, 0), members).GetExtraText(), L"4");
    EXPECT_EQ(VK100Overstep(Deviation(0, 0), members).GetExtraText(), L"4");
    EXPECT_EQ(VK60Overstep(Deviation(0, 0), members).GetExtraText(), L"4");
    EXPECT_EQ(VW10Overstep(Deviation(0, 0)).GetExtraText(), L"0");
    EXPECT_EQ(VPitGroupOverstep(Deviation(0, 0), members).GetExtraText(), L"");
    EXPECT_EQ(VPkCorruptOverstep<3>(Deviation(0, 0), 3).GetPositionText(), L"ПК3");
}

TEST(OverstepProfile, DisplayLevelByTheProfileCondition)
{
    // The fake profile condition of degree d holds for values in [10 d, 10 d + 10).
    EXPECT_EQ(VProfileOverstep(Deviation(25, 4)).GetDisplayLevel(), 4);
    EXPECT_EQ(VProfileOverstep(Deviation(15, 4)).GetDisplayLevel(), 3);
    EXPECT_EQ(VProfileOverstep(Deviation(5, 4)).GetDisplayLevel(), 0);
    VProfileOverstep excluded(Deviation(25, 4));
    excluded.Exclude(L"r");
    EXPECT_EQ(excluded.GetDisplayLevel(), 0);
    VOverstepData noSpeeds = Deviation(25, 4);
    noSpeeds.prkSpeeds = VSpeeds();
    EXPECT_EQ(VProfileOverstep(noSpeeds).GetDisplayLevel(), 0);
}

}  // namespace overstep_penalty_test
