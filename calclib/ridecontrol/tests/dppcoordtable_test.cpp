#include "calclib/ridecontrol/dppcoordtable.h"

#include <gtest/gtest.h>

#include "calclib/ridecontrol/coordprocessor.h"

namespace dppcoordtable_test {

TEST(DppCoordTable, FirstAndLatestPointNeverTwoEqualCounts)
{
    VDppCoordTable table;
    struct Step {
        double abs;
        uint32_t dpp;
        bool changed;
        VMvCoordPointPair summary;
    };
    const Step steps[] = {
        {100.0, 1000, false, {}},                            // one point is no pair
        {100.0, 1000, false, {}},                            // the car stands
        {100.5, 1000, false, {}},                            // one count, two places: no line
        {100.25, 1001, true, {1000.0, 100.0, 1001.0, 100.25}},
        {100.25, 1001, false, {1000.0, 100.0, 1001.0, 100.25}},  // the same pair again
        {100.5, 1002, true, {1000.0, 100.0, 1002.0, 100.5}},
        {99.75, 999, true, {1000.0, 100.0, 999.0, 99.75}},   // backwards past the first
        {100.0, 1000, false, {1000.0, 100.0, 999.0, 99.75}},  // back at the first count
    };
    for (const Step& s : steps) {
        EXPECT_EQ(table.Add(s.abs, s.dpp), s.changed) << s.dpp << " " << s.abs;
        EXPECT_EQ(table.GetSummary(), s.summary) << s.dpp << " " << s.abs;
        if (s.changed) {
            EXPECT_TRUE(IsCoordPointPairValid(table.GetSummary()));
        }
    }
    table.Clear();
    EXPECT_EQ(table.GetSummary(), VMvCoordPointPair{});
    EXPECT_FALSE(table.Add(5.0, 7));
    EXPECT_TRUE(table.Add(6.0, 11));
    EXPECT_EQ(table.GetSummary(), (VMvCoordPointPair{7.0, 5.0, 11.0, 6.0}));
}

}  // namespace dppcoordtable_test
