/*
 * Checks GetWearNorm436 at the edges of its speed and radius bands, and checks that a few rows of
 * WearNormTable436 hold the values printed for them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "calclib/norms/tests/norms_testing.h"
#include "calclib/norms/wearnormtable.h"

namespace wearnormtable_test {

namespace {

using namespace norms_testing;

constexpr int N = VSpeed::NotSet;

TEST(WearNormTable, LimitBySpeedAndRadius)
{
    ASSERT_EQ(WearNormTable436.size(), 12u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int greatest;
        int freight;
        double radius;
        double limit;
    } cases[] = {
        {75, N, 300, 18},    {75, N, 400, 20},   {90, N, 350, 18},    {90, N, 350.5, 18},
        {80, N, 350, 18},    {80, N, 351, 20},   {81, N, 351, 18},    {60, N, 300, 20},
        {61, N, 300, 18},    {60, N, 400, 20},   {51, N, 400, 20},    {51, N, 300, 20},
        {50, N, 300, kTop},  {50, N, 400, kTop}, {0, N, 300, kTop},   {55, N, 1, 20},
        {100, N, 300, 18},   {101, N, 300, 15},  {100, N, 400, 18},   {101, N, 400, 15},
        {140, N, 300, 15},   {141, N, 300, 6},   {200, N, 5000, 6},   {201, N, 5000, 4},
        {250, N, 300, 4},    {251, N, 300, kTop}, {N, N, 300, kTop},  {120, 70, 300, 15},
        {120, 70, 5000, 15}, {75, N, 0, kTop},   {75, N, -1, kTop},   {75, N, nan, kTop},
        {75, N, kTop, 20},
    };
    // A radius of 350 belongs to the up-to-350 half and 350.5 to the half above it. Above 350, 80
    // km/h already takes 20 because the 18 row starts at 81. A radius of 0, a negative radius or
    // NaN matches no row and gives kTop, as does a speed of 251 or an unset speed. The freight
    // speed 70 in 120/70 changes nothing.
    for (const auto& c : cases)
        EXPECT_EQ(GetWearNorm436(VSpeeds(c.greatest, c.freight), c.radius), c.limit)
            << c.greatest << "/" << c.freight << " R " << c.radius;
}

TEST(WearNormTable, RowsAsTranscribed)
{
    // Row 10 as printed is index 9: radius above 350 and speeds 81–100, where its up-to-350 twin
    // has 61–100.
    const VWearNormRecord& row10 = WearNormTable436[9];
    EXPECT_EQ(row10.Limit, 18);
    EXPECT_TRUE(SameBand(row10.Radius, Half(350, kTop)));
    EXPECT_EQ(row10.Speeds, SpeedBand(81, 100));
    EXPECT_EQ(row10.FreightSpeeds, SpeedBand(61, 80));
    EXPECT_EQ(WearNormTable436[10].Speeds, SpeedBand(51, 80));
    EXPECT_EQ(WearNormTable436[0].FreightSpeeds, NoSpeedBand);
    EXPECT_TRUE(SameBand(WearNormTable436[5].Radius, Half(0, 350)));
    EXPECT_EQ(WearNormTable436[5].Limit, kTop);
}

}  // namespace

}  // namespace wearnormtable_test
