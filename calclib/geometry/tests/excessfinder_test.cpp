/*
 * Tests VFindExcess, which cuts a stream of points into runs that a condition accepts, and the
 * queries of the resulting VExcess. Points go in with Put; a rejection closes the open run. Closed
 * runs are read with Ready and Front and removed with Pop or PopPoints. Finish leaves an open run
 * open, and only Flush closes it. The tests also check that run storage handed out stays intact as
 * the finder goes on, and how VRangeCondition treats open and closed interval ends.
 */
#include "calclib/geometry/excessfinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "calclib/geometry/testing/pointstreams.h"

namespace excessfinder_test {

namespace {

// Accepts positive values over runs shorter than 2.5 m and remembers what it
// was asked.
class ShortPositiveRun : public VOverstepCondition {
public:
    // Records every extent asked, so tests can see how the finder measures it.
    bool Check(double value, double extent) const override
    {
        asked.push_back(extent);
        return value > 0 && extent < 2.5;
    }
    // Mutable because Check is const.
    mutable std::vector<double> asked;
};

std::vector<double> Coords(const std::deque<VPoint>& points)
{
    std::vector<double> coords;
    for (const VPoint& p : points)
        coords.push_back(p.coord);
    return coords;
}

TEST(FindExcess, ExtentRejectedPointIsDroppedAndRunStaysOpenUntilFlush)
{
    ShortPositiveRun condition;
    VFindExcess finder;
    // The point at 3 m is positive but 3 m from the run's start: it closes the
    // run and starts none, although as a first point it would be accepted.
    for (double x : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0})
        finder.Put(VPoint(x, 1), condition);
    // The extent is measured from the run's first point. The rejected point at 3 m is not asked
    // again as a first point, and the next run restarts at extent 0.
    EXPECT_EQ(condition.asked, (std::vector<double>{0, 1, 2, 3, 0, 1}));
    ASSERT_TRUE(finder.Ready());
    EXPECT_EQ(Coords(finder.Front()->GetPoints()), (std::vector<double>{0, 1, 2}));
    finder.Pop();
    EXPECT_TRUE(finder.Empty());

    // Finish closes no run, while Flush does. A Flush with no open run queues nothing.
    finder.Finish();
    EXPECT_FALSE(finder.Ready()) << "Finish closes no run";
    finder.Flush();
    ASSERT_TRUE(finder.Ready());
    EXPECT_EQ(Coords(finder.Front()->GetPoints()), (std::vector<double>{4, 5}));
    finder.Pop();
    finder.Flush();
    EXPECT_TRUE(finder.Empty()) << "an empty run makes no excess";
}

TEST(FindExcess, RejectionsAndCompanions)
{
    ShortPositiveRun condition;
    VFindExcess finder;
    finder.Put(VPoint(0, -1), condition);
    EXPECT_TRUE(finder.Empty()) << "a rejected point on an empty run makes nothing";

    // A companion point given to Put is kept with an accepted point. The one at 3 m belongs to a
    // rejected point and is dropped.
    finder.Put(VPoint(1, 2), condition, VPoint(1, 20));
    finder.Put(VPoint(2, 3), condition, VPoint(2, 30));
    finder.Put(VPoint(3, -1), condition, VPoint(3, 40));
    finder.Put(VPoint(4, 5), condition, VPoint(4, 50));
    finder.Put(VPoint(5, -1), condition);
    ASSERT_TRUE(finder.Ready());
    const VExcessPtr first = finder.Front();
    finder.Pop();
    EXPECT_EQ(Coords(first->GetPoints()), (std::vector<double>{1, 2}));
    EXPECT_EQ(Coords(first->GetSecondPoints()), (std::vector<double>{1, 2}));
    EXPECT_EQ(first->GetSecondPoints()[1].value, 30);

    // One accepted point, then a rejection: a run of length 0.
    const VExcessPtr single = finder.Front();
    finder.Pop();
    EXPECT_TRUE(finder.Empty());
    EXPECT_EQ(single->GetBegin(), 4);
    EXPECT_EQ(single->GetEnd(), 4);
    EXPECT_EQ(single->GetLength(), 0);
}

// Run k: k % 3 + 1 points of value k + 1 from 10 k m on, closed by a
// negative point.
void PutRun(VFindExcess& finder, int k)
{
    // Values must lie in (0, 1e9], so −1 is rejected, and any extent from 0 to 1e9 is accepted.
    // For example, k = 5 gives three points at 50, 51 and 52 m with value 6, closed at 55 m.
    const VRangeCondition positive(VInterval(0, 1e9, false, true), VInterval(0, 1e9, true, true));
    for (int j = 0; j <= k % 3; ++j)
        finder.Put(VPoint(10.0 * k + j, k + 1), positive);
    finder.Put(VPoint(10.0 * k + 5, -1), positive);
}

void ExpectRun(const VExcess& run, int k)
{
    ASSERT_EQ(run.GetPoints().size(), static_cast<std::size_t>(k % 3 + 1)) << k;
    for (std::size_t j = 0; j < run.GetPoints().size(); ++j) {
        EXPECT_EQ(run.GetPoints()[j].coord, 10.0 * k + static_cast<double>(j)) << k;
        EXPECT_EQ(run.GetPoints()[j].value, k + 1) << k;
    }
}

TEST(FindExcess, HeldAndQueuedRunsKeepTheirPointsWhileTheFinderGoesOn)
{
    // The finder gives the storage of a run nobody holds any more to a later
    // run: a run still held outside, or still queued, never changes, and the
    // queue keeps its order however long it grows before it is drained.
    VFindExcess finder;
    for (int k = 0; k < 100; ++k)
        PutRun(finder, k);
    // Every seventh run popped (0, 7, …, 63) stays held while 200 more runs pass through the
    // finder one at a time.
    std::vector<VExcessPtr> held;
    for (int k = 0; k < 70; ++k) {
        ASSERT_TRUE(finder.Ready());
        ExpectRun(*finder.Front(), k);
        if (k % 7 == 0)
            held.push_back(finder.Front());
        finder.Pop();
    }
    int next = 70;
    for (int k = 100; k < 300; ++k) {
        PutRun(finder, k);
        for (; finder.Ready(); finder.Pop())
            ExpectRun(*finder.Front(), next++);
    }
    EXPECT_EQ(next, 300);
    EXPECT_TRUE(finder.Empty());
    for (std::size_t i = 0; i < held.size(); ++i)
        ExpectRun(*held[i], static_cast<int>(7 * i));
}

TEST(FindExcess, PopPointsMovesOnlyWhatNobodyElseHolds)
{
    VFindExcess finder;
    // Runs 2 and 5 each have three points.
    PutRun(finder, 2);
    PutRun(finder, 5);
    // Held outside: take gets a copy, and the held run keeps its points.
    const VExcessPtr held = finder.Front();
    const std::deque<VPoint>* given = nullptr;
    // Since held still shares the front run, take receives a copy, and held keeps its three
    // points.
    std::deque<VPoint> taken = finder.PopPoints([&](std::deque<VPoint>&& points) {
        given = &points;
        return std::move(points);
    });
    EXPECT_NE(given, &held->GetPoints());
    EXPECT_EQ(taken.size(), 3u);
    ExpectRun(*held, 2);
    // Held by the finder alone: take gets the run's own queue.
    const VExcess* front = finder.Front().get();
    // With no other holder, take receives the run's own deque, and PopPoints returns what take
    // returns.
    const std::size_t size = finder.PopPoints([&](std::deque<VPoint>&& points) {
        given = &points;
        return points.size();
    });
    EXPECT_EQ(given, &front->GetPoints());
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(finder.Empty());
    // The finder goes on with the storage take left.
    PutRun(finder, 7);
    ExpectRun(*finder.Front(), 7);
}

TEST(Excess, QueriesOnDecreasingCoordinates)
{
    std::deque<VPoint> points{VPoint(10, 3), VPoint(9.5, -4), VPoint(9, 5), VPoint(8.5, 5)};
    points[3].sideTrack = true;
    const VExcess e(points);
    // Begin and end follow the order of the points, here decreasing. Length, middle and range are
    // independent of that order, and the range goes from low to high with both ends closed.
    EXPECT_EQ(e.GetBegin(), 10);
    EXPECT_EQ(e.GetEnd(), 8.5);
    EXPECT_EQ(e.GetLength(), 1.5);
    EXPECT_EQ(e.GetMiddle(), 9.25);
    const VInterval range = e.GetRange();
    EXPECT_EQ(range.begin, 8.5);
    EXPECT_EQ(range.end, 10);
    EXPECT_TRUE(range.beginClosed && range.endClosed);
    EXPECT_EQ(e.GetMiddlePoint().coord, 9.5) << "9.5 and 9 are equally near 9.25: the earlier";
    EXPECT_EQ(e.GetMaxPoint().coord, 9) << "the earlier of two equal maxima";
    EXPECT_EQ(e.GetMaxPointCoordinate(), 9);
    EXPECT_EQ(e.GetMaxValue(), 5);
    EXPECT_EQ(e.GetMinPoint().coord, 9.5);
    EXPECT_EQ(e.GetMinValue(), -4);
    EXPECT_EQ(e.GetMaxAbsValue(), 5);
    EXPECT_FALSE(e.HasCorrupt()) << "the side-track flag is not a corrupt flag";
    EXPECT_FALSE(e.IsValid());

    // The maximum absolute value is taken by magnitude, so −7 wins over 2.
    const VExcess negative(std::deque<VPoint>{VPoint(0, -7), VPoint(1, 2)});
    EXPECT_EQ(negative.GetMaxAbsValue(), 7);

    // With no points the mean is NaN, yet the deviation is 0.
    const VExcess empty(std::deque<VPoint>{});
    EXPECT_TRUE(empty.IsValid());
    EXPECT_FALSE(empty.HasCorrupt());
    EXPECT_TRUE(std::isnan(empty.GetMeanValue()));
    EXPECT_EQ(empty.GetStdDeviation(), 0);
}

TEST(Excess, MeanAndDeviationLeaveOutCorruptPointsOnly)
{
    // A fixed seed gives repeatable points, about a fifth of them corrupt and a fifth on a side
    // track. The expected mean and deviation use every non-corrupt point, side-track points
    // included.
    std::mt19937 rng(19);
    std::normal_distribution<double> value(3.0, 2.0);
    std::uniform_int_distribution<int> flag(0, 4);
    std::deque<VPoint> points;
    std::vector<double> kept;
    for (int i = 0; i < 500; ++i) {
        VPoint p(i * 0.25, value(rng));
        p.corrupt = flag(rng) == 0;
        p.sideTrack = flag(rng) == 0;
        if (!p.corrupt)
            kept.push_back(p.value);
        points.push_back(p);
    }
    const VExcess e(points);
    double sum = 0;
    for (double v : kept)
        sum += v;
    const double mean = sum / static_cast<double>(kept.size());
    double squares = 0;
    for (double v : kept)
        squares += (v - mean) * (v - mean);
    EXPECT_NEAR(e.GetMeanValue(), mean, 1e-12);
    // The deviation divides by the count itself, not by the count minus one.
    EXPECT_NEAR(e.GetStdDeviation(), std::sqrt(squares / static_cast<double>(kept.size())), 1e-9);
    EXPECT_TRUE(e.HasCorrupt());

    // One good value among corrupt ones: mean is that value, deviation 0.
    std::deque<VPoint> one{VPoint(0, 4, true), VPoint(1, 7), VPoint(2, 100, true)};
    EXPECT_EQ(VExcess(one).GetMeanValue(), 7);
    EXPECT_EQ(VExcess(one).GetStdDeviation(), 0);
}

TEST(RangeCondition, ClosedAndOpenEnds)
{
    struct Case {
        bool valueClosed;
        bool extentClosed;
        double value;
        double extent;
        bool accepted;
    };
    const Case cases[] = {
        {true, true, 1, 0, true},   {false, true, 1, 0, false}, {true, true, 5, 10, true},
        {false, true, 5, 10, false}, {true, false, 1, 0, false}, {true, false, 3, 10, false},
        {false, false, 3, 5, true},  {true, true, 0.5, 5, false}, {true, true, 3, 10.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " over " << c.extent);
        // Values must lie between 1 and 5 and extents between 0 and 10, and an open end excludes
        // its boundary. Value 1 fails only when the value interval is open, and extent 10 fails
        // when the extent interval is open. Values of 0.5 and extents of 10.5 fall outside at
        // either setting.
        const VRangeCondition condition(VInterval(1, 5, c.valueClosed, c.valueClosed),
                                        VInterval(0, 10, c.extentClosed, c.extentClosed));
        EXPECT_EQ(condition.Check(c.value, c.extent), c.accepted);
    }
}

}  // namespace

}  // namespace excessfinder_test
