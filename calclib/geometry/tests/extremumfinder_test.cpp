#include "calclib/geometry/extremumfinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <span>
#include <vector>

#include "calclib/geometry/testing/pointstreams.h"

namespace extremumfinder_test {

using testing_support::Feed;
using testing_support::MakePoints;
using testing_support::TakeReady;

namespace {

// Every extremum of the points, the end of the data included.
std::vector<VExtremumPtr> Extremes(double neighbourhood, double window, const std::vector<VPoint>& points)
{
    VFindExtremum finder(neighbourhood, window);
    std::vector<VExtremumPtr> found = Feed<VPoint, VExtremumPtr>(finder, points);
    finder.Finish();
    for (const VExtremumPtr& e : TakeReady<VExtremumPtr>(finder))
        found.push_back(e);
    return found;
}

// Falling by 1 per point to the bottom value, then rising again, every 0.25 m.
std::vector<VPoint> Valley(std::vector<double> bottom)
{
    std::vector<double> values;
    for (int v = 9; v >= 2; --v)
        values.push_back(v);
    values.insert(values.end(), bottom.begin(), bottom.end());
    for (int v = 2; v <= 9; ++v)
        values.push_back(v);
    std::vector<double> coords;
    for (std::size_t i = 0; i < values.size(); ++i)
        coords.push_back(0.25 * static_cast<double>(i));
    return MakePoints(coords, values);
}

TEST(FindExtremum, SineGivesEveryExtremeOnceWithAlternatingKinds)
{
    const auto points = testing_support::SinePoints(0, 200, 0.25, 10, 20);
    const auto found = Extremes(2, 10, points);
    ASSERT_EQ(found.size(), 20u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const VExtremum& e = *found[i];
        SCOPED_TRACE(e.GetCoord());
        EXPECT_EQ(e.GetKind(), i % 2 == 0 ? 1 : -1);
        EXPECT_EQ(std::fmod(e.GetCoord(), 20.0), e.GetKind() > 0 ? 5.0 : 15.0);
        EXPECT_EQ(e.GetCoord(), 5.0 + 10.0 * static_cast<double>(i));
        // The window around it: two window lengths and the newest point.
        const auto window = e.GetPoints();
        ASSERT_FALSE(window.empty());
        EXPECT_LE(window.front().coord, e.GetCoord());
        EXPECT_GE(window.back().coord, e.GetCoord());
        EXPECT_LE(window.back().coord - window.front().coord, 20.25);
    }
}

TEST(FindExtremum, DecreasingCoordinatesGiveTheSameExtremes)
{
    auto points = testing_support::SinePoints(0, 200, 0.25, 10, 20);
    std::reverse(points.begin(), points.end());
    const auto found = Extremes(2, 10, points);
    ASSERT_EQ(found.size(), 20u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i]->GetCoord(), 195.0 - 10.0 * static_cast<double>(i));
        EXPECT_EQ(found[i]->GetKind(), i % 2 == 0 ? -1 : 1);
    }
}

TEST(FindExtremum, FlatBottomOfThreeGivesItsTwoEnds)
{
    const auto found = Extremes(1, 2, Valley({1, 1, 1}));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetCoord(), 2.0);
    EXPECT_EQ(found[1]->GetCoord(), 2.5);
    EXPECT_EQ(found[0]->GetKind(), -1);
    EXPECT_EQ(found[1]->GetKind(), -1);

    const auto two = Extremes(1, 2, Valley({1, 1}));
    EXPECT_EQ(two.size(), 2u) << "a flat stretch of two yields both";
}

TEST(FindExtremum, CorruptNeighbourSuppressesSideTrackDoesNot)
{
    struct Case {
        int index;  // relative to the bottom
        bool corrupt;
        bool sideTrack;
        std::size_t found;
    };
    const Case cases[] = {{0, false, false, 1}, {0, true, false, 0}, {-3, true, false, 0}, {3, true, false, 0},
                          {-5, true, false, 1}, {0, false, true, 1}, {-2, false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " " << c.corrupt << c.sideTrack);
        auto points = Valley({1});
        const int bottom = 8;
        points[bottom + c.index].corrupt = c.corrupt;
        points[bottom + c.index].sideTrack = c.sideTrack;
        EXPECT_EQ(Extremes(1, 2, points).size(), c.found);
    }
}

TEST(FindExtremum, RepeatedCoordinateIsNeverTested)
{
    // The second point at 2 m would be a minimum; its coordinate was tested.
    auto points = Valley({1});
    points.insert(points.begin() + 9, VPoint(points[8].coord, -5));
    EXPECT_TRUE(Extremes(1, 2, points).empty());
}

TEST(FindExtremum, PointAtNeighbourhoodCountsOnTheLeftOnly)
{
    const std::vector<double> values{5, 4, 3, 2, 0, 2, 3, 4, 5, 6};
    // Left 1.0 and 0.5 away, right 0.5 and 0.75: two on each side.
    const auto left = Extremes(1, 2, MakePoints({-3, -2, -1, -0.5, 0, 0.5, 0.75, 2, 3, 4}, values));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->GetCoord(), 0);
    // Mirrored: the right point at 1.0 does not count, one is left.
    const auto right = Extremes(1, 2, MakePoints({-3, -2, -0.75, -0.5, 0, 0.5, 1, 2, 3, 4}, values));
    EXPECT_TRUE(right.empty());
}

// Most points have a lower and a higher nearest neighbour and are settled by
// those two alone; the rest by their whole sides. On values of a few levels
// (ties everywhere), with corrupt points and with uneven steps that put
// neighbours exactly at the neighbourhood, the finder must give what
// classifying every point against its sides gives.
TEST(FindExtremum, AgreesWithClassifyingEveryPoint)
{
    struct Case {
        const char* name;
        int levels;
        double corruptShare;
    };
    const Case cases[] = {{"ties", 3, 0}, {"many levels", 50, 0}, {"corrupt", 6, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> level(0, c.levels - 1);
        std::uniform_int_distribution<int> step(1, 3);
        std::bernoulli_distribution corrupt(c.corruptShare);
        std::vector<VPoint> points;
        double x = 0;
        for (int i = 0; i < 4000; ++i) {
            x += 0.25 * step(rng);
            points.emplace_back(x, level(rng), corrupt(rng));
        }
        const double neighbourhood = 1;
        std::vector<std::pair<double, int>> expected;
        for (std::size_t t = 0; t < points.size(); ++t) {
            const double at = points[t].coord;
            if (!(points.back().coord - at > neighbourhood))
                continue;
            std::size_t leftBegin = t;
            while (leftBegin > 0 && at - points[leftBegin - 1].coord <= neighbourhood)
                --leftBegin;
            std::size_t rightEnd = t + 1;
            while (rightEnd < points.size() && points[rightEnd].coord - at < neighbourhood)
                ++rightEnd;
            const std::span<const VPoint> all(points);
            const int32_t kind = VFindExtremum::Classify(points[t], all.subspan(leftBegin, t - leftBegin),
                                                         all.subspan(t + 1, rightEnd - t - 1));
            if (kind != 0)
                expected.emplace_back(at, kind);
        }
        std::vector<std::pair<double, int>> got;
        for (const VExtremumPtr& e : Extremes(neighbourhood, 10, points))
            got.emplace_back(e->GetCoord(), e->GetKind());
        ASSERT_GT(expected.size(), 100u);
        EXPECT_EQ(got, expected);
    }
}

TEST(FindExtremum, TestingTrailsByTheWindowAndFinishUsesTheNeighbourhood)
{
    // A minimum at 9 m among 12 m of data, with a window of 10 m: the Puts
    // test only the first 2 m; Finish tests on while a neighbourhood remains.
    std::vector<VPoint> points;
    for (int i = 0; i <= 48; ++i) {
        const double x = 0.25 * i;
        points.emplace_back(x, std::fabs(x - 9));
    }
    VFindExtremum finder(1, 10);
    const auto early = Feed<VPoint, VExtremumPtr>(finder, points);
    EXPECT_TRUE(early.empty());
    finder.Finish();
    const auto found = TakeReady<VExtremumPtr>(finder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetCoord(), 9);
    EXPECT_EQ(found[0]->GetKind(), -1);

    // The first points have too few older neighbours: never extremes.
    const auto start = Extremes(1, 2, MakePoints({0, 0.25, 0.5, 0.75, 1, 1.25}, {0, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(start.empty());
}

TEST(FindExtremum, ClassifiesAgainstBothSides)
{
    struct Case {
        double v;
        std::vector<double> left;
        std::vector<double> right;
        int kind;
    };
    const Case cases[] = {
        {0, {1, 2}, {1, 2}, -1},   {3, {1, 2}, {1, 2}, 1},  {1, {1, 2}, {2, 3}, -1}, {1, {2, 3}, {1, 2}, -1},
        {1, {1, 2}, {1, 2}, 0},    {2, {1, 2}, {1, 0}, 1},  {0, {1}, {1, 2}, 0},     {0, {1, 2}, {1}, 0},
        {1, {0, 2}, {2, 3}, 0},
    };
    for (const Case& c : cases) {
        std::vector<VPoint> left;
        std::vector<VPoint> right;
        for (double v : c.left)
            left.emplace_back(0, v);
        for (double v : c.right)
            right.emplace_back(0, v);
        EXPECT_EQ(VFindExtremum::Classify(VPoint(0, c.v), left, right), c.kind) << c.v;
    }
}

// The finder shares its window with the extrema instead of copying it, and
// refills the memory of a window that no extremum holds any more. An
// extremum kept while a long stream goes on (here 250 km of a sine, most
// extrema dropped at once) still shows the window it was found in, the same
// as a finder that copied it would.
TEST(FindExtremum, KeptExtremaKeepTheirWindowsAsTheStreamGoesOn)
{
    VFindExtremum finder(1, 10);
    struct Kept {
        VExtremumPtr extremum;
        std::vector<VPoint> window;
    };
    std::vector<Kept> kept;
    std::size_t found = 0;
    for (int i = 0; i < 1000000; ++i) {
        const double x = 0.25 * i;
        finder.Put(VPoint(x, 10 * std::sin(x / 7) + std::sin(x)));
        for (; finder.Ready(); finder.Pop()) {
            const VExtremumPtr& e = finder.Front();
            if (found++ % 97 == 0)
                kept.push_back({e, std::vector<VPoint>(e->GetPoints().begin(), e->GetPoints().end())});
        }
    }
    finder.Finish();
    TakeReady<VExtremumPtr>(finder);
    ASSERT_GT(kept.size(), 100u);
    for (const Kept& k : kept) {
        const auto now = k.extremum->GetPoints();
        ASSERT_EQ(now.size(), k.window.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            ASSERT_TRUE(now[i].coord == k.window[i].coord && now[i].value == k.window[i].value)
                << "extremum at " << k.extremum->GetCoord() << ", point " << i;
        // The window lies within the run the extremum names as its store.
        const auto& store = *k.extremum->GetStore();
        EXPECT_GE(now.data(), store.data());
        EXPECT_LE(now.data() + now.size(), store.data() + store.size());
    }
}

// The coordinate order an extremum reports is that of its window, whether
// the stream goes back, turns forward, repeats a coordinate or has a NaN
// coordinate, and also after Finish when the finder is used again.
TEST(FindExtremum, OrderIsThatOfTheWindow)
{
    // Back from 100 m to 50 m, then forward (untested again only beyond
    // 100 m), repeating every twentieth coordinate, a NaN, forward again.
    std::vector<double> coords;
    double x = 100;
    for (int i = 0; i < 200; ++i)
        coords.push_back(x -= 0.25);
    for (int i = 0; i < 400; ++i)
        coords.push_back(x += 0.25);
    for (int i = 0; i < 100; ++i)
        coords.push_back(i % 20 == 0 ? x : x += 0.25);
    coords.push_back(std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < 200; ++i)
        coords.push_back(x += 0.25);
    std::vector<double> values;
    for (std::size_t i = 0; i < coords.size(); ++i)
        values.push_back(5 * std::sin(0.3 * static_cast<double>(i)));
    VFindExtremum finder(1, 5);
    std::set<int> orders;
    for (int round = 0; round < 2; ++round) {
        // Then the mirror image, which the finder tests only below -100 m,
        // the coordinates above lying in the interval tested already.
        std::vector<double> mirrored = coords;
        if (round == 1)
            for (double& c : mirrored)
                c = -c;
        std::vector<VExtremumPtr> found = Feed<VPoint, VExtremumPtr>(finder, MakePoints(mirrored, values));
        finder.Finish();
        for (const VExtremumPtr& e : TakeReady<VExtremumPtr>(finder))
            found.push_back(e);
        ASSERT_GT(found.size(), 10u) << "round " << round;
        for (const VExtremumPtr& e : found) {
            EXPECT_EQ(e->GetOrder(), GetCoordinateOrder(e->GetPoints())) << e->GetCoord();
            orders.insert(e->GetOrder());
        }
    }
    EXPECT_EQ(orders, (std::set<int>{-1, 0, 1}));
}

TEST(FindExtremum, DestructorRecords)
{
    const std::size_t mark = VLog::Instance().GetCount();
    {
        VFindExtremum held(1, 10);
        held.Put(VPoint(0, 1));
    }
    {
        VFindExtremum both(1, 2);
        for (const VPoint& p : testing_support::SinePoints(0, 20, 0.25, 10, 8))
            both.Put(p);
        ASSERT_TRUE(both.Ready());
    }
    {
        VFindExtremum drained(1, 2);
        for (const VPoint& p : testing_support::SinePoints(0, 20, 0.25, 10, 8))
            drained.Put(p);
        drained.Finish();
        TakeReady<VExtremumPtr>(drained);
    }
    const auto records = testing_support::LogRecordsSince(mark);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].GetText(), L"VFindExtremum: input buffer is not empty");
    EXPECT_EQ(records[1].GetText(), L"VFindExtremum: input buffer is not empty");
    EXPECT_EQ(records[2].GetText(), L"VFindExtremum: output buffer is not empty");
    for (const VLogRecord& r : records)
        EXPECT_EQ(r.GetLevel(), 1);
}

}  // namespace

}  // namespace extremumfinder_test
