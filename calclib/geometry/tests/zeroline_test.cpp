/*
 * Tests VZeroLine, a piecewise-linear line through break points that answers a constant outside
 * them, and, after AddSentinels, carries extra zero points at -DBL_MAX and DBL_MAX. The helpers
 * build curve records from marks, wrap inner points in sentinels and compare point lists exactly.
 * Queries are checked row by row against traced values for one curve, element kinds, interval
 * scans, record-built lines, repositories, splitting and tags. Locate remembers where the previous
 * query ended. HalvingLocation therefore recomputes each place from scratch, so that answers can
 * be checked against every order of queries and against copies that have answered nothing before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <limits>
#include <string>
#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"

namespace zeroline_test {

namespace {

// Builds a curve record whose labels carry one mark each; the value is narrowed to float, which is
// why later expectations widen 70.0f back to double before dividing.
template <class Curve>
Curve MakeCurve(const std::vector<point_t>& marks, bool present = true)
{
    Curve curve;
    curve.isThere = present;
    for (const point_t& m : marks) {
        VAprinfoCrvLabel label;
        label.coord = m.x;
        label.value = static_cast<float>(m.y);
        curve.labels.push_back(label);
    }
    return curve;
}

// The expectations of the record-built lines show the sentinels as {-DBL_MAX, 0} and {DBL_MAX, 0},
// so break point indices on such a line start at 1 for the first inner point.
VZeroLine SentinelLine(const VPointList& inner)
{
    VZeroLine line(inner);
    line.AddSentinels();
    return line;
}

// The size check is an ASSERT, so a length mismatch stops here before the loop indexes past the
// shorter list; coordinates and values are compared exactly, not approximately.
void ExpectPoints(const VPointList& actual, const VPointList& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
    }
}

// A default line holds only the two sentinels: CountBreakPoints over the whole closed range sees
// both, while HasBreakPoints still reports false, so it does not count them.
TEST(ZeroLine, SentinelsOnly)
{
    const VZeroLine line;
    EXPECT_FALSE(line.HasBreakPoints());
    EXPECT_EQ(line.GetKind(), 2);
    ASSERT_TRUE(line.GetTraits());
    EXPECT_EQ(line.GetTraits()->GetMaxSlope(), 50.0);
    for (double x : {-1e300, -5.0, 0.0, 123.4, 1e300}) {
        EXPECT_EQ(line.GetValue(x), 0) << x;
        EXPECT_EQ(line.GetSign(x), 0) << x;
        EXPECT_EQ(line.GetElementKind(x), 1) << x;
    }
    EXPECT_TRUE(line.SplitIntoCurves().empty());
    EXPECT_EQ(line.CountBreakPoints(VInterval(-DBL_MAX, DBL_MAX, true, true)), 2);
}

// A curve 0 at 100 m, 60 at 150 m, 60 at 400 m, 0 at 450 m.
TEST(ZeroLine, QueriesOfOneCurve)
{
    // With sentinels the line has six points; the segment below 100 m runs from -DBL_MAX, and the
    // one above 450 m runs to DBL_MAX.
    const VZeroLine line = SentinelLine({{100, 0}, {150, 60}, {400, 60}, {450, 0}});
    ASSERT_TRUE(line.HasBreakPoints());
    struct Row {
        double x;
        double value;
        int sign;
        int kind;
        double maxAbs;
        double minAbs;
        double from;
        double to;
    };
    // Worked value: at 125 m the segment rises from 0 at 100 m to 60 at 150 m, so the slope is 60
    // / 50 = 1.2 and the value is 1.2 * 25 = 30.
    const std::vector<Row> rows = {
        {125, 30, 1, 2, 60, 0, 100, 150},
        {150, 60, 1, 2, 60, 0, 100, 150},  // a break point ends its segment
        {300, 60, 1, 3, 60, 60, 150, 400},
        {425, 30, 1, 2, 60, 0, 400, 450},
        {500, 0, 0, 1, 0, 0, 450, DBL_MAX},
        {50, 0, 0, 1, 0, 0, -DBL_MAX, 100},
    };
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(line.GetValue(r.x), r.value) << r.x;
        EXPECT_EQ(line.GetSign(r.x), r.sign) << r.x;
        EXPECT_EQ(line.GetElementKind(r.x), r.kind) << r.x;
        EXPECT_EQ(line.GetMaxAbsValue(r.x), r.maxAbs) << r.x;
        EXPECT_EQ(line.GetMinAbsValue(r.x), r.minAbs) << r.x;
        const VInterval range = line.GetSegmentRange(r.x);
        EXPECT_EQ(range.begin, r.from) << r.x;
        EXPECT_EQ(range.end, r.to) << r.x;
        EXPECT_TRUE(range.beginClosed && range.endClosed) << r.x;
        EXPECT_EQ(line.GetSegmentLength(r.x), r.to - r.from) << r.x;
        EXPECT_DOUBLE_EQ(line.GetSegmentLine(r.x).GetY(r.x), r.value) << r.x;
    }
    // Index 0 is the sentinel, so 150 m is point 2, and a query exactly on it reports that point
    // as the right end of segment 1..2.
    const VZeroLineLocation at = line.Locate(150);
    EXPECT_TRUE(at.located);
    EXPECT_EQ(at.left, 1u);
    EXPECT_EQ(at.right, 2u);
    EXPECT_EQ(line.GetMaxAbsPoint(125).x, 150);
    EXPECT_EQ(line.GetMaxAbsPoint(425).x, 400);
    // At 300 m both ends of the segment hold 60.
    EXPECT_EQ(line.GetMaxAbsPoint(300).x, 150);  // a tie gives the left point
    EXPECT_DOUBLE_EQ(line.GetSegmentLine(125).GetSlope(), 1.2);
}

TEST(ZeroLine, ElementKinds)
{
    // Two parts 60 and 40 joined by a transition; then a curve from exactly 1
    // and one at -1.
    const VZeroLine line = SentinelLine({{0, 0},
                                         {50, 60},
                                         {100, 60},
                                         {120, 40},
                                         {200, 40},
                                         {250, 1},
                                         {300, 1},
                                         {350, 30},
                                         {400, 30},
                                         {450, -1},
                                         {500, -1}});
    // Traced kinds: 110 m lies between 60 and 40 (kind 4); 150 m lies on flat 40 (kind 3); 225 m
    // falls to 1 (kind 2); a flat run at 1 or at -1 gives kind 1, as the flat zero before 0 m
    // does; 1000 m lies on the slope from -1 at 500 m up to the sentinel (kind 2).
    const std::vector<std::pair<double, int>> kinds = {{110, 4}, {150, 3}, {225, 2}, {275, 1}, {325, 2},
                                                       {425, 2}, {475, 1}, {1000, 2}, {-50, 1}};
    for (const auto& [x, kind] : kinds)
        EXPECT_EQ(line.GetElementKind(x), kind) << x;
    EXPECT_EQ(line.GetSign(475), -1);
    EXPECT_EQ(line.GetSign(425), 1);  // the left neighbour decides first
}

// Without sentinels the line has no traits, and every query outside 100..450 m answers the
// constant 0, kind 0, length 0 and an open empty range at 0.
TEST(ZeroLine, LineWithoutSentinelsAnswersItsConstant)
{
    const VZeroLine line(VPointList{{100, 0}, {150, 60}, {400, 60}, {450, 0}});
    EXPECT_FALSE(line.GetTraits());
    for (double x : {99.0, 451.0, -1e300}) {
        EXPECT_FALSE(line.Locate(x).located) << x;
        EXPECT_EQ(line.GetValue(x), 0) << x;
        EXPECT_EQ(line.GetSign(x), 0) << x;
        EXPECT_EQ(line.GetElementKind(x), 0) << x;
        EXPECT_EQ(line.GetSegmentLength(x), 0) << x;
        const VInterval range = line.GetSegmentRange(x);
        EXPECT_TRUE(range.begin == 0 && range.end == 0 && !range.beginClosed && !range.endClosed) << x;
        EXPECT_EQ(line.GetMaxAbsPoint(x).y, 0) << x;
    }
    // The first point has no segment ending at it.
    EXPECT_TRUE(line.Locate(100).located);
    // At the first point the value is 0, and one metre on it follows the slope 60 / 50, giving
    // 1.2.
    EXPECT_EQ(line.GetValue(100), 0);
    EXPECT_DOUBLE_EQ(line.GetValue(101), 1.2);

    // An empty line answers every query.
    const VZeroLine empty{VPointList{}};
    // An empty point list still answers every query without locating.
    EXPECT_FALSE(empty.Locate(0).located);
    EXPECT_EQ(empty.GetValue(0), 0);
    EXPECT_EQ(empty.CountBreakPoints(VInterval(-1, 1, true, true)), 0);
    EXPECT_FALSE(empty.HasSignInRange(VInterval(-1, 1, true, true), 0));
    EXPECT_TRUE(empty.SplitIntoCurves().empty());
}

TEST(ZeroLine, NearlyEqualNeighboursAnswerTheConstant)
{
    // The second and third points are adjacent doubles, so the segment ending at the third has
    // next to no length; queries that need its line fall back to the constant, and the line
    // returned is flat at 0 even at 7 m.
    const VZeroLine line(VPointList{{0, 0}, {10, 5}, {std::nextafter(10.0, 20.0), 5}, {20, 0}});
    const double x = std::nextafter(10.0, 20.0);
    EXPECT_EQ(line.GetValue(x), 0);
    EXPECT_EQ(line.GetMaxAbsValue(x), 0);
    EXPECT_EQ(line.GetSegmentLine(x).GetY(7), 0);
    EXPECT_EQ(line.GetElementKind(x), 3);  // kind and sign need no segment
    EXPECT_EQ(line.GetSign(x), 1);
}

// Each record's width_begin becomes a point at its base, and the last record's width_end becomes a
// point at its end. The point at 200 m therefore takes 1524 from the second record, not the first
// record's 1525.
TEST(ZeroLine, WidthRecordLine)
{
    std::vector<VAprinfoWidthRecord> records(2);
    records[0].base = 100;
    records[0].end = 200;
    records[0].width_begin = 1530;
    records[0].width_end = 1525;
    records[0].wear_begin = 8;
    records[1].base = 200;
    records[1].end = 300;
    records[1].width_begin = 1524;
    records[1].width_end = 1522;
    records[1].wear_end = 6;
    const VZeroLine width(records, 1520, &VAprinfoWidthRecord::width_begin, &VAprinfoWidthRecord::width_end);
    ExpectPoints(width.GetBreakPoints(), {{100, 1530}, {200, 1524}, {300, 1522}});
    EXPECT_EQ(width.GetConstant(), 1520);
    EXPECT_EQ(width.GetValue(50), 1520);
    EXPECT_EQ(width.GetValue(350), 1520);
    // Worked value: halfway between 1530 at 100 m and 1524 at 200 m gives (1530 + 1524) / 2 =
    // 1527.
    EXPECT_DOUBLE_EQ(width.GetValue(150), 1527);
    EXPECT_EQ(width.GetMaxAbsValue(50), 1520);
    const VZeroLine wear(records, 0, &VAprinfoWidthRecord::wear_begin, &VAprinfoWidthRecord::wear_end);
    // The wear fields left unset here read as 0, so the point at 200 m is 0, taken from the second
    // record's wear_begin.
    ExpectPoints(wear.GetBreakPoints(), {{100, 8}, {200, 0}, {300, 6}});
    EXPECT_TRUE(VZeroLine(std::vector<VAprinfoWidthRecord>{}, 1520, &VAprinfoWidthRecord::width_begin,
                          &VAprinfoWidthRecord::width_end)
                    .GetBreakPoints()
                    .empty());
}

// The curve marked not present (isThere false) is left out of both the merged break points and the
// repository.
TEST(ZeroLine, FromCurveRecords)
{
    const std::vector<VAprinfoLevelCurve> level = {
        MakeCurve<VAprinfoLevelCurve>({{500, 0}, {550, 80}, {700, 80}, {750, 0}}),
        MakeCurve<VAprinfoLevelCurve>({{900, 0}, {950, 50}, {960, 50}, {990, 0}}, false),
        MakeCurve<VAprinfoLevelCurve>({{100, 0}, {150, -60}, {300, -60}, {350, 0}}),
    };
    // Passing true merges the present curves into the break points, sorted by coordinate and
    // framed by sentinels.
    const VZeroLine direct(level, true);
    ExpectPoints(direct.GetBreakPoints(), {{-DBL_MAX, 0},
                                           {100, 0},
                                           {150, -60},
                                           {300, -60},
                                           {350, 0},
                                           {500, 0},
                                           {550, 80},
                                           {700, 80},
                                           {750, 0},
                                           {DBL_MAX, 0}});
    EXPECT_TRUE(direct.GetMainRepository().empty());
    EXPECT_TRUE(direct.GetTraits());

    // Passing false keeps only the sentinels as break points and stores each present curve in the
    // main repository instead.
    const VZeroLine stored(level, false);
    ExpectPoints(stored.GetBreakPoints(), {{-DBL_MAX, 0}, {DBL_MAX, 0}});
    ASSERT_EQ(stored.GetMainRepository().size(), 2u);
    EXPECT_EQ(stored.GetMainRepository()[0].front().x, 500);  // stored order, not sorted
    EXPECT_EQ(stored.GetMainRepository()[1].front().x, 100);

    // Plan values become versines of the measuring chord.
    const std::vector<VAprinfoPlanCurve> plan = {
        MakeCurve<VAprinfoPlanCurve>({{100, 0}, {150, 70.0f}, {300, 70.0f}, {350, 0}})};
    const VZeroLine planDirect(plan, true);
    EXPECT_EQ(planDirect.GetBreakPoints()[2].y, static_cast<double>(70.0f) / 1.4017381553125878);
    const VZeroLine planStored(plan, false);
    EXPECT_EQ(planStored.GetMainRepository()[0][1].y, static_cast<double>(70.0f) / 1.4017381553125878);

    auto traits = std::make_shared<VZeroLineTraits>();
    // With traits given, the plan curve goes to the main repository and the break points stay at
    // the sentinels.
    const VZeroLine withTraits(plan, traits);
    EXPECT_EQ(withTraits.GetTraits(), traits);
    ExpectPoints(withTraits.GetBreakPoints(), {{-DBL_MAX, 0}, {DBL_MAX, 0}});
    ASSERT_EQ(withTraits.GetMainRepository().size(), 1u);
    EXPECT_TRUE(withTraits.GetAdditionalRepository().empty());

    // With both kinds given, level curves fill the main repository and plan curves the additional
    // one.
    const VZeroLine both(level, plan, traits);
    EXPECT_EQ(both.GetMainRepository().size(), 2u);
    ASSERT_EQ(both.GetAdditionalRepository().size(), 1u);
    EXPECT_EQ(both.GetAdditionalRepository()[0][1].y, static_cast<double>(70.0f) / 1.4017381553125878);
    EXPECT_EQ(both.GetKind(), 2);
}

TEST(ZeroLine, RepositoriesDropNearDuplicates)
{
    VZeroLine line;
    const double x = 100;
    const double next = std::nextafter(x, 200.0);
    // Traced: the second and third points each lie one double above the point before them and are
    // dropped. The fourth lies two doubles below the third and is kept. The exact duplicate {1, 1}
    // in the additional list is dropped too. The empty list still adds an empty entry.
    line.AddToMainRepository({{x, 5}, {next, 5}, {std::nextafter(next, 200.0), 5}, {x, 5}, {120, 0}});
    line.AddToMainRepository({});
    line.AddToAdditionalRepository({{1, 1}, {1, 1}});
    ASSERT_EQ(line.GetMainRepository().size(), 2u);
    // Each point is compared with the one before it in the given list.
    ExpectPoints(line.GetMainRepository()[0], {{x, 5}, {x, 5}, {120, 0}});
    EXPECT_TRUE(line.GetMainRepository()[1].empty());
    ExpectPoints(line.GetAdditionalRepository()[0], {{1, 1}});
}

TEST(ZeroLine, IntervalScans)
{
    // The sentinels lie outside every interval below, so the counts are of inner points only.
    const VZeroLine line = SentinelLine({{100, 0}, {150, 60}, {400, 60}, {450, 0}, {500, 0}, {550, -40}});
    // Open ends exclude 150 and 450 m, leaving 400 m; closing both adds them for 3; closing only
    // the begin gives 150 and 400 m.
    EXPECT_EQ(line.CountBreakPoints(VInterval(150, 450, false, false)), 1);
    EXPECT_EQ(line.CountBreakPoints(VInterval(150, 450, true, true)), 3);
    EXPECT_EQ(line.CountBreakPoints(VInterval(150, 450, true, false)), 2);
    EXPECT_EQ(line.CountBreakPoints(VInterval(0, 1000, true, true)), 6);
    // A reversed interval counts nothing.
    EXPECT_EQ(line.CountBreakPoints(VInterval(600, 500, true, true)), 0);
    // The sign tests follow the break points that fall in the interval. Opening both ends of
    // 100..150 leaves no point and gives false, although the values between are positive; the -40
    // at 550 m makes the last answer true.
    EXPECT_TRUE(line.HasSignInRange(VInterval(100, 150, true, true), 1));
    EXPECT_FALSE(line.HasSignInRange(VInterval(100, 150, false, false), 1));
    EXPECT_TRUE(line.HasSignInRange(VInterval(100, 150, true, false), 0));
    EXPECT_FALSE(line.HasSignInRange(VInterval(0, 500, true, true), -1));
    EXPECT_TRUE(line.HasSignInRange(VInterval(0, 550, true, true), -1));

    // Out of order the scan runs to the last point: the same answer as the
    // full walk from the first point not below the interval's begin.
    const VZeroLine unordered(VPointList{{0, 0}, {10, 5}, {30, 5}, {20, 0}, {40, -5}});
    // Traced: from 10 m on, 10 and 20 m fall in 5..25 while 30 and 40 m do not, giving 2; the 0 at
    // 20 m gives the sign 0 in 15..25.
    EXPECT_EQ(unordered.CountBreakPoints(VInterval(5, 25, true, true)), 2);
    EXPECT_TRUE(unordered.HasSignInRange(VInterval(15, 25, true, true), 0));
}

// Where the halving over the break points puts x: the answer every query had
// before the line remembered where the last one ended.
VZeroLineLocation HalvingLocation(const VPointList& points, double x)
{
    // Worked example: on the sentinel curve, x = 150 finds the first point not below it at index
    // 2, so right 2 and left 1. A NaN x fails every comparison, so it is located at index 0 with
    // left 0.
    VZeroLineLocation at;
    if (points.empty() || x < points.front().x || x > points.back().x)
        return at;
    const auto it = std::partition_point(points.begin(), points.end(), [x](const point_t& p) { return x > p.x; });
    // Guards the case, possible only when the points are out of order, where no point is at or
    // above x although x does not exceed the last point.
    if (it == points.end())
        return at;
    at.located = true;
    at.right = static_cast<size_t>(it - points.begin());
    at.left = at.right == 0 ? 0 : at.right - 1;
    return at;
}

// The same line answers the same whatever came before: queries rising,
// falling, jumping between the ends and repeated, on the break points and
// the doubles next to them, between them and outside the line, on lines in
// order, with a vertical step, nearly equal neighbours, without sentinels,
// out of order and with a NaN coordinate.
TEST(ZeroLine, AnswersDoNotDependOnTheOrderOfQueries)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::string, VZeroLine>> lines = {
        {"curve", SentinelLine({{100, 0}, {150, 60}, {400, 60}, {450, 0}})},
        {"step", SentinelLine({{0, 0}, {10, 5}, {10, 8}, {std::nextafter(20.0, 30.0), 8}, {20.5, 8}, {30, 0}})},
        {"no sentinels", VZeroLine(VPointList{{100, 0}, {150, 60}, {400, 60}, {450, 0}})},
        {"out of order", VZeroLine(VPointList{{0, 0}, {50, 10}, {20, 5}, {80, 0}, {60, -5}})},
        {"nan", VZeroLine(VPointList{{0, 0}, {nan, 5}, {20, 5}, {30, 0}, {40, 0}, {50, 0}, {60, 0}})},
        {"one point", VZeroLine(VPointList{{5, 1}})},
        {"empty", VZeroLine(VPointList{})},
    };
    for (const auto& [name, prototype] : lines) {
        // Signed zeros and the infinities probe the ends; a sentinel at ±DBL_MAX is finite, so its
        // neighbours and offsets are added too.
        std::vector<double> xs = {-1e300, 1e300, -inf, inf, -DBL_MAX, DBL_MAX, 0.0, -0.0};
        const VPointList& points = prototype.GetBreakPoints();
        for (size_t i = 0; i < points.size(); ++i) {
            const double x = points[i].x;
            // A NaN or infinite coordinate would make its offsets and midpoints meaningless.
            if (std::isnan(x) || std::isinf(x))
                continue;
            for (const double y : {x, std::nextafter(x, inf), std::nextafter(x, -inf), x - 7, x + 7})
                xs.push_back(y);
            if (i + 1 < points.size() && std::isfinite(points[i + 1].x))
                xs.push_back((x + points[i + 1].x) / 2);
        }
        std::sort(xs.begin(), xs.end());
        std::vector<double> falling(xs.rbegin(), xs.rend());
        std::vector<double> jumping;
        // i and j close in from both ends; when they meet, the middle value is pushed once.
        for (size_t i = 0, j = xs.size(); i < j; ++i) {
            jumping.push_back(xs[i]);
            if (i != --j)
                jumping.push_back(xs[j]);
        }
        std::vector<double> repeated;
        for (const double x : xs)
            repeated.insert(repeated.end(), {x, x, std::nextafter(x, -inf)});
        // NaN is appended only after the sort and the other orders are built, so sorting never
        // sees it and only the rising order queries it.
        xs.push_back(nan);
        const std::vector<std::pair<std::string, std::vector<double>>> orders = {
            {"rising", xs}, {"falling", falling}, {"jumping", jumping}, {"repeated", repeated}};
        for (const auto& [order, queries] : orders) {
            // Each order gets its own copy, so a place remembered from one order cannot carry into
            // the next; Locate runs on a const object, so whatever it remembers changes under
            // const.
            const VZeroLine line = prototype;
            for (const double x : queries) {
                const VZeroLineLocation expected = HalvingLocation(points, x);
                const VZeroLineLocation at = line.Locate(x);
                ASSERT_EQ(at.located, expected.located) << name << " " << order << " " << x;
                ASSERT_EQ(at.left, expected.left) << name << " " << order << " " << x;
                ASSERT_EQ(at.right, expected.right) << name << " " << order << " " << x;
                // Each answer of the line the answer of a copy that has seen
                // no query before.
                const VZeroLine fresh = prototype;
                const double value = fresh.GetValue(x);
                // A NaN value never equals itself, so two NaN answers are accepted as equal.
                EXPECT_TRUE(line.GetValue(x) == value || (std::isnan(value) && std::isnan(line.GetValue(x))))
                    << name << " " << order << " " << x;
                EXPECT_EQ(line.GetSign(x), VZeroLine(prototype).GetSign(x)) << name << " " << order << " " << x;
                EXPECT_EQ(line.GetElementKind(x), VZeroLine(prototype).GetElementKind(x)) << name << " " << x;
            }
        }
    }
}

// Changing the break points forgets the remembered place: the answers follow
// the new points at once.
TEST(ZeroLine, NewBreakPointsAnswerAtOnce)
{
    VZeroLine line = SentinelLine({{100, 0}, {150, 60}, {400, 60}, {450, 0}});
    EXPECT_EQ(line.GetValue(300), 60);
    // The new points carry no sentinels, so 350 m lies beyond the last point; 150 m is halfway up
    // from 0 to 30, giving 15.
    line.SetBreakPoints({{0, 0}, {300, 30}});
    EXPECT_FALSE(line.Locate(350).located);
    EXPECT_DOUBLE_EQ(line.GetValue(150), 15);
    line.MergeBreakPoints({{500, 0}, {510, -10}, {520, -10}, {530, 0}});
    // The merged curve answers at once, and a point far below the line still gives the constant 0.
    EXPECT_EQ(line.GetValue(515), -10);
    EXPECT_EQ(line.GetValue(-1e300), 0);
}

TEST(ZeroLine, SplitIntoCurves)
{
    // The flat zero run from 30 to 40 m separates the two curves, and neither list carries a
    // sentinel.
    const VZeroLine line =
        SentinelLine({{0, 0}, {10, 60}, {20, 60}, {30, 0}, {40, 0}, {50, -40}, {60, -40}, {70, 0}});
    const std::deque<VPointList> curves = line.SplitIntoCurves();
    ASSERT_EQ(curves.size(), 2u);
    ExpectPoints(curves[0], {{0, 0}, {10, 60}, {20, 60}, {30, 0}});
    ExpectPoints(curves[1], {{40, 0}, {50, -40}, {60, -40}, {70, 0}});

    // Curves sharing their joining zero stay in one list.
    const VZeroLine joined = SentinelLine({{0, 0}, {10, 60}, {20, 60}, {30, 0}, {40, -40}, {50, -40}, {60, 0}});
    ASSERT_EQ(joined.SplitIntoCurves().size(), 1u);
    EXPECT_EQ(joined.SplitIntoCurves()[0].size(), 7u);
}

TEST(ZeroLine, Tags)
{
    VZeroLine line = SentinelLine({{100, 0}, {150, 60}});
    // The tag is set by coordinate but read by index: 150 m is index 2 because of the sentinel at
    // 0.
    line.SetTag(150, 4711);
    EXPECT_EQ(line.GetTag(2), 4711);
    EXPECT_EQ(line.GetTag(1), 0);
    EXPECT_EQ(line.GetTag(0), 0);
    // The line holds four points, so index 4 is past the end, and an empty line has no index 0.
    EXPECT_THROW(line.GetTag(4), std::out_of_range);
    EXPECT_THROW(VZeroLine(VPointList{}).GetTag(0), std::out_of_range);
}

TEST(ZeroLineTraits, RootEditsNothing)
{
    const VZeroLineTraits traits;
    std::deque<point_t> points = {{0, 0}, {10, 0.5}, {20, 0.5}, {30, 0}};
    const std::deque<point_t> before = points;
    // The base traits report false from each check and edit call and leave the points exactly as
    // they were.
    EXPECT_FALSE(traits.PostProcess(points, {{5, 1}}, VSpeeds(), 1));
    EXPECT_FALSE(traits.CheckAndEdit(points, {}, VSpeeds(), {}, false));
    EXPECT_FALSE(traits.CheckDeviation(points, {{15, 100}}));
    ExpectPoints(points, before);
    EXPECT_EQ(traits.GetTransitionWeight(), 1.0);
    EXPECT_EQ(traits.GetMinSlope(), 0.005);
    EXPECT_EQ(traits.GetMaxSlope(), 50.0);
    EXPECT_EQ(traits.GetMinTransitionLength(), 10.0);
    EXPECT_EQ(traits.GetMinCircularLength(), 10.0);
}

}  // namespace

}  // namespace zeroline_test
