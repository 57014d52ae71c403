/*
 * Checks how VAprinfo::AddDefaults fills absent lists, how missing speeds and divisions are
 * reported, how a change-of-track point rewrites chrouteList, and how warnings reach the message
 * and the log. Way and Km build a way of whole kilometres, and Speed builds speed records.
 * Snapshot turns every list into a name, size, first-record extent and isDefault tuple, so one
 * loop can check all lists and two snapshots can be compared across a call. Each test builds its
 * own VAprinfo; only the warnings test touches shared state, the VLog singleton.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"

namespace aprinfo_defaults_test {

namespace {

// len is the float difference end - base, so Km(1, 1000, 2000) gets len 1000; pk is left as the
// record's default.
VAprinfoKmRecord Km(int km, double base, double end)
{
    VAprinfoKmRecord r;
    r.km = km;
    r.base = base;
    r.end = end;
    r.len = static_cast<float>(end - base);
    return r;
}

// Kilometres of 1000 m numbered from 1, from `begin` to `end`, without pickets.
VAprinfo Way(double begin, double end)
{
    // A kilometre is added for each 1000 m step while b < end, so Way(1000, 3000) gives km 1 over
    // [1000, 2000) and km 2 over [2000, 3000); a span that is not a multiple of 1000 gets a last
    // kilometre running past end, while absCoordEnd stays at end.
    VAprinfo a(1);
    int number = 1;
    for (double b = begin; b < end; b += 1000)
        a.kmList.Add(Km(number++, b, b + 1000));
    a.absCoordBase = begin;
    a.absCoordEnd = end;
    return a;
}

VAprinfoSpeedRecord Speed(double base, double end, int pass)
{
    VAprinfoSpeedRecord r;
    r.base = base;
    r.end = end;
    // A negative pass leaves spd untouched, which the tests use as a record without passenger
    // speed; slot 0 is the one the tests treat as the passenger speed.
    if (pass >= 0)
        r.spd.SetSpeed(0, pass);
    return r;
}

// Name, size, first record's extent and flag of every list AddDefaults may touch.
using ListState = std::tuple<std::string, size_t, double, double, bool>;

template <class T>
ListState State(const std::string& name, const VAprinfoParameter<T>& list)
{
    // The requires-expression is decided at compile time: lists whose records have a base report
    // the first record's extent, others report 0 and 0, and the Size check keeps At(0) off an
    // empty list.
    if constexpr (requires { list.records.front().base; }) {
        if (list.Size() != 0)
            return {name, list.Size(), list.At(0).base, list.At(0).end, list.isDefault};
    }
    return {name, list.Size(), 0, 0, list.isDefault};
}

// Entries come in a fixed order, so two snapshots are equal only if every list kept its size,
// first extent and flag; check sections and both curve sets are appended after the fixed lists.
std::vector<ListState> Snapshot(const VAprinfo& a)
{
    std::vector<ListState> s = {
        State("kmList", a.kmList),
        State("nwidthStraightList", a.nwidthStraightList),
        State("nlevelStraightList", a.nlevelStraightList),
        State("wobLeftList", a.wobLeftList),
        State("wobRightList", a.wobRightList),
        State("pntList", a.pntList),
        State("pchList", a.pchList),
        State("divisionList", a.divisionList),
        State("speedList", a.speedList),
        State("speedExpList", a.speedExpList),
        State("speedProjList", a.speedProjList),
        State("speedTmpList", a.speedTmpList),
        State("spalaList", a.spalaList),
        State("bridgeList", a.bridgeList),
        State("tonnelList", a.tonnelList),
        State("wayCatList", a.wayCatList),
        State("holeList", a.holeList),
        State("switchList", a.switchList),
        State("routeList", a.routeList),
        State("threadStraightList", a.threadStraightList),
        State("chrouteList", a.chrouteList),
        State("repairList", a.repairList),
        State("testrunList", a.testrunList),
        State("railsType", a.railsType),
        State("railsBrace", a.railsBrace),
        State("chamJointList", a.chamJointList),
        State("trafficList", a.trafficList),
        State("wayClassList", a.wayClassList),
        State("subgradeList", a.subgradeList),
        State("insJointList", a.insJointList),
        State("crossingList", a.crossingList),
        State("profList", a.profList),
        State("rfidList", a.rfidList),
        State("gnssList", a.gnssList),
        State("lineClassList", a.lineClassList),
    };
    // Each check-section list is named by its numeric type, so a new type lengthens the snapshot.
    for (const auto& [type, list] : a.checkSections)
        s.push_back(State("checkSections." + std::to_string(type), list));
    // The prefix is a char pointer paired with the set's address; n turns it into a std::string so
    // the list names can be concatenated.
    for (auto [name, set] : {std::pair{"crvPassport.", &a.crvPassport}, {"crvFact.", &a.crvFact}}) {
        const std::string n = name;
        s.push_back(State(n + "curvePlanList", set->curvePlanList));
        s.push_back(State(n + "curveLevelList", set->curveLevelList));
        s.push_back(State(n + "zlLevelList", set->zlLevelList));
        s.push_back(State(n + "zlPlanList", set->zlPlanList));
        s.push_back(State(n + "zlRichList", set->zlRichList));
        s.push_back(State(n + "widthList", set->widthList));
        s.push_back(State(n + "threadList", set->threadList));
    }
    return s;
}

TEST(AprinfoDefaults, WayWithKilometresOnly)
{
    // Two kilometres over [1000, 3000) and nothing else loaded.
    VAprinfo a = Way(1000, 3000);
    a.AddDefaults();

    // One record spanning the way, flagged, in every list that takes a default.
    for (const auto& [name, size, base, end, isDefault] : Snapshot(a)) {
        // The loaded kilometres keep their two records and unset flag; the five label lists stay
        // empty yet flagged; lineClassList is neither filled nor flagged; every other list gets
        // one record over [1000, 3000].
        if (name == "kmList") {
            EXPECT_EQ(size, 2u);
            EXPECT_FALSE(isDefault);
        } else if (name == "insJointList" || name == "crossingList" || name == "profList" || name == "rfidList" ||
                   name == "gnssList") {
            EXPECT_EQ(size, 0u) << name;
            EXPECT_TRUE(isDefault) << name;
        } else if (name == "lineClassList") {
            EXPECT_EQ(size, 0u);
            EXPECT_FALSE(isDefault);
        } else {
            EXPECT_EQ(size, 1u) << name;
            EXPECT_EQ(base, 1000) << name;
            EXPECT_EQ(end, 3000) << name;
            EXPECT_TRUE(isDefault) << name;
        }
    }
    // AddDefaults creates eleven check-section types.
    EXPECT_EQ(a.checkSections.size(), 11u);

    // The defaults' own fields.
    EXPECT_FALSE(a.kmList.At(0).pk.empty());
    EXPECT_EQ(a.nwidthStraightList.At(0).value, 1520);
    EXPECT_EQ(a.nlevelStraightList.At(0).value, 0);
    EXPECT_FALSE(a.wobLeftList.At(0).isThere);
    EXPECT_FALSE(a.pntList.At(0).isThere);
    EXPECT_EQ(a.pntList.At(0).axis, 2000);
    EXPECT_EQ(a.pchList.At(0).pchCode, L"0");
    EXPECT_TRUE(a.divisionList.At(0).IsEmpty());
    EXPECT_TRUE(a.speedList.At(0).spd.empty());
    EXPECT_EQ(a.speedStatus, 0);
    EXPECT_EQ(a.speedTmpList.At(0).reason_full, L"Не определён");
    EXPECT_EQ(a.speedTmpList.At(0).reason_short, L"НО");
    EXPECT_EQ(a.spalaList.At(0).value, 2);
    EXPECT_EQ(a.spalaList.At(0).value_original, 2);
    EXPECT_EQ(a.bridgeList.At(0).value, 0);
    EXPECT_EQ(a.wayCatList.At(0).value, 6);  // no passenger speed
    EXPECT_EQ(a.holeList.At(0).value, 36);
    EXPECT_FALSE(a.switchList.At(0).isThere);
    EXPECT_EQ(a.switchList.At(0).uid, 0xFFFFFFFFu);
    EXPECT_EQ(a.threadStraightList.At(0).value, 1);
    EXPECT_EQ(a.chrouteList.At(0).value, 0);
    EXPECT_FALSE(a.checkSections.at(0).At(0).isThere);
    EXPECT_EQ(a.railsType.At(0).value, 2);
    EXPECT_EQ(a.railsType.At(0).descr, L"р65");
    EXPECT_EQ(a.railsType.At(0).head, 75);
    EXPECT_EQ(a.railsBrace.At(0).value, 1);
    EXPECT_EQ(a.railsBrace.At(0).descr, L"К2");
    EXPECT_EQ(a.wayClassList.At(0).value, 0);
    for (const VAprinfoCurveSet* set : {&a.crvPassport, &a.crvFact}) {
        EXPECT_FALSE(set->curvePlanList.At(0).isThere);
        EXPECT_EQ(set->curvePlanList.At(0).id, -1);
        EXPECT_FALSE(set->curveLevelList.At(0).isThere);
        EXPECT_EQ(set->zlPlanList.At(0).zlType, 0);
        EXPECT_EQ(set->widthList.At(0).width_begin, 1520);
        EXPECT_EQ(set->threadList.At(0).value, 1);
    }
    // Look-ups anywhere in the way find a record.
    EXPECT_EQ(a.GetNormWidthStraight(2999), 1520);
    EXPECT_EQ(a.GetRailType(1000), 2);

    // A second call changes nothing.
    const auto before = Snapshot(a);
    a.AddDefaults();
    EXPECT_EQ(Snapshot(a), before);
}

TEST(AprinfoDefaults, NothingWithoutKilometres)
{
    // No kilometres: AddDefaults returns without touching any list, so even speedList stays empty
    // and unflagged.
    VAprinfo a(1);
    a.absCoordBase = 0;
    a.absCoordEnd = 1000;
    const auto before = Snapshot(a);
    a.AddDefaults();
    EXPECT_EQ(Snapshot(a), before);
    EXPECT_EQ(a.speedList.Size(), 0u);
    EXPECT_FALSE(a.speedList.isDefault);
}

TEST(AprinfoDefaults, WayCategoriesByTopPassengerSpeed)
{
    struct Case {
        int speed;  // -1: no passenger speed
        int category;
    };
    // Categories step down with the top passenger speed: above 200 gives -1, 141..200 gives 0, and
    // so on in 20 m/s-wide steps to 41..60 giving 5; 40 or less, or no passenger speed, gives 6.
    // For example, 140 falls in 121..140 and gets 1.
    const Case cases[] = {{250, -1}, {201, -1}, {200, 0}, {141, 0}, {140, 1}, {121, 1}, {120, 2}, {101, 2},
                          {100, 3},  {81, 3},   {80, 4},  {61, 4},  {60, 5},  {41, 5},  {40, 6},  {-1, 6}};
    for (const auto& c : cases) {
        VAprinfo a = Way(0, 1000);
        a.speedList.Add(Speed(0, 1000, c.speed));
        a.AddDefaults();
        ASSERT_EQ(a.wayCatList.Size(), 1u);
        EXPECT_EQ(a.wayCatList.At(0).value, c.category) << c.speed;
    }

    // One record per track distance, over its range.
    auto distance = [](double b, double e) {
        VAprinfoDistRecord d;
        d.base = b;
        d.end = e;
        d.pchCode = L"7";
        return d;
    };
    // The category is taken per pchList record from the highest passenger speed within its range:
    // on [0, 1000) that is the larger of 80 and first, so 160 gives 0 and 140 gives 1, while
    // [1000, 2000) only has 40 and gets 6.
    for (auto [first, category] : {std::pair{160, 0}, {140, 1}}) {
        VAprinfo a = Way(0, 2000);
        a.pchList.Add(distance(0, 1000));
        a.pchList.Add(distance(1000, 2000));
        a.speedList.Add(Speed(0, 600, 80));
        a.speedList.Add(Speed(600, 1000, first));
        a.speedList.Add(Speed(1000, 2000, 40));
        a.AddDefaults();
        ASSERT_EQ(a.wayCatList.Size(), 2u);
        EXPECT_EQ(a.wayCatList.At(0).base, 0);
        EXPECT_EQ(a.wayCatList.At(0).end, 1000);
        EXPECT_EQ(a.wayCatList.At(0).value, category);
        EXPECT_EQ(a.wayCatList.At(1).base, 1000);
        EXPECT_EQ(a.wayCatList.At(1).value, 6);
        // The derived category list is flagged as a default, while the loaded distances keep an
        // unset flag.
        EXPECT_TRUE(a.wayCatList.isDefault);
        EXPECT_FALSE(a.pchList.isDefault);
    }
}

TEST(AprinfoDefaults, LoadedListsAreLeftAlone)
{
    // Each list loaded here must survive AddDefaults unchanged, however little of the way it
    // covers.
    VAprinfo a = Way(0, 2000);
    VAprinfoRailRecord rail;
    rail.base = 10;
    rail.end = 20;  // however short
    rail.value = 4;
    a.railsType.Add(rail);
    VAprinfoPlanCurve curve;
    curve.isThere = true;
    curve.base = 100;
    curve.end = 400;
    a.crvPassport.curvePlanList.Add(curve);
    a.threadStraightList.Add([] {
        VAprinfoIndexRecord r;
        r.base = 0;
        r.end = 2000;
        r.value = -1;
        return r;
    }());
    // A loaded speedStatus stays as it is, unlike the 0 set when speeds are defaulted.
    a.speedStatus = 2;
    a.speedList.Add(Speed(0, 2000, 120));

    a.AddDefaults();
    ASSERT_EQ(a.railsType.Size(), 1u);
    EXPECT_EQ(a.railsType.At(0).value, 4);
    EXPECT_FALSE(a.railsType.isDefault);
    EXPECT_EQ(a.speedStatus, 2);
    EXPECT_FALSE(a.speedList.isDefault);

    // Plan curves loaded without lines: the set gets the default gauge norm
    // and the straight-track threads; the curves stay as loaded.
    const VAprinfoCurveSet& set = a.crvPassport;
    ASSERT_EQ(set.curvePlanList.Size(), 1u);
    EXPECT_FALSE(set.curvePlanList.isDefault);
    ASSERT_EQ(set.widthList.Size(), 1u);
    // The default gauge norm spans the whole way [0, 2000) with radius 50000 and 1520 at both
    // ends.
    EXPECT_EQ(set.widthList.At(0).Radius, 50000);
    EXPECT_EQ(set.widthList.At(0).width_begin, 1520);
    EXPECT_EQ(set.widthList.At(0).width_end, 1520);
    EXPECT_EQ(set.widthList.At(0).base, 0);
    EXPECT_EQ(set.widthList.At(0).end, 2000);
    EXPECT_TRUE(set.widthList.isDefault);
    ASSERT_EQ(set.threadList.Size(), 1u);
    // The curve set's threads take the loaded straight-track value -1 rather than the default 1.
    EXPECT_EQ(set.threadList.At(0).value, -1);
    EXPECT_FALSE(set.threadList.isDefault);  // copied with the loaded list's flag
}

TEST(AprinfoMissingData, Texts)
{
    // A division without pdCode is the kind GetMissingDataText reports as missing.
    auto division = [](double b, double e, bool withCode) {
        VAprinfoDivisionRecord d;
        d.base = b;
        d.end = e;
        if (withCode)
            d.pdCode = L"5";
        return d;
    };
    struct Case {
        const char* name;
        std::vector<VAprinfoSpeedRecord> speeds;
        std::vector<VAprinfoDivisionRecord> divisions;
        std::wstring text;
    };
    // Kilometres start at 0 on this way, so 1200 prints as 2 км 200 м and 1800.4 as 2 км 800 м;
    // one stretch gets the singular heading, two the plural, and each block ends with an empty
    // line.
    const std::vector<Case> cases = {
        {"one stretch without speeds",
         {Speed(0, 500, -1), Speed(500, 2000, 120)},
         {division(0, 2000, true)},
         L"Отсутствуют скорости по приказу на участке:\n1 км 0 м - 1 км 500 м\n\n"},
        {"two stretches",
         {Speed(0, 500, -1), Speed(500, 1200, 120), Speed(1200, 1800.4, -1), Speed(1800.4, 2000, 80)},
         {division(0, 2000, true)},
         L"Отсутствуют скорости по приказу на участках:\n1 км 0 м - 1 км 500 м\n2 км 200 м - 2 км 800 м\n\n"},
        {"divisions too",
         {Speed(0, 2000, -1)},
         {division(0, 1500, true), division(1500, 2000, false)},
         // The way's end is the start of the next kilometre.
         L"Отсутствуют скорости по приказу на участке:\n1 км 0 м - 3 км 0 м\n\n"
         L"Отсутствуют подразделения на участке:\n2 км 500 м - 3 км 0 м\n\n"},
        {"nothing missing", {Speed(0, 2000, 120)}, {division(0, 2000, true)}, L""},
    };
    for (const auto& c : cases) {
        VAprinfo a = Way(0, 2000);
        for (const auto& s : c.speeds)
            a.speedList.Add(s);
        for (const auto& d : c.divisions)
            a.divisionList.Add(d);
        // Nothing missing yields an empty string rather than a heading.
        EXPECT_EQ(a.GetMissingDataText(VCoordRange(0, 2000)), c.text) << c.name;
    }
}

TEST(AprinfoMissingData, Ranges)
{
    // Records are clipped to [0, 1000); one touching it at a single point is dropped, and adjacent
    // missing records are kept as separate ranges, as {400, 700} and {700, 1000} show.
    VAprinfo a = Way(0, 3000);
    a.speedList.Add(Speed(-500, 0, -1));     // touches the range at one point
    a.speedList.Add(Speed(0, 100, 60));
    a.speedList.Add(Speed(100, 300, -1));    // wholly inside
    a.speedList.Add(Speed(300, 400, 60));
    VAprinfoSpeedRecord sapsan = Speed(400, 700, -1);
    // A speed only in slot 4 still counts as missing, since slot 0 stays unset.
    sapsan.spd.SetSpeed(4, 250);             // no passenger or freight speed: missing
    a.speedList.Add(sapsan);
    a.speedList.Add(Speed(700, 1500, -1));   // overlaps the range's end
    a.speedList.Add(Speed(2000, 2500, -1));  // outside
    using R = std::vector<std::pair<double, double>>;
    R got;
    for (const auto& r : a.GetMissingSpeedRanges(VCoordRange(0, 1000)))
        got.emplace_back(r.begin, r.end);
    EXPECT_EQ(got, (R{{100, 300}, {400, 700}, {700, 1000}}));

    // The empty division [500, 1500) is clipped at the range end to [500, 1000).
    VAprinfoDivisionRecord empty;
    empty.base = 500;
    empty.end = 1500;
    a.divisionList.Add(empty);
    const auto divisions = a.GetMissingDivisionRanges(VCoordRange(0, 1000));
    ASSERT_EQ(divisions.size(), 1u);
    EXPECT_EQ(divisions[0].begin, 500);
    EXPECT_EQ(divisions[0].end, 1000);
}

TEST(AprinfoChangeOfTrack, PointSplitsTheWay)
{
    // Five short loaded records, flagged as defaults, are all replaced by the change-of-track
    // point.
    VAprinfo a(1);
    for (int i = 0; i < 5; ++i) {
        VAprinfoIndexRecord r;
        r.base = i * 10;
        r.end = i * 10 + 10;
        a.chrouteList.Add(r);
    }
    a.chrouteList.isDefault = true;
    // A second call replaces the first split, so no record ends at 700.
    a.SetChangeOfTrackPoint(700);
    a.SetChangeOfTrackPoint(500);
    // The largest finite float value, used as an unbounded end on both sides.
    const double far = 3.4028234663852886e38;
    ASSERT_EQ(a.chrouteList.Size(), 2u);
    EXPECT_EQ(a.chrouteList.At(0).base, -far);
    EXPECT_EQ(a.chrouteList.At(0).end, 500);
    EXPECT_EQ(a.chrouteList.At(0).value, 1);
    EXPECT_EQ(a.chrouteList.At(1).base, 500);
    EXPECT_EQ(a.chrouteList.At(1).end, far);
    EXPECT_EQ(a.chrouteList.At(1).value, -1);
    // Setting the point clears the default flag.
    EXPECT_FALSE(a.chrouteList.isDefault);
    EXPECT_EQ(a.GetChrouteValue(499.9), 1);
    // The point itself belongs to the upper record with value -1, as record ends do elsewhere.
    EXPECT_EQ(a.GetChrouteValue(500), -1);
    EXPECT_EQ(a.GetChrouteValue(-1e30), 1);
}

TEST(AprinfoWarnings, AppendedToTheMessageAndLogged)
{
    VLog& log = VLog::Instance();
    VAprinfo a(1);
    a.message = L"X";
    const size_t before = log.GetCount();
    // An empty warning list returns true and changes neither the message nor the log.
    EXPECT_TRUE(a.AppendWarnings({}, a.message));
    EXPECT_EQ(a.message, L"X");
    EXPECT_EQ(log.GetCount(), before);

    // Each warning is appended with a trailing newline and logged as its own record at level 1;
    // the call returns false yet leaves error unset.
    EXPECT_FALSE(a.AppendWarnings({L"A", L"B"}, a.message));
    EXPECT_EQ(a.message, L"XA\nB\n");
    EXPECT_FALSE(a.error);
    ASSERT_EQ(log.GetCount(), before + 2);
    EXPECT_EQ(log.GetRecord(before).GetText(), L"A");
    EXPECT_EQ(log.GetRecord(before).GetLevel(), 1);
    EXPECT_EQ(log.GetRecord(before + 1).GetText(), L"B");
}

}  // namespace

}  // namespace aprinfo_defaults_test
