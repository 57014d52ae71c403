/*
 * Checks how SetAprinfo marks a joint from the a-priori data. A half of unknown kind becomes
 * insulated only when an insulated joint lies in the detection window around it. A half of known
 * kind, or an absent half, keeps its kind. The insulated joint's railway coordinate is recorded,
 * and the sleeper kind and hole diameter get their defaults.
 */
#include <gtest/gtest.h>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/joints/complexjoint.h"

namespace jointaprinfo_test {

namespace {

// The index is the coordinate truncated to whole metres, so each half's point and metre agree.
VJointSide Half(double coord, int32_t kind)
{
    VJointSide side;
    side.index = static_cast<int64_t>(coord);
    side.gap = 3.0f;
    side.coord = coord;
    side.jointKind = kind;
    return side;
}

// The single km record maps coordinates 5000..6000 to km 5, so the joint at 5100 reads as km 5,
// 100 m.
VAprinfo WithInsulatedJoint(double at)
{
    VAprinfo a(1);
    VAprinfoBasicLabel joint;
    joint.coord = at;
    a.insJointList.Add(joint);
    VAprinfoKmRecord km;
    km.base = 5000;
    km.end = 6000;
    km.km = 5;
    km.len = 1000;
    a.kmList.Add(km);
    return a;
}

TEST(JointAprinfo, InsulatedJointWindowAndDefaults)
{
    const VAprinfo a = WithInsulatedJoint(5100);
    struct Case { double x; bool insulated; };
    // The window is [x - 6, x + 6): a joint exactly 6 m before counts, 6 m after does not.
    const Case cases[] = {{5106.0, true}, {5094.0, false}, {5103.0, true}, {5097.0, true}, {5200.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        VComplexJoint joint(Half(c.x, JOINT_KIND_UNKNOWN), Half(c.x, JOINT_KIND_BOLTED));
        // At x = 5094 the window is [5088, 5100), so the joint at 5100 falls just outside it.
        joint.SetAprinfo(a, 6.0);
        EXPECT_EQ(joint.left.jointKind, c.insulated ? JOINT_KIND_INSULATED : JOINT_KIND_UNKNOWN);
        EXPECT_EQ(joint.right.jointKind, JOINT_KIND_BOLTED); // a known kind stays
        EXPECT_EQ(joint.insulatedJointCoord, c.insulated ? VWayCoord(5, 100.0f) : VWayCoord(0, 0.0f));
        EXPECT_EQ(joint.sleeperKind, 2);
        EXPECT_EQ(joint.holeDiameter, 36);
    }
    // An absent half keeps its kind.
    VComplexJoint oneSided(Half(5100.0, JOINT_KIND_UNKNOWN), VJointSide());
    oneSided.SetAprinfo(a, 6.0);
    EXPECT_EQ(oneSided.right.jointKind, JOINT_KIND_UNKNOWN);
    // The way coordinate comes from the present left half at 5100.
    EXPECT_EQ(oneSided.wayCoord, VWayCoord(5, 100.0f));
    EXPECT_EQ(oneSided.rightDefects.index, -1);
}

} // namespace

}  // namespace jointaprinfo_test
