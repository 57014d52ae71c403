/*
 * Checks that detection components stop allocating once they reach a steady state. Each test warms
 * up first, takes a CountAllocations snapshot, pushes many more items and expects the count
 * unchanged. The subjects are a six-member VDataParallel of pass-through stages, a worst-overstep
 * selector feeding a forward arranger, the excess run finder, and a combined range condition.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/testing/allocationcounter.h"
#include "calclib/detection/conditioncombinators.h"
#include "calclib/detection/dataparallel.h"
#include "calclib/detection/oversteparranger.h"
#include "calclib/detection/detectiontuning.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detection/worstoverstepselector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/intake/mvparameter.h"

namespace noalloc_test {

using testing_support::CountAllocations;
using FramePtr = std::shared_ptr<VMvParameter>;

// Once the queues have grown to their working size, frames pass the
// parallel members without an allocation.
TEST(NoAllocation, FramesThroughParallelMembers)
{
    VDataParallel<FramePtr, FramePtr> parallel;
    for (int i = 0; i < 6; ++i)
        parallel.AddStage(std::make_shared<testing_support::VPassThroughStage<FramePtr>>());
    auto frame = std::make_shared<VMvParameter>();
    const auto pass = [&](int n) {
        for (int i = 0; i < n; ++i) {
            parallel.Put(frame);
            while (parallel.Ready())
                parallel.Pop();
        }
    };
    // Ten frames let the parallel members' queues grow to their working size, so that only the
    // following 10000 are measured.
    pass(10);
    const long before = CountAllocations();
    pass(10000);
    EXPECT_EQ(CountAllocations() - before, 0);
}

TEST(NoAllocation, DeviationsThroughSelectorAndArranger)
{
    std::vector<VOverstepPtr> deviations;
    // All deviations are built before counting starts, so making them does not count. Counting
    // begins at the hundredth, after the selector and arranger have warmed up.
    for (int i = 0; i < 2000; ++i)
        deviations.push_back(testing_support::MakeOverstepAt(25.0 * i, i % 5, i % 3));
    // The pit selector: 4 m groups, so each deviation 25 m on resolves the one before.
    testing_support::FakeRideSituation situation;
    VWorstOverstepSelector selector(4, true, testing_support::MakeTestRideContext(situation), VDetectionTuning());
    selector.SetDirection(-1);
    VOverstepArrangerForward arranger;
    long before = 0;
    for (std::size_t i = 0; i < deviations.size(); ++i) {
        if (i == 100)
            before = CountAllocations();
        selector.Put(deviations[i]);
        while (selector.Ready()) {
            arranger.Put(selector.Front());
            selector.Pop();
        }
        // After each deviation the arranger also gets its coordinate, and it is drained at once.
        // Any ready items are popped every step, so the queues do not grow during the measurement.
        arranger.Put(deviations[i]->GetCoord());
        while (arranger.Ready())
            arranger.Pop();
    }
    EXPECT_EQ(CountAllocations() - before, 0);
    // The flush and final drain run after the measured span, so their cost is not counted.
    selector.Flush();
    while (!selector.Empty())
        selector.Pop();
    while (!arranger.Empty())
        arranger.Pop();
}

// The excesses of the run finder come back to it once their holder lets go:
// short runs closed and dropped one after another cost nothing.
TEST(NoAllocation, RunsClosedAndDropped)
{
    VFindExcess finder;
    const VRangeCondition above(VInterval(10, 1e9, false, true), VInterval(0, 1e9, true, true));
    long before = 0;
    std::size_t runs = 0;
    for (int i = 0; i < 4000; ++i) {
        if (i == 400)
            before = CountAllocations();
        // The value is 12 for the first 3 of every 20 points, so 4000 points form 200 runs of
        // exactly 3 points. Counting starts at point 400, after 20 runs have already been closed
        // and dropped.
        finder.Put(VPoint(0.25 * i, i % 20 < 3 ? 12 : 0), above);
        for (; finder.Ready(); finder.Pop())
            runs += finder.Front()->GetPoints().size() == 3 ? 1 : 0;
    }
    EXPECT_EQ(CountAllocations() - before, 0);
    EXPECT_EQ(runs, 200u);
}

TEST(NoAllocation, CombinedConditions)
{
    using Range = VRangeCondition;
    const VAllOfCondition<VNotCondition<Range>, Range> all(
        VNotCondition<Range>(VInterval(40, 45, true, false), VInterval(0, 10, true, true)),
        Range(VInterval(5, 60, true, true), VInterval(0, 10, true, true)));
    // The condition is built before the snapshot. The check that some inputs hold shows that the
    // loop really evaluated the condition.
    const long before = CountAllocations();
    int holds = 0;
    for (int i = 0; i < 1000; ++i)
        holds += all.Check(i % 64, 1);
    EXPECT_EQ(CountAllocations() - before, 0);
    EXPECT_GT(holds, 0);
}

}  // namespace noalloc_test
