#include "calclib/dataset/rideend.h"

#include <gtest/gtest.h>

#include "calclib/geometry/excessfinder.h"

namespace rideend_test {

// A deviation reaching the last point of the ride is kept by every derived
// list; changing the switch would silently drop such deviations again.
TEST(RideEnd, RunsOpenAtTheLastPointAreJudged)
{
    EXPECT_TRUE(kJudgeRunsOpenAtRideEnd);
}

TEST(RideEnd, OpenRunOfTheFinderIsClosedWithAllItsPoints)
{
    const VRangeCondition above10(VInterval(10.0, 1e9, true, true), VInterval(0.0, 1e9, true, true));
    VFindExcess finder;
    for (int i = 0; i < 5; ++i)
        finder.Put(VPoint(i, i < 2 ? 5.0 : 12.0 + i), above10);
    EXPECT_TRUE(finder.Empty()) << "the run is still open before the end of the ride";

    CloseRunAtRideEnd(finder);
    ASSERT_TRUE(finder.Ready());
    EXPECT_EQ(finder.Front()->GetPoints().size(), 3u);
    EXPECT_DOUBLE_EQ(finder.Front()->GetBegin(), 2.0);
    EXPECT_DOUBLE_EQ(finder.Front()->GetEnd(), 4.0);
    finder.Pop();

    CloseRunAtRideEnd(finder);
    EXPECT_TRUE(finder.Empty()) << "no run open, nothing made";
}

TEST(RideEnd, ListOwnClosingStepRunsOnce)
{
    int closed = 0;
    CloseAtRideEnd([&closed] { ++closed; });
    EXPECT_EQ(closed, 1);
}

}  // namespace rideend_test
