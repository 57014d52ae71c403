#include "calclib/dataset/ballast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/memoryride.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep_classes.h"
#include "vztlib/paramtypes.h"

namespace ballast_test {

class Ballast : public ::testing::Test {
protected:
    // A new data set: points `step` metres apart from 0 on a plain way.
    void Ride(uint64_t n, double step = 1.0) { ds_ = testing_support::MakeMemoryRide(n, step); }
    VParameter& Values(int32_t code, const std::vector<float>& values)
    {
        return testing_support::SetValues(*ds_, code, values);
    }
    // The rail and sleeper types of the whole way.
    void Types(int rail, int sleeper)
    {
        VAprinfoRailRecord r;
        r.base = -1;
        r.end = 1e6;
        r.value = rail;
        ds_->GetAprinfo().railsType.records = {r};
        VAprinfoSpalaRecord s;
        s.base = -1;
        s.end = 1e6;
        s.value = sleeper;
        ds_->GetAprinfo().spalaList.records = {s};
    }
    void Sleepers(const std::vector<uint64_t>& indexes)
    {
        VUgonList& list = ds_->GetUgonList(SLEEPERS);
        list.GetItems().clear();
        for (const uint64_t i : indexes)
            list.Add(VUgon{i, 0, false});
        ds_->MarkChanged(SLEEPERS);
    }
    const VDerivedOverstepQueue& List(int32_t code)
    {
        EXPECT_TRUE(ds_->Load(code)) << ds_->GetLastMessage();
        return ds_->GetDerivedOversteps(code);
    }

    testing_support::ScopedOptions options_;
    std::unique_ptr<VDataSet> ds_;
};

TEST_F(Ballast, BoxFillingFromTheNominalDepthAndTheCleanSides)
{
    const struct {
        int rail, sleeper;
        float left, right;
        bool leftCorrupt, rightCorrupt;
        float value;
        bool corrupt;
    } cases[] = {
        // 152 + 30 = 182 against the mean 182.
        {4, 2, 170, 194, false, false, 100, false},
        // Only the left side is clean: it alone counts.
        {4, 2, 91, 194, false, true, 200, false},
        {1, 1, 242, 0, false, true, 100, false},  // 192 + 50
        {5, 7, 95, 0, false, true, 200, false},   // 140 + 50
        {9, 0, 0, 0, false, true, 0, true},       // mean 0
        {3, 2, 100, 100, true, true, 0, true},    // no clean side
        {4, 2, 1, 0, false, true, 18200, false},  // a tiny depth is still a depth
        {0, 0, 115, 345, false, false, 100, false},  // no types: 180 + 50 of the mean 230
    };
    for (const auto& c : cases) {
        Ride(3);
        Types(c.rail, c.sleeper);
        Values(SLEEPER_BOX_DEPTH_LEFT, {c.left, c.left, c.left}).SetCorrupt(1, c.leftCorrupt);
        Values(SLEEPER_BOX_DEPTH_RIGHT, {c.right, c.right, c.right}).SetCorrupt(1, c.rightCorrupt);
        ASSERT_TRUE(ds_->Load(BALLAST_DEPTH_PERCENT)) << ds_->GetLastMessage();
        const VParameter& p = ds_->GetParameter(BALLAST_DEPTH_PERCENT);
        EXPECT_FLOAT_EQ(p.GetItem(1), c.value) << c.rail << " " << c.left << " " << c.right;
        EXPECT_EQ(p.GetCorrupt(1), c.corrupt) << c.rail << " " << c.left << " " << c.right;
    }
}

TEST_F(Ballast, BoxFillingNeedsOneDepthChannel)
{
    Ride(3);
    EXPECT_FALSE(ds_->Load(BALLAST_DEPTH_PERCENT));
    EXPECT_FALSE(ds_->IsLoaded(BALLAST_DEPTH_PERCENT));

    Ride(3);
    Values(SLEEPER_BOX_DEPTH_RIGHT, {182, 364, 0});
    ASSERT_TRUE(ds_->Load(BALLAST_DEPTH_PERCENT)) << ds_->GetLastMessage();
    const VParameter& p = ds_->GetParameter(BALLAST_DEPTH_PERCENT);
    EXPECT_FLOAT_EQ(p.GetItem(0), 126);  // 230 of 182, rounded
    EXPECT_FLOAT_EQ(p.GetItem(1), 63);
    EXPECT_TRUE(p.GetCorrupt(2));

    // A channel shorter than the ride counts where it has values.
    Ride(3);
    Values(SLEEPER_BOX_DEPTH_LEFT, {182, 182});
    Values(SLEEPER_BOX_DEPTH_RIGHT, {364, 364, 364});
    ASSERT_TRUE(ds_->Load(BALLAST_DEPTH_PERCENT)) << ds_->GetLastMessage();
    EXPECT_FLOAT_EQ(ds_->GetParameter(BALLAST_DEPTH_PERCENT).GetItem(1), 84);
    EXPECT_FLOAT_EQ(ds_->GetParameter(BALLAST_DEPTH_PERCENT).GetItem(2), 63);
}

TEST_F(Ballast, SleeperListLeavesOutTheEndsAndIsTheSameOnASecondBuild)
{
    Ride(12, 0.5);
    Types(4, 2);
    Values(SLEEPER_BOX_DEPTH_LEFT, std::vector<float>(12, 182));
    Values(SLEEPER_BOX_DEPTH_RIGHT, std::vector<float>(12, 182));
    Values(BALLAST_ARM_LEFT, std::vector<float>(12, 420));
    // Given out of order: the list is sorted by coordinate.
    Sleepers({1, 8, 4, 10});
    ASSERT_TRUE(ds_->Load(SLEEPER_LIST)) << ds_->GetLastMessage();
    VSleeperList& list = ds_->GetSleeperList();
    ASSERT_EQ(list.GetItems().size(), 2u);
    const VSleeperRecord& r = list.GetItems().front();
    EXPECT_DOUBLE_EQ(r.coord, 2.0);
    EXPECT_EQ(r.dpp, 504);
    EXPECT_EQ(r.wayCoord, VWayCoord(101, 2));
    EXPECT_EQ(r.railType, 4);
    EXPECT_EQ(r.sleeperType, 2);
    EXPECT_DOUBLE_EQ(r.fillingBefore, 100);
    EXPECT_DOUBLE_EQ(r.fillingAfter, 100);
    EXPECT_DOUBLE_EQ(r.shoulderLeft, 420);
    EXPECT_DOUBLE_EQ(r.shoulderRight, 600);
    EXPECT_DOUBLE_EQ(r.gaugeDifference, 0);
    EXPECT_DOUBLE_EQ(list.GetItems().back().coord, 4.0);

    // A second build starts from empty.
    ASSERT_TRUE(list.Build(*ds_));
    EXPECT_EQ(list.GetItems().size(), 2u);

    // Two sleepers: no inner one; an empty list is still a success.
    Sleepers({2, 6});
    ASSERT_TRUE(list.Build(*ds_));
    EXPECT_TRUE(list.GetItems().empty());
}

TEST_F(Ballast, SleeperListWithoutDepthsOrSleepers)
{
    Ride(12, 0.5);
    Sleepers({1, 4, 8});
    ASSERT_TRUE(ds_->Load(SLEEPER_LIST)) << ds_->GetLastMessage();
    ASSERT_EQ(ds_->GetSleeperList().GetItems().size(), 1u);
    EXPECT_DOUBLE_EQ(ds_->GetSleeperList().GetItems().front().fillingBefore, 250);
    EXPECT_DOUBLE_EQ(ds_->GetSleeperList().GetItems().front().shoulderLeft, 600);

    // A sleeper past the ride's points is left out; a shoulder channel
    // shorter than the ride gives the default there.
    Ride(12, 0.5);
    Values(BALLAST_ARM_RIGHT, {400, 400, 400});
    Sleepers({1, 4, 12, 13});
    ASSERT_TRUE(ds_->Load(SLEEPER_LIST)) << ds_->GetLastMessage();
    ASSERT_EQ(ds_->GetSleeperList().GetItems().size(), 1u);
    EXPECT_DOUBLE_EQ(ds_->GetSleeperList().GetItems().front().coord, 2.0);
    EXPECT_DOUBLE_EQ(ds_->GetSleeperList().GetItems().front().shoulderRight, 600);

    Ride(12, 0.5);
    EXPECT_FALSE(ds_->Load(SLEEPER_LIST));
    EXPECT_EQ(ds_->GetLastMessage(), VDataSet::MakeNotLoadedMessage(SLEEPER_LIST, L""));
}

// Runs of the shoulder below the threshold, on 0.5 m points.
TEST_F(Ballast, ShoulderDeviations)
{
    const struct {
        std::vector<float> values;
        std::vector<int> corrupt;
        size_t count;
        double value;
    } cases[] = {
        {{450, 380, 390, 395, 390, 380, 450}, {}, 1, 380},  // 2 m
        {{450, 380, 390, 395, 450}, {}, 0, 0},              // exactly 1 m
        {{450, 400, 400, 400, 400, 450}, {}, 0, 0},         // not below 400
        {{450, 399.4f, 390, 395, 395, 450}, {}, 1, 390},
        // A corrupt point splits the run into two too short to count.
        {{450, 380, 390, 395, 390, 380, 450}, {3}, 0, 0},
        // A run reaching the last point is judged like any other.
        {{450, 450, 380, 390, 395, 390}, {}, 1, 380},
        // And one from the first point.
        {{380, 390, 395, 390, 450}, {}, 1, 380},
    };
    for (const auto& c : cases) {
        Ride(c.values.size(), 0.5);
        VParameter& arm = Values(BALLAST_ARM_LEFT, c.values);
        for (const int i : c.corrupt)
            arm.SetCorrupt(i, true);
        const VDerivedOverstepQueue& list = List(BALLAST_ARM_LEFT_OVERSTEPS);
        ASSERT_EQ(list.oversteps.size(), c.count) << c.values.size() << " " << c.values[1];
        if (c.count == 1) {
            const VBasicOverstep& o = *list.oversteps.front();
            EXPECT_EQ(o.GetKind(), VOverstepKind::VBallastArmOverstep);
            EXPECT_DOUBLE_EQ(o.GetValue(), c.value);
            EXPECT_EQ(o.GetSide(), -1);
            EXPECT_EQ(o.GetData().type, 10063u);
            EXPECT_DOUBLE_EQ(o.GetData().passportRadius, 50000);
        }
    }
}

TEST_F(Ballast, ShoulderThresholdAndSideTrackOfTheRightSide)
{
    Ride(9, 0.5);
    auto options = std::make_shared<VCalcOptions>();
    testing_support::SetOptionValue(*options, L"BALLAST_ARM_THRESHOLD", L"350");
    ds_->SetCalcOptions(options);
    Values(BALLAST_ARM_RIGHT, {400, 340, 340, 340, 340, 340, 340, 340, 400});
    // A declared side track over points 5 and 6 splits the 3 m run.
    ds_->GetSideways().GetItems() = {{5, 6, 1}};
    ds_->GetSideways().SetLoaded();
    ds_->MarkChanged(SIDEWAYS);
    const VDerivedOverstepQueue& list = List(BALLAST_ARM_RIGHT_OVERSTEPS);
    ASSERT_EQ(list.oversteps.size(), 1u);
    EXPECT_EQ(list.oversteps.front()->GetSide(), 1);
    EXPECT_EQ(list.oversteps.front()->GetData().type, 10064u);
    EXPECT_DOUBLE_EQ(list.oversteps.front()->GetData().begin, 0.5);
    EXPECT_DOUBLE_EQ(list.oversteps.front()->GetData().end, 2.0);
    // The left shoulder is not there: its list cannot be made.
    EXPECT_FALSE(ds_->Load(BALLAST_ARM_LEFT_OVERSTEPS));
}

TEST_F(Ballast, BoxFillingDeviationsTakeTheMeanOfTheRun)
{
    Ride(8, 0.5);
    // Of the nominal 230 mm: 126, 70, 70, 61, 70, 126, 50, 126 per cent.
    Values(SLEEPER_BOX_DEPTH_LEFT, {182, 330, 330, 377, 330, 182, 460, 182});
    const VDerivedOverstepQueue& list = List(BALLAST_DEPTH_OVERSTEP);
    // 70, 70, 61, 70 over 1.5 m; the 50 % alone has no length.
    ASSERT_EQ(list.oversteps.size(), 1u);
    const VBasicOverstep& o = *list.oversteps.front();
    EXPECT_EQ(o.GetKind(), VOverstepKind::VBallastDepthOverstep);
    EXPECT_DOUBLE_EQ(o.GetValue(), 68);
    EXPECT_DOUBLE_EQ(o.GetNorm(), 75);
    EXPECT_EQ(o.GetData().type, 10065u);
    EXPECT_EQ(o.GetSide(), 0);
}

// The sleeper type and the index code are those at the rounded coordinate
// of the deviation: a run over 0.5 .. 2.0 m has its middle at 1.25 and is
// judged at 1, so a record from 1.1 on is not its own.
TEST_F(Ballast, DeviationsKeepTheSleeperTypeAndIndexCodeAtTheRoundedCoordinate)
{
    const auto record = [](auto r, double base, double end, int value) {
        r.base = base;
        r.end = end;
        r.value = value;
        return r;
    };
    const auto index = [&](double base, double end, int value) {
        return record(VAprinfoIndexRecord(), base, end, value);
    };
    const auto sleeper = [&](double base, double end, int value) {
        return record(VAprinfoSpalaRecord(), base, end, value);
    };
    const struct {
        std::vector<VAprinfoSpalaRecord> sleepers;
        std::vector<VAprinfoIndexRecord> passport;
        std::vector<VAprinfoIndexRecord> straight;
        int sleeperType;
        int indexCode;
    } cases[] = {
        // The passport record first, the straight one where it has none.
        {{sleeper(-1, 1.1, 2), sleeper(1.1, 1e6, 7)}, {index(0.9, 1.1, 3)}, {index(-1, 1e6, 2)}, 2, 3},
        {{sleeper(-1, 0.9, 2), sleeper(0.9, 1e6, 7)}, {index(1.1, 1e6, 3)}, {index(-1, 1e6, 2)}, 7, 2},
        // A record that ends at the rounded coordinate does not hold it.
        {{sleeper(-1, 1.0, 5)}, {index(-1, 1.0, 3)}, {index(-1, 1.0, 2)}, 0, 1},
        {{sleeper(1.0, 1.1, 5)}, {}, {index(1.0, 1.1, 0)}, 5, 0},
        // Nothing there: no sleeper type, index code 1.
        {{}, {}, {}, 0, 1},
    };
    for (const auto& c : cases) {
        Ride(6, 0.5);
        ds_->GetAprinfo().spalaList.records = c.sleepers;
        ds_->GetAprinfo().crvPassport.threadList.records = c.passport;
        ds_->GetAprinfo().threadStraightList.records = c.straight;
        Values(BALLAST_ARM_LEFT, {450, 380, 390, 395, 390, 450});
        Values(BALLAST_ARM_RIGHT, {450, 380, 390, 395, 390, 450});
        Values(BALLAST_DEPTH_PERCENT, {90, 70, 70, 70, 70, 90});
        for (const int32_t code : {BALLAST_ARM_LEFT_OVERSTEPS, BALLAST_ARM_RIGHT_OVERSTEPS}) {
            const VDerivedOverstepQueue& list = List(code);
            ASSERT_EQ(list.oversteps.size(), 1u);
            ASSERT_DOUBLE_EQ(list.oversteps.front()->GetExactCoord(), 1.25);
            const auto* arm = dynamic_cast<const VBallastArmOverstep*>(list.oversteps.front().get());
            ASSERT_NE(arm, nullptr);
            EXPECT_EQ(arm->GetSleeperType(), c.sleeperType) << c.sleeperType << " " << c.indexCode;
            EXPECT_EQ(arm->GetIndexCode(), c.indexCode) << c.sleeperType << " " << c.indexCode;
        }
        const VDerivedOverstepQueue& depth = List(BALLAST_DEPTH_OVERSTEP);
        ASSERT_EQ(depth.oversteps.size(), 1u);
        const auto* box = dynamic_cast<const VBallastDepthOverstep*>(depth.oversteps.front().get());
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->GetSleeperType(), c.sleeperType) << c.sleeperType << " " << c.indexCode;
    }
}

TEST_F(Ballast, BoxFillingDeviationsBelowSeventyFivePerCent)
{
    const struct {
        float value;
        size_t count;
    } cases[] = {{75, 0}, {74.9f, 1}, {74, 1}, {0, 1}};
    for (const auto& c : cases) {
        Ride(6, 0.5);
        Values(BALLAST_DEPTH_PERCENT, {90, c.value, c.value, c.value, c.value, 90});
        EXPECT_EQ(List(BALLAST_DEPTH_OVERSTEP).oversteps.size(), c.count) << c.value;
    }
}

// The boxes reach 1 m either side of the sleeper: on 0.5 m points the
// means take the three points before (after) and the sleeper's own.
TEST_F(Ballast, SleeperBoxesReachOneMetre)
{
    Ride(12, 0.5);
    Values(SLEEPER_BOX_DEPTH_LEFT, std::vector<float>(12, 182));
    Values(SLEEPER_BOX_DEPTH_RIGHT, std::vector<float>(12, 182));
    Sleepers({0, 4, 11});
    ASSERT_TRUE(ds_->Load(BALLAST_DEPTH_PERCENT));
    VParameter& percent = ds_->GetParameter(BALLAST_DEPTH_PERCENT);
    for (uint64_t i = 0; i < 12; ++i)
        percent.GetItem(i) = static_cast<float>(10 * (i + 1));
    percent.ResetCaches();
    ASSERT_TRUE(ds_->Load(SLEEPER_LIST)) << ds_->GetLastMessage();
    ASSERT_EQ(ds_->GetSleeperList().GetItems().size(), 1u);
    const VSleeperRecord& r = ds_->GetSleeperList().GetItems().front();
    EXPECT_DOUBLE_EQ(r.fillingBefore, (30 + 40 + 50) / 3.0);  // points 2 to 4
    EXPECT_DOUBLE_EQ(r.fillingAfter, (50 + 60 + 70) / 3.0);   // points 4 to 6
}

}  // namespace ballast_test
