/*
 * Tests the queued detection stages one by one: the parallel container that gives each item to
 * every member and collects their outputs member by member, the hold-last queue, the overstep
 * arrangers that sort deviations by coordinate and release them once the car is far enough away,
 * the aggregator, and the index change tracker. Plain double values passed to an arranger's Put
 * move the car, and deviations come from MakeOverstepAt. The helpers TakeReady, DrainAfterFlush
 * and DrainAfterFinish collect what a stage releases, so each expectation fixes both when items
 * leave and in what order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "calclib/detection/dataparallel.h"
#include "calclib/detection/indexchangetracker.h"
#include "calclib/detection/overstepaggregator.h"
#include "calclib/detection/oversteparranger.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/detection/testing/detectiontesting.h"

namespace stages_test {

using testing_support::CoordsOf;
using testing_support::DrainAfterFinish;
using testing_support::DrainAfterFlush;
using testing_support::LogCapture;
using testing_support::MakeOverstepAt;
using testing_support::TakeReady;
using testing_support::VHoldingStage;
using testing_support::VPassThroughStage;

// Answers each input with the input itself and the input + 100.
class Doubler : public VRingQueuedProcessor<int, int> {
public:
    void Put(const int& x) override
    {
        // Writing into output_ is how a VRingQueuedProcessor subclass yields results, so both
        // values are ready as soon as Put returns.
        output_.push_back(x);
        output_.push_back(x + 100);
    }
};

TEST(DataParallel, OutputsMemberByMemberInTheOrderOfAddition)
{
    VDataParallel<int, int> parallel;
    parallel.AddStage(std::make_shared<Doubler>());
    parallel.AddStage(std::make_shared<VPassThroughStage<int>>());
    parallel.Put(1);
    parallel.Put(2);
    // Results group by input, then by member in AddStage order: for 1 the Doubler's 1 and 101 come
    // before the pass-through's 1, and the same pattern follows with 2, 102, 2.
    EXPECT_EQ(TakeReady(parallel), (std::vector<int>{1, 101, 1, 2, 102, 2}));
    EXPECT_TRUE(parallel.Empty());
}

TEST(DataParallel, WithoutMembersDropsEveryItem)
{
    VDataParallel<int, int> parallel;
    // With no members nothing is ready or held, even after Flush or Finish, so the item is simply
    // gone.
    parallel.Put(7);
    EXPECT_FALSE(parallel.Ready());
    EXPECT_TRUE(parallel.Empty());
    EXPECT_TRUE(DrainAfterFlush(parallel).empty());
    EXPECT_TRUE(DrainAfterFinish(parallel).empty());
}

TEST(DataParallel, NullMemberIsRefused)
{
    VDataParallel<int, int> parallel;
    EXPECT_ANY_THROW(parallel.AddStage(nullptr));
    // The throwing add must leave the member count at zero.
    EXPECT_EQ(parallel.GetStageCount(), 0u);
}

// What a member holds back leaves only at the end signal it waits for; both
// signals take everything a member then has, member by member.
TEST(DataParallel, FlushAndFinishTakeWhatMembersHeld)
{
    // onFinish picks the end signal that both VHoldingStage members wait for; until it arrives
    // they hold both items.
    for (const bool onFinish : {false, true}) {
        SCOPED_TRACE(onFinish ? "Finish" : "Flush");
        VDataParallel<int, int> parallel;
        parallel.AddStage(std::make_shared<VHoldingStage<int>>(onFinish));
        parallel.AddStage(std::make_shared<VHoldingStage<int>>(onFinish));
        parallel.Put(1);
        parallel.Put(2);
        EXPECT_TRUE(TakeReady(parallel).empty());
        // The other signal releases nothing.
        if (onFinish)
            EXPECT_TRUE(DrainAfterFlush(parallel).empty());
        else
            EXPECT_TRUE(DrainAfterFinish(parallel).empty());
        const auto all = onFinish ? DrainAfterFinish(parallel) : DrainAfterFlush(parallel);
        // Member by member, not input by input: the first member's 1, 2, then the second member's
        // 1, 2.
        EXPECT_EQ(all, (std::vector<int>{1, 2, 1, 2}));
    }
}

// The queued stages hand their front over without copying it; a stage
// with its own Front and Pop gets the copying default.
TEST(DataParallel, MembersHandTheirItemsOver)
{
    auto item = std::make_shared<int>(5);
    VPassThroughStage<std::shared_ptr<int>> stage;
    stage.Put(item);
    EXPECT_EQ(item.use_count(), 2);
    // After TakeFront the stage is empty, and item and taken are the two owners of the value.
    const auto taken = stage.TakeFront();
    EXPECT_EQ(item.use_count(), 2);
    EXPECT_TRUE(stage.Empty());

    // OwnPop overrides Front and Pop but not TakeFront, so the VDataProcessor default is used; it
    // returns the front value and calls Pop.
    struct OwnPop : VDataProcessor<int, int> {
        int front = 3;
        bool popped = false;
        void Put(const int&) override {}
        bool Ready() const override { return !popped; }
        bool Empty() const override { return popped; }
        const int& Front() const override { return front; }
        void Pop() override { popped = true; }
    } own;
    EXPECT_EQ(own.TakeFront(), 3);
    EXPECT_TRUE(own.popped);
}

TEST(HoldLastQueue, ReadyOnlyWithTwoOrMore)
{
    // The newest item is kept back: one item is not ready, two make only the older one ready, and
    // the last leaves at Flush.
    struct Held : VHoldLastQueuedProcessor<int, int> {
        void Put(const int& x) override { output_.push_back(x); }
    } stage;
    EXPECT_FALSE(stage.Ready());
    stage.Put(1);
    EXPECT_FALSE(stage.Ready());
    EXPECT_FALSE(stage.Empty());
    stage.Put(2);
    EXPECT_TRUE(stage.Ready());
    EXPECT_EQ(TakeReady(stage), std::vector<int>{1});
    EXPECT_EQ(DrainAfterFlush(stage), std::vector<int>{2});
}

// The release rule at its edge: more than 150 m, not 150 m.
TEST(OverstepArranger, ReleasesOnceTheCarIsMoreThan150MetresPast)
{
    VOverstepArrangerForward arranger;
    arranger.Put(MakeOverstepAt(1200));
    arranger.Put(MakeOverstepAt(900));
    // 900 sorts ahead of 1200 and needs the car more than 150 m away, so the car at 1050.0 is
    // exactly 150 m from it and not enough, while 1051.0 is.
    arranger.Put(1050.0);
    EXPECT_FALSE(arranger.Ready());
    arranger.Put(1051.0);
    ASSERT_TRUE(arranger.Ready());
    EXPECT_EQ(arranger.Front()->GetCoord(), 900);
    arranger.Pop();
    EXPECT_FALSE(arranger.Ready()) << "1200 is 149 m away";
    EXPECT_FALSE(arranger.Empty());
    arranger.Put(1350.0);
    EXPECT_FALSE(arranger.Ready());
    // 1350.0 is exactly 150 m from 1200 and holds it; 1350.5 is 150.5 m and releases it.
    arranger.Put(1350.5);
    EXPECT_EQ(CoordsOf(TakeReady(arranger)), std::vector<double>{1200});
}

// Before the first coordinate the car stands at 0.
TEST(OverstepArranger, CarStartsAtZero)
{
    // The distance counts either way: from the car at 0, 150 is held, while 151 ahead and -151
    // behind are both released.
    for (const auto& [coord, ready] : std::vector<std::pair<double, bool>>{{150, false}, {151, true}, {-151, true}}) {
        VOverstepArrangerForward arranger;
        arranger.Put(MakeOverstepAt(coord));
        EXPECT_EQ(arranger.Ready(), ready) << coord;
        // Pop empties the arranger before it is destroyed, so it has nothing left to report.
        arranger.Pop();
    }
}

TEST(OverstepArranger, BackwardMirror)
{
    VOverstepArrangerBackward arranger;
    arranger.Put(MakeOverstepAt(900));
    // Backward sorts by falling coordinate, so 1200 is at the front; the car at 1049 is 151 m from
    // it and releases it, while 900 is then 149 m away and stays.
    arranger.Put(MakeOverstepAt(1200));
    arranger.Put(1050.0);
    EXPECT_FALSE(arranger.Ready());
    arranger.Put(1049.0);
    ASSERT_TRUE(arranger.Ready());
    EXPECT_EQ(arranger.Front()->GetCoord(), 1200);
    arranger.Pop();
    EXPECT_FALSE(arranger.Ready());
}

// Order by the rounded coordinate, not by arrival: a stream in any order
// leaves sorted along the travel once drained.
TEST(OverstepArranger, DrainedInOrderOfTravel)
{
    // 120.4 and 120.6 read back as 120 and 121, the rounded coordinates that set the order.
    const std::vector<double> coords = {500, 120.4, 980, 120.6, 300, 710, 40};
    VOverstepArrangerForward forward;
    VOverstepArrangerBackward backward;
    for (double c : coords) {
        forward.Put(MakeOverstepAt(c));
        backward.Put(MakeOverstepAt(c));
    }
    EXPECT_EQ(CoordsOf(DrainAfterFlush(forward)), (std::vector<double>{40, 120, 121, 300, 500, 710, 980}));
    EXPECT_EQ(CoordsOf(DrainAfterFlush(backward)), (std::vector<double>{980, 710, 500, 300, 121, 120, 40}));
}

// A record whose coordinate is no number: the others keep their order and
// their distance rule, and it does not hold them back.
TEST(OverstepArranger, DamagedCoordinateHoldsNothingBack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VOverstepArrangerForward forward;
    VOverstepArrangerBackward backward;
    for (double c : {300.0, nan, 100.0, -nan, 200.0}) {
        forward.Put(MakeOverstepAt(c));
        backward.Put(MakeOverstepAt(c));
    }
    // Forward, the car at 251 is 151 m past 100 while 200 and 300 are within 150 m; backward, the
    // car at 149 is 151 m from 300.
    forward.Put(251.0);
    backward.Put(149.0);
    const auto f = CoordsOf(TakeReady(forward));
    const auto b = CoordsOf(TakeReady(backward));
    // In each direction one NaN record leaves first, ahead of the released deviation, and the
    // other NaN comes after the finite ones at drain; only the first three drained values are
    // checked.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_TRUE(std::isnan(f[0]));
    EXPECT_EQ(f[1], 100);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_TRUE(std::isnan(b[0]));
    EXPECT_EQ(b[1], 300);
    const auto restF = CoordsOf(DrainAfterFlush(forward));
    const auto restB = CoordsOf(DrainAfterFlush(backward));
    EXPECT_EQ(std::vector<double>(restF.begin(), restF.begin() + 2), (std::vector<double>{200, 300}));
    EXPECT_TRUE(std::isnan(restF[2]));
    EXPECT_EQ(std::vector<double>(restB.begin(), restB.begin() + 2), (std::vector<double>{200, 100}));
    EXPECT_TRUE(std::isnan(restB[2]));
}

TEST(OverstepArranger, FlushReleasesNothingByItself)
{
    VOverstepArrangerForward arranger;
    arranger.Put(MakeOverstepAt(10));
    arranger.Put(20.0);
    // The deviation at 10 is only 10 m from the car at 20, so neither end signal releases it and
    // it stays held.
    arranger.Flush();
    arranger.Finish();
    EXPECT_FALSE(arranger.Ready());
    EXPECT_FALSE(arranger.Empty());
    arranger.Pop();
}

TEST(StageDestructors, ReportWhatTheyStillHold)
{
    LogCapture log;
    {
        VOverstepArrangerForward arranger;
        arranger.Put(MakeOverstepAt(1));
        VOverstepAggregator aggregator;
        aggregator.Put(MakeOverstepAt(1));
        VOverstepArrangerBackward emptyArranger;
        VOverstepAggregator emptyAggregator;
    }
    // Destructors run in reverse order, so the aggregator's line comes before the arranger's; the
    // two empty stages write nothing, and the forward arranger reports under the name
    // VOverstepArrangerImpl.
    EXPECT_EQ(log.TextsAtLevel(1), (std::vector<std::wstring>{L"VOverstepAggregator: Необработанные данные...",
                                                               L"VOverstepArrangerImpl: Необработанные данные..."}));
}

TEST(OverstepAggregator, PassesEveryDeviationInOrder)
{
    VOverstepAggregator aggregator;
    aggregator.Put(MakeOverstepAt(30));
    aggregator.Put(MakeOverstepAt(10));
    // Arrival order is kept, 30 before 10, and each deviation is ready at once.
    EXPECT_EQ(CoordsOf(TakeReady(aggregator)), (std::vector<double>{30, 10}));
    EXPECT_TRUE(aggregator.Empty());
}

TEST(IndexChangeTracker, TrueOnlyWhenTheNewestDiffers)
{
    VIndexChangeTracker tracker;
    const struct {
        int64_t index;
        bool changed;
    } steps[] = {{5, false}, {5, false}, {6, true}, {6, false}, {5, true}, {-1, true}, {-1, false}};
    // The first push of 5 counts as no change; after that, each push reports whether the index
    // differs from the one pushed just before it.
    for (const auto& s : steps)
        EXPECT_EQ(tracker.Push(s.index), s.changed) << s.index;
    EXPECT_EQ(tracker.GetCount(), 2);
}

}  // namespace stages_test
