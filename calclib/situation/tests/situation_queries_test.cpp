/*
 * Checks how a situation built from the shared test a-priori data answers place queries. The
 * queries covered are kilometre, division and picket lookup, speeds and restriction reasons,
 * administrative and header texts, GNSS kilometre search, curve and gauge norms, and the
 * track-situation interface. Most tests use the fixture's situation, built from MakeAprinfo.
 * Others edit a fresh copy of that data and build their own situation, to move one record across a
 * rule's bound. Several tests call GetSpeeds or GetPkSpeeds in a set order, because the answer at
 * a shared end depends on which record was found last.
 */
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "baselib/mathlib.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace situation_queries_test {

using namespace situation_testing;

namespace {

// The index the lookups return when no kilometre or division holds the place.
constexpr size_t kMax = std::numeric_limits<size_t>::max();
// The text the text queries give for a place outside the data; it is also appended to the section
// string when no division is found.
const std::wstring kOutside = L"Выход за пределы направления";

class SituationQueries : public ::testing::Test {
protected:
    // Declared before s, so the scope is constructed before the situation and destroyed after it.
    SituationScope scope_;
    VSituation s{MakeAprinfo()};
};

}  // namespace

TEST_F(SituationQueries, SpeedEndIsClosedKilometreEndIsHalfOpen)
{
    // The first speed record ends at 2000 and still answers there...
    EXPECT_EQ(VSpeed(120), s.GetSpeeds(2000).GetSpeed(0));
    // Element 1 of the speeds is the second value the record was built with, 80 here.
    EXPECT_EQ(VSpeed(80), s.GetSpeeds(2000).GetSpeed(1));
    // ...while the kilometre ending at 2000 does not.
    EXPECT_EQ(8, s.GetKmNum(2000));
    // Just below 2000 the place still falls in the kilometre before, so the kilometre holds its
    // start and not its end.
    EXPECT_EQ(7, s.GetKmNum(1999.99));
    EXPECT_EQ(2u, s.GetKmIndex(2000));
    // The last speed record answers at the section's end, no kilometre does.
    EXPECT_EQ(VSpeed(160), s.GetSpeeds(5000).GetSpeed(0));
    // 0 is the kilometre number for "none", as AnswersOutsideTheData checks further down.
    EXPECT_EQ(0, s.GetKmNum(5000));
}

TEST_F(SituationQueries, AdjacentSpeedRecordsAnswerFromTheCache)
{
    // This must be the first speed query on s: with nothing cached, the first record in the list
    // that holds 2000 answers.
    EXPECT_EQ(VSpeed(120), s.GetSpeeds(2000).GetSpeed(0));  // first in the list
    EXPECT_EQ(VSpeed(160), s.GetSpeeds(2001).GetSpeed(0));
    // The record that held 2001 is now cached and also holds 2000, so it answers without a new
    // search. The same place gives a different speed than on the first line.
    EXPECT_EQ(VSpeed(160), s.GetSpeeds(2000).GetSpeed(0));  // the cached one
    // 1000 lies only in the first record, so the cache moves back to it, and 2000 answers 120
    // again.
    EXPECT_EQ(VSpeed(120), s.GetSpeeds(1000).GetSpeed(0));
    EXPECT_EQ(VSpeed(120), s.GetSpeeds(2000).GetSpeed(0));
}

TEST_F(SituationQueries, PackedKilometreAndDivisionIndex)
{
    EXPECT_EQ(1u, s.GetDivisionIndex(2600));
    // Division index 1 goes in the upper 32 bits and kilometre index 2 in the lower ones; all bits
    // set means nothing was found.
    EXPECT_EQ((uint64_t{1} << 32) | 2u, s.GetKmDivisionIndex(2600));
    EXPECT_EQ(~uint64_t{0}, s.GetKmDivisionIndex(6000));

    // Without divisions nothing is found, unless the speeds came from the
    // repair project: then the kilometre index alone.
    VAprinfo a = MakeAprinfo();
    a.divisionList.records.clear();
    VSituation noDivisions(a);
    // With no division the packed index is not found, even though the kilometre is known.
    EXPECT_EQ(~uint64_t{0}, noDivisions.GetKmDivisionIndex(2600));
    EXPECT_FALSE(noDivisions.HasRepairProjectSpeeds());
    // Speed status 4 marks speeds that came from the repair project.
    a.speedStatus = 4;
    VSituation project(a);
    EXPECT_TRUE(project.HasRepairProjectSpeeds());
    // Only the kilometre index 2 comes back, with no division part in the upper bits.
    EXPECT_EQ(2u, project.GetKmDivisionIndex(2600));
    // A place before the first kilometre still gives all bits set.
    EXPECT_EQ(~uint64_t{0}, project.GetKmDivisionIndex(-10));
}

TEST_F(SituationQueries, AdministrativeTexts)
{
    EXPECT_EQ(L"12", s.GetPchNum(1500));
    EXPECT_EQ(L"3", s.GetPchuNum(1500));
    EXPECT_EQ(L"ПЧ", s.GetDistantionType(1500));
    // The kilometre is padded to four digits. At 3500 the division carries one more code, so its
    // postfix has one more part.
    EXPECT_EQ(L"Км-0007_ПЧ-12_ПЧУ-3_ПД-5", s.GetAdminSectionPostfix(1500));
    EXPECT_EQ(L"Км-0009_ПЧ-14_ПЧУ-4_ПД-6_ПДБ-8", s.GetAdminSectionPostfix(3500));
    EXPECT_EQ(L"Км: 7ПЧ-12/ПЧУ-3/ПД-5", s.GetAdminSectionString(1500));

    VAprinfo a = MakeAprinfo();
    a.divisionList.records.clear();
    VSituation noDivisions(a);
    EXPECT_EQ(L"Км-0007", noDivisions.GetAdminSectionPostfix(1500));
    // Without divisions the string keeps the kilometre and adds the outside text in place of the
    // codes.
    EXPECT_EQ(L"Км: 7" + kOutside, noDivisions.GetAdminSectionString(1500));
}

TEST_F(SituationQueries, SleeperTypeThreeDependsOnInstruction)
{
    // The instruction option is process-wide, so the test sets it before each pair of queries.
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    // Under this instruction the type 3 sleepers at 1000 are answered as 0.
    EXPECT_EQ(0, s.GetSpalaType(1000));
    EXPECT_EQ(1, s.GetSpalaType(3000));
    SetDetectOption(L"INSTRUCTION", L"ЦП-617");
    EXPECT_EQ(3, s.GetSpalaType(1000));
    // 6000 is outside the section: -1.
    EXPECT_EQ(-1, s.GetSpalaType(6000));
}

TEST_F(SituationQueries, KilometreByGnssWithin100Metres)
{
    // The labels store degrees, while FindKmByGnss takes radians.
    constexpr double kRad = 3.141592653589793 / 180.0;
    const double lat = 55.0 * kRad, lon = 37.0 * kRad;
    // The label lies at 2100 m: the kilometre whose start is nearest is km 8.
    EXPECT_EQ(8, s.FindKmByGnss(lat, lon).km);
    // 50 m north still finds it, 150 m does not.
    const double metre = 1.0 / 6371000.0;
    // The asserts pin the distances first, so a failure of the lookup below can't come from the
    // conversion.
    ASSERT_LT(GetGeoDistance(lat, lon, lat + 50 * metre, lon), 100.0);
    EXPECT_EQ(8, s.FindKmByGnss(lat + 50 * metre, lon).km);
    ASSERT_GT(GetGeoDistance(lat, lon, lat + 150 * metre, lon), 100.0);
    const VAprinfoKmRecord none = s.FindKmByGnss(lat + 150 * metre, lon);
    EXPECT_EQ(0, none.km);
    EXPECT_EQ(0.0, none.base);
    EXPECT_TRUE(none.pk.empty());

    // A default situation has no labels and answers the empty record.
    EXPECT_EQ(0, VSituation().FindKmByGnss(lat, lon).km);
    EXPECT_EQ(9, s.FindNearestKm(3400).km);
    // Far past the last kilometre, the nearest start is that of kilometre 10.
    EXPECT_EQ(10, s.FindNearestKm(1e6).km);
}

TEST_F(SituationQueries, RestrictionReasonGroups)
{
    EXPECT_EQ(9, s.GetTempSpeedReasonId(1200));
    EXPECT_EQ(1, s.GetTempSpeedReasonGroup(1200));
    // A reason id that maps to group 0 gives group 0, the same value as no restriction at all
    // (reason id 0 at 2500).
    EXPECT_EQ(0, s.GetTempSpeedReasonGroup(3050));  // reason 13
    EXPECT_EQ(0, s.GetTempSpeedReasonGroup(3550));  // reason 8
    EXPECT_EQ(0, s.GetTempSpeedReasonId(2500));
    EXPECT_EQ(VSpeed(60), s.GetTempSpeeds(1200).GetSpeed(0));
    // Over the whole section the temporary speed is the 60 of the restriction.
    EXPECT_EQ(VSpeed(60), s.GetTempSpeedsInRange(0, 5000).GetSpeed(0));
}

TEST_F(SituationQueries, PicketSpeedsAreTheLargestOverThePicket)
{
    const VPkInfo pk = s.GetPk(1950);
    // Picket speeds are compared with the maximum over the picket's own bounds, not with the speed
    // at the point.
    const VSpeeds expected = s.GetMaxSpeeds(pk.absBegin, pk.absEnd);
    EXPECT_EQ(expected, s.GetPkSpeeds(1950));
    EXPECT_EQ(expected, s.GetPkSpeeds(pk.absBegin + 1));
    EXPECT_EQ(VSpeed(120), s.GetPkSpeeds(1950).GetSpeed(0));
    EXPECT_EQ(VSpeed(160), s.GetPkSpeeds(3050).GetSpeed(0));
    // Every place, the picket ends and places outside every picket included,
    // answers the speeds over its own picket.
    for (double x = -200; x <= 5200; x += 12.5) {
        const VPkInfo at = s.GetPk(x);
        EXPECT_EQ(s.GetMaxSpeeds(at.absBegin, at.absEnd), s.GetPkSpeeds(x)) << x;
    }
    // The section maximum is the 160 of the fastest record.
    EXPECT_EQ(VSpeed(160), s.GetSectionMaxSpeeds().GetSpeed(0));
}

TEST_F(SituationQueries, CategoriesAndHighSpeed)
{
    // Categories are collected over the range as a set, so each one appears once.
    EXPECT_EQ((std::set<uint16_t>{0, 1}), s.GetSpeedCategories(0, 1000));
    EXPECT_FALSE(s.IsHighSpeedRange(VInterval(0, 1000, true, true)));
    EXPECT_TRUE(s.IsHighSpeedRange(VInterval(2500, 3000, true, true)));
    // Without data there is no category.
    EXPECT_TRUE(VSituation().GetSpeedCategories(0, 1000).empty());
}

// The bounds of the situation's own rules, each just inside and just
// outside: the high-speed line above 140 km/h, the first of equally near
// kilometres and GNSS labels, the 100 m reach of a label, the groups of the
// restriction reasons, a bridge or tunnel of 25 m, and the rail of a label.
TEST_F(SituationQueries, RuleBounds)
{
    // One record spans the whole section at 140 and then at 141 km/h. Only the second marks the
    // range as high-speed.
    for (const auto& [speed, high] : {std::pair{140, false}, std::pair{141, true}}) {
        VAprinfo a = MakeAprinfo();
        a.speedList.records.clear();
        a.speedList.Add(Speed(0, 5000, speed, 80));
        EXPECT_EQ(VSituation(a).IsHighSpeedRange(VInterval(100, 200, true, true)), high) << speed;
    }

    // Kilometre 6 starts at 0, 7 at 1000: 500 is as near to both.
    EXPECT_EQ(6, s.FindNearestKm(499.99).km);
    // At exactly 500 the distances tie, and the first kilometre in the list wins.
    EXPECT_EQ(6, s.FindNearestKm(500).km);
    EXPECT_EQ(7, s.FindNearestKm(500.01).km);

    constexpr double kRad = 3.141592653589793 / 180.0;
    const double metre = 1.0 / 6371000.0;
    {
        // Two labels at one place: the first one listed is taken.
        VAprinfo a = MakeAprinfo();
        a.gnssList.records.clear();
        VAprinfoGNSSLabel gnss;
        gnss.latitude = 55.0;
        gnss.longitude = 37.0;
        gnss.coord = 1200;  // km 7
        // The same coordinates are added twice with different railway positions.
        a.gnssList.Add(gnss);
        gnss.coord = 3400;  // km 9
        a.gnssList.Add(gnss);
        const VSituation twice(a);
        EXPECT_EQ(7, twice.FindKmByGnss(55.0 * kRad, 37.0 * kRad).km);
        // 10 m off, both labels are still equally far, so the first listed still wins.
        EXPECT_EQ(7, twice.FindKmByGnss(55.0 * kRad + 10 * metre, 37.0 * kRad).km);
    }
    {
        // The nearest label by latitude and by longitude.
        VAprinfo a = MakeAprinfo();
        a.gnssList.records.clear();
        VAprinfoGNSSLabel gnss;
        gnss.latitude = 55.0;
        gnss.longitude = 37.0;
        gnss.coord = 2100;  // km 8
        a.gnssList.Add(gnss);
        // 0.0005 degrees of latitude is about 56 m, within the 100 m reach of the first label. The
        // search must take the nearest label, not the first one in reach.
        gnss.latitude = 55.0005;
        gnss.coord = 3400;  // km 9
        a.gnssList.Add(gnss);
        gnss.latitude = 55.0;
        // 0.0008 degrees of longitude at 55 degrees north is about 51 m.
        gnss.longitude = 37.0008;
        gnss.coord = 1200;  // km 7
        a.gnssList.Add(gnss);
        const VSituation labels(a);
        EXPECT_EQ(8, labels.FindKmByGnss(55.0 * kRad, 37.0 * kRad).km);
        EXPECT_EQ(9, labels.FindKmByGnss(55.0005 * kRad, 37.0 * kRad).km);
        EXPECT_EQ(7, labels.FindKmByGnss(55.0 * kRad, 37.0008 * kRad).km);
    }
    // Half a metre inside and half a metre outside the 100 m reach of the label at 2100 (km 8).
    for (const auto& [distance, found] : {std::pair{99.5, true}, std::pair{100.5, false}}) {
        const double lat = 55.0 * kRad + distance * metre;
        // Tolerance 0.1 m: the radius used for the metre conversion matches the one GetGeoDistance
        // is expected to use.
        ASSERT_NEAR(GetGeoDistance(55.0 * kRad, 37.0 * kRad, lat, 37.0 * kRad), distance, 0.1);
        EXPECT_EQ(s.FindKmByGnss(lat, 37.0 * kRad).km, found ? 8 : 0) << distance;
    }

    {
        VAprinfo a = MakeAprinfo();
        a.speedTmpList.records.clear();
        // Reason id mapped to the group the test expects. Ids 9 to 12 give groups 1 to 4, and 8
        // and 13 both give 0.
        const std::pair<int32_t, int32_t> groups[] = {{8, 0}, {9, 1}, {10, 2}, {11, 3}, {12, 4}, {13, 0}};
        for (std::size_t i = 0; i < std::size(groups); ++i) {
            VAprinfoTempSpeedRecord r;
            // Record i covers 100*i to 100*i+50 and is queried at its middle, 100*i+25, so no two
            // records overlap.
            r.base = 100.0 * static_cast<double>(i);
            r.end = r.base + 50;
            r.reason_id = groups[i].first;
            r.spd = VSpeeds(VSpeed(60), VSpeed(60));
            a.speedTmpList.Add(r);
        }
        const VSituation reasons(a);
        for (std::size_t i = 0; i < std::size(groups); ++i)
            EXPECT_EQ(reasons.GetTempSpeedReasonGroup(100.0 * static_cast<double>(i) + 25), groups[i].second)
                << groups[i].first;
    }

    {
        VAprinfo a = MakeAprinfo();
        auto span = [](double base, double length) {
            VAprinfoIndexRecord r;
            r.base = base;
            r.end = base + length;
            r.value = 1;
            return r;
        };
        a.bridgeList.Add(span(100, 25));
        // 24.9 m is just under the 25 m length, so this bridge does not count as long.
        a.bridgeList.Add(span(200, 24.9));
        a.tonnelList.Add(span(300, 25));
        a.tonnelList.Add(span(400, 24.9));
        VAprinfoIndexRecord noBridge = span(500, 100);
        // A record marked with value 0 is not a bridge, however long.
        noBridge.value = 0;
        a.bridgeList.Add(noBridge);

        VAprinfoWobRecord wob;
        wob.base = 600;
        wob.end = 700;
        wob.isThere = true;
        // The left rail's span, 600 to 700; the right rail's follows at 800 to 900.
        a.wobLeftList.Add(wob);
        wob.base = 800;
        wob.end = 900;
        a.wobRightList.Add(wob);

        const VSituation objects(a);
        EXPECT_TRUE(objects.IsLongBridgeOrTunnel(110));
        EXPECT_FALSE(objects.IsLongBridgeOrTunnel(210));
        EXPECT_TRUE(objects.IsLongBridgeOrTunnel(310));
        EXPECT_FALSE(objects.IsLongBridgeOrTunnel(410));
        EXPECT_FALSE(objects.IsLongBridgeOrTunnel(550));

        const struct {
            double x;
            bool left, right;
        } wobs[] = {{650, true, false}, {850, false, true}, {750, false, false}};
        for (const auto& w : wobs) {
            EXPECT_EQ(objects.IsWob(w.x, -1), w.left) << w.x;
            EXPECT_EQ(objects.IsWob(w.x, 1), w.right) << w.x;
            // Only sides -1 (left) and 1 (right) find a span; 0, 2 and -2 find nothing, even where
            // a span lies.
            EXPECT_FALSE(objects.IsWob(w.x, 0)) << w.x;
            EXPECT_FALSE(objects.IsWob(w.x, 2)) << w.x;
            EXPECT_FALSE(objects.IsWob(w.x, -2)) << w.x;
        }
    }
}

TEST_F(SituationQueries, HeaderTexts)
{
    EXPECT_EQ(L"1", s.GetWayName());
    EXPECT_EQ(L"24601", s.GetDirCode());
    EXPECT_EQ(L"Северное", s.GetDirName());
    EXPECT_EQ(L"2.1", s.GetAprinfoVersionText());
    VAprinfo a = MakeAprinfo();
    // With the version text of the first record cleared, the version falls back to the compile
    // date, written as day.month.year.
    a.pchList.records[0].ekasuiVer.clear();
    a.dateComp = VTime::Zero();
    a.dateComp.day = 5;
    a.dateComp.month = 3;
    a.dateComp.year = 2024;
    EXPECT_EQ(L"05.03.2024", VSituation(a).GetAprinfoVersionText());
    EXPECT_EQ(L"Северная", s.GetRoadName(100));
}

TEST_F(SituationQueries, RangeSelections)
{
    // One of the divisions in 0 to 1000 is marked absent, so only one is selected.
    EXPECT_EQ(1u, s.SelectDivisions(0, 1000).size());      // the absent one is not valid
    EXPECT_EQ(2u, s.SelectDivisions(2400, 2600).size());
    // The selected division keeps its own end, 6000, past the section's 5000. GetDivisionList
    // clips it to 5000.
    EXPECT_EQ(6000.0, s.SelectDivisions(2600, 2700)[0].end);  // not clipped
    // The second speed record starts at 2000. A record that only touches the range at its end is
    // not selected.
    EXPECT_EQ(1u, s.SelectSpeedRecords(0, 2000).size());   // touching does not count
    EXPECT_EQ(2u, s.SelectSpeedRecords(1999, 2001).size());
    EXPECT_EQ(2u, s.SelectTempSpeedRecords(1400, 3050).size());
    EXPECT_TRUE(s.SelectRepairs(0, 5000).empty());
}

// Every query at places outside the a-priori data, and on an empty
// situation: none throws, each gives its value for "nothing there".
TEST_F(SituationQueries, AnswersOutsideTheData)
{
    // The default situation holds no data, so every place is outside it.
    const VSituation empty;
    for (const VSituation* situation : {static_cast<const VSituation*>(&s), &empty}) {
        // Before the section, just after it, and far past it.
        for (double x : {-5000.0, 6000.0, 1e9}) {
            SCOPED_TRACE(x);
            const VSituation& q = *situation;
            EXPECT_EQ(kMax, q.GetKmIndex(x));
            EXPECT_EQ(0, q.GetKmNum(x));
            EXPECT_EQ(kMax, q.GetDivisionIndex(x));
            EXPECT_EQ(~uint64_t{0}, q.GetKmDivisionIndex(x));
            EXPECT_EQ(L"", q.GetPchNum(x));
            EXPECT_EQ(L"", q.GetPchuNum(x));
            EXPECT_EQ(L"", q.GetDistantionType(x));
            EXPECT_EQ(L"Км: 0" + kOutside, q.GetAdminSectionString(x));
            EXPECT_EQ(L"Км-0000", q.GetAdminSectionPostfix(x));
            EXPECT_EQ(kOutside, q.GetRoadCodeText(x));
            EXPECT_EQ(kOutside, q.GetRoadName(x));
            EXPECT_EQ(kOutside, q.GetStationText(x));
            EXPECT_TRUE(q.GetSpeeds(x).empty());
            EXPECT_TRUE(q.GetTempSpeeds(x).empty());
            EXPECT_EQ(-1, q.GetSpalaType(x));
            EXPECT_FALSE(q.IsInDirection(x));
            EXPECT_EQ(0, q.GetRailType(x));
            // With no data the hole diameter is 36, not 0.
            EXPECT_EQ(36, q.GetHoleDiameter(x));
            EXPECT_EQ(-1, q.GetWayClass(x));
            EXPECT_EQ(0, q.GetTempSpeedReasonId(x));
            EXPECT_FALSE(q.IsSubgrade(x));
            EXPECT_FALSE(q.IsLongBridgeOrTunnel(x));
            EXPECT_FALSE(q.IsWob(x, -1));
            // No check-section width outside the data: 0.
            EXPECT_EQ(0.0f, q.GetCheckSectionMoWidth(0, x));
            EXPECT_NO_THROW(q.GetRealCoord(x));
            EXPECT_NO_THROW(q.GetKm(x / 1000.0));
            EXPECT_NO_THROW(q.GetPkSpeeds(x));
            EXPECT_FALSE(q.HasSwitchAt(x).found);
            EXPECT_TRUE(q.IsOutsideFrogZone(x));
        }
    }
    // Railway coordinates are extrapolated by kilometres of 1000 m.
    EXPECT_EQ(VWayCoord(5, 500.0f), s.GetRealCoord(-500));
}

TEST_F(SituationQueries, CurveAnswersOfTheDeviationModel)
{
    // A passport curve whose plan value is 10 mm on the measuring chord.
    VAprinfo a = MakeAprinfo();
    VAprinfoPlanCurve curve;
    curve.isThere = true;
    curve.base = 1000;
    curve.end = 1200;
    // The plan value rises over the first 50 m, stays level to 1150, and falls back to zero at
    // 1200.
    for (auto [x, v] : {std::pair{1000.0, 0.0}, {1050.0, 14.017381553125878}, {1150.0, 14.017381553125878},
                        {1200.0, 0.0}}) {
        VAprinfoCrvLabel label;
        label.coord = x;
        label.value = static_cast<float>(v);
        curve.labels.push_back(label);
    }
    a.crvPassport.curvePlanList.Add(curve);
    VSituation c(a);
    EXPECT_EQ(3567.0, c.GetCurveRadius(1100));
    EXPECT_EQ(50000.0, c.GetCurveRadius(3000));
    EXPECT_EQ(1520.0, c.GetMaxNormWidth(3000));
    EXPECT_EQ(1520.0, c.GetMinNormWidth(3000));
    EXPECT_EQ(0.0, c.GetWearNorm(1100));

    // The curve side follows the working plan line, else the straight thread.
    c.SetWorkingPlanLine(VZeroLine(VPointList{{1000, 0}, {1050, -20}, {1150, -20}, {1200, 0}}));
    EXPECT_EQ(1, c.GetCurveSide(1100));
    EXPECT_TRUE(c.IsInPlanCurve(1100));
    c.SetWorkingPlanLine(VZeroLine(VPointList{{1000, 0}, {1050, 20}, {1150, 20}, {1200, 0}}));
    EXPECT_EQ(-1, c.GetCurveSide(1100));
    // At 3000 there is no curve, and the side comes from the straight thread. At 6000, outside the
    // data, it is 0.
    EXPECT_EQ(1, c.GetCurveSide(3000));
    EXPECT_EQ(0, c.GetCurveSide(6000));

    // The 1520 mm gauge on type 1 sleepers (2000..5000), not on type 3.
    EXPECT_TRUE(c.IsGauge1520OnSpala(3000));
    EXPECT_FALSE(c.IsGauge1520OnSpala(1500));
}

// The picket speed cache belongs to the data it was computed from: new data
// never answers with the old speeds.
TEST_F(SituationQueries, FactsTheDeviationsAndTheKilometreCloseAsk)
{
    s.SetVps(L"ВПС-1");
    s.SetRideTime(1700000000);
    // The situation is asked through its VTrackSituation interface; the answers must equal those
    // of the situation itself.
    const VTrackSituation& t = s;
    EXPECT_EQ(L"ВПС-1", t.GetText());
    EXPECT_EQ(1700000000u, t.GetRideTime());
    EXPECT_EQ(s.GetRealCoord(2600), t.GetRealCoord(2600));
    EXPECT_EQ(s.IsLongBridgeOrTunnel(2600), t.IsLongBridgeOrTunnel(2600));
    // The a-priori data hold no object lists and no coded section records.
    EXPECT_FALSE(t.HasPointObjectNear(VInterval(0, 6000, true, true)));
    EXPECT_FALSE(t.HasIntervalObjectNear(VInterval(0, 6000, true, true)));
    EXPECT_EQ(0, t.GetObjectKind(2600));
    EXPECT_EQ(0, t.GetSectionCode(2600));
    // The geometry point of a frame: sound with its six channels sound,
    // corrupt with one of them corrupt.
    VMvParameter frame;
    frame.correctedAbsCoord = 2600;
    // Every slot listed has both flags cleared, so the point starts sound.
    for (VFloatSlot* slot : {&frame.pitLeft, &frame.pitRight, &frame.richLeft, &frame.richRight, &frame.level,
                             &frame.width, &frame.widthFront, &frame.widthBack, &frame.ppr.width})
        slot->corrupt = slot->corruptIn = false;
    EXPECT_FALSE(t.IsGeometryCorrupt(frame));
    // One corrupt channel is enough to make the whole point corrupt.
    frame.pitRight.corrupt = frame.pitRight.corruptIn = true;
    EXPECT_TRUE(t.IsGeometryCorrupt(frame));
}

TEST_F(SituationQueries, PicketSpeedCacheGoesWithItsData)
{
    // This fills the picket speed cache from the current data.
    EXPECT_EQ(VSpeed(160), s.GetPkSpeeds(3050).GetSpeed(0));
    VAprinfo faster = MakeAprinfo();
    for (auto& record : faster.speedList.records)
        record.spd = VSpeeds(VSpeed(200), VSpeed(100));
    // New data must answer 200 at once, not the cached 160.
    s.SetAprinfo(faster);
    EXPECT_EQ(VSpeed(200), s.GetPkSpeeds(3050).GetSpeed(0));
    // Assigning a whole new situation also replaces the cache along with the data.
    s = VSituation(MakeAprinfo());
    EXPECT_EQ(VSpeed(160), s.GetPkSpeeds(3050).GetSpeed(0));
}

TEST_F(SituationQueries, KilometreQueriesOfTheDeviationModel)
{
    VAprinfo a = MakeAprinfo();
    VAprinfoLineClassRecord fast;
    fast.base = 500;
    fast.end = 1500;
    fast.value_line_class = 3;
    VAprinfoLineClassRecord slow = fast;
    slow.base = 1500;
    slow.end = 2500;
    slow.value_line_class = 2;
    VAprinfoLineClassRecord none = fast;
    none.value_line_class = 0;
    // Class 3 over 500 to 1500, class 2 over 1500 to 2500, and a class 0 record over 500 to 1500.
    a.lineClassList.Add(fast);
    a.lineClassList.Add(slow);
    a.lineClassList.Add(none);
    const VSituation situation(a);
    const VTrackSituation& asked = situation;
    // Over 1000 to 2000, classes 3 and 2 meet, and the test expects the lower nonzero one, 2. The
    // class 0 record does not pull it down.
    EXPECT_EQ(asked.GetLineClass(1000, 2000), 2);
    // Over 0 to 900, class 3 and class 0 overlap and 3 answers, so class 0 records are passed
    // over.
    EXPECT_EQ(asked.GetLineClass(0, 900), 3);
    // Where no class record lies, the class is 0.
    EXPECT_EQ(asked.GetLineClass(3000, 4000), 0);
    EXPECT_TRUE(asked.IsFirstKm(5));
    EXPECT_TRUE(asked.IsLastKm(10));
    EXPECT_FALSE(asked.IsLastKm(9));
    EXPECT_TRUE(asked.HasAprinfo());
    EXPECT_FALSE(asked.FindExclusion(1500));
    EXPECT_EQ(asked.GetKm(7).base, 1000);
}

}  // namespace situation_queries_test
