/*
 * Tests the parameter containers: per-index corrupt flags, a typed series with load status and
 * tag, coordinate and count series that map values to indices, and float series that answer window
 * queries. The window queries cover means, extremes, corrupt shares, filtered statistics, windows
 * measured in metres or seconds, and times derived from speed. Helpers build loaded series from
 * plain vectors. The cases pin the conventions that no index is UINT64_MAX, that a missing or
 * invalid result is 0, and which windows include their end index b.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vztlib/parameters.h"

namespace parameters_test {

namespace {

// The "no index" value that the search calls return.
constexpr uint64_t npos = UINT64_MAX;

VParameter MakeParam(const std::vector<float>& values)
{
    VParameter p;
    p.Create(values.size(), 0, 0.0f);
    for (size_t i = 0; i < values.size(); ++i)
        p.GetItem(i) = values[i];
    // Values like the first defined index are cached, and a series filled through GetItem would
    // otherwise answer from stale caches.
    p.ResetCaches();
    return p;
}

VAbsCoordData MakeCoord(const std::vector<double>& values)
{
    VAbsCoordData c;
    c.Create(values.size(), 0, 0.0);
    for (size_t i = 0; i < values.size(); ++i)
        c.GetItem(i) = values[i];
    return c;
}

}  // namespace

TEST(ParameterCorrupt, EmptyMeansNothingCorrupt)
{
    VParameterCorrupt flags;
    // Before Reset any index reads as not corrupt, without bounds checks; after Reset(40), only
    // 0..39 are valid and index 40 throws.
    EXPECT_FALSE(flags.Get(12345));
    flags.Reset(40);
    EXPECT_FALSE(flags.Get(39));
    flags.Set(33, true);
    EXPECT_TRUE(flags.Get(33));
    EXPECT_FALSE(flags.Get(32));
    flags.Set(33, false);
    EXPECT_FALSE(flags.Get(33));
    EXPECT_THROW(flags.Get(40), std::out_of_range);
    EXPECT_THROW(flags.Set(40, true), std::out_of_range);
}

TEST(TemplateParameter, LifeCycle)
{
    VTemplateParameter<unsigned short> p;
    EXPECT_FALSE(p.IsLoaded());
    // A series that was never loaded has a non-empty status, which becomes empty once Create
    // succeeds.
    EXPECT_EQ(p.GetStatus(), L"Загрузка не производилась");
    EXPECT_EQ(p.GetCount(), 0u);
    EXPECT_THROW(p.GetItem(0), std::out_of_range);
    ASSERT_TRUE(p.Create(5, 9, 7));
    EXPECT_TRUE(p.IsLoaded());
    EXPECT_EQ(p.GetStatus(), L"");
    EXPECT_EQ(p.GetTag(), 9);
    EXPECT_EQ(p.GetItem(4), 7);
    EXPECT_FALSE(p.GetCorrupt(4));
    p.SetCorrupt(4, true);
    EXPECT_TRUE(p.GetCorrupt(4));
    EXPECT_THROW(p.GetItem(5), std::out_of_range);
    p.Unload();
    EXPECT_FALSE(p.IsLoaded());
    EXPECT_EQ(p.GetCount(), 0u);

    // An array taken whole: its elements, the tag, flags clear for each
    // element (none left from before), loaded.
    ASSERT_TRUE(p.Create(2, 1, 0));
    p.SetCorrupt(1, true);
    // The flag set on the old element 1 does not survive the Assign.
    ASSERT_TRUE(p.Assign({3, 1, 4}, 6));
    EXPECT_TRUE(p.IsLoaded());
    EXPECT_EQ(p.GetStatus(), L"");
    EXPECT_EQ(p.GetTag(), 6);
    EXPECT_EQ(p.GetData(), (std::vector<unsigned short>{3, 1, 4}));
    EXPECT_EQ(p.GetCorruptFlags()->GetCount(), 3u);
    EXPECT_FALSE(p.GetCorrupt(1));
    EXPECT_FALSE(p.GetCorrupt(2));
    EXPECT_THROW(p.GetCorrupt(3), std::out_of_range);

    // Deleted through the interface: the destructor is virtual.
    std::unique_ptr<VParameterProto<float>> owned = std::make_unique<VParameter>();
    owned.reset();
}

TEST(AbsCoordData, FindIndex)
{
    const VAbsCoordData a = MakeCoord({0, 50, 51, 52, 100});
    const VAbsCoordData b = MakeCoord({0, 10, 20});
    const VAbsCoordData empty;
    const double inf = std::numeric_limits<double>::infinity();
    const VAbsCoordData wild = MakeCoord({-inf, 0, 5, 10, inf});
    struct Case {
        const VAbsCoordData* coord;
        double x;
        bool nearest;
        uint64_t expected;
    };
    const Case cases[] = {
        {&a, 49, false, 1},  {&a, 100, false, 4}, {&a, 0, false, 0},   {&a, 51, false, 2},
        {&a, 101, false, npos}, {&a, 101, true, 4}, {&b, 5, false, 0}, {&b, -1, false, npos},
        {&b, -1, true, 0},   {&b, 15, false, 1},  {&b, 20, true, 2},   {&empty, 3, true, npos},
        {&b, std::numeric_limits<double>::quiet_NaN(), false, npos},
        {&b, std::numeric_limits<double>::quiet_NaN(), true, npos},
        // Infinite ends: the search halves the range where it cannot interpolate.
        {&wild, 5, false, 2},  {&wild, 7, false, 2},  {&wild, 1e300, false, 3},
        {&wild, std::numeric_limits<double>::quiet_NaN(), true, npos},
        {&wild, -std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.coord->FindIndex(c.x, c.nearest), c.expected) << c.x << " nearest " << c.nearest;

    // Matches a window from 5 to 15 around 10, with both ties going to the lower index.
    VIndexRange r = b.GetIndexRange(10, 10, true);
    EXPECT_EQ(r.from, 0u);
    EXPECT_EQ(r.to, 1u);
    EXPECT_TRUE(r.fromValid && r.toValid);
    EXPECT_DOUBLE_EQ(a.GetMeanStep(), 25.0);
    // (52 - 50) / (3 - 1) = 1; a one-point range gives 0.
    EXPECT_DOUBLE_EQ(a.GetMeanStep(1, 3), 1.0);
    EXPECT_EQ(a.GetMeanStep(3, 3), 0.0);
    EXPECT_EQ(empty.GetMeanStep(), 0.0);

    uint64_t index = 1;  // 50 m in a lies past b's end
    EXPECT_FALSE(b.MapIndex(index, a));
    index = 2;
    EXPECT_TRUE(a.MapIndex(index, b));  // 20 m in a: nearest is 0
    EXPECT_EQ(index, 0u);
    index = 7;
    // Index 7 lies outside b's three points.
    EXPECT_FALSE(a.MapIndex(index, b));
}

TEST(DPPData, FindIndex)
{
    auto make = [](std::vector<unsigned> v) {
        VDPPData d;
        d.Create(v.size(), 0, 0u);
        for (size_t i = 0; i < v.size(); ++i)
            d.GetItem(i) = v[i];
        return d;
    };
    const VDPPData down = make({9, 7, 5}), up = make({1, 4, 4, 8}), empty;
    // A value outside the series' span gives npos. Inside it, the result is the first index where
    // the series reaches x going down or up, so 6 gives 2 in the falling series and a repeated 4
    // gives its first index.
    EXPECT_EQ(down.FindIndex(6), 2u);
    EXPECT_EQ(down.FindIndex(9), 0u);
    EXPECT_EQ(down.FindIndex(10), npos);
    EXPECT_EQ(down.FindIndex(4), npos);
    EXPECT_EQ(up.FindIndex(4), 1u);
    EXPECT_EQ(up.FindIndex(5), 3u);
    EXPECT_EQ(up.FindIndex(0), npos);
    EXPECT_EQ(empty.FindIndex(0), npos);
}

TEST(Parameter, DefinedRangeAndMeans)
{
    VParameter p = MakeParam({0, 0, 2, 4, 0, 6, 8, 0});
    // Zero counts as undefined, so the defined span runs from 2 to 6.
    EXPECT_EQ(p.GetFirstDefinedIndex(), 2u);
    EXPECT_EQ(p.GetLastDefinedIndex(), 6u);
    EXPECT_TRUE(p.IsDefinedIndex(4));
    EXPECT_FALSE(p.IsDefinedIndex(1));
    EXPECT_FALSE(p.IsDefinedIndex(7));
    EXPECT_FALSE(p.IsDefinedIndex(100));

    struct Case {
        uint64_t a, b;
        double mean;
    };
    const Case cases[] = {
        {2, 6, 4.0}, {2, 3, 3.0}, {5, 5, 0.0}, {1, 6, 0.0}, {2, 7, 0.0}, {6, 2, 0.0}, {2, 100, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(p.GetMean(c.a, c.b), c.mean) << c.a << ".." << c.b;
    EXPECT_DOUBLE_EQ(p.GetMeanOfDefined(), 4.0);

    VParameter zeros = MakeParam({0, 0, 0});
    EXPECT_EQ(zeros.GetFirstDefinedIndex(), npos);
    EXPECT_EQ(zeros.GetLastDefinedIndex(), npos);
    EXPECT_EQ(zeros.GetMeanOfDefined(), 0.0);
    // A NaN counts as defined.
    VParameter nan = MakeParam({0, std::numeric_limits<float>::quiet_NaN(), 0});
    EXPECT_EQ(nan.GetFirstDefinedIndex(), 1u);

    // Cached values stay until ResetCaches.
    p.GetItem(0) = 1;
    EXPECT_EQ(p.GetFirstDefinedIndex(), 2u);
    p.ResetCaches();
    EXPECT_EQ(p.GetFirstDefinedIndex(), 0u);
}

TEST(Parameter, MeanCacheFollowsASlidingWindow)
{
    std::vector<float> values;
    for (int i = 0; i < 20; ++i)
        values.push_back(1.0f + static_cast<float>(i * i % 7));
    VParameter plain = MakeParam(values), cached = MakeParam(values);
    cached.SetMeanCache(true);
    const std::pair<uint64_t, uint64_t> windows[] = {{0, 9}, {1, 10}, {3, 12}, {2, 8}, {2, 8}, {4, 19}, {5, 19}};
    for (auto [a, b] : windows)
        EXPECT_NEAR(cached.GetMean(a, b), plain.GetMean(a, b), 1e-9) << a << ".." << b;
}

TEST(Parameter, WindowQueries)
{
    VParameter p = MakeParam({3, -1, 5, 5, 2, 0, 7});
    p.SetCorrupt(2, true);
    p.SetCorrupt(6, true);
    struct Case {
        const char* name;
        std::function<double()> query;
        double expected;
    };
    const Case cases[] = {
        {"valid mean", [&] { return p.GetValidMean(0, 3); }, (3 - 1 + 5) / 3.0},
        {"valid mean a = b", [&] { return p.GetValidMean(3, 3); }, 0},
        {"valid mean all corrupt", [&] { return p.GetValidMean(2, 2); }, 0},
        {"valid mean single", [&] { return p.GetValidMeanSingle(3, 3); }, 5},
        {"valid max", [&] { return p.GetValidMax(0, 6); }, 5},
        {"valid max none", [&] { return p.GetValidMax(6, 6); }, 0},
        {"valid max past the end", [&] { return p.GetValidMax(0, 7); }, 0},
        {"rms", [&] { return p.GetRmsDeviation(0, 1, 1); }, 2},
        {"max excludes b", [&] { return p.GetMax(0, 6); }, 5},
        {"max to the end", [&] { return p.GetMax(4, 7); }, 7},
        {"max b past count", [&] { return p.GetMax(4, 8); }, 0},
        {"min", [&] { return p.GetMin(0, 6); }, -1},
        {"range", [&] { return p.GetRange(0, 6); }, 6},
        {"range b = count", [&] { return p.GetRange(0, 7); }, 0},
        {"difference", [&] { return p.GetDifference(1, 2); }, 6},
        {"difference outside", [&] { return p.GetDifference(1, 7); }, 0},
        {"corrupt count", [&] { return static_cast<double>(p.GetCorruptCount(0, 6)); }, 2},
        {"corrupt count a > b", [&] { return static_cast<double>(p.GetCorruptCount(3, 2)); }, 0},
        {"corrupt percent", [&] { return p.GetCorruptPercent(0, 3); }, 25},
        {"percent a = b", [&] { return p.GetPercentIf(4, 4, [](uint64_t) { return true; }); }, 0},
        {"count if", [&] { return static_cast<double>(p.GetCountIf(0, 6, [&](uint64_t i) { return p.GetItem(i) > 2; })); }, 4},
        {"max if", [&] { return p.GetMaxIf(0, 6, [](uint64_t i) { return i % 2 == 0; }); }, 7},
        {"min if", [&] { return p.GetMinIf(0, 6, [](uint64_t i) { return i % 2 == 0; }); }, 2},
        {"mean if", [&] { return p.GetMeanIf(0, 3, [](uint64_t i) { return i != 1; }); }, 13 / 3.0},
        {"mean if none", [&] { return p.GetMeanIf(0, 3, [](uint64_t) { return false; }); }, 0},
        {"percent in range", [&] { return p.GetPercentInRangeIf(0, 5, {0, true, 3, false}, [](uint64_t) { return true; }); }, 40},
        {"percent in closed range", [&] { return p.GetPercentInRangeIf(0, 5, {0, true, 3, true}, [](uint64_t) { return true; }); }, 60},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.query(), c.expected, 1e-9) << c.name;
    EXPECT_THROW(p.GetValidMeanSingle(5, 9), std::out_of_range);

    VParameter empty;
    EXPECT_EQ(empty.GetMax(0, 0), 0.0);
    EXPECT_EQ(empty.GetSign(), 0);
    EXPECT_EQ(MakeParam({1, -5, 2}).GetSign(), -1);
    EXPECT_EQ(MakeParam({1, 5, 2}).GetSign(), 1);
}

TEST(Parameter, QueriesAroundAnIndex)
{
    // A frame every metre from 100 m.
    std::vector<double> x;
    std::vector<float> v, speed;
    for (int i = 0; i < 21; ++i) {
        x.push_back(100 + i);
        v.push_back(static_cast<float>(i * i));
        speed.push_back(36.0f);  // 10 m/s
    }
    const VAbsCoordData coord = MakeCoord(x);
    VParameter p = MakeParam(v), s = MakeParam(speed);
    p.SetCorrupt(9, true);
    // Speed 36 is 10 m/s, so 0.4 s covers the same 4 m window as the distance form: 98..102 m,
    // which is items 8..12, including corrupt 9.
    EXPECT_DOUBLE_EQ(p.GetMeanAround(10, 4, coord), (64 + 81 + 100 + 121 + 144) / 5.0);
    EXPECT_DOUBLE_EQ(p.GetMeanOverTime(10, 0.4, coord, s), (64 + 81 + 100 + 121 + 144) / 5.0);
    // With b excluded the window covers items 8..11, and 121 - 64 follows from the same window.
    EXPECT_DOUBLE_EQ(p.GetMaxAround(10, 4, coord), 121);  // b excluded
    EXPECT_DOUBLE_EQ(p.GetRangeOverTime(10, 0.4, coord, s), 121 - 64);
    EXPECT_EQ(p.GetCorruptCountAround(10, 4, coord), 1u);
    EXPECT_EQ(p.GetMeanAround(50, 4, coord), 0.0);  // outside the coordinate
    // v(8) - 2·v(10) + v(12) over the squared 2 m step.
    EXPECT_DOUBLE_EQ(CalcSecondDifference(p, 10, 2, coord), (64 - 200 + 144) / 4.0);
    EXPECT_EQ(CalcSecondDifference(p, 1, 2, coord), 0.0);  // the frame before lies outside
    EXPECT_DOUBLE_EQ(CalcSlope(p, 10, 4, coord), (144 - 64) / 4.0);
    // The mean of items 8..12 is 510 / 5 = 102.
    EXPECT_DOUBLE_EQ(CalcDeviationFromMean(p, 10, 4, coord), 100 - 102.0);
}

TEST(Parameter, Statistics)
{
    VParameter p = MakeParam({1, 2, 3, 4, 5, 100});
    auto all = [](uint64_t) { return true; };
    // Items 0..4 are 1..5 and leave out the 100. The variance divides the squared deviations by
    // the count: 10 / 5 = 2.
    VParameterStatistics s = p.GetStatistics(0, 4, all);
    EXPECT_EQ(s.count, 5u);
    EXPECT_DOUBLE_EQ(s.mean, 3);
    EXPECT_DOUBLE_EQ(s.median, 3);
    EXPECT_DOUBLE_EQ(s.max, 5);
    EXPECT_DOUBLE_EQ(s.min, 1);
    EXPECT_DOUBLE_EQ(s.variance, 2);
    VParameterStatistics none = p.GetStatistics(0, 4, [](uint64_t) { return false; });
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.max, 0.0);
    VParameterStatistics two = p.GetStatistics(0, 1, all);
    EXPECT_EQ(two.median, 0.0);  // fewer than three values
}

TEST(Parameter, TimeFromSpeed)
{
    const VAbsCoordData coord = MakeCoord({0, 10, 20, 30, 40, 50});
    VParameter speed = MakeParam({36, 36, 0, 0, 36, 36});
    VParameter t;
    ASSERT_TRUE(t.CalcTimeFromSpeed(speed, coord));
    // 10 m at 10 m/s is 1 s; 10 m at a mean of 5 m/s is 2 s; a standstill
    // between two zero speeds adds no time instead of making it infinite.
    const std::vector<float> expected{0, 1, 3, 3, 5, 6};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(std::isfinite(t.GetItem(i))) << i;
        EXPECT_FLOAT_EQ(t.GetItem(i), expected[i]) << i;
    }
    EXPECT_TRUE(t.CalcTimeFromSpeed(speed, coord));  // loaded: nothing to do

    VParameter missing, shortSpeed = MakeParam({36});
    // A one-element speed cannot cover six coordinates, so the call fails and sets a status text.
    EXPECT_FALSE(missing.CalcTimeFromSpeed(shortSpeed, coord));
    EXPECT_EQ(missing.GetStatus(), L"Необходимый параметр не загружен");
    VParameter notLoaded;
    EXPECT_FALSE(missing.CalcTimeFromSpeed(notLoaded, coord));
}

}  // namespace parameters_test
