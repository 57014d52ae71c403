/*
 * Checks two lists built on small in-memory rides. The first is the switch wear list, where a
 * switch-point mark moves the nearest switch and wear is gathered over the switch's span. The
 * second is the rail list, cut between joints, with each rail's wear. Each fixture refills its
 * inputs before every build, so no marks, switches or joints carry over between cases. The
 * expected numbers rest on point i of the ride lying at coordinate i, as the traced values below
 * show. The last test of each group goes through the data set's Load instead of calling Build
 * directly.
 */
#include "calclib/dataset/railswitches.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "baselib/debugoption.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/memoryride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace railswitches_test {

using testing_support::MakeMemoryRide;
using testing_support::SetValues;

// A present switch at o on the side, over [front, rear] (direction 1) or
// over its base and end (direction 0).
VAprinfoSwitchRecord Switch(double o, int32_t side, int32_t dir = 1, double front = -5, double rear = 5)
{
    VAprinfoSwitchRecord s;
    s.isThere = true;
    s.o = o;
    s.side = side;
    s.dir = dir;
    // With the default offsets the span is [o - 5, o + 5). For o = 110 that is the ten points 105
    // to 114 that the wear test expects.
    s.frontEnd = o + front;
    s.rearEnd = o + rear;
    // Base and end lie 20 either side of o, so Switch(30, 1, 0) covers [10, 50), forty points.
    s.base = o - 20;
    s.end = o + 20;
    return s;
}

VOpMark Mark(uint64_t index, uint16_t fileWord)
{
    VOpMark m;
    m.index = index;
    // The bit set in the file word picks the kind of mark: bits 8, 9, 12 and 13 move a switch in
    // these tests, and bit 10 does not.
    m.flags.FromFileWord(fileWord);
    return m;
}

class RailSwitches : public ::testing::Test {
protected:
    // Every test of this fixture works on a ride of 200 points, so an index of 200 or more lies
    // past it.
    RailSwitches() : ds_(MakeMemoryRide(200)) {}

    const VRailSwitchList& Build(const std::vector<VAprinfoSwitchRecord>& switches, const std::vector<VOpMark>& marks)
    {
        ds_->GetAprinfo().switchList.records = switches;
        VOpMarkList& list = ds_->GetOpMarkList();
        // Clearing first keeps one case's mark from moving the switch again in the next case.
        list.GetItems().clear();
        for (const VOpMark& m : marks)
            list.Add(m);
        ds_->MarkChanged(OP_MARKS);
        // The last argument, 30, is the distance within which a mark moves a switch. The case at
        // exactly 30 stays put, so the bound is exclusive.
        EXPECT_TRUE(list_.Build(ds_->GetAprinfo(), L"052", list, ds_->GetAbsCoord(), ds_->GetParameter(PPR_IZN_INT_LEFT),
                                ds_->GetParameter(PPR_IZN_INT_RIGHT), 30));
        // The reference is to list_ itself, so a later Build replaces what an earlier caller
        // holds. That is why the next test reads list_ after its second Build.
        return list_;
    }

    testing_support::ScopedOptions options_;
    std::unique_ptr<VDataSet> ds_;
    VRailSwitchList list_;
};

TEST_F(RailSwitches, SwitchPointMarksMoveTheNearestSwitchWithinTheDistance)
{
    const struct {
        uint64_t mark;
        uint16_t word;
        double corrected;
    } cases[] = {
        {120, 1u << 8, 120},   // 20 m away: moved
        {75, 1u << 9, 75},
        {129, 1u << 12, 129},  // just inside
        {130, 1u << 13, 100},  // 30 m: not moved
        {80, 1u << 10, 100},   // not a switch-point mark
        {250, 1u << 8, 100},   // past the ride's points
    };
    // Each case rebuilds with one switch at 100 and one mark, so corrected stays 100 unless that
    // mark moves it.
    for (const auto& c : cases) {
        const VRailSwitchList& list = Build({Switch(100, -1)}, {Mark(c.mark, c.word)});
        ASSERT_EQ(list.GetItems().size(), 1u);
        EXPECT_DOUBLE_EQ(list.GetItems().front().corrected, c.corrected) << c.mark << " " << c.word;
    }
    // The car number passed to Build is kept as given.
    EXPECT_EQ(list_.GetCarNumber(), L"052");
    EXPECT_EQ(list_.GetSwitches().size(), 1u);
}

TEST_F(RailSwitches, OnlyTheNearestOfTwoSwitchesMovesAndAgainForALaterMark)
{
    // Mark 103 is 3 from the switch at 100 and 7 from the one at 110, so only the first switch
    // moves.
    const VRailSwitchList& list = Build({Switch(100, -1), Switch(110, 1)}, {Mark(103, 1u << 8)});
    EXPECT_DOUBLE_EQ(list.GetItems()[0].corrected, 103);
    EXPECT_DOUBLE_EQ(list.GetItems()[1].corrected, 110);
    // Equally near: the first in the list moves; a later mark moves it again.
    Build({Switch(100, -1), Switch(110, 1)}, {Mark(105, 1u << 9), Mark(95, 1u << 9)});
    // Mark 95 is nearer the first switch whether measured from 100 or from its moved 105, so the
    // first switch ends at 95.
    EXPECT_DOUBLE_EQ(list_.GetItems()[0].corrected, 95);
    EXPECT_DOUBLE_EQ(list_.GetItems()[1].corrected, 110);
}

TEST_F(RailSwitches, WearAlongTheCorrectedSwitch)
{
    // Wear equals the index, so sums and extremes can be checked by hand. Point 112 is corrupt on
    // the left channel only, and that is the channel the side -1 switch reads.
    std::vector<float> wear(200);
    for (size_t i = 0; i < wear.size(); ++i)
        wear[i] = static_cast<float>(i);
    SetValues(*ds_, PPR_IZN_INT_LEFT, wear).SetCorrupt(112, true);
    SetValues(*ds_, PPR_IZN_INT_RIGHT, wear);
    // Moved by 10 m: the points of [105, 115), one of them corrupt.
    const VRailSwitchList& list =
        Build({Switch(100, -1), Switch(150, 0), Switch(30, 1, 0), Switch(3, 1)}, {Mark(110, 1u << 8)});
    const VSwitchWear& left = list.GetItems()[0];
    ASSERT_EQ(left.points.size(), 10u);
    EXPECT_DOUBLE_EQ(left.points.front().coord, 105);
    EXPECT_DOUBLE_EQ(left.points.back().coord, 114);
    EXPECT_TRUE(left.points[7].corrupt);
    EXPECT_EQ(left.cleanCount, 9u);
    // 105 + ... + 114 is 1095. The corrupt 112 is left out of the sum and the count, but stays
    // among the points.
    EXPECT_DOUBLE_EQ(left.sum, 1095 - 112);
    EXPECT_DOUBLE_EQ(left.minimum, 105);
    EXPECT_DOUBLE_EQ(left.maximum, 114);
    // Side 0: no points.
    EXPECT_TRUE(list.GetItems()[1].points.empty());
    // With no points the minimum keeps its starting DBL_MAX.
    EXPECT_DOUBLE_EQ(list.GetItems()[1].minimum, DBL_MAX);
    // Direction 0: over its base and end, [10, 50).
    EXPECT_EQ(list.GetItems()[2].points.size(), 40u);
    // An interval that begins before the ride's first point: no points.
    EXPECT_TRUE(list.GetItems()[3].points.empty());
}

TEST_F(RailSwitches, ThroughTheDataSetWithTheCarNumber)
{
    SetValues(*ds_, PPR_IZN_INT_LEFT, std::vector<float>(200, 4));
    SetValues(*ds_, PPR_IZN_INT_RIGHT, std::vector<float>(200, 6));
    ds_->GetAprinfo().switchList.records = {Switch(100, 1)};
    ds_->GetOpMarkList().Add(Mark(115, 1u << 13));
    ds_->MarkChanged(OP_MARKS);
    ds_->SetCarNumberText(L"052");
    ASSERT_TRUE(ds_->Load(RAIL_SWITCHES)) << ds_->GetLastMessage();
    const VRailSwitchList& list = ds_->GetRailSwitches();
    ASSERT_EQ(list.GetItems().size(), 1u);
    // Mark 115 lies 15 from the switch, within 30, so the switch is moved.
    EXPECT_DOUBLE_EQ(list.GetItems().front().corrected, 115);
    // Left wear 4 and right wear 6 tell the channels apart. A sum of 60 is ten points of 6, so the
    // side 1 switch reads the right channel.
    EXPECT_DOUBLE_EQ(list.GetItems().front().sum, 60);
    EXPECT_EQ(list.GetWayText(), ds_->GetAprinfo().GetWayText());

    // Without the wear channels the list cannot be made.
    auto bare = MakeMemoryRide(10);
    EXPECT_FALSE(bare->Load(RAIL_SWITCHES));
}

class Rails : public ::testing::Test {
protected:
    // A ride of 100 points where UNI_WEAR equals the index, so means over index ranges can be
    // traced, and the left temperature is a constant 21.
    Rails() : ds_(MakeMemoryRide(100))
    {
        std::vector<float> wear(100);
        for (size_t i = 0; i < wear.size(); ++i)
            wear[i] = static_cast<float>(i);
        SetValues(*ds_, UNI_WEAR, wear);
        SetValues(*ds_, TEMP_LEFT, std::vector<float>(100, 21));
    }

    // Each call refills the fixture's two joint lists and points the input at them and at the
    // ride's channels. The input therefore holds only while the fixture lives and until the next
    // Input call.
    VRailListInput Input(const std::vector<VZazor>& gaps, const std::vector<VZazor>& rails, double direction = 1,
                         bool scale = false)
    {
        gaps_.GetItems().clear();
        for (const VZazor& z : gaps)
            gaps_.Add(z);
        rails_.GetItems().clear();
        for (const VZazor& z : rails)
            rails_.Add(z);
        VRailListInput in;
        in.gaps = &gaps_;
        in.railLengths = &rails_;
        in.dpp = &ds_->GetUlongParameter(DPP);
        in.abs = &ds_->GetAbsCoord();
        in.aprinfo = &ds_->GetAprinfo();
        in.temperature = &ds_->GetParameter(TEMP_LEFT);
        in.wear = &ds_->GetParameter(UNI_WEAR);
        in.direction = direction;
        in.scale = scale;
        return in;
    }

    testing_support::ScopedOptions options_;
    std::unique_ptr<VDataSet> ds_;
    VZazorList gaps_;
    VZazorList rails_;
    VRailList list_;
};

TEST_F(Rails, RailsBetweenJointsWithTheirWear)
{
    // Along the coordinate a rail is given by its end index and its length. {60, 25} spans 35 to
    // 60, while {10, 25} would start at -15.
    ASSERT_TRUE(list_.Build(Input({{34, 8, false}, {61, 6, true}, {80, 5, false}}, {{60, 25, false}, {10, 25, false}})));
    // The rail starting 15 m before the ride is left out.
    ASSERT_EQ(list_.GetItems().size(), 1u);
    const VRailRecord& r = list_.GetItems().front();
    EXPECT_DOUBLE_EQ(r.startCoord, 35);
    EXPECT_EQ(r.start.m, 35);
    EXPECT_EQ(r.end.m, 60);
    EXPECT_DOUBLE_EQ(r.scale, 1);
    // The joints are the gaps on either side of the rail: 34 just before its start at 35, and 61
    // just after its end at 60.
    EXPECT_EQ(r.startJoint.index, 34);
    EXPECT_EQ(r.endJoint.index, 61);
    // The corrupt flag of gap {61, 6, true} is carried over to the joint.
    EXPECT_TRUE(r.endJoint.gapCorrupt);
    EXPECT_EQ(r.startJoint.counter, 534u);
    EXPECT_FLOAT_EQ(r.startJoint.temperature, 21);
    EXPECT_EQ(r.startJoint.codeA, -1);
    EXPECT_EQ(r.startJoint.codeB, 3);
    // UNI_WEAR over [35, 60]: mean 47.5 rounded up, maximum 60.
    EXPECT_DOUBLE_EQ(r.meanWear, 48);
    EXPECT_DOUBLE_EQ(r.maxWear, 60);
    EXPECT_EQ(r.length.index, 60u);
}

TEST_F(Rails, AgainstTheCoordinateTheRailStartsAtItsIndex)
{
    // Against the coordinate {10, 25} runs from 10 to 35. {90, 25} would run past the 100 points,
    // so only one rail is left.
    ASSERT_TRUE(list_.Build(Input({{9, 8, false}, {36, 6, false}}, {{10, 25, false}, {90, 25, false}}, -1)));
    ASSERT_EQ(list_.GetItems().size(), 1u);
    const VRailRecord& r = list_.GetItems().front();
    EXPECT_DOUBLE_EQ(r.startCoord, 10);
    // Joints 9 and 36 are the gaps just outside [10, 35].
    EXPECT_EQ(r.startJoint.index, 9);
    EXPECT_EQ(r.endJoint.index, 36);
    EXPECT_DOUBLE_EQ(r.meanWear, 23);  // [10, 35]: 22.5
}

TEST_F(Rails, ScaleStretchesTheIndexRangesNotTheStart)
{
    // Three rails of 25 m and two gaps of 5 m between the indexes 30 and
    // 90: 85 m measured where 60 m were covered.
    const std::vector<VZazor> rails{{30, 25, false}, {60, 25, false}, {90, 25, false}};
    const std::vector<VZazor> gaps{{0, 500, false}, {99, 500, false}};
    ASSERT_TRUE(list_.Build(Input(gaps, rails, 1, true)));
    // All three rails fit: the first spans 5 to 30 and the last 65 to 90.
    ASSERT_EQ(list_.GetItems().size(), 3u);
    const VRailRecord& r = list_.GetItems()[1];
    // 60 m covered over 85 m measured gives the factor 60/85, about 0.706.
    EXPECT_DOUBLE_EQ(r.scale, 60.0 / 85);
    EXPECT_DOUBLE_EQ(r.startCoord, 35);
    // The scaled rail covers 17.6 m: UNI_WEAR over [42, 60].
    EXPECT_DOUBLE_EQ(r.meanWear, 51);

    ASSERT_TRUE(list_.Build(Input(gaps, rails, 1, false)));
    EXPECT_DOUBLE_EQ(list_.GetItems()[1].scale, 1);
    EXPECT_DOUBLE_EQ(list_.GetItems()[1].meanWear, 48);  // [35, 60]
}

TEST_F(Rails, NoLengthsOrNoGapsGiveNoRails)
{
    // Build still succeeds with either list empty; it just makes no rails.
    EXPECT_TRUE(list_.Build(Input({{34, 8, false}}, {})));
    EXPECT_TRUE(list_.GetItems().empty());
    EXPECT_TRUE(list_.Build(Input({}, {{60, 25, false}})));
    EXPECT_TRUE(list_.GetItems().empty());
}

TEST_F(Rails, ThroughTheDataSetOnTheChosenGapList)
{
    // The left side takes its joints from JOINTS_LEFT and its lengths from RAIL_LEN_LEFT.
    // GetRailList(-1) is the left list and GetRailList(1) the right.
    VZazorList& gaps = ds_->GetZazorList(JOINTS_LEFT);
    gaps.Add({34, 8, false});
    gaps.Add({61, 6, false});
    ds_->MarkChanged(ZAZOR_LEFT);
    ds_->GetZazorList(RAIL_LEN_LEFT).Add({60, 25, false});
    ds_->MarkChanged(RAIL_LEN_LEFT);
    ASSERT_TRUE(ds_->Load(RAILS_LEFT)) << ds_->GetLastMessage();
    ASSERT_EQ(ds_->GetRailList(-1).GetItems().size(), 1u);
    // The right rail has no lengths: an empty list.
    ASSERT_TRUE(ds_->Load(RAILS_RIGHT)) << ds_->GetLastMessage();
    // Load succeeds for the right side even though it has no lengths; only its list is empty.
    EXPECT_TRUE(ds_->GetRailList(1).GetItems().empty());
}

}  // namespace railswitches_test
