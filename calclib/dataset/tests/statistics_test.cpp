#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calclib/dataset/statistics.h"

namespace statistics_test {

namespace {

TEST(Statistics, QualityIndexAndTheSpeedItAllows)
{
    const double index = GetSsspIndex(1, 1, 1, 1, false);
    EXPECT_NEAR(index, (0.5 + 1.0 / 3 + 2 / 2.1) / 4, 1e-12);
    EXPECT_NEAR(index, 0.4464, 1e-4);
    EXPECT_NEAR(GetSsspAllowedSpeed(index), 218.16, 0.01);
    // The experiment weighs the zero-line deviation by a half.
    EXPECT_NEAR(GetSsspIndex(1, 0, 0, 0, true), 0.125, 1e-12);
    EXPECT_NEAR(GetSsspIndex(1, 0, 0, 0, false), 1.0 / 12, 1e-12);
    EXPECT_NEAR(GetSsspIndex(0, 2, 2.1, 4.2, false), (1 + 1 + 2) / 4.0, 1e-12);

    struct Case {
        double index;
        double speed;
    };
    const Case table[] = {
        {-1, 250},    {0.4, 250},  {0.42, 235},   {0.44, 220}, {0.51, 200},   {0.59, 180}, {0.68, 160},
        {0.8, 140},   {0.9, 130},  {1.0, 120},    {1.28, 100}, {1.55, 80},    {1.85, 60},  {2.25, 40},
        {2.5, 27.5},  {2.75, 15},  {10, 15},      {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : table)
        EXPECT_NEAR(GetSsspAllowedSpeed(c.index), c.speed, 1e-9) << c.index;
}

TEST(Statistics, RailCantClassBounds)
{
    struct Case {
        double value;
        int cls;
    };
    const double e = 1e-9;
    const Case table[] = {
        {0, 1},
        {100.0 / 61 - e, 1},
        {100.0 / 61, 2},
        {100.0 / 31 - e, 2},
        {100.0 / 31, 3},
        {100.0 / 15, 3},
        {100.0 / 15 + e, 4},
        {100.0 / 11, 4},
        {100.0 / 11 + e, 5},
    };
    for (const Case& c : table)
        EXPECT_EQ(GetRailCantClass(c.value), c.cls) << c.value;
}

TEST(Statistics, ListRecordsInOrderAndRefusesPastTheEnd)
{
    VStatList list;
    EXPECT_FALSE(list.IsLoaded());
    VStatData first;
    first.km = 101;
    first.pk = 1;
    list.Add(first);
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(list.GetItem(0).km, 101);
    EXPECT_THROW(list.GetItem(1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.IsLoaded());
}

}  // namespace

}  // namespace statistics_test
