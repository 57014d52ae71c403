/*
 * Tests a joint's position taken from its halves, the pairing of left and right halves within 2 m,
 * the tie rules of that pairing and a brute-force check of it, the nearness queries under a
 * detection range, and how defect records attach to halves. Half builds a half at a given
 * coordinate with a fixed gap and codes and a chosen kind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "calclib/joints/complexjoint.h"

namespace complexjoint_test {

namespace {

VJointSide Half(double coord, int64_t index, uint32_t counter, int32_t kind = JOINT_KIND_BOLTED)
{
    VJointSide side;
    side.index = index;
    // Halves built here report IsPresent, unlike a default half, which has corrupt 1.
    side.gap = 5.0f;
    side.corrupt = 0;
    side.counter = counter;
    side.coord = coord;
    side.wayCoord = VWayCoord(1, static_cast<float>(coord));
    side.jointKind = kind;
    side.codeA = 2;
    side.codeB = 3;
    return side;
}

TEST(ComplexJoint, PositionOfPresentHalves)
{
    const VJointSide absent;
    EXPECT_FALSE(absent.IsPresent());
    EXPECT_EQ(absent.corrupt, 1);
    EXPECT_EQ(absent.codeB, 3);

    const VComplexJoint both(Half(100.0, 10, 50), Half(101.0, 13, 40));
    // The coordinate is the mean of 100 and 101, and the index 11 lies between the halves' 10 and
    // 13.
    EXPECT_DOUBLE_EQ(both.GetCoord(), 100.5);
    EXPECT_EQ(both.GetIndex(), 11);
    EXPECT_EQ(both.GetCounter(), 40u);
    EXPECT_EQ(both.leftDefects.index, 10);
    EXPECT_EQ(both.leftDefects.side, -1);
    EXPECT_EQ(both.rightDefects.index, 13);
    EXPECT_EQ(both.rightDefects.side, 1);

    const VComplexJoint rightOnly(absent, Half(7.0, 3, 9));
    EXPECT_DOUBLE_EQ(rightOnly.GetCoord(), 7.0);
    EXPECT_EQ(rightOnly.GetIndex(), 3);
    EXPECT_EQ(rightOnly.GetCounter(), 9u);
    EXPECT_EQ(rightOnly.leftDefects.index, -1);

    const VComplexJoint none(absent, absent);
    EXPECT_DOUBLE_EQ(none.GetCoord(), 0.0);
    EXPECT_EQ(none.GetIndex(), -1);
    EXPECT_EQ(none.GetCounter(), 0u);
}

TEST(ComplexJointList, PairsWithinTwoMetres)
{
    VComplexJointList list;
    // 101.9 is 1.9 m from 100, inside the 2 m limit, so the halves pair.
    list.Pair({Half(100.0, 100, 1000)}, {Half(101.9, 102, 1019)});
    ASSERT_EQ(list.GetJoints().size(), 1u);
    EXPECT_TRUE(list.GetJoints()[0].left.IsPresent());
    EXPECT_TRUE(list.GetJoints()[0].right.IsPresent());

    const auto rightTemp = [](int64_t index) -> std::optional<float> {
        return index == 100 ? std::optional<float>(21.5f) : std::nullopt;
    };
    // Exactly 2.0 m apart does not pair; this Pair call replaces the earlier joint, giving two
    // one-sided joints.
    list.Pair({Half(100.0, 100, 1000)}, {Half(102.0, 102, 1020)}, {}, rightTemp);
    ASSERT_EQ(list.GetJoints().size(), 2u);
    const auto& first = list.GetJoints()[0];
    EXPECT_TRUE(first.left.IsPresent());
    EXPECT_FALSE(first.right.IsPresent());
    // The absent right half copies the left half's index, counter and coordinates, takes its
    // temperature from the right-rail callback at that index, and has gap -1.
    EXPECT_EQ(first.right.index, 100);
    EXPECT_EQ(first.right.counter, 1000u);
    EXPECT_DOUBLE_EQ(first.right.coord, 100.0);
    EXPECT_EQ(first.right.wayCoord, VWayCoord(1, 100.0f));
    EXPECT_FLOAT_EQ(first.right.temperature, 21.5f);
    EXPECT_EQ(first.right.gap, -1.0f);
    EXPECT_EQ(first.rightDefects.index, -1);
    const auto& second = list.GetJoints()[1];
    EXPECT_FALSE(second.left.IsPresent());
    EXPECT_EQ(second.left.index, 102);
    EXPECT_DOUBLE_EQ(second.GetCoord(), 102.0);
    // No left-rail callback was given, so the absent left half's temperature is 0.
    EXPECT_FLOAT_EQ(second.left.temperature, 0.0f);
}

TEST(ComplexJointList, NearestRemainingAndFirstOfEquals)
{
    VComplexJointList list;
    // Equally near on both sides: the one earlier in the list wins.
    list.Pair({Half(100.0, 100, 1)}, {Half(101.0, 3, 3), Half(99.0, 2, 2)});
    // Left 100 has right halves at 101 and 99, both 1 m away; the earlier one at 101 pairs, while
    // the one at 99 stays alone and sorts first.
    ASSERT_EQ(list.GetJoints().size(), 2u);
    EXPECT_EQ(list.GetJoints()[1].right.index, 3);
    EXPECT_TRUE(list.GetJoints()[1].left.IsPresent());
    EXPECT_FALSE(list.GetJoints()[0].left.IsPresent());

    // Equal coordinates: the earlier position wins; taken halves are not reused.
    list.Pair({Half(50.0, 1, 1), Half(50.5, 2, 2), Half(60.0, 3, 3)},
              {Half(50.4, 7, 7), Half(50.4, 8, 8), Half(61.0, 9, 9)});
    ASSERT_EQ(list.GetJoints().size(), 3u);
    // Left 50 takes index 7 over the equally near 8; left 50.5 then gets 8 at 0.1 m, and 60 gets 9
    // at 1 m.
    EXPECT_EQ(list.GetJoints()[0].right.index, 7);
    EXPECT_EQ(list.GetJoints()[1].right.index, 8);
    EXPECT_EQ(list.GetJoints()[2].right.index, 9);

    // The nearer one wins even when it is later in the list.
    list.Pair({Half(10.0, 1, 1)}, {Half(11.5, 5, 5), Half(9.8, 6, 6)});
    ASSERT_EQ(list.GetJoints().size(), 2u);
    // 9.8 is 0.2 m from 10 against 1.5 m for 11.5, so index 6 pairs and the joint at 9.9 comes
    // first.
    EXPECT_EQ(list.GetJoints()[0].right.index, 6);
}

TEST(ComplexJointList, PairingMatchesExhaustiveSearch)
{
    // The quadratic rule: for each left half the nearest remaining right half
    // (first of equals) within 2 m.
    std::vector<VJointSide> left, right;
    for (int i = 0; i < 200; ++i) {
        // Modular steps scatter the coordinates so that many halves have several candidates within
        // 2 m.
        left.push_back(Half((i * 37 % 101) * 1.5, i, i));
        right.push_back(Half((i * 53 % 97) * 1.5 + (i % 3) * 0.5, 1000 + i, 1000 + i));
    }
    std::vector<bool> taken(right.size(), false);
    std::vector<std::pair<int64_t, int64_t>> expected;
    // Each left half, in list order, takes the nearest untaken right half (the earlier one on
    // ties) if it is closer than 2 m.
    for (const auto& l : left) {
        int best = -1;
        for (size_t r = 0; r < right.size(); ++r)
            if (!taken[r] && (best < 0 || std::fabs(right[r].coord - l.coord) < std::fabs(right[best].coord - l.coord)))
                best = static_cast<int>(r);
        if (best >= 0 && std::fabs(right[best].coord - l.coord) < 2.0) {
            taken[best] = true;
            expected.emplace_back(l.index, right[best].index);
        } else {
            expected.emplace_back(l.index, -1);
        }
    }
    VComplexJointList list;
    list.Pair(left, right);
    std::vector<std::pair<int64_t, int64_t>> got;
    size_t rightOnly = 0;
    for (const auto& j : list.GetJoints()) {
        if (j.left.IsPresent())
            got.emplace_back(j.left.index, j.right.IsPresent() ? j.right.index : -1);
        else
            ++rightOnly;
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // Every right half left untaken must appear as a right-only joint, and the joints must come
    // out ordered by coordinate.
    EXPECT_EQ(rightOnly, static_cast<size_t>(std::count(taken.begin(), taken.end(), false)));
    for (size_t i = 1; i < list.GetJoints().size(); ++i)
        EXPECT_LE(list.GetJoints()[i - 1].GetCoord(), list.GetJoints()[i].GetCoord());
}

TEST(ComplexJointList, JointsNearAPlace)
{
    VComplexJointList list;
    list.SetDetectionRange(6.0);
    EXPECT_FALSE(list.HasJointNear(0.0));
    list.Pair({Half(100.0, 1, 1), Half(200.0, 2, 2, JOINT_KIND_WELDED)},
              {Half(100.5, 3, 3, JOINT_KIND_WELDED), Half(300.0, 4, 4)});
    struct Case { double x; bool any; bool weldedLeft; bool weldedRight; };
    // The paired joint sits at 100.25, so 94.25 is exactly 6 m off and misses while 94.26 hits:
    // the range is strict and measured from the joint's coordinate, not from the welded right half
    // at 100.5.
    const Case cases[] = {
        {100.25, true, false, true},  {94.25, false, false, false}, {94.26, true, false, true},
        {106.2, true, false, true},   {200.0, true, true, false},   {205.99, true, true, false},
        {206.0, false, false, false}, {150.0, false, false, false}, {300.0, true, false, false},
        {1e6, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(list.HasJointNear(c.x), c.any);
        EXPECT_EQ(list.HasWeldedJointNear(c.x, -1), c.weldedLeft);
        EXPECT_EQ(list.HasWeldedJointNear(c.x, 1), c.weldedRight);
    }
}

TEST(ComplexJointList, LinkDefectsLastRecordWins)
{
    VComplexJointList list;
    list.Pair({Half(10.0, 5, 5)}, {Half(10.5, 6, 6), Half(50.0, 9, 9)});
    VJointDefects a;
    a.index = 5;
    a.side = -1;
    a.values[0] = 1;
    VJointDefects b = a;
    b.values[0] = 2;
    VJointDefects wrongSide = a;
    wrongSide.side = 1;
    wrongSide.values[0] = 7;
    VJointDefects right;
    right.index = 9;
    right.side = 1;
    right.values[10] = 4;
    VJointDefects absentKey; // index -1 side -1 matches no present half
    absentKey.values[0] = 99;
    // b follows a with the same key and overwrites it; wrongSide names index 5 on the right rail,
    // where the half has index 6, so it attaches nowhere.
    list.LinkDefects({a, wrongSide, b, right, absentKey});
    const auto& joints = list.GetJoints();
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(joints[0].leftDefects.values[0], 2u);
    EXPECT_EQ(joints[0].rightDefects.values[0], 0u);
    EXPECT_EQ(joints[1].rightDefects.values[10], 4u);
    // The right-only joint's absent left half receives nothing, not even the record whose index is
    // -1.
    EXPECT_EQ(joints[1].leftDefects.values[0], 0u);
}

} // namespace

}  // namespace complexjoint_test
