/*
 * Tests the penalty tables of VDetectTables through one instance that Tables() builds on first
 * use. It is separate from the process-wide tables, which only the last test installs. Groups
 * splits a table into runs of neighbouring rows that share norm, speed, length and radius bands.
 * The shape tests check those runs, while case tables trace FindPenalty through band edges,
 * speeds, lengths and radii with the expected points.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/norms/detecttables.h"

namespace detecttables_test {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A function-local static, built once on first call and shared by all tests here, so none of them
// needs installed tables.
const VDetectTables& Tables()
{
    static const VDetectTables tables;
    return tables;
}

using Accessor = const VPenaltyTable& (VDetectTables::*)() const;

struct NamedTable {
    const char* name;
    Accessor get;
};

// The names shown in failure messages, each paired with the accessor of its table.
const NamedTable kTables[] = {
    {"widen", &VDetectTables::GetWidenTable},
    {"narrow", &VDetectTables::GetNarrowTable},
    {"narrow 1520", &VDetectTables::GetNarrow1520Table},
    {"distortion", &VDetectTables::GetDistortionTable},
    {"short distortion", &VDetectTables::GetShortDistortionTable},
    {"pit", &VDetectTables::GetPitTable},
    {"level", &VDetectTables::GetLevelTable},
    {"rich", &VDetectTables::GetRichTable},
};

// Exact field comparison with no tolerance; the overload below does the same for VInt32Interval.
bool Same(const VInterval& a, const VInterval& b)
{
    return a.begin == b.begin && a.beginClosed == b.beginClosed && a.end == b.end && a.endClosed == b.endClosed;
}

bool Same(const VInt32Interval& a, const VInt32Interval& b)
{
    return a.begin == b.begin && a.beginClosed == b.beginClosed && a.end == b.end && a.endClosed == b.endClosed;
}

// The runs of rows that share norm, speed, length and radius.
std::vector<std::vector<VPenaltyRow>> Groups(const VPenaltyTable& table)
{
    std::vector<std::vector<VPenaltyRow>> groups;
    for (const VPenaltyRow& row : table.GetRows()) {
        // Each row is compared with the last row taken, so a group is a run of neighbours; equal
        // bands that reappear after other rows start a new group. The empty check makes the first
        // row open the first group.
        const bool same = !groups.empty() && Same(groups.back().back().Norm, row.Norm) &&
                          Same(groups.back().back().Speed, row.Speed) && Same(groups.back().back().Length, row.Length) &&
                          Same(groups.back().back().Radius, row.Radius);
        if (!same)
            groups.emplace_back();
        groups.back().push_back(row);
    }
    return groups;
}

// Value bands closed below and open above, each starting where the one
// before ended; speed bands closed.
void ExpectJoinedBands(const std::vector<VPenaltyRow>& group, const std::string& where)
{
    for (std::size_t i = 0; i < group.size(); ++i) {
        const VPenaltyRow& row = group[i];
        EXPECT_TRUE(row.Value.beginClosed && !row.Value.endClosed) << where << " row " << i;
        EXPECT_LT(row.Value.begin, row.Value.end) << where << " row " << i;
        EXPECT_TRUE(row.Speed.beginClosed && row.Speed.endClosed) << where << " row " << i;
        if (i > 0) {
            // Each value band must start exactly where the previous one ended, leaving no gap or
            // overlap in the group.
            EXPECT_EQ(group[i - 1].Value.end, row.Value.begin) << where << " row " << i;
        }
    }
}

// Fields follow the argument order of FindPenalty, then come the expected points; the case tables
// fill them by position.
struct Lookup {
    Accessor table;
    int32_t norm;
    int32_t speed;
    double value;
    double length;
    double radius;
    int32_t points;
};

void ExpectPoints(const Lookup& c, const char* what)
{
    // Calls through the member-function pointer on the shared instance; the message lists every
    // input so a failing case can be found.
    EXPECT_EQ((Tables().*c.table)().FindPenalty(c.norm, c.speed, c.value, c.length, c.radius), c.points)
        << what << ": norm " << c.norm << ", " << c.speed << " km/h, value " << c.value << ", length " << c.length
        << ", radius " << c.radius;
}

}  // namespace

TEST(DetectTables, RowAndGroupCounts)
{
    const struct {
        Accessor get;
        std::size_t rows;
        std::size_t groups;
    } cases[] = {
        {&VDetectTables::GetWidenTable, 133, 23},     {&VDetectTables::GetNarrowTable, 73, 15},
        {&VDetectTables::GetNarrow1520Table, 9, 2},   {&VDetectTables::GetDistortionTable, 72, 8},
        {&VDetectTables::GetShortDistortionTable, 9, 1}, {&VDetectTables::GetPitTable, 82, 8},
        {&VDetectTables::GetLevelTable, 73, 7},       {&VDetectTables::GetRichTable, 202, 19},
    };
    // Index i also reads the name from kTables, so these cases must keep the order of kTables.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const VPenaltyTable& table = (Tables().*cases[i].get)();
        EXPECT_EQ(table.GetRows().size(), cases[i].rows) << kTables[i].name;
        EXPECT_EQ(Groups(table).size(), cases[i].groups) << kTables[i].name;
    }
}

// In the tables whose points rise with the value, each group rises strictly
// to one open-topped row of 100, the only 100 of the group.
TEST(DetectTables, RisingGroupsEndInOneHundred)
{
    for (const NamedTable& t : kTables) {
        // The first row's points decide: a table starting at 100 is a narrowing table, tested
        // below.
        if ((Tables().*t.get)().GetRows().front().Points == 100)
            continue;  // the narrowing tables fall with the measured gauge
        const auto groups = Groups((Tables().*t.get)());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::string where = std::string(t.name) + " group " + std::to_string(g);
            const auto& rows = groups[g];
            ExpectJoinedBands(rows, where);
            for (std::size_t i = 1; i < rows.size(); ++i)
                EXPECT_LT(rows[i - 1].Points, rows[i].Points) << where << " row " << i;
            EXPECT_EQ(rows.back().Points, 100) << where;
            // The top row is open up to DBL_MAX, so a level of 1e300 at 220 km/h still scores 100.
            EXPECT_EQ(rows.back().Value.end, DBL_MAX) << where;
            for (std::size_t i = 0; i + 1 < rows.size(); ++i)
                EXPECT_LT(rows[i].Points, 100) << where << " row " << i;
        }
    }
}

// Narrowing: the points fall as the measured gauge rises, from 100 below the
// first bound of the group (but for the second 1535 mm group up to 25 km/h,
// which starts at 1514 mm) to the last row, open at the group's upper end.
TEST(DetectTables, NarrowingGroupsFallWithTheGauge)
{
    for (Accessor get : {&VDetectTables::GetNarrowTable, &VDetectTables::GetNarrow1520Table}) {
        const auto groups = Groups((Tables().*get)());
        int startingAbove0 = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::string where = "narrowing group " + std::to_string(g);
            const auto& rows = groups[g];
            ExpectJoinedBands(rows, where);
            for (std::size_t i = 1; i < rows.size(); ++i)
                EXPECT_GT(rows[i - 1].Points, rows[i].Points) << where << " row " << i;
            // The last band ends below the norm, so a gauge at or just under the norm scores 0.
            // For norm 1520 at 220 km/h the open end is 1517: 1517 gives 0 and 1516.99 gives 1.
            EXPECT_LT(rows.back().Value.end, rows.front().Norm.begin) << where;
            // A group starting at 0 covers every smaller gauge with 100; a negative gauge matches
            // no row, so -1 at 220 km/h gives 0.
            if (rows.front().Value.begin == 0) {
                EXPECT_EQ(rows.front().Points, 100) << where;
            } else {
                // The one group allowed to start above 0.
                ++startingAbove0;
                EXPECT_EQ(rows.front().Norm.begin, 1535);
                EXPECT_EQ(rows.front().Value.begin, 1514);
                EXPECT_EQ(rows.front().Speed.end, 60);
            }
        }
        // Exactly one such group in the general narrowing table and none in the 1520 one.
        EXPECT_EQ(startingAbove0, get == &VDetectTables::GetNarrowTable ? 1 : 0);
    }
}

// Every point value a table gives has its row in the length adjustment that
// follows the look-up: level in the level one, the gauge tables in the gauge
// one. (Pits, alignment and distortion are not adjusted.)
TEST(DetectTables, EveryPointValueHasItsAdjustmentRow)
{
    const struct {
        Accessor get;
        int32_t (*adjust)(double, int32_t);
    } cases[] = {
        {&VDetectTables::GetLevelTable, &AdjustLevelPenaltyByLength},
        {&VDetectTables::GetNarrowTable, &AdjustGaugePenaltyByLength},
        {&VDetectTables::GetNarrow1520Table, &AdjustGaugePenaltyByLength},
        {&VDetectTables::GetWidenTable, &AdjustGaugePenaltyByLength},
    };
    for (const auto& c : cases) {
        std::set<int32_t> points;
        for (const VPenaltyRow& row : (Tables().*c.get)().GetRows())
            points.insert(row.Points);
        for (int32_t p : points) {
            // A length of 1 leaves every point value as it is, while 1000 raises it, 100 included.
            EXPECT_EQ(c.adjust(1, p), p) << p;
            EXPECT_GT(c.adjust(1000, p), p) << p;
        }
    }
}

// A speed that is not set, or above 250 km/h, lies in no band; nor does a
// value that is not a number.
TEST(DetectTables, NoRowForSpeedsOutsideTheBandsOrNoNumber)
{
    for (const NamedTable& t : kTables)
        for (const VPenaltyRow& row : (Tables().*t.get)().GetRows()) {
            const VPenaltyTable& table = (Tables().*t.get)();
            // The length is 5 when the row's length band holds it, else 25; the radius is 4000
            // throughout.
            const double length = row.Length.Contains(5) ? 5 : 25;
            const double radius = 4000;
            // The row's own norm and value start are used, so the speed, or the value in the last
            // check, is what must fail the look-up.
            const double value = row.Value.begin;
            EXPECT_EQ(table.FindPenalty(row.Norm.begin, -1, value, length, radius), 0) << t.name;
            EXPECT_EQ(table.FindPenalty(row.Norm.begin, 251, value, length, radius), 0) << t.name;
            // The row's own lower speed is a valid speed, so the NaN value alone must give 0.
            EXPECT_EQ(table.FindPenalty(row.Norm.begin, row.Speed.begin, kNaN, length, radius), 0) << t.name;
        }
}

TEST(DetectTables, LevelAndDistortion)
{
    // Level rows carry norm 0; asked with norm 1520, the table gives 0.
    const Accessor level = &VDetectTables::GetLevelTable;
    // The distortion length band is open at 0 and closed at 20. At 100 km/h and 14 mm, 20 m gives
    // 6 while 0 m and 20.5 m give 0. At 15 mm, 200 km/h gives 55 but 201 gives 100.
    const Accessor distortion = &VDetectTables::GetDistortionTable;
    // The short distortion group takes lengths above 0 and below 10 m, and speeds from 61 to 120
    // km/h. So 9.9 m gives 6 and 10 m gives 0, while 19 mm gives 100 at 61 km/h but 0 at 60.
    const Accessor shortDistortion = &VDetectTables::GetShortDistortionTable;
    // Level bands are closed below, so at 220 km/h 7.9 gives 0 and 8 gives 1. At 18 mm, 141 km/h
    // gives 32 and 140 gives 20, while 61 km/h gives 3 and 60 gives 1.
    const struct {
        const char* what;
        Lookup lookup;
    } cases[] = {
        {"below the first band", {level, 0, 220, 7.9, 1, 0, 0}},
        {"first band", {level, 0, 220, 8, 1, 0, 1}},
        {"a band's lower end", {level, 0, 220, 10, 1, 0, 2}},
        {"open top", {level, 0, 220, 1e300, 1, 0, 100}},
        {"length plays no part", {level, 0, 220, 10, -1e300, 1e300, 2}},
        {"norm 1520", {level, 1520, 220, 10, 1, 0, 0}},
        // speed band edges, value 19
        {"250", {level, 0, 250, 19, 1, 0, 100}},
        {"201", {level, 0, 201, 19, 1, 0, 100}},
        {"200", {level, 0, 200, 19, 1, 0, 100}},
        {"200, 18", {level, 0, 200, 18, 1, 0, 32}},
        {"141, 18", {level, 0, 141, 18, 1, 0, 32}},
        {"140, 18", {level, 0, 140, 18, 1, 0, 20}},
        {"121, 18", {level, 0, 121, 18, 1, 0, 20}},
        {"120, 18", {level, 0, 120, 18, 1, 0, 3}},
        {"61, 18", {level, 0, 61, 18, 1, 0, 3}},
        {"60, 18", {level, 0, 60, 18, 1, 0, 1}},
        {"41, 18", {level, 0, 41, 18, 1, 0, 1}},
        {"40, 18", {level, 0, 40, 18, 1, 0, 1}},
        {"40, 20", {level, 0, 40, 20, 1, 0, 2}},
        {"16, 20", {level, 0, 16, 20, 1, 0, 2}},
        {"15, 20", {level, 0, 15, 20, 1, 0, 1}},
        {"0, 50", {level, 0, 0, 50, 1, 0, 50}},
        {"0, 51", {level, 0, 0, 51, 1, 0, 100}},

        {"length over 20 m", {distortion, 0, 100, 14, 20.5, 0, 0}},
        {"length 20 m", {distortion, 0, 100, 14, 20, 0, 6}},
        {"length 0", {distortion, 0, 100, 14, 0, 0, 0}},
        {"30 km/h, 5 m, 24 mm", {distortion, 0, 30, 24, 5, 0, 4}},
        {"30 km/h, 5 m, 26.5 mm", {distortion, 0, 30, 26.5, 5, 0, 19}},
        {"200 km/h, 15 mm", {distortion, 0, 200, 15, 5, 0, 55}},
        {"201 km/h, 15 mm", {distortion, 0, 201, 15, 5, 0, 100}},

        {"short: 9.9 m, 14 mm", {shortDistortion, 0, 100, 14, 9.9, 0, 6}},
        {"short: 10 m", {shortDistortion, 0, 100, 14, 10, 0, 0}},
        {"short: 0 m", {shortDistortion, 0, 100, 14, 0, 0, 0}},
        {"short: 10.5 mm", {shortDistortion, 0, 100, 10.5, 5, 0, 0}},
        {"short: 61 km/h", {shortDistortion, 0, 61, 19, 5, 0, 100}},
        {"short: 60 km/h", {shortDistortion, 0, 60, 19, 5, 0, 0}},
        {"short: 120 km/h", {shortDistortion, 0, 120, 15, 5, 0, 22}},
        {"short: 121 km/h", {shortDistortion, 0, 121, 15, 5, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectPoints(c.lookup, c.what);
}

TEST(DetectTables, Narrowing)
{
    // For norm 1520 at 220 km/h, 1517 is the open top and gives 0, 1514 gives 18 and 1513 already
    // gives 100. At 140 km/h, 1514 gives 0 and 1513 gives 1.
    const Accessor narrow = &VDetectTables::GetNarrowTable;
    // The 1520 table changes group between 160 and 161 km/h, where 1513 gives 1 and 5; 201 km/h or
    // norm 1524 matches nothing.
    const Accessor narrow1520 = &VDetectTables::GetNarrow1520Table;
    // For norm 1535, 1514 mm gives 24 up to 25 km/h and 100 from 26 km/h. At 20 km/h, 1513.99
    // gives 32 and 1521 gives 0.
    const struct {
        const char* what;
        Lookup lookup;
    } cases[] = {
        {"1520 at 220: the group's open end", {narrow, 1520, 220, 1517, 1, 0, 0}},
        {"1520 at 220: just below it", {narrow, 1520, 220, 1516.99, 1, 0, 1}},
        {"1520 at 220: 1514", {narrow, 1520, 220, 1514, 1, 0, 18}},
        {"1520 at 220: 1513", {narrow, 1520, 220, 1513, 1, 0, 100}},
        {"1520 at 220: 0", {narrow, 1520, 220, 0, 1, 0, 100}},
        {"1520 at 220: below 0", {narrow, 1520, 220, -1, 1, 0, 0}},
        {"1520 at 200: 1512", {narrow, 1520, 200, 1512, 1, 0, 24}},
        {"1520 at 140: 1513", {narrow, 1520, 140, 1513, 1, 0, 1}},
        {"1520 at 140: 1514", {narrow, 1520, 140, 1514, 1, 0, 0}},
        {"norm 1521", {narrow, 1521, 140, 1500, 1, 0, 0}},
        // first match wins among the 1535 mm groups
        {"1535 at 40: 1514", {narrow, 1535, 40, 1514, 1, 0, 100}},
        {"1535 at 26: 1514", {narrow, 1535, 26, 1514, 1, 0, 100}},
        {"1535 at 25: 1514", {narrow, 1535, 25, 1514, 1, 0, 24}},
        {"1535 at 20: 1514", {narrow, 1535, 20, 1514, 1, 0, 24}},
        {"1535 at 20: 1513.99", {narrow, 1535, 20, 1513.99, 1, 0, 32}},
        {"1535 at 20: 1520", {narrow, 1535, 20, 1520, 1, 0, 1}},
        {"1535 at 20: 1521", {narrow, 1535, 20, 1521, 1, 0, 0}},
        {"1540 at 20: 1515", {narrow, 1540, 20, 1515, 1, 0, 24}},
        {"1540 at 30: 1515", {narrow, 1540, 30, 1515, 1, 0, 100}},
        {"1540 at 121", {narrow, 1540, 121, 1515, 1, 0, 0}},

        {"1520 sleepers at 161-200: 1514", {narrow1520, 1520, 200, 1514, 1, 0, 1}},
        {"1520 sleepers at 161-200: 1515", {narrow1520, 1520, 200, 1515, 1, 0, 0}},
        {"1520 sleepers at 160: 1513", {narrow1520, 1520, 160, 1513, 1, 0, 1}},
        {"1520 sleepers at 161: 1513", {narrow1520, 1520, 161, 1513, 1, 0, 5}},
        {"1520 sleepers at 0: 1509", {narrow1520, 1520, 0, 1509, 1, 0, 100}},
        {"1520 sleepers at 201", {narrow1520, 1520, 201, 1513, 1, 0, 0}},
        {"1520 sleepers: norm 1524", {narrow1520, 1524, 100, 1513, 1, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectPoints(c.lookup, c.what);
}

TEST(DetectTables, PitAndAlignment)
{
    // Pit rows take norm 0 and ignore length and radius. At 220 km/h the bands run from 9 mm:
    // 18.99 gives 60 and 19 reaches the open top of 100. At 45.5 mm, 15 km/h gives 60 and 16 gives
    // 100.
    const Accessor pit = &VDetectTables::GetPitTable;
    // Alignment adds length bands. At 170 km/h and 20 mm, 20 m gives 65, 20.5 m and 40 m give 6,
    // and 45 m and 0 m give 0. At 130 km/h, 40 m and 1e300 m both give 1, and a NaN length matches
    // no row.
    const Accessor rich = &VDetectTables::GetRichTable;
    // At 220 km/h and 19 mm, 40 m still gives 19 while 40.0001 m moves on and gives 6. At 50 m, 36
    // mm gives 100 at both 140 and 141 km/h, while 35 mm gives 50 at 141.
    const struct {
        const char* what;
        Lookup lookup;
    } cases[] = {
        {"pit below the first band", {pit, 0, 220, 8.99, 1, 0, 0}},
        {"pit first band", {pit, 0, 220, 9, 1, 0, 1}},
        {"pit just below the top row", {pit, 0, 220, 18.99, 1, 0, 60}},
        {"pit top row", {pit, 0, 220, 19, 1, 0, 100}},
        {"pit far above", {pit, 0, 220, 1e300, 1, 0, 100}},
        {"pit at 0 km/h", {pit, 0, 0, 17, 1, 0, 1}},
        {"pit at 15 km/h", {pit, 0, 15, 45.5, 1, 0, 60}},
        {"pit at 16 km/h", {pit, 0, 16, 45.5, 1, 0, 100}},
        {"pit run of two mm at 61-120", {pit, 0, 120, 14.99, 1, 0, 1}},
        {"pit at 251", {pit, 0, 251, 30, 1, 0, 0}},
        {"pit at -1", {pit, 0, -1, 30, 1, 0, 0}},
        {"pit with norm 1520", {pit, 1520, 220, 30, 1, 0, 0}},
        {"pit: length and radius play no part", {pit, 0, 220, 9, -5, -5, 1}},

        {"rich 170, 20 mm, 20 m", {rich, 0, 170, 20, 20, 0, 65}},
        {"rich 170, 20 mm, 20.5 m", {rich, 0, 170, 20, 20.5, 0, 6}},
        {"rich 170, 20 mm, 40 m", {rich, 0, 170, 20, 40, 0, 6}},
        {"rich 170, 20 mm, 45 m", {rich, 0, 170, 20, 45, 0, 0}},
        {"rich 170, 20 mm, 0 m", {rich, 0, 170, 20, 0, 0, 0}},
        {"rich 220, 19 mm, 40 m", {rich, 0, 220, 19, 40, 0, 19}},
        {"rich 220, 19 mm, 40.0001 m", {rich, 0, 220, 19, 40.0001, 0, 6}},
        {"rich 130, 21 mm, 20 m", {rich, 0, 130, 21, 20, 0, 28}},
        {"rich 130, 21 mm, 40 m", {rich, 0, 130, 21, 40, 0, 1}},
        {"rich 130, 21 mm, 1e300 m", {rich, 0, 130, 21, 1e300, 0, 1}},
        {"rich 140, 36 mm, 50 m", {rich, 0, 140, 36, 50, 0, 100}},
        {"rich 141, 36 mm, 50 m", {rich, 0, 141, 36, 50, 0, 100}},
        {"rich 141, 35 mm, 50 m", {rich, 0, 141, 35, 50, 0, 50}},
        {"rich 0, 91 mm, 21 m", {rich, 0, 0, 91, 21, 0, 100}},
        {"rich with norm 1", {rich, 1, 170, 20, 20, 0, 0}},
        {"rich: length not a number", {rich, 0, 170, 20, kNaN, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectPoints(c.lookup, c.what);
}

TEST(DetectTables, Widening)
{
    // At 180 km/h the widening groups split by radius: up to 3000 m the tight group gives 1 for
    // 1530 mm, and above it the wide group gives 2. Radius 0 and NaN match neither, while 0.5 is
    // tight.
    const Accessor widen = &VDetectTables::GetWidenTable;
    // The length band starts at 0, included: 1540 mm gives 100 at 0 m but 0 at -0.5 m. At 140 and
    // 220 km/h a length of -5 and radius 0 still match, so those groups test neither.
    const struct {
        const char* what;
        Lookup lookup;
    } cases[] = {
        {"radius 3000: the tight group", {widen, 1520, 180, 1530, 5, 3000, 1}},
        {"radius 3001: the wide group", {widen, 1520, 180, 1530, 5, 3001, 2}},
        {"radius 0: neither", {widen, 1520, 180, 1530, 5, 0, 0}},
        {"radius 0.5: tight", {widen, 1520, 180, 1530, 5, 0.5, 1}},
        {"radius not a number", {widen, 1520, 180, 1530, 5, kNaN, 0}},
        {"length 0", {widen, 1520, 180, 1540, 0, 4000, 100}},
        {"length -0.5", {widen, 1520, 180, 1540, -0.5, 4000, 0}},
        {"141 km/h, wide", {widen, 1520, 141, 1529, 5, 4000, 1}},
        {"140 km/h: length and radius play no part", {widen, 1520, 140, 1535, -5, 0, 1}},
        {"220 km/h: length and radius play no part", {widen, 1520, 220, 1535, -5, 0, 100}},
        {"220 km/h: below the first band", {widen, 1520, 220, 1526.99, 5, 4000, 0}},
        {"1524 at 150", {widen, 1524, 150, 1545, 5, 4000, 0}},
        {"1530 at 150", {widen, 1530, 150, 1545, 5, 4000, 0}},
        {"1530 at 140", {widen, 1530, 140, 1542, 5, 4000, 32}},
        {"1540 at 100: 1546", {widen, 1540, 100, 1546, 5, 4000, 0}},
        {"1540 at 100: 1547", {widen, 1540, 100, 1547, 5, 4000, 100}},
        {"1540 at 60: 1548", {widen, 1540, 60, 1548, 5, 4000, 1}},
        {"1535 at 130: 1544.9", {widen, 1535, 130, 1544.9, 5, 4000, 0}},
        {"1535 at 130: 1545", {widen, 1535, 130, 1545, 5, 4000, 18}},
        {"norm 1521", {widen, 1521, 130, 1545, 5, 4000, 0}},
        {"1520 at 0: 1549", {widen, 1520, 0, 1549, 5, 4000, 100}},
    };
    for (const auto& c : cases)
        ExpectPoints(c.lookup, c.what);
}

// The only test of this program that installs the process-wide tables: until
// it does, asking for them fails; afterwards they stay, and a second install
// changes nothing.
TEST(DetectTablesInstall, RefusedBeforeAndKeptAfter)
{
    // Before any install GetDetectTables throws runtime_error; only the start of the message is
    // checked, since rfind at 0 is a prefix test.
    try {
        GetDetectTables();
        FAIL() << "the tables answered before they were installed";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Object class VDetectTables is not initialaized. ", 0), 0u) << e.what();
    }
    // The first install reports true; the second reports false and leaves the same object in
    // place, checked by address.
    EXPECT_TRUE(InstallDetectTables());
    const VDetectTables* first = &GetDetectTables();
    EXPECT_FALSE(InstallDetectTables());
    EXPECT_EQ(&GetDetectTables(), first);
    // The installed tables answer as the local instance does: 202 alignment rows, and 2 points for
    // level 10 at 220 km/h.
    EXPECT_EQ(first->GetRichTable().GetRows().size(), 202u);
    EXPECT_EQ(first->GetLevelTable().FindPenalty(0, 220, 10, 1, 0), 2);
}

}  // namespace detecttables_test
