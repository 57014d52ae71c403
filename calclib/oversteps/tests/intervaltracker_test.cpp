/*
 * Checks three small helpers: an unsigned-short interval whose ends are each included or not, a
 * tracker whose state follows the last value it was given, and a coordinate history that answers
 * the older coordinate minus the newer one once two are pushed, and a fallback until then.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "calclib/oversteps/coordhistory.h"
#include "calclib/oversteps/intervaltracker.h"

namespace intervaltracker_test {

TEST(UShortInterval, EndsIncludedOrNot)
{
    // The two intervals differ only at 4 and 8, so those values separate the cases; 0 and 65535
    // check both extremes of the type.
    const VUShortInterval closed{4, true, 8, true};
    const VUShortInterval open{4, false, 8, false};
    const struct {
        uint16_t v;
        bool inClosed, inOpen;
    } cases[] = {{3, false, false}, {4, true, false}, {5, true, true}, {7, true, true},
                 {8, true, false},  {9, false, false}, {65535, false, false}, {0, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(closed.Contains(c.v), c.inClosed) << c.v;
        EXPECT_EQ(open.Contains(c.v), c.inOpen) << c.v;
    }
}

TEST(IntervalTracker, StateFollowsTheLastValue)
{
    // State 0 before any update, 1 after a value inside, 2 after one outside. NaN and the open end
    // 10 count as outside.
    VIntervalTracker above(VInterval(10, DBL_MAX, false, false));
    EXPECT_EQ(above.GetState(), 0);
    EXPECT_FALSE(above.Update(10));
    EXPECT_EQ(above.GetState(), 2);
    EXPECT_TRUE(above.Update(10.001));
    EXPECT_EQ(above.GetState(), 1);
    EXPECT_FALSE(above.Update(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(above.GetState(), 2);

    VIntervalTracker below(VInterval(-DBL_MAX, -10, false, false));
    EXPECT_TRUE(below.Update(-10.5));
    EXPECT_FALSE(below.Update(-10));
    EXPECT_FALSE(below.Update(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(below.Update(-INFINITY));
}

TEST(CoordHistory, OlderMinusNewerAfterTheFallback)
{
    // Push(100) still answers 7.5; Push(101) answers 100 - 101 = -1.
    VCoordHistory history(7.5);
    EXPECT_EQ(history.GetDelta(), 7.5);
    EXPECT_EQ(history.Push(100), 7.5);
    EXPECT_EQ(history.Push(101), -1);
    EXPECT_EQ(history.GetDelta(), -1);
    EXPECT_EQ(history.Push(99), 2);
    EXPECT_EQ(history.Push(99), 0);
    EXPECT_EQ(history.GetFallback(), 7.5);
}

}  // namespace intervaltracker_test
