#include <gtest/gtest.h>

#include <vector>

#include "calclib/joints/complexjoint.h"

namespace jointdeviations_test {

namespace {

VJointSide Half(double coord, uint32_t counter)
{
    VJointSide side;
    side.index = static_cast<int64_t>(coord);
    side.gap = 3.0f;
    side.coord = coord;
    side.counter = counter;
    return side;
}

VOverstepAnalysis Deviation(uint32_t type, int32_t dpp, int32_t start, int32_t end, double value = 0)
{
    VOverstepData data;
    data.type = type;
    data.dpp = dpp;
    data.startDpp = start;
    data.endDpp = end;
    data.value = value;
    return VOverstepAnalysis(data, 0, 1, 0);
}

TEST(JointDeviations, PitsByCounterRangeAndGapsByHalfCounter)
{
    VComplexJointList list;
    list.Pair({Half(10.0, 100), Half(50.0, 500)}, {Half(10.5, 104), Half(90.0, 900)});
    ASSERT_EQ(list.GetJoints().size(), 3u); // counters 100 (both), 500 (left), 900 (right)
    const std::vector<VOverstepAnalysis> deviations = {
        Deviation(5, 0, 120, 100, 1),   // left pit, reversed range, end at the counter
        Deviation(6, 0, 101, 200),      // misses the joint counter 100
        Deviation(5, 0, 400, 1000, 2),  // covers 500 and 900
        Deviation(21, 100, 0, 0, 3),    // left gap at the left half's counter
        Deviation(22, 100, 0, 0),       // the right half's counter is 104
        Deviation(22, 104, 0, 0, 4),
        Deviation(22, 104, 0, 0, 5),    // second of the side: index of the first kept
        Deviation(21, 900, 0, 0),       // the left half at 900 is absent
        Deviation(7, 0, 0, 1000),       // another type
    };
    list.AttachDeviations(deviations);
    const auto& j = list.GetJoints();
    EXPECT_EQ(j[0].oversteps.count(-1), 1u);
    EXPECT_EQ(j[0].oversteps.count(1), 0u);
    EXPECT_EQ(j[0].oversteps.find(-1)->second.GetValue(), 1);
    EXPECT_EQ(j[1].oversteps.count(-1), 1u);
    EXPECT_EQ(j[2].oversteps.count(-1), 1u);
    EXPECT_EQ(j[0].gapOversteps.count(-1), 1u);
    EXPECT_EQ(j[0].gapOversteps.count(1), 2u);
    EXPECT_EQ(j[0].gapOverstepIndex.at(-1), 3u);
    EXPECT_EQ(j[0].gapOverstepIndex.at(1), 5u);
    auto right = j[0].gapOversteps.equal_range(1);
    EXPECT_EQ(right.first->second.GetValue(), 4);
    EXPECT_EQ(std::next(right.first)->second.GetValue(), 5);
    EXPECT_TRUE(j[2].gapOversteps.empty());
}

} // namespace

}  // namespace jointdeviations_test
