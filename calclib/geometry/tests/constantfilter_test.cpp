/*
 * Tests VConstantFilter. The filter holds back each run of equal values and releases it as the
 * point nearest the run's middle. When a run grows past the given length, it warns once and then
 * passes points straight through. With checking off, it passes every point. Steps records what
 * each Put makes ready.
 */
#include "calclib/geometry/constantfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "calclib/geometry/testing/pointstreams.h"

namespace constantfilter_test {

using testing_support::MakePoints;
using testing_support::TakeReady;

namespace {

std::vector<double> Coords(const std::vector<VPoint>& points)
{
    std::vector<double> coords;
    for (const VPoint& p : points)
        coords.push_back(p.coord);
    return coords;
}

// The coordinates emitted after each point.
std::vector<std::vector<double>> Steps(VConstantFilter& filter, const std::vector<VPoint>& points)
{
    std::vector<std::vector<double>> steps;
    for (const VPoint& p : points) {
        filter.Put(p);
        steps.push_back(Coords(TakeReady<VPoint>(filter)));
    }
    return steps;
}

TEST(ConstantFilter, RunsLeaveAsTheirMiddlePoint)
{
    {
        VConstantFilter filter(30, true);
        // A differing value ends the run of one before it, so each point leaves one step late; the
        // last one waits for Flush.
        EXPECT_EQ(Steps(filter, MakePoints({0, 1, 2}, {1, 2, 3})),
                  (std::vector<std::vector<double>>{{}, {0}, {1}}));
        filter.Finish();
        EXPECT_FALSE(filter.Ready()) << "Finish releases nothing";
        filter.Flush();
        EXPECT_EQ(Coords(TakeReady<VPoint>(filter)), (std::vector<double>{2}));
    }
    {
        VConstantFilter filter(30, true);
        EXPECT_EQ(Steps(filter, MakePoints({0, 1, 2, 3}, {5, 5, 5, 7})),
                  (std::vector<std::vector<double>>{{}, {}, {}, {1}}));
    }
    {
        VConstantFilter filter(30, true);
        EXPECT_EQ(Steps(filter, MakePoints({0, 1, 2, 3, 4}, {5, 5, 5, 5, 6})).back(), (std::vector<double>{1}))
            << "1 m and 2 m are equally near 1.5 m: the earlier";
    }
    {
        // NaN differs from everything, itself included.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        VConstantFilter filter(30, true);
        // Each NaN is a run of its own, so NaNs leave one step late just like differing values.
        EXPECT_EQ(Steps(filter, MakePoints({0, 1, 2}, {nan, nan, 1})),
                  (std::vector<std::vector<double>>{{}, {0}, {1}}));
    }
}

TEST(ConstantFilter, LongRunWarnsOnceAndStopsChecking)
{
    const std::size_t mark = VLog::Instance().GetCount();
    VConstantFilter filter(30, true);
    std::vector<VPoint> points;
    for (int x = 0; x <= 40; ++x)
        points.emplace_back(x, 4);
    for (int x = 41; x <= 100; ++x)
        points.emplace_back(x, 9);
    const auto steps = Steps(filter, points);
    // At 31 m the run of 4s passes the length of 30. Its middle leaves and the warning is written,
    // and from 32 on every point, 4s and 9s alike, leaves unchanged.
    for (int x = 0; x <= 30; ++x)
        EXPECT_TRUE(steps[x].empty()) << x;
    EXPECT_EQ(steps[31], (std::vector<double>{15})) << "15 m and 16 m are equally near 15.5 m";
    for (int x = 32; x <= 100; ++x)
        EXPECT_EQ(steps[x], (std::vector<double>{static_cast<double>(x)})) << "passed unchanged";
    const auto records = testing_support::LogRecordsSince(mark);
    // Exactly one record at level 2, giving the run length to two decimals.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetText(), L"Значение параметра не менялось на длине 31.00 м");
    EXPECT_EQ(records[0].GetLevel(), 2);
}

TEST(ConstantFilter, CheckingOffPassesEveryPoint)
{
    VConstantFilter filter(1, false);
    // Repeated values, a repeated coordinate and a gap of 7 m all pass.
    const auto points = MakePoints({0, 1, 2, 3, 3, 10}, {5, 5, 5, 5, 5, 5});
    std::vector<std::vector<double>> expected;
    for (const VPoint& p : points)
        expected.push_back({p.coord});
    EXPECT_EQ(Steps(filter, points), expected);
    const std::size_t mark = VLog::Instance().GetCount();
    { VConstantFilter held(30, true); held.Put(VPoint(0, 1)); held.Put(VPoint(1, 2)); }
    EXPECT_TRUE(testing_support::LogRecordsSince(mark).empty()) << "the filter writes no record when destroyed";
}

}  // namespace

}  // namespace constantfilter_test
