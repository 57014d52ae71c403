/*
 * Checks that the range selections of VSituation return every record that overlaps the range with
 * its own ends, not cut to the range. Each test builds a situation inside a SituationScope and
 * compares the (base, end) pairs of the result with a literal list. Ends keeps the order of the
 * records it is given, so each expected list also fixes the order of the selection.
 * WithStationsAndCurves adds stations and one record to each passport curve list, and every one of
 * them reaches past the ranges that are queried.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace selectclip_test {

using namespace situation_testing;

// The selections of passport curves, stations and speed records hand back
// the records that lie against the range whole, not cut to it: a curve, a
// station or a speed band that begins before the range and ends after it
// keeps its own ends.

template <class T>
std::vector<std::pair<double, double>> Ends(const std::vector<T>& records)
{
    // Only the two ends of each record matter here, so any record type with base and end fields
    // can be compared with an EndList literal.
    std::vector<std::pair<double, double>> ends;
    for (const T& r : records)
        ends.emplace_back(r.base, r.end);
    return ends;
}

using EndList = std::vector<std::pair<double, double>>;

// Every added record straddles the ranges queried below, e.g. the plan curve 1800–2300 against the
// query 2000–2100, so clipping would show as changed ends.
VAprinfo WithStationsAndCurves()
{
    VAprinfo a = MakeAprinfo();
    VAprinfoPntRecord station;
    station.isThere = true;
    station.base = 1900;
    station.end = 2100;
    a.pntList.Add(station);
    station.base = 2600;
    station.end = 2700;
    a.pntList.Add(station);

    VAprinfoPlanCurve plan;
    plan.isThere = true;
    plan.base = 1800;
    plan.end = 2300;
    a.crvPassport.curvePlanList.Add(plan);
    VAprinfoLevelCurve level;
    level.isThere = true;
    level.base = 1810;
    level.end = 2290;
    a.crvPassport.curveLevelList.Add(level);
    VAprinfoZLRecord zl;
    zl.base = 1700;
    zl.end = 2400;
    a.crvPassport.zlPlanList.Add(zl);
    a.crvPassport.zlLevelList.Add(zl);
    a.crvPassport.zlRichList.Add(zl);
    VAprinfoIndexRecord thread;
    thread.value = 1;
    thread.base = 1750;
    thread.end = 2350;
    a.crvPassport.threadList.Add(thread);
    return a;
}

TEST(SelectClip, SpeedRecordsComeBackWhole)
{
    SituationScope scope;
    const VSituation s(MakeAprinfo());
    // As the expectations show, the speed list of MakeAprinfo splits at 2000 m: 1500–2500 touches
    // both bands, while 100–200 touches only the first.
    EXPECT_EQ(Ends(s.SelectSpeedRecords(1500, 2500)), (EndList{{0, 2000}, {2000, 5000}}));
    EXPECT_EQ(Ends(s.SelectSpeedRecords(100, 200)), (EndList{{0, 2000}}));
}

TEST(SelectClip, StationsComeBackWhole)
{
    SituationScope scope;
    const VSituation s(WithStationsAndCurves());
    // 2000–2650 cuts into both stations and 1950–2050 lies inside the first one only, yet each
    // station comes back with its full ends.
    EXPECT_EQ(Ends(s.SelectStations(2000, 2650)), (EndList{{1900, 2100}, {2600, 2700}}));
    EXPECT_EQ(Ends(s.SelectStations(1950, 2050)), (EndList{{1900, 2100}}));
}

TEST(SelectClip, PassportCurvesComeBackWhole)
{
    SituationScope scope;
    const VSituation s(WithStationsAndCurves());
    // The range 2000–2100 lies inside every curve record, so each list returns exactly its one
    // record, unclipped.
    const VAprinfoCurveSet set = s.SelectPassportCurves(2000, 2100);
    EXPECT_EQ(Ends(set.curvePlanList.records), (EndList{{1800, 2300}}));
    EXPECT_EQ(Ends(set.curveLevelList.records), (EndList{{1810, 2290}}));
    EXPECT_EQ(Ends(set.zlPlanList.records), (EndList{{1700, 2400}}));
    EXPECT_EQ(Ends(set.zlLevelList.records), (EndList{{1700, 2400}}));
    EXPECT_EQ(Ends(set.zlRichList.records), (EndList{{1700, 2400}}));
    EXPECT_EQ(Ends(set.threadList.records), (EndList{{1750, 2350}}));
}

}  // namespace selectclip_test
