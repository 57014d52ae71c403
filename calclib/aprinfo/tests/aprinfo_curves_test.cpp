/*
 * Tests the passport curve side of the a-priori data: radius and circular-part lookups with their
 * errors, zero-line lookups, completion of curve lists with fillers and overlap warnings, and
 * building the level and plan lines. Helpers build curves from (coordinate, value) marks, circular
 * parts and norm records, then flatten parameter lists into tuples so one EXPECT_EQ compares a
 * whole list and prints every row when it fails. Each test fills a VAprinfo or VAprinfoCurveSet,
 * calls a Check, Build or Complete method, and compares the rows or warnings it leaves.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "baselib/exception.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"

namespace aprinfo_curves_test {

namespace {

// (coord, value) of curve marks.
using Marks = std::vector<std::pair<double, float>>;

// Builds a present curve whose id is its base cut to an integer, so a test can expect GetCurveId
// to return the base (curve A at 80 gives 80). Marks become labels in the given order, without
// sorting.
template <class Curve>
Curve MakeCurve(double base, double end, const Marks& marks)
{
    Curve c;
    c.isThere = true;
    c.id = static_cast<int64_t>(base);
    c.base = base;
    c.end = end;
    for (auto [coord, value] : marks) {
        VAprinfoCrvLabel l;
        l.coord = coord;
        l.value = value;
        c.labels.push_back(l);
    }
    return c;
}

// A circular part with gauge width 1520 and no wear unless given; the plan-line tests read these
// back as the width and wear columns of the width rows.
VAprinfoPlanRadius Part(double radius, double width = 1520, double wear = 0)
{
    VAprinfoPlanRadius p;
    p.radius = radius;
    p.width = width;
    p.wear = wear;
    return p;
}

// Orientation defaults to 1; tests pass -1 where they check the orientation's sign, the negative
// Radius in width rows or the thread value.
VAprinfoPlanCurve PlanCurve(double base, double end, const Marks& marks, std::vector<VAprinfoPlanRadius> parts,
                            int orientation = 1)
{
    auto c = MakeCurve<VAprinfoPlanCurve>(base, end, marks);
    c.radius = std::move(parts);
    c.orientation = orientation;
    return c;
}

VAprinfoLevelCurve LevelCurve(double base, double end, const Marks& marks)
{
    return MakeCurve<VAprinfoLevelCurve>(base, end, marks);
}

// A norm record used for the straight-track lists of level, gauge width and threads.
VAprinfoIndexRecord Index(double base, double end, int value)
{
    VAprinfoIndexRecord r;
    r.base = base;
    r.end = end;
    r.value = value;
    return r;
}

// One kilometre per 1000 m, numbered from 1.
VAprinfo Way(double end)
{
    // The count passed is end divided by 1000 and cut to an integer: Way(1000) passes 1 and
    // Way(3000) passes 3.
    return testing_support::MakeWay(1, static_cast<int>(end / 1000));
}

// (base, end, zlType, value_base, value_end)
using ZL = std::tuple<double, double, int, double, double>;

// Zero-line rows in list order; tuples compare exactly, so the expected values must come out bit
// for bit, as the 28 / k values do.
std::vector<ZL> Rows(const VAprinfoParameter<VAprinfoZLRecord>& list)
{
    std::vector<ZL> rows;
    for (const auto& r : list.records)
        rows.emplace_back(r.base, r.end, r.zlType, r.value_base, r.value_end);
    return rows;
}

// (base, end, zlType, Radius, width_begin, width_end, wear_begin, wear_end)
using Width = std::tuple<double, double, int, float, float, float, float, float>;

std::vector<Width> Rows(const VAprinfoParameter<VAprinfoWidthRecord>& list)
{
    std::vector<Width> rows;
    for (const auto& r : list.records)
        rows.emplace_back(r.base, r.end, r.zlType, r.Radius, r.width_begin, r.width_end, r.wear_begin, r.wear_end);
    return rows;
}

using Span = std::tuple<double, double, int>;

// Records with a value field, such as threads, give that value; curves have none, so a loaded
// curve gives 1 and a filler 0.
template <class T>
std::vector<Span> Spans(const VAprinfoParameter<T>& list)
{
    std::vector<Span> rows;
    for (const auto& r : list.records) {
        if constexpr (requires { r.value; })
            rows.emplace_back(r.base, r.end, r.value);
        else
            rows.emplace_back(r.base, r.end, r.isThere ? 1 : 0);
    }
    return rows;
}

// Passport curves: A with one circular part, B with two, C lacking its second.
VAprinfo PassportCurves()
{
    VAprinfo a = Way(3000);
    auto& list = a.crvPassport.curvePlanList;
    // Curve A's marks start at 100 while its record starts at 80, so 90 lies in the record before
    // the first mark; its orientation is -1.
    list.Add(PlanCurve(80, 420, {{100, 0}, {150, 30}, {350, 30}, {400, 0}}, {Part(600)}, -1));
    list.Add(PlanCurve(1000, 1450, {{1000, 0}, {1050, 20}, {1200, 20}, {1250, 35}, {1400, 35}, {1450, 0}},
                       {Part(800), Part(500)}));
    list.Add(PlanCurve(2000, 2450, {{2000, 0}, {2050, 20}, {2200, 20}, {2250, 35}, {2400, 35}, {2450, 0}},
                       {Part(700)}));
    return a;
}

TEST(AprinfoCurves, PassportRadius)
{
    const VAprinfo a = PassportCurves();
    struct Case {
        double x;
        float radius;
    };
    // Off curves and where C lacks its second part the lookup gives 50000, the same value in both
    // cases.
    const Case cases[] = {
        {120, 600},     // entry transition: its circular part
        {150, 600},     // a mark belongs to the lower element first
        {200, 600},     // circular part
        {380, 600},     // exit transition
        {90, 50000},    // in the curve record, before the first mark
        {500, 50000},   // no curve
        {1025, 800},    // entry of B
        {1100, 800},    // first circular part
        {1225, 500},    // inner transition: the smaller radius
        {1300, 500},    // second circular part
        {1425, 500},    // exit: the last part
        // C lacks its second part: absent, never an out-of-range access.
        {2025, 700},
        {2100, 700},
        {2225, 700},
        {2300, 50000},
        {2425, 50000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.GetPassportRadius(c.x), c.radius) << c.x;

    // Ids come from MakeCurve (A's base 80); off any curve id, orientation and opposite
    // orientation are 0, and B counts its two parts.
    EXPECT_EQ(a.GetCurveId(200), 80);
    EXPECT_EQ(a.GetCurveId(500), 0);
    EXPECT_EQ(a.GetCurveOrientation(200), -1);
    EXPECT_EQ(a.GetOppositeCurveOrientation(200), 1);
    EXPECT_EQ(a.GetCurveOrientation(500), 0);
    EXPECT_EQ(a.GetOppositeCurveOrientation(500), 0);
    EXPECT_EQ(a.GetCurveRadiusCount(1100), 2u);
    EXPECT_EQ(a.GetCurveRadiusCount(500), 0u);
}

TEST(AprinfoCurves, CircularPartAndItsErrors)
{
    VAprinfo a = PassportCurves();
    // A filler (not present) between A and B, re-sorted into place, so 500 lies inside a record
    // that is absent: the error must be the no-curve one, while 5000, beyond the three kilometres,
    // gets the out-of-direction one.
    auto filler = PlanCurve(420, 1000, {}, {});
    filler.isThere = false;
    a.crvPassport.curvePlanList.Add(filler);
    a.crvPassport.curvePlanList.SortByCoord();

    EXPECT_EQ(a.GetCircularPart(150).radius, 600);
    EXPECT_EQ(a.GetCircularPart(350).radius, 600);
    EXPECT_EQ(a.GetCircularPart(1300).radius, 500);
    EXPECT_EQ(a.GetCircularPart(2100).radius, 700);

    struct Case {
        double x;
        const wchar_t* details;
    };
    const Case cases[] = {
        {5000, L"Точка за пределами направления"},
        {500, L"В выбранной точке отсутствует кривая"},
        {120, L"Выбранная точка не лежит на круговой кривой"},
        {1225, L"Выбранная точка не лежит на круговой кривой"},
        {2300, L"Выбранная точка не лежит на круговой кривой"},  // the missing part
    };
    // Every error must be a VSimpleException with one shared description and a detail telling the
    // cases apart; any other exception type escapes the catch and fails the test.
    for (const auto& c : cases) {
        try {
            a.GetCircularPart(c.x);
            ADD_FAILURE() << "no exception at " << c.x;
        } catch (const VSimpleException& e) {
            EXPECT_EQ(e.GetDescription(), L"Ошибка Aprinfo") << c.x;
            EXPECT_EQ(e.GetDetails(), c.details) << c.x;
        }
    }
}

TEST(AprinfoCurves, ZeroLineLookUps)
{
    VAprinfo a(1);
    auto zl = [](double b, double e, int type, double vb, double ve) {
        VAprinfoZLRecord r;
        r.base = b;
        r.end = e;
        r.zlType = type;
        r.value_base = vb;
        r.value_end = ve;
        return r;
    };
    // Level values: 0 on 0-100, ramp 0 to 60 on 100-200, 60 on 200-300, ramp 60 to 40 on 300-400.
    // The cases show types 2, 3 and 4 count as on a curve, and values interpolate linearly: 150
    // gives 30, 350 gives 50.
    auto& level = a.crvPassport.zlLevelList;
    level.Add(zl(0, 100, 1, 0, 0));
    level.Add(zl(100, 200, 2, 0, 60));
    level.Add(zl(200, 300, 3, 60, 60));
    level.Add(zl(300, 400, 4, 60, 40));
    level.Add(zl(400, 500, 0, 0, 0));
    a.crvPassport.zlPlanList.Add(zl(0, 500, 3, 10, 10));

    struct Case {
        double x;
        int type;
        bool onCurve;
        float value;
    };
    const Case cases[] = {{50, 1, false, 0},    {150, 2, true, 30},  {250, 3, true, 60},
                          {350, 4, true, 50},   {450, 0, false, 0},  {600, 0, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(a.GetZLLevelType(c.x), c.type) << c.x;
        EXPECT_EQ(a.IsOnPassportCurve(c.x), c.onCurve) << c.x;
        EXPECT_FLOAT_EQ(a.GetZLValue(c.x), c.value) << c.x;
    }
    // The plan type comes from its own list; 500 is the end of its only record and gives 0, so the
    // end is not inside the record.
    EXPECT_EQ(a.GetZLPlanType(100), 3);
    EXPECT_EQ(a.GetZLPlanType(500), 0);
}

TEST(AprinfoCurves, PresentPlanCurves)
{
    VAprinfo a = PassportCurves();
    EXPECT_EQ(a.crvPassport.GetPlanCurveCount(), 3u);
    // Extent is the last end minus the first base, 2450 - 80 = 2370. Completion over 0-3000 adds
    // four fillers (0-80, 420-1000, 1450-2000, 2450-3000), yet count and extent still ignore them.
    EXPECT_EQ(a.crvPassport.GetPlanCurveExtent(), 2450 - 80);
    a.crvPassport.CompletePlanCurves(0, 3000);
    EXPECT_EQ(a.crvPassport.curvePlanList.Size(), 7u);
    EXPECT_EQ(a.crvPassport.GetPlanCurveCount(), 3u);
    EXPECT_EQ(a.crvPassport.GetPlanCurveExtent(), 2450 - 80);

    VAprinfoCurveSet empty;
    EXPECT_EQ(empty.GetPlanCurveCount(), 0u);
    EXPECT_EQ(empty.GetPlanCurveExtent(), 0);
    empty.CompletePlanCurves(0, 1000);
    EXPECT_EQ(empty.GetPlanCurveCount(), 0u);
    EXPECT_EQ(empty.GetPlanCurveExtent(), 0);
}

TEST(AprinfoCurves, CompletionFillsGapsAndReportsOverlaps)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> curves;
        std::vector<Span> expected;  // value 1: a loaded curve, 0: a filler
        std::vector<std::wstring> warnings;
    };
    // Overlapping curves stay as loaded with no filler between them, and the warning spans the
    // later base to the earlier end. Coordinates in warnings are printed with six significant
    // digits, so 1234500 becomes 1.2345e+06 and 1234567.5 becomes 1.23457e+06.
    const std::vector<Case> cases = {
        {"two curves",
         {{100, 200}, {300, 400}},
         {{0, 100, 0}, {100, 200, 1}, {200, 300, 0}, {300, 400, 1}, {400, 1000, 0}},
         {}},
        {"overlap",
         {{100, 250}, {200, 400}},
         {{0, 100, 0}, {100, 250, 1}, {200, 400, 1}, {400, 1000, 0}},
         {L"Перекрывающиеся кривые на уровне на участке 200 - 250"}},
        {"touching curves get a filler of zero length",
         {{0, 200}, {200, 1000}},
         {{0, 200, 1}, {200, 200, 0}, {200, 1000, 1}},
         {}},
        {"empty list", {}, {{0, 1000, 0}}, {}},
        {"large coordinates in exponent form",
         {{1234000, 1234567.5}, {1234500, 1235000}},
         {{0, 1234000, 0}, {1234000, 1234567.5, 1}, {1234500, 1235000, 1}},
         {L"Перекрывающиеся кривые на уровне на участке 1.2345e+06 - 1.23457e+06"}},
    };
    for (const auto& c : cases) {
        VAprinfoCurveSet set;
        for (auto [b, e] : c.curves)
            set.curveLevelList.Add(LevelCurve(b, e, {}));
        // Set before completion so the check below shows completion clears it.
        set.curveLevelList.isDefault = true;
        EXPECT_EQ(set.CompleteLevelCurves(0, 1000), c.warnings) << c.name;
        EXPECT_EQ(Spans(set.curveLevelList), c.expected) << c.name;
        EXPECT_FALSE(set.curveLevelList.isDefault) << c.name;
        // Fillers carry id -1 and no labels.
        for (const auto& curve : set.curveLevelList.records) {
            if (!curve.isThere) {
                EXPECT_EQ(curve.id, -1);
                EXPECT_TRUE(curve.labels.empty());
            }
        }
    }

    // A list in any order is completed as the sorted one.
    VAprinfoCurveSet unsorted, sorted;
    for (auto [b, e] : {std::pair{300.0, 500.0}, {100.0, 200.0}, {450.0, 600.0}})
        unsorted.curvePlanList.Add(PlanCurve(b, e, {}, {}));
    for (auto [b, e] : {std::pair{100.0, 200.0}, {300.0, 500.0}, {450.0, 600.0}})
        sorted.curvePlanList.Add(PlanCurve(b, e, {}, {}));
    const std::vector<std::wstring> overlap{L"Перекрывающиеся кривые на плане на участке 450 - 500"};
    EXPECT_EQ(unsorted.CompletePlanCurves(0, 1000), overlap);
    EXPECT_EQ(sorted.CompletePlanCurves(0, 1000), overlap);
    const std::vector<Span> completed{{0, 100, 0}, {100, 200, 1}, {200, 300, 0},
                                      {300, 500, 1}, {450, 600, 1}, {600, 1000, 0}};
    EXPECT_EQ(Spans(unsorted.curvePlanList), completed);
    EXPECT_EQ(Spans(sorted.curvePlanList), completed);

    VAprinfoCurveSet overlapping;
    overlapping.curvePlanList.Add(PlanCurve(100, 250, {}, {}));
    overlapping.curvePlanList.Add(PlanCurve(200, 400, {}, {}));
    EXPECT_EQ(overlapping.CompletePlanCurves(0, 1000),
              std::vector<std::wstring>{L"Перекрывающиеся кривые на плане на участке 200 - 250"});
}

TEST(AprinfoCurves, PlanCurveLackingCircularPartsIsReported)
{
    VAprinfoCurveSet set;
    // The first curve's one circular span matches its one part and is not reported; the second has
    // two circular spans but one part, and the third has no circular span and no part, yet both
    // are reported.
    set.curvePlanList.Add(PlanCurve(100, 400, {{100, 0}, {150, 30}, {350, 30}, {400, 0}}, {Part(600)}));
    set.curvePlanList.Add(
        PlanCurve(500, 950, {{500, 0}, {550, 20}, {700, 20}, {750, 35}, {900, 35}, {950, 0}}, {Part(700)}));
    set.curvePlanList.Add(PlanCurve(960, 990, {{960, 0}, {990, 0}}, {}));
    EXPECT_EQ(set.CompletePlanCurves(0, 1000),
              (std::vector<std::wstring>{L"Недостаточно круговых участков у кривой на плане на участке 500 - 950",
                                         L"Недостаточно круговых участков у кривой на плане на участке 960 - 990"}));
}

TEST(AprinfoCurves, LevelLine)
{
    VAprinfo a = Way(1000);
    auto& set = a.crvPassport;
    set.curveLevelList.Add(LevelCurve(100, 400, {{100, 0}, {150, 60}, {350, 60}, {400, 0}}));

    // Without straight-track norms the straights are 0.
    EXPECT_TRUE(set.CheckLevel(0, 1000, a).empty());
    // Each element of the curve becomes its own row: straight type 1, transitions type 2 ramping
    // between the marks' values, circular type 3 at 60.
    EXPECT_EQ(Rows(set.zlLevelList), (std::vector<ZL>{{0, 100, 1, 0, 0},
                                                      {100, 150, 2, 0, 60},
                                                      {150, 350, 3, 60, 60},
                                                      {350, 400, 2, 60, 0},
                                                      {400, 1000, 1, 0, 0}}));

    // The norm at the outer marks ends the transitions; a hole in the norms
    // gets a straight ramp between its neighbours.
    a.nlevelStraightList.Add(Index(0, 50, 5));
    a.nlevelStraightList.Add(Index(60, 1000, 7));
    set.BuildLevelLine(0, 1000, a);
    EXPECT_EQ(Rows(set.zlLevelList), (std::vector<ZL>{{0, 50, 1, 5, 5},
                                                      {50, 60, 1, 5, 7},
                                                      {60, 100, 1, 7, 7},
                                                      {100, 150, 2, 7, 60},
                                                      {150, 350, 3, 60, 60},
                                                      {350, 400, 2, 60, 7},
                                                      {400, 1000, 1, 7, 7}}));

    // A range cutting the curve moves the ends along the element.
    set.BuildLevelLine(120, 380, a);
    const auto cut = Rows(set.zlLevelList);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(std::get<0>(cut[0]), 120);
    EXPECT_DOUBLE_EQ(std::get<3>(cut[0]), 7 + 53.0 * 20 / 50);
    EXPECT_EQ(std::get<1>(cut[2]), 380);
    EXPECT_DOUBLE_EQ(std::get<4>(cut[2]), 60 - 53.0 * 30 / 50);

    // No curve: one undetermined record, or the norms as undetermined steps.
    VAprinfo plain = Way(1000);
    plain.crvPassport.BuildLevelLine(0, 1000, plain);
    EXPECT_EQ(Rows(plain.crvPassport.zlLevelList), (std::vector<ZL>{{0, 1000, 0, 0, 0}}));
    plain.nlevelStraightList.Add(Index(0, 1000, 4));
    plain.crvPassport.BuildLevelLine(200, 800, plain);
    EXPECT_EQ(Rows(plain.crvPassport.zlLevelList), (std::vector<ZL>{{200, 800, 0, 4, 4}}));
}

TEST(AprinfoCurves, LevelLineOverlapsMeetInTheMiddle)
{
    VAprinfo a = Way(2000);
    auto& set = a.crvPassport;
    set.curveLevelList.Add(LevelCurve(100, 400, {{100, 0}, {150, 60}, {350, 60}, {400, 0}}));
    set.curveLevelList.Add(LevelCurve(390, 1650, {{390, 0}, {440, 40}, {1600, 40}, {1650, 0}}));
    // Two warnings: completion names the overlap 390-400 in coordinates, the line names it in
    // kilometres and metres with a trailing newline. The first curve's exit (350-400) and the
    // second's entry (390-440) are both cut at the middle, 395.
    const auto warnings = set.CheckLevel(0, 2000, a);
    EXPECT_EQ(warnings, (std::vector<std::wstring>{
                            L"Перекрывающиеся кривые на уровне на участке 390 - 400",
                            L"Перекрывающиеся элементы паспортной линии на уровне в районе 1 км 390 м - 1 км 400 м\n"}));
    bool exitFound = false, entryFound = false;
    for (const auto& r : set.zlLevelList.records) {
        exitFound = exitFound || (r.base == 350 && r.end == 395);
        entryFound = entryFound || (r.base == 395 && r.end == 440);
    }
    EXPECT_TRUE(exitFound);
    EXPECT_TRUE(entryFound);
}

TEST(AprinfoCurves, PlanLine)
{
    VAprinfo a = Way(1000);
    auto& set = a.crvPassport;
    set.curvePlanList.Add(PlanCurve(100, 400, {{100, 0}, {150, 28}, {350, 28}, {400, 0}}, {Part(600, 1530, 8)}, -1));
    EXPECT_TRUE(set.CheckPlan(0, 1000, a).empty());

    EXPECT_EQ(Rows(set.zlPlanList), (std::vector<ZL>{{0, 100, 1, 0, 0},
                                                     {100, 150, 2, 0, 28},
                                                     {150, 350, 3, 28, 28},
                                                     {350, 400, 2, 28, 0},
                                                     {400, 1000, 1, 0, 0}}));
    // The rich line repeats the plan line with every curve value divided by k.
    const double k = 1.4017381553125878;
    EXPECT_EQ(Rows(set.zlRichList), (std::vector<ZL>{{0, 100, 1, 0, 0},
                                                     {100, 150, 2, 0, 28 / k},
                                                     {150, 350, 3, 28 / k, 28 / k},
                                                     {350, 400, 2, 28 / k, 0},
                                                     {400, 1000, 1, 0, 0}}));
    // With orientation -1 the circular row carries Radius -600; the gauge ramps from 1520 to the
    // part's 1530 over the transitions, and wear 8 covers the whole curve but not the straights.
    EXPECT_EQ(Rows(set.widthList), (std::vector<Width>{{0, 100, 1, 0, 1520, 1520, 0, 0},
                                                       {100, 150, 2, 0, 1520, 1530, 8, 8},
                                                       {150, 350, 3, -600, 1530, 1530, 8, 8},
                                                       {350, 400, 2, 0, 1530, 1520, 8, 8},
                                                       {400, 1000, 1, 0, 1520, 1520, 0, 0}}));
    // Without thread norms, three records of value 1: before, over and after the curve.
    EXPECT_EQ(Spans(set.threadList), (std::vector<Span>{{0, 100, 1}, {100, 400, 1}, {400, 1000, 1}}));
    EXPECT_FALSE(set.widthList.isDefault);
    EXPECT_FALSE(set.threadList.isDefault);

    // Straight-track norms: gauge as a step line, threads as selected.
    a.nwidthStraightList.Add(Index(0, 50, 1520));
    a.nwidthStraightList.Add(Index(50, 1000, 1530));
    a.threadStraightList.Add(Index(0, 50, -1));
    a.threadStraightList.Add(Index(50, 1000, 1));
    set.BuildPlanLine(0, 1000, a);
    const auto widths = Rows(set.widthList);
    // The 50 m steps before the curve are too short for points of their own:
    // one ramp from 0 to 100.
    EXPECT_EQ(widths, (std::vector<Width>{{0, 100, 1, 0, 1520, 1530, 0, 0},
                                          {100, 150, 2, 0, 1530, 1530, 8, 8},
                                          {150, 350, 3, -600, 1530, 1530, 8, 8},
                                          {350, 400, 2, 0, 1530, 1530, 8, 8},
                                          {400, 1000, 1, 0, 1530, 1530, 0, 0}}));
    // Thread norms are copied as given on the straight before the curve, while the curve's own
    // record keeps 1.
    EXPECT_EQ(Spans(set.threadList), (std::vector<Span>{{0, 50, -1}, {50, 100, 1}, {100, 400, 1}, {400, 1000, 1}}));
}

TEST(AprinfoCurves, PlanLineInnerTransitionsAndMissingParts)
{
    VAprinfo a = Way(1000);
    auto& set = a.crvPassport;
    set.curvePlanList.Add(PlanCurve(
        100, 550, {{100, 0}, {150, 20}, {300, 20}, {350, 35}, {500, 35}, {550, 0}},
        {Part(800, 1525, 4), Part(500, 1535, 9)}, 1));
    set.curvePlanList.Add(PlanCurve(
        600, 950, {{600, 0}, {650, 20}, {700, 20}, {750, 35}, {900, 35}, {950, 0}}, {Part(700, 1530, 6)}, -1));
    std::vector<std::wstring> warnings;
    // The second curve lacks its second part; the build must finish without throwing and report
    // only that curve.
    ASSERT_NO_THROW(warnings = set.CheckPlan(0, 1000, a));
    EXPECT_EQ(warnings, std::vector<std::wstring>{
                            L"Недостаточно круговых участков у кривой на плане на участке 600 - 950"});

    std::vector<Width> curveWidths;
    for (const auto& w : Rows(set.widthList))
        if (std::get<2>(w) != 1)
            curveWidths.push_back(w);
    // With orientation 1 the Radius is positive (800, 500); the inner transition is type 4 between
    // the two parts' widths.
    EXPECT_EQ(curveWidths, (std::vector<Width>{
                               {100, 150, 2, 0, 1520, 1525, 4, 4},
                               {150, 300, 3, 800, 1525, 1525, 4, 4},
                               {300, 350, 4, 0, 1525, 1535, 9, 9},  // wear of the sharper part
                               {350, 500, 3, 500, 1535, 1535, 9, 9},
                               {500, 550, 2, 0, 1535, 1520, 9, 9},
                               // The second curve lacks its second part: absent.
                               {600, 650, 2, 0, 1520, 1530, 6, 6},
                               {650, 700, 3, -700, 1530, 1530, 6, 6},
                               {700, 750, 4, 0, 1530, 1520, 6, 6},
                               {750, 900, 3, -50000, 1520, 1520, 0, 0},
                               {900, 950, 2, 0, 1520, 1520, 0, 0},
                           }));
    // The curve of orientation 1 gets thread -1 over its whole record, the one of orientation -1
    // gets 1, and the straights get 1.
    EXPECT_EQ(Spans(set.threadList),
              (std::vector<Span>{{0, 100, 1}, {100, 550, -1}, {550, 600, 1}, {600, 950, 1}, {950, 1000, 1}}));
}

TEST(AprinfoCurves, PlanLineWithoutCurvesIsDefault)
{
    VAprinfo a = Way(1000);
    auto& set = a.crvPassport;
    EXPECT_TRUE(set.CheckPlan(0, 1000, a).empty());
    // Completion leaves one filler over the range, every line is one type-0 record with width 1520
    // and thread 1, and unlike PlanLine the width and thread lists stay default.
    EXPECT_EQ(Spans(set.curvePlanList), (std::vector<Span>{{0, 1000, 0}}));
    EXPECT_EQ(Rows(set.zlPlanList), (std::vector<ZL>{{0, 1000, 0, 0, 0}}));
    EXPECT_EQ(Rows(set.zlRichList), (std::vector<ZL>{{0, 1000, 0, 0, 0}}));
    EXPECT_EQ(Rows(set.widthList), (std::vector<Width>{{0, 1000, 0, 0, 1520, 1520, 0, 0}}));
    EXPECT_EQ(Spans(set.threadList), (std::vector<Span>{{0, 1000, 1}}));
    EXPECT_TRUE(set.widthList.isDefault);
    EXPECT_TRUE(set.threadList.isDefault);
}

TEST(AprinfoCurves, PlanLineOverlapsAreReported)
{
    VAprinfo a = Way(2000);
    auto& set = a.crvPassport;
    set.curvePlanList.Add(PlanCurve(100, 400, {{100, 0}, {150, 30}, {350, 30}, {400, 0}}, {Part(600)}));
    set.curvePlanList.Add(PlanCurve(380, 900, {{380, 0}, {430, 30}, {850, 30}, {900, 0}}, {Part(900)}));
    // Called without CheckPlan, so only the line's warning comes back, naming 380-400 in
    // kilometres and metres.
    const auto warnings = set.BuildPlanLine(0, 2000, a);
    EXPECT_EQ(warnings, std::vector<std::wstring>{
                            L"Перекрывающиеся элементы паспортной линии на плане в районе 1 км 380 м - 1 км 400 м\n"});
    // The plan zero line meets in the middle; the others keep the overlap.
    bool planRepaired = false, richKept = false;
    // The plan zero line cuts the first curve's exit at 390, the middle of 380-400, while the rich
    // line keeps it running to 400.
    for (const auto& r : set.zlPlanList.records)
        planRepaired = planRepaired || (r.base == 350 && r.end == 390);
    for (const auto& r : set.zlRichList.records)
        richKept = richKept || (r.base == 350 && r.end == 400);
    EXPECT_TRUE(planRepaired);
    EXPECT_TRUE(richKept);
}

}  // namespace

}  // namespace aprinfo_curves_test
