#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/joints/jointassess.h"
#include "calclib/joints/jointstorage.h"
#include "vztlib/indexlist.h"
#include "vztlib/paramtypes.h"

namespace jointassess_test {

namespace {

// A 100-point ride, one point per metre, counters from 1000.
struct RideArrays {
    std::vector<uint32_t> counters;
    std::vector<double> coords;
    RideArrays()
    {
        for (int i = 0; i < 100; ++i) {
            counters.push_back(1000 + i);
            coords.push_back(i);
        }
    }
};

VJointRideData Ride()
{
    static const RideArrays arrays;
    VJointRideData ride;
    ride.counters = arrays.counters;
    ride.coords = arrays.coords;
    return ride;
}

void AddGap(VZazorList& list, uint64_t index, float value)
{
    VZazor z;
    z.index = index;
    z.value = value;
    list.Add(z);
}

TEST(JointAssess, FailuresLeaveNoJoints)
{
    VComplexJointList list;
    VZazorList left, right;
    AddGap(left, 10, 5.0f);
    VJointRideData ride = Ride();
    ride.leftGaps = &left;
    const std::vector<uint32_t> zeros(100, 0u);
    ride.counters = zeros;
    EXPECT_FALSE(AssessJoints(list, ride));
    EXPECT_EQ(list.GetStatusText(), L"Отсутствуют корректные данные ДПП");
    EXPECT_TRUE(list.GetJoints().empty());

    ride = Ride();
    ride.leftGaps = &right; // empty
    EXPECT_FALSE(AssessJoints(list, ride));
    EXPECT_EQ(list.GetStatusText(), std::wstring(L"Необходимый параметр не загружен: ") + GetParameterName(42) +
                                        L", " + GetParameterName(43));
}

TEST(JointAssess, HalvesPairedAndStoredCorrectionsApplied)
{
    VZazorList left, right;
    AddGap(left, 10, 5.0f);
    AddGap(left, 40, 6.0f);
    AddGap(right, 11, 7.0f);
    AddGap(right, 500, 1.0f); // beyond the ride: no counter, no coordinate
    VJointRideData ride = Ride();
    ride.leftGaps = &left;
    ride.rightGaps = &right;
    const std::vector<float> temperature(100, 20.0f);
    ride.rightTemperature = temperature;
    VComplexJointList list;
    list.SetDetectionRange(6.0);
    VComplexJoint stored{VJointSide{}, VJointSide{}};
    stored.left.gap = 1.0f;
    stored.left.counter = 1010;
    stored.left.jointKind = JOINT_VALUE_NOT_SET;
    stored.left.verticalStep = 2.0f;
    stored.sleeperKind = 4;
    list.GetStored().push_back(VStoredJoint::FromJoint(stored));

    ASSERT_TRUE(AssessJoints(list, ride));
    const auto& j = list.GetJoints();
    ASSERT_EQ(j.size(), 3u);
    // The half beyond the ride sits at 0 and sorts first.
    EXPECT_DOUBLE_EQ(j[0].GetCoord(), 0.0);
    EXPECT_EQ(j[0].right.counter, 0u);
    EXPECT_DOUBLE_EQ(j[1].GetCoord(), 10.5);
    EXPECT_EQ(j[1].GetCounter(), 1010u);
    EXPECT_EQ(j[1].left.jointKind, JOINT_KIND_BOLTED);
    EXPECT_EQ(j[1].left.verticalStep, 2.0f);
    EXPECT_EQ(j[1].sleeperKind, 4);
    EXPECT_FLOAT_EQ(j[1].right.temperature, 20.0f);
    EXPECT_TRUE(j[1].right.hasTemperature);
    EXPECT_FALSE(j[1].left.hasTemperature);
    EXPECT_FALSE(j[2].right.IsPresent());
    EXPECT_FLOAT_EQ(j[2].right.temperature, 20.0f); // the right rail's value at the left half's point
    EXPECT_EQ(j[2].right.counter, 1040u);
    EXPECT_TRUE(list.HasJointNear(40.0));
}

TEST(JointAssess, CoordinateThatIsNotANumberCostsOnlyItsGap)
{
    // 30 joints every 3 m on both rails; one left gap stands where the
    // coordinate is NaN.
    RideArrays arrays;
    arrays.coords[31] = std::numeric_limits<double>::quiet_NaN();
    VZazorList left, right;
    for (uint64_t i = 1; i <= 30; ++i) {
        AddGap(left, i * 3 + (i == 10 ? 1 : 0), 5.0f);
        AddGap(right, i * 3, 6.0f);
    }
    VJointRideData ride = Ride();
    ride.coords = arrays.coords;
    ride.leftGaps = &left;
    ride.rightGaps = &right;
    VComplexJointList list;
    ASSERT_TRUE(AssessJoints(list, ride));
    const auto& j = list.GetJoints();
    ASSERT_EQ(j.size(), 30u);
    for (size_t i = 0; i < j.size(); ++i) {
        EXPECT_TRUE(std::isfinite(j[i].GetCoord())) << i;
        EXPECT_EQ(j[i].right.index, static_cast<int64_t>(i + 1) * 3) << i;
        EXPECT_EQ(j[i].left.IsPresent(), i != 9) << i;
        if (i > 0) {
            EXPECT_LT(j[i - 1].GetCoord(), j[i].GetCoord()) << i;
        }
    }
}

TEST(JointAssess, IndexOfAJointIsTheMeanOfItsHalvesWithoutOverflow)
{
    struct Case {
        int64_t left, right, expected;
    };
    const int64_t top = std::numeric_limits<int64_t>::max();
    for (const Case& c : {Case{10, 11, 10}, Case{11, 11, 11}, Case{top, top - 1, top - 1}, Case{top, top, top},
                          Case{0, top, top / 2}}) {
        VJointSide l, r;
        l.index = c.left;
        r.index = c.right;
        l.gap = r.gap = 5.0f;
        l.counter = r.counter = 1;
        const VComplexJoint joint(l, r);
        ASSERT_TRUE(joint.left.IsPresent() && joint.right.IsPresent());
        EXPECT_EQ(joint.GetIndex(), c.expected) << c.left << " " << c.right;
    }
}

} // namespace

namespace {

TEST(JointAssess, StepsWithinFiveMetres)
{
    std::vector<double> coords;
    for (int i = 0; i < 20; ++i)
        coords.push_back(i);
    std::vector<float> v(20, 0.0f);
    v[4] = 9.0f;  // 6 m before point 10: outside
    v[5] = 2.5f;  // 5 m before: inside, halves round up
    v[15] = 2.4f; // 5 m after
    EXPECT_EQ(MaxStepNear(v, coords, 10), 3.0f);
    EXPECT_EQ(MaxStepNear(v, coords, 1), 9.0f);  // window stops at the start
    EXPECT_EQ(MaxStepNear(v, coords, 19), 2.0f); // and at the end
    EXPECT_EQ(MaxStepNear(v, coords, 20), -1.0f);

    VZazorList left;
    AddGap(left, 10, 5.0f);
    VJointRideData ride = Ride();
    ride.leftGaps = &left;
    const std::vector<float> vertical(100, 1.6f), horizontal(100, 0.4f), right(100, 7.0f);
    ride.stepVerticalLeft = vertical;
    ride.stepHorizontalLeft = horizontal;
    ride.stepVerticalRight = right; // without its horizontal list: not taken
    VComplexJointList list;
    ASSERT_TRUE(AssessJoints(list, ride));
    ASSERT_EQ(list.GetJoints().size(), 1u);
    EXPECT_EQ(list.GetJoints()[0].left.verticalStep, 2.0f);
    EXPECT_EQ(list.GetJoints()[0].left.horizontalStep, 0.0f);
    EXPECT_EQ(list.GetJoints()[0].right.verticalStep, -1.0f);
}

// A half takes the temperature at its point only when the rail has a
// temperature list reaching that point, its railway coordinate and the
// insulated kind from the a-priori data (an insulated joint from range
// behind it up to, not including, range ahead of it), and the given kind and
// codes otherwise; the assessment gives every half of either rail codes 2
// and 3.
TEST(JointAssess, HalvesFromTheirPointAndTheAprioriData)
{
    VAprinfo aprinfo(1);
    VAprinfoKmRecord km;
    km.km = 3;
    km.base = 0;
    km.end = 1000;
    km.len = 1000;
    aprinfo.kmList.Add(km);
    VAprinfoBasicLabel insulated;
    insulated.coord = 30;
    aprinfo.insJointList.Add(insulated);
    VJointRideData ride = Ride();
    ride.aprinfo = &aprinfo;
    const std::vector<float> temperature = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};  // points 0..11

    struct Case {
        uint64_t index;
        bool hasTemperature;
        float temperature;
        int32_t kind;
    };
    const Case cases[] = {
        {11, true, 21, JOINT_KIND_BOLTED},   // the last point with a temperature
        {12, true, 0, JOINT_KIND_BOLTED},    // just beyond the list
        {11, false, 0, JOINT_KIND_BOLTED},   // a rail without temperatures
        {24, true, 0, JOINT_KIND_BOLTED},     // the insulated joint 6 m ahead
        {25, true, 0, JOINT_KIND_INSULATED},  // 5 m ahead
        {36, true, 0, JOINT_KIND_INSULATED},  // 6 m behind
        {37, true, 0, JOINT_KIND_BOLTED},     // 7 m behind
    };
    for (const Case& c : cases) {
        const VJointSide side =
            MakeJointSide(ride, c.index, 4.0f, false, c.hasTemperature, temperature, 6.0, JOINT_KIND_BOLTED, 7, 8);
        EXPECT_EQ(side.temperature, c.temperature) << c.index;
        EXPECT_EQ(side.hasTemperature, c.hasTemperature) << c.index;
        EXPECT_EQ(side.jointKind, c.kind) << c.index;
        EXPECT_EQ(side.wayCoord, aprinfo.GetRealCoord(static_cast<double>(c.index))) << c.index;
        EXPECT_EQ(side.wayCoord.km, 3) << c.index;
        EXPECT_EQ(side.codeA, 7);
        EXPECT_EQ(side.codeB, 8);
    }

    VZazorList left, right;
    AddGap(left, 10, 5.0f);
    AddGap(right, 60, 5.0f);
    ride.leftGaps = &left;
    ride.rightGaps = &right;
    VComplexJointList list;
    ASSERT_TRUE(AssessJoints(list, ride));
    ASSERT_EQ(list.GetJoints().size(), 2u);
    EXPECT_EQ(list.GetJoints()[0].left.codeA, 2);
    EXPECT_EQ(list.GetJoints()[0].left.codeB, 3);
    EXPECT_EQ(list.GetJoints()[1].right.codeA, 2);
    EXPECT_EQ(list.GetJoints()[1].right.codeB, 3);
}

} // namespace

}  // namespace jointassess_test
