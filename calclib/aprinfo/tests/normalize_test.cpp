/*
 * Tests how parameter lists are normalised over a section. It covers FillGaps, MakeContinuous,
 * RebuildZones with MakeApproachZones, and NormalizeSpeeds. It also covers the step-line builders
 * MakeStepLine, MergeEqualSteps, StepsToZLRecords and StepsToWidthRecords. Each case adds records
 * in the given order, runs one operation over a section such as 0..100 and compares the result as
 * (base, end, value) rows, so any sorting, gap closing and clamping shows in the numbers.
 */
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "calclib/aprinfo/aprinfolists.h"

namespace normalize_test {

namespace {

// (base, end, value) of index records.
using Row = std::tuple<double, double, int>;

// Builds a list of any record type with base, end and value set, in the given order; the type
// defaults to index records.
template <class T = VAprinfoIndexRecord>
VAprinfoParameter<T> IndexList(const std::vector<Row>& rows)
{
    VAprinfoParameter<T> list;
    for (auto [b, e, v] : rows) {
        T r;
        r.base = b;
        r.end = e;
        r.value = v;
        list.Add(r);
    }
    return list;
}

// Turns records back into rows, in list order, for comparison.
template <class T>
std::vector<Row> Rows(const VAprinfoParameter<T>& list)
{
    std::vector<Row> rows;
    for (const auto& r : list.records)
        rows.emplace_back(r.base, r.end, r.value);
    return rows;
}

std::vector<Row> Rows(const std::vector<VAprinfoIndexRecord>& records)
{
    std::vector<Row> rows;
    for (const auto& r : records)
        rows.emplace_back(r.base, r.end, r.value);
    return rows;
}

// Speed records with a passenger speed (-1: an empty set).
VAprinfoParameter<VAprinfoSpeedRecord> SpeedList(const std::vector<Row>& rows)
{
    VAprinfoParameter<VAprinfoSpeedRecord> list;
    for (auto [b, e, v] : rows) {
        VAprinfoSpeedRecord r;
        r.base = b;
        r.end = e;
        if (v >= 0)
            r.spd.SetSpeed(0, v);
        list.Add(r);
    }
    return list;
}

// Reads the passenger speed of each record. For an empty set the cases expect GetValue to give -1.
std::vector<Row> SpeedRows(const VAprinfoParameter<VAprinfoSpeedRecord>& list)
{
    std::vector<Row> rows;
    for (const auto& r : list.records)
        rows.emplace_back(r.base, r.end, r.spd.GetSpeed(0).GetValue());
    return rows;
}

// The default copied into gaps is marked by value 99.
TEST(FillGaps, ClosesSmallGapsAndFillsLargeOnes)
{
    struct Case {
        const char* name;
        std::vector<Row> loaded;
        std::vector<Row> expected;
    };
    // Per the cases, a gap of up to a metre is closed by moving the later base back, a larger gap
    // gets a default copy, and an overlap moves the later base to the earlier end. A first base or
    // last end within a metre of the bound, or outside it, is pulled to the section bound; a
    // larger gap at either end gets a default.
    const std::vector<Case> cases = {
        {"gap at the start", {{10, 50, 1}, {51, 100, 2}}, {{0, 10, 99}, {10, 50, 1}, {50, 100, 2}}},
        {"2 m gap gets a default, ends pulled in",
         {{1, 40, 1}, {42, 101, 2}},
         {{0, 40, 1}, {40, 42, 99}, {42, 100, 2}}},
        {"overlap: the later record moves back", {{0, 60, 1}, {50, 100, 2}}, {{0, 60, 1}, {60, 100, 2}}},
        {"unsorted input, gap at the end", {{30, 80, 2}, {0, 30, 1}}, {{0, 30, 1}, {30, 80, 2}, {80, 100, 99}}},
        {"record before the section is pulled back", {{-5, 100, 1}}, {{0, 100, 1}}},
        {"empty list stays empty", {}, {}},
    };
    VAprinfoIndexRecord def;
    def.value = 99;
    for (const auto& c : cases) {
        auto list = IndexList(c.loaded);
        list.isDefault = true;
        list.FillGaps(0, 100, def);
        EXPECT_EQ(Rows(list), c.expected) << c.name;
        // Only an added default copy (through Add) clears the flag.
        const bool filled = std::any_of(c.expected.begin(), c.expected.end(),
                                        [](const Row& r) { return std::get<2>(r) == 99; });
        EXPECT_EQ(list.isDefault, !filled) << c.name;
    }
}

// The default copy keeps every field of def, not only its value; only base and end are set to the
// gap.
TEST(FillGaps, DefaultCopyKeepsItsOtherFields)
{
    VAprinfoParameter<VAprinfoRailRecord> rails;
    VAprinfoRailRecord loaded;
    loaded.base = 500;
    loaded.end = 1000;
    loaded.value = 1;
    loaded.descr = L"р75";
    rails.Add(loaded);
    VAprinfoRailRecord def;
    def.value = 2;
    def.descr = L"р65";
    def.head = 75;
    rails.FillGaps(0, 1000, def);
    ASSERT_EQ(rails.Size(), 2u);
    EXPECT_EQ(rails.At(0).base, 0);
    EXPECT_EQ(rails.At(0).end, 500);
    EXPECT_EQ(rails.At(0).descr, L"р65");
    EXPECT_EQ(rails.At(0).head, 75);
    EXPECT_EQ(rails.At(1).descr, L"р75");
}

TEST(MakeContinuous, SortsThenLaysRecordsEndToEnd)
{
    // Records are sorted by base. Each end is then set to the next base, the first base to the
    // section start and the last end to the section end, so 30..40 and 10..20 become 0..20 and
    // 20..100.
    auto list = IndexList({{30, 40, 2}, {10, 20, 1}});
    list.MakeContinuous(0, 100);
    EXPECT_EQ(Rows(list), (std::vector<Row>{{0, 20, 1}, {20, 100, 2}}));

    // Equal records keep their loaded order.
    auto equal = IndexList({{10, 20, 1}, {10, 20, 2}, {5, 8, 3}});
    // 5..8 sorts first and takes 0..8. The two records at 10..20 become 8..20 and 20..50, in their
    // loaded order.
    equal.MakeContinuous(0, 50);
    EXPECT_EQ(Rows(equal), (std::vector<Row>{{0, 8, 3}, {8, 20, 1}, {20, 50, 2}}));

    auto empty = IndexList({});
    empty.MakeContinuous(0, 100);
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(RebuildZones, PartitionsTheSection)
{
    struct Case {
        const char* name;
        std::vector<Row> loaded;
        std::vector<Row> expected;
    };
    // Per the cases, value 1 is a structure, 2 an approach zone, and any other value counts as 0.
    // A structure wins over a zone that covers it, zones fill what they cover, everything else
    // becomes 0, and the result is clamped to the section.
    const std::vector<Case> cases = {
        {"bridge with its zones",
         {{1000, 1100, 1}, {500, 1000, 2}, {1100, 1600, 2}},
         {{0, 500, 0}, {500, 1000, 2}, {1000, 1100, 1}, {1100, 1600, 2}, {1600, 10000, 0}}},
        // Two bridges 300 m apart, each 150 m long: their 500 m zones cover
        // the other bridge, which stays a structure.
        {"overlapping zones",
         {{1000, 1150, 1}, {500, 1000, 2}, {1150, 1650, 2}, {1450, 1600, 1}, {950, 1450, 2}, {1600, 2100, 2}},
         {{0, 500, 0},
          {500, 1000, 2},
          {1000, 1150, 1},
          {1150, 1450, 2},
          {1450, 1600, 1},
          {1600, 2100, 2},
          {2100, 10000, 0}}},
        {"zone reaching out of the section", {{-200, 100, 2}}, {{0, 100, 2}, {100, 10000, 0}}},
        {"other codes count for nothing", {{100, 200, 7}}, {{0, 10000, 0}}},
        {"empty list", {}, {{0, 10000, 0}}},
    };
    for (const auto& c : cases) {
        auto list = IndexList(c.loaded);
        list.isDefault = true;
        // RebuildZones replaces the records but leaves isDefault unchanged.
        RebuildZones(list, 0, 10000);
        EXPECT_EQ(Rows(list), c.expected) << c.name;
        EXPECT_TRUE(list.isDefault) << c.name;
    }
    auto point = IndexList({{0, 10, 1}});
    // A section of zero length gives an empty list.
    RebuildZones(point, 5, 5);
    EXPECT_EQ(point.Size(), 0u);
}

TEST(MakeApproachZones, LengthDecidesTheZones)
{
    // Per the cases, a structure shorter than 25 m gets no zones. One from 25 m to under 100 m
    // gets 200 m zones before its base and after its end, and one of 100 m or more gets 500 m
    // zones.
    EXPECT_TRUE(MakeApproachZones(1000, 1024.9).empty());
    EXPECT_EQ(Rows(MakeApproachZones(1000, 1025)), (std::vector<Row>{{800, 1000, 2}, {1025, 1225, 2}}));
    EXPECT_EQ(Rows(MakeApproachZones(1000, 1099.5)), (std::vector<Row>{{800, 1000, 2}, {1099.5, 1299.5, 2}}));
    EXPECT_EQ(Rows(MakeApproachZones(1000, 1100)), (std::vector<Row>{{500, 1000, 2}, {1100, 1600, 2}}));
}

TEST(NormalizeSpeeds, ClosesShortGapsAndMarksLongOnes)
{
    struct Case {
        const char* name;
        std::vector<Row> loaded;
        std::vector<Row> expected;
    };
    const std::vector<Case> cases = {
        {"short gaps closed from the left", {{50, 400, 80}, {450, 1000, 60}}, {{0, 450, 80}, {450, 1000, 60}}},
        {"long start gap", {{300, 1000, 80}}, {{0, 300, -1}, {300, 1000, 80}}},
        {"gap of exactly 100 m is closed", {{0, 400, 80}, {500, 1000, 60}}, {{0, 500, 80}, {500, 1000, 60}}},
        {"gap of 100.5 m is marked",
         {{0, 400, 80}, {500.5, 1000, 60}},
         {{0, 400, 80}, {400, 500.5, -1}, {500.5, 1000, 60}}},
        {"end: extended or marked", {{0, 950, 80}}, {{0, 1000, 80}}},
        {"long end gap", {{0, 800, 80}}, {{0, 800, 80}, {800, 1000, -1}}},
        {"overlaps and overhangs stay", {{-10, 600, 80}, {500, 1100, 60}}, {{-10, 600, 80}, {500, 1100, 60}}},
        // A database result in any order gives what the sorted one gives.
        {"unsorted result", {{450, 1000, 60}, {50, 400, 80}}, {{0, 450, 80}, {450, 1000, 60}}},
        {"unsorted with a long gap", {{600, 1000, 60}, {0, 400, 80}}, {{0, 400, 80}, {400, 600, -1}, {600, 1000, 60}}},
    };
    for (const auto& c : cases) {
        auto list = SpeedList(c.loaded);
        // The message is cleared when normalisation succeeds.
        std::wstring message = L"old";
        EXPECT_TRUE(list.NormalizeSpeeds(0, 1000, message)) << c.name;
        EXPECT_EQ(message, L"") << c.name;
        EXPECT_EQ(SpeedRows(list), c.expected) << c.name;
        // Every coordinate of the section is found after normalisation.
        for (double x = 0; x < 1000; x += 25)
            EXPECT_LT(list.FindIndex(x), list.Size()) << c.name << " at " << x;
    }

    // An empty list fails with a message, and no record is added.
    VAprinfoParameter<VAprinfoSpeedRecord> empty;
    std::wstring message;
    EXPECT_FALSE(empty.NormalizeSpeeds(0, 1000, message));
    EXPECT_EQ(message, L" список пуст");
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(StepLine, RampsBetweenSteps)
{
    using P = std::pair<double, double>;
    // Runs MakeStepLine on the rows and keeps its points. Each boundary gets a ramp centred on it,
    // with a half-length of 5 m per unit of value change.
    auto line = [](const std::vector<Row>& rows) {
        std::vector<P> points;
        for (const auto& p : MakeStepLine(IndexList(rows).records))
            points.emplace_back(p.x, p.y);
        return points;
    };
    // Half-lengths 50: the middle step (200 m) outlasts its ramps.
    EXPECT_EQ(line({{0, 100, 0}, {100, 300, 10}, {300, 400, 0}}),
              (std::vector<P>{{0, 0}, {50, 0}, {150, 10}, {250, 10}, {350, 0}, {400, 0}}));
    // 80 m is not longer than 100 m of ramps: dropped, the neighbours meet at
    // 140 and merge.
    EXPECT_EQ(line({{0, 100, 0}, {100, 180, 10}, {180, 400, 0}}), (std::vector<P>{{0, 0}, {400, 0}}));
    // A step shorter than its ramp gets no point of its own.
    EXPECT_EQ(line({{0, 30, 0}, {30, 400, 10}}), (std::vector<P>{{0, 0}, {80, 10}, {400, 10}}));
    // Equal neighbouring values need no ramp and merge into one flat run.
    EXPECT_EQ(line({{0, 100, 1520}, {100, 200, 1520}}), (std::vector<P>{{0, 1520}, {200, 1520}}));
    EXPECT_TRUE(line({}).empty());
    // Values from a damaged file at the ends of the integer range: the ramps
    // (5 m per unit, over 2e10 m here) are longer than any step.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    EXPECT_EQ(line({{0, 100, lo}, {100, 1e9, hi}, {1e9, 2e9, lo}}),
              (std::vector<P>{{0, double(lo)}, {2e9, double(lo)}}));
    // With steps of 1e12 m the ramps fit, so both ramp points stay. hi - lo is computed in double
    // because it would overflow int.
    EXPECT_EQ(line({{0, 1e12, lo}, {1e12, 2e12, hi}}),
              (std::vector<P>{{0, double(lo)}, {1e12 - 5.0 * (double(hi) - lo), double(lo)},
                              {1e12 + 5.0 * (double(hi) - lo), double(hi)}, {2e12, double(hi)}}));

    // Only adjacent records with equal values are joined; the later record with value 1 stays
    // separate.
    EXPECT_EQ(Rows(MergeEqualSteps(IndexList({{0, 10, 1}, {10, 20, 1}, {20, 30, 2}, {30, 40, 1}}).records)),
              (std::vector<Row>{{0, 20, 1}, {20, 30, 2}, {30, 40, 1}}));
}

TEST(StepLine, ZeroLineAndWidthRecords)
{
    const auto steps = IndexList({{0, 100, 1520}, {100, 400, 1530}}).records;
    // Each step becomes one record with the given zlType and equal values at base and end.
    const auto zl = StepsToZLRecords(steps, 1);
    ASSERT_EQ(zl.size(), 2u);
    EXPECT_EQ(zl[1].base, 100);
    EXPECT_EQ(zl[1].end, 400);
    EXPECT_EQ(zl[1].zlType, 1);
    EXPECT_EQ(zl[1].value_base, 1530);
    EXPECT_EQ(zl[1].value_end, 1530);

    // Half-length 50: points (0,1520) (50,1520) (150,1530) (400,1530).
    const auto widths = StepsToWidthRecords(steps, 0);
    // One record per segment of the step line, with the width at each end, the given zlType and
    // Radius and wear left at 0.
    ASSERT_EQ(widths.size(), 3u);
    const double expected[3][4] = {{0, 50, 1520, 1520}, {50, 150, 1520, 1530}, {150, 400, 1530, 1530}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(widths[i].base, expected[i][0]);
        EXPECT_EQ(widths[i].end, expected[i][1]);
        EXPECT_EQ(widths[i].width_begin, expected[i][2]);
        EXPECT_EQ(widths[i].width_end, expected[i][3]);
        EXPECT_EQ(widths[i].zlType, 0);
        EXPECT_EQ(widths[i].Radius, 0);
        EXPECT_EQ(widths[i].wear_begin, 0);
        EXPECT_EQ(widths[i].wear_end, 0);
    }
}

}  // namespace

}  // namespace normalize_test
