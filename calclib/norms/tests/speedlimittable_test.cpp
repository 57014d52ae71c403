/*
 * Checks the five speed-limit columns of SpeedLimitTable at every threshold, at NaN and at a very
 * large value, and checks the rail-gap norm at the edges of its speed steps. Each column maps a
 * measured value to the speed of the first row whose threshold it exceeds.
 */
#include <gtest/gtest.h>

#include <limits>

#include "calclib/norms/speedlimittable.h"
#include "calclib/norms/zazornorm.h"

namespace speedlimittable_test {

namespace {

constexpr int N = VSpeed::NotSet;

// Each column at each of its thresholds: the threshold itself takes the row
// below, anything above it this row.
TEST(SpeedLimitTable, ThresholdsOfEveryColumn)
{
    ASSERT_EQ(SpeedLimitTable.size(), 5u);
    using LookUp = VSpeed (*)(double);
    const struct {
        LookUp lookUp;
        double thresholds[5];
    } columns[] = {
        {GetRichSpeedLimit, {64, 50, 40, 35, 25}},
        {GetShortRichSpeedLimit, {49, 40, 35, 25, 15}},
        {GetPitSpeedLimit, {34, 30, 25, 20, 15}},
        {GetDistortionSpeedLimit, {34, 25, 20, 16, 12}},
        {GetLevelSpeedLimit, {34, 30, 25, 20, 16}},
    };
    // Row speeds from the first row down; a value at or below the last threshold sets no limit
    // (N).
    const int speeds[] = {0, 15, 40, 60, 120};
    for (const auto& column : columns) {
        for (int row = 0; row < 5; ++row) {
            const double t = column.thresholds[row];
            EXPECT_EQ(column.lookUp(t + 0.5).GetValue(), speeds[row]) << t;
            EXPECT_EQ(column.lookUp(t).GetValue(), row == 4 ? N : speeds[row + 1]) << t;
        }
        // NaN exceeds no threshold and sets no limit; 1000 exceeds the first threshold and gives
        // the first row's 0.
        EXPECT_EQ(column.lookUp(std::numeric_limits<double>::quiet_NaN()).GetValue(), N);
        EXPECT_EQ(column.lookUp(1000).GetValue(), 0);
    }
    // Spot checks of the same rule: 30 is not above level's threshold of 30, so it takes row 2's
    // 40, while 30.5 is above it and takes row 1's 15.
    EXPECT_EQ(GetLevelSpeedLimit(30).GetValue(), 40);
    EXPECT_EQ(GetLevelSpeedLimit(30.5).GetValue(), 15);
    EXPECT_EQ(GetLevelSpeedLimit(34.5).GetValue(), 0);
    EXPECT_EQ(GetLevelSpeedLimit(16).GetValue(), N);
    EXPECT_EQ(GetLevelSpeedLimit(16.5).GetValue(), 120);
    EXPECT_EQ(GetPitSpeedLimit(31).GetValue(), 15);
    EXPECT_EQ(GetPitSpeedLimit(35).GetValue(), 0);
}

TEST(ZazorNorm, ByGreatestSpeed)
{
    const struct {
        int passenger;
        int freight;
        double limit;
    } cases[] = {
        {101, N, 25}, {100, N, 27}, {61, N, 27}, {60, N, 31}, {26, N, 31}, {25, N, 36}, {0, N, 36},
        {N, N, 36}, {N, 101, 25}, {50, 90, 27},
    };
    // Only the greater of the two speeds counts: 50/90 takes the 27 of 90, and N/101 takes 25 from
    // the freight speed alone.
    for (const auto& c : cases)
        EXPECT_EQ(GetZazorNorm(VSpeeds(c.passenger, c.freight)), c.limit) << c.passenger << "/" << c.freight;
}

}  // namespace

}  // namespace speedlimittable_test
