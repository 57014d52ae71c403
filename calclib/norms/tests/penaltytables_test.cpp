#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "calclib/norms/penaltytables.h"

namespace penaltytables_test {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row whose every band has one end open and one closed, so that each
// end's flag is seen: norm (1520, 1530], speed [10, 20), value (5, 8],
// length [1, 3), radius (100, 200].
VPenaltyTable MixedEnds()
{
    VPenaltyRow row;
    row.Points = 7;
    row.Norm = VInt32Interval(1520, 1530, false, true);
    row.Speed = VInt32Interval(10, 20, true, false);
    row.Value = VInterval(5, 8, false, true);
    row.Length = VInterval(1, 3, true, false);
    row.Radius = VInterval(100, 200, false, true);
    return VPenaltyTable({row});
}

}  // namespace

// Each end of each band, just inside and just outside; a value that is not
// a number lies in no band.
TEST(PenaltyLookup, EveryEndByItsOwnFlag)
{
    const VPenaltyTable table = MixedEnds();
    const struct {
        const char* what;
        int32_t norm;
        int32_t speed;
        double value;
        double length;
        double radius;
        int32_t points;
    } cases[] = {
        {"inside", 1525, 15, 6, 2, 150, 7},
        {"norm lower end open", 1520, 15, 6, 2, 150, 0},
        {"norm above the lower end", 1521, 15, 6, 2, 150, 7},
        {"norm upper end closed", 1530, 15, 6, 2, 150, 7},
        {"norm above the upper end", 1531, 15, 6, 2, 150, 0},
        {"speed lower end closed", 1525, 10, 6, 2, 150, 7},
        {"speed below", 1525, 9, 6, 2, 150, 0},
        {"speed upper end open", 1525, 20, 6, 2, 150, 0},
        {"speed below the upper end", 1525, 19, 6, 2, 150, 7},
        {"value lower end open", 1525, 15, 5, 2, 150, 0},
        {"value upper end closed", 1525, 15, 8, 2, 150, 7},
        {"value above", 1525, 15, 8.0001, 2, 150, 0},
        {"length lower end closed", 1525, 15, 6, 1, 150, 7},
        {"length upper end open", 1525, 15, 6, 3, 150, 0},
        {"radius lower end open", 1525, 15, 6, 2, 100, 0},
        {"radius upper end closed", 1525, 15, 6, 2, 200, 7},
        {"radius above", 1525, 15, 6, 2, 200.5, 0},
        {"value not a number", 1525, 15, kNaN, 2, 150, 0},
        {"length not a number", 1525, 15, 6, kNaN, 150, 0},
        {"radius not a number", 1525, 15, 6, 2, kNaN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.FindPenalty(c.norm, c.speed, c.value, c.length, c.radius), c.points) << c.what;
}

TEST(PenaltyLookup, FirstMatchingRowWinsAndNoneGivesZero)
{
    const VInterval any(-DBL_MAX, DBL_MAX, true, true);
    const VInt32Interval speed(0, 100, true, true);
    const VPenaltyTable table({
        VPenaltyRow(3, speed, MakeBand(10, 11), any, any),
        VPenaltyRow(5, speed, MakeBand(11, 20), any, any),  // overlaps the first at 11
        VPenaltyRow(9, 1520, speed, MakeBandFrom(10), any, any),
    });
    EXPECT_EQ(table.FindPenalty(0, 50, 11.5, 0, 0), 3);
    EXPECT_EQ(table.FindPenalty(0, 50, 12, 0, 0), 5);
    EXPECT_EQ(table.FindPenalty(0, 50, 9.99, 0, 0), 0);
    EXPECT_EQ(table.FindPenalty(1520, 50, 11.5, 0, 0), 9);  // the short constructor's norm is [0, 0]
    EXPECT_EQ(table.FindPenalty(1520, -1, 11.5, 0, 0), 0);
    EXPECT_EQ(VPenaltyTable().FindPenalty(0, 50, 11, 0, 0), 0);
}

TEST(PenaltyBands, ClosedBelowOpenAbove)
{
    const struct {
        const char* what;
        VInterval band;
        double begin;
        double end;
    } cases[] = {
        {"one millimetre", MakeBand(13), 13, 14},
        {"a run", MakeBand(13, 14), 13, 15},
        {"a run given backwards", MakeBand(14, 13), 13, 15},
        {"from", MakeBandFrom(19), 19, DBL_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.band.begin, c.begin) << c.what;
        EXPECT_EQ(c.band.end, c.end) << c.what;
        EXPECT_TRUE(c.band.beginClosed) << c.what;
        EXPECT_FALSE(c.band.endClosed) << c.what;
    }
}

// The length classes: up to 30 m column 0, then (30, 40], (40, 50], (50, 60],
// (60, 80], (80, 100] and above 100 m; each boundary just inside and outside.
TEST(PenaltyAdjustment, LevelByLength)
{
    const float maxFloat = std::numeric_limits<float>::max();
    const struct {
        double length;
        int32_t points;
        int32_t adjusted;
    } cases[] = {
        {-1, 18, 18},    {0, 18, 18},       {10, 18, 18},     {10.5, 18, 18},   {30, 18, 18},
        {30.5, 18, 20},  {40, 18, 20},      {40.5, 18, 22},   {50, 18, 22},     {50.5, 18, 24},
        {60, 18, 24},    {60.5, 18, 26},    {80, 18, 26},     {80.5, 18, 28},   {100, 18, 28},
        {100.5, 18, 34}, {150, 100, 150},   {maxFloat, 1, 8}, {1e39, 1, 1},     {kNaN, 18, 18},
        {65, 50, 66},    {90, 6, 11},       {35, 3, 4},       {45, 32, 36},     {55, 24, 30},
        {5, 5, 0},  // 5 is no point value of the level table
        {150, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustLevelPenaltyByLength(c.length, c.points), c.adjusted) << c.length << " m, " << c.points;
}

// Up to 4 m column 0, then a column for every 4 m up to 40 m and one above.
TEST(PenaltyAdjustment, GaugeByLength)
{
    const struct {
        double length;
        int32_t points;
        int32_t adjusted;
    } cases[] = {
        {-1, 1, 1},    {4, 1, 1},        {4.5, 1, 2},     {8, 1, 2},     {8.5, 1, 3},    {36, 10, 18},
        {36.5, 10, 20}, {40, 10, 20},    {40.5, 10, 22},  {41, 100, 150}, {1e39, 5, 5},  {kNaN, 5, 5},
        {20, 50, 64},  {13, 32, 38},     {25, 24, 36},    {17, 18, 26},
        {2, 4, 0},  // 4 is no point value of the gauge tables
        {41, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustGaugePenaltyByLength(c.length, c.points), c.adjusted) << c.length << " m, " << c.points;
}

}  // namespace penaltytables_test
