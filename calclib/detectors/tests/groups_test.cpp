/*
 * Tests the group detectors and group makers. Each test builds a VWaveRide context, feeds
 * deviations made by Dev into a detector with Put, and then checks the window, Empty, or the
 * groups returned by TakeAll after an optional Flush. The checks cover type, kind, range, length,
 * comment and restricted speeds. Other checks call the Make* functions directly on a member deque,
 * or call a condition's Accepts, to pin down the rules for each instruction without a detector.
 */
#include <gtest/gtest.h>

#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/groups.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/oversteps/overstep_analysis.h"

namespace groups_test {

using namespace testing_support;

// Builds an options spec with only the instruction set, so a ride can run under a chosen
// instruction.
VOptionsSpec Spec(const std::wstring& instruction)
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    return spec;
}

// A deviation of the type at x (range x - 1 to x + 1).
VOverstepPtr Dev(uint32_t type, double x, double value, int64_t degree, double length = 2,
                 VSpeeds speeds = VSpeeds(120, 80), int32_t side = 0)
{
    VOverstepData d;
    d.type = type;
    d.coord = x;
    d.begin = x - 1;
    d.end = x + 1;
    d.value = value;
    d.degree = degree;
    d.length = length;
    d.side = side;
    d.prkSpeeds = speeds;
    d.restrictedSpeeds = speeds;
    // Both the prk and the restricted speeds start equal to the passed speeds, so any lower
    // restriction comes from the group itself.
    return std::make_shared<VOverstepAnalysis>(std::move(d), 1, 1, 0);
}

TEST(PitGroupDetector, ThreeLeftPitsWithin30Metres)
{
    VWaveRide ride;
    VPitGroupOverstepDetector detector(30, 3, -1, ride.Context());
    detector.Put(Dev(5, 1000, 16, 2));
    detector.Put(Dev(6, 1005, 30, 3));  // the other rail: not collected
    detector.Put(Dev(5, 1010, 20, 2));
    // Two qualifying pits are in the window, but the third is still missing, so no group is ready.
    EXPECT_TRUE(detector.Empty());
    detector.Put(Dev(5, 1020, 18, 2));
    const auto groups = TakeAll(detector);
    ASSERT_EQ(groups.size(), 1u);
    const auto& group = *groups.front();
    EXPECT_EQ(group.GetType(), 74u);
    EXPECT_EQ(group.GetKind(), VOverstepKind::VPitGroupOverstep);
    EXPECT_EQ(group.GetRestrictedSpeeds(), VSpeeds(60, 60));
    // The group spans member coordinates rather than their ranges. It begins at 1000, not at the
    // first pit's range start of 999, and ends at 1020, giving a length of 20.
    EXPECT_EQ(group.GetData().begin, 1000);
    EXPECT_EQ(group.GetData().end, 1020);
    EXPECT_EQ(group.GetLength(), 20);
    // The range comment gives metres within the kilometre: 1000 becomes 0 and 1020 becomes 20.
    EXPECT_TRUE(group.HasComment(L"[0-20]", false));
    // A fourth 10 m on opens a new window.
    detector.Put(Dev(5, 1030, 18, 2));
    // Taking the group cleared its members, so only the pit at 1030 remains in the window.
    EXPECT_EQ(detector.GetWindow().size(), 1u);
    EXPECT_TRUE(detector.Empty());

    // Values of 15 and degree 1 are not collected.
    detector.Put(Dev(5, 1040, 15, 2));
    detector.Put(Dev(5, 1041, 30, 1));
    // Neither pit entered the window: a value must exceed 15, since 16 was collected at 1000, and
    // degree 1 is rejected.
    EXPECT_EQ(detector.GetWindow().size(), 1u);
}

TEST(PitGroupDetector, NoRestrictionNoGroupButTheWindowEmpties)
{
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(60, 60));
    VPitGroupOverstepDetector detector(30, 3, -1, ride.Context());
    for (double x : {1000.0, 1010.0, 1020.0})
        detector.Put(Dev(5, x, 20, 2));
    // With the ride already at 60/60 the group would restrict nothing, so no group is emitted, yet
    // its three members still leave the window.
    EXPECT_TRUE(detector.Empty());
    EXPECT_TRUE(detector.GetWindow().empty());

    // Fewer than three above 15 under the other instructions: only the empty
    // train speed falls to 60, with "прж".
    VWaveRide fast;
    fast.SetSpeeds(VSpeeds(120, 80, 90));
    const std::deque<VOverstepPtr> members{Dev(5, 1000, 20, 2), Dev(5, 1010, 12, 2), Dev(5, 1020, 20, 2)};
    const auto group = MakePitGroupOverstep(members, fast.Context());
    // Only the pits valued 20 exceed 15, so only the third speed drops from 90 to 60.
    EXPECT_EQ(group->GetRestrictedSpeeds(), VSpeeds(120, 80, 60));
    EXPECT_EQ(group->GetCommentText(), L"прж [0-20]");
}

TEST(GroupDetector, WindowSpanOfExactly100MetresKeepsTheOldest)
{
    VWaveRide ride;
    VRichGroupOverstepDetector detector(100, 3, -1, ride.Context());
    // Range ends 1 m either side: span from 1000 to 1098.5 ± 1 = 100.5.
    detector.Put(Dev(14, 1000, 30, 2, 10, VSpeeds(120, 80), -1));
    detector.Put(Dev(14, 1098, 30, 2, 10, VSpeeds(120, 80), -1));
    // The ranges 999 to 1001 and 1097 to 1099 span exactly 100, which still fits, so both members
    // stay.
    EXPECT_EQ(detector.GetWindow().size(), 2u);
    VRichGroupOverstepDetector other(100, 3, -1, ride.Context());
    other.Put(Dev(14, 1000, 30, 2, 10, VSpeeds(120, 80), -1));
    other.Put(Dev(14, 1098.5, 30, 2, 10, VSpeeds(120, 80), -1));
    // A span of 999 to 1099.5 is 100.5, which is over 100, so the oldest member is dropped.
    EXPECT_EQ(other.GetWindow().size(), 1u);
}

TEST(GroupDetector, RichGroupTypeAndRestriction)
{
    VWaveRide ride;
    VRichGroupOverstepDetector detector(100, 3, -1, ride.Context());
    for (double x : {1000.0, 1030.0, 1060.0})
        detector.Put(Dev(14, x, 30, 2, 10, VSpeeds(120, 80), -1));
    auto groups = TakeAll(detector);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.front()->GetType(), 38u);
    // Off a curve, the group gets type 38 and restricts both speeds to 60.
    EXPECT_EQ(groups.front()->GetRestrictedSpeeds(), VSpeeds(60, 60));
    // Makes the track report curve side -1, matching the members' side.
    ride.track.Set(&VTrackSituation::GetCurveSide, -1, -1e12);
    VRichGroupOverstepDetector onCurve(100, 3, -1, ride.Context());
    for (double x : {1000.0, 1030.0, 1060.0})
        onCurve.Put(Dev(14, x, 30, 2, 10, VSpeeds(120, 80), -1));
    groups = TakeAll(onCurve);
    ASSERT_EQ(groups.size(), 1u);
    // When the curve side equals the members' side, the type changes to 37.
    EXPECT_EQ(groups.front()->GetType(), 37u);
    EXPECT_EQ(groups.front()->GetKind(), VOverstepKind::VRichGroupOverstep);
    EXPECT_EQ(static_cast<const VRichGroupOverstep&>(*groups.front()).GetFirstMemberSide(), -1);

    // The group keeps its first member's side, which alone decides the type.
    const std::deque<VOverstepPtr> mixed = {Dev(13, 1000, 30, 2, 10, VSpeeds(120, 80), 1),
                                            Dev(14, 1030, 30, 2, 10, VSpeeds(120, 80), -1),
                                            Dev(14, 1060, 30, 2, 10, VSpeeds(120, 80), -1)};
    const auto byFirst = MakeRichGroupOverstep(mixed, ride.Context());
    EXPECT_EQ(byFirst->GetFirstMemberSide(), 1);
    // The first member's side of 1 differs from the curve side of -1, so the type is 38 even
    // though the other two members match the curve.
    EXPECT_EQ(byFirst->GetType(), 38u);
    ride.track.Set(&VTrackSituation::GetCurveSide, 1, -1e12);
    EXPECT_EQ(MakeRichGroupOverstep(mixed, ride.Context())->GetType(), 37u);

    // Under "ЦП-617" a degree-3 pit of the side is collected too.
    VWaveRide cp(Spec(L"ЦП-617"));
    EXPECT_TRUE(VRichGroupCondition().Accepts(*Dev(5, 1000, 20, 3, 2, VSpeeds(120, 80), -1), cp.Context(), -1));
    EXPECT_FALSE(VRichGroupCondition().Accepts(*Dev(5, 1000, 20, 2, 2, VSpeeds(120, 80), -1), cp.Context(), -1));
    // A length of 20 rejects this member, and below a value of 25 rejects it, while length 10 and
    // value 30 pass.
    EXPECT_FALSE(VRichGroupCondition().Accepts(*Dev(14, 1000, 30, 2, 20, VSpeeds(120, 80), -1), ride.Context(), -1));
    EXPECT_FALSE(VRichGroupCondition().Accepts(*Dev(14, 1000, 25, 2, 10, VSpeeds(120, 80), -1), ride.Context(), -1));
}

TEST(PitGroupDetector, BothRailsNeedThreePits)
{
    VWaveRide ride;
    VPitGroupDetector detector(ride.Context());
    for (double x : {1000.0, 1010.0, 1020.0})
        detector.Put(Dev(5, x, 20, 2));
    detector.Flush();
    // Three left pits without matching right pits give no group after Flush.
    EXPECT_TRUE(detector.Empty());

    for (double x : {1000.0, 1010.0, 1020.0}) {
        detector.Put(Dev(5, x, 20, 2));
        detector.Put(Dev(6, x, 20, 2));
    }
    detector.Flush();
    const auto groups = TakeAll(detector);
    ASSERT_EQ(groups.size(), 1u);
    const auto& members = std::static_pointer_cast<VPitGroupOverstep>(groups.front())->GetMembers();
    // All six pits from both rails belong to the one group.
    ASSERT_EQ(members.size(), 6u);
    // Left first on equal coordinates.
    EXPECT_TRUE(members[0]->IsType(5));
    EXPECT_TRUE(members[1]->IsType(6));

    // A right pit more than 18 m from the previous right pit closes both.
    for (double x : {1000.0, 1010.0, 1020.0})
        detector.Put(Dev(5, x, 20, 2));
    detector.Put(Dev(6, 1000, 20, 2));
    detector.Put(Dev(6, 1017, 20, 2));  // ends 1016..1018 vs 999..1001: 19 m
    detector.Put(Dev(6, 1030, 20, 2));
    detector.Put(Dev(6, 1040, 20, 2));
    detector.Flush();
    // The 19 m gap breaks the right-rail sequence, and no group forms on either rail.
    EXPECT_TRUE(detector.Empty());
}

TEST(DistortionGroupDetector, CollectsUnderTheInstructionThatBuiltIt)
{
    struct Case {
        std::wstring instruction;
        std::size_t members;
        bool group;
    };
    for (const Case& c : {Case{L"ЦДИ-436/р", 2, true}, Case{L"ЦП-617", 2, false}, Case{L"ЦП-617", 3, true},
                          Case{L"ЦП-515", 2, true}}) {
        // Two members restrict only the empty trains (with "прж").
        VWaveRide ride(Spec(c.instruction));
        ride.SetSpeeds(VSpeeds(120, 80, 90));
        VDistortionGroupDetector detector(ride.Context());
        for (std::size_t i = 0; i < c.members; ++i)
            detector.Put(Dev(11, 1000 + 10 * i, 20, 2, 5));
        detector.Flush();
        // Labels any failure in this iteration with its member count.
        SCOPED_TRACE(testing::Message() << c.members);
        // A group must form exactly when the case expects one. ЦП-617 needs three members, while
        // the other two instructions group two.
        EXPECT_EQ(detector.Empty(), !c.group);
    }
    // The plain group condition keeps its instruction test.
    VWaveRide cp(Spec(L"ЦП-617"));
    // The plain condition rejects this member under ЦП-617, although three such members still
    // formed a group there in the loop above.
    EXPECT_FALSE(VDistortionGroupCondition().Accepts(*Dev(11, 1000, 20, 2, 5), cp.Context(), 0));
    VWaveRide cdi;
    EXPECT_TRUE(VDistortionGroupCondition().Accepts(*Dev(11, 1000, 20, 2, 5), cdi.Context(), 0));
    // A length of 10 rejects the member, and a value of 16 does too, while length 5 and value 20
    // pass.
    EXPECT_FALSE(VDistortionGroupCondition().Accepts(*Dev(11, 1000, 20, 2, 10), cdi.Context(), 0));
    EXPECT_FALSE(VDistortionGroupCondition().Accepts(*Dev(11, 1000, 16, 2, 5), cdi.Context(), 0));
}

TEST(GroupRecord, RangeCommentAcrossAKilometre)
{
    VWaveRide ride;
    const std::deque<VOverstepPtr> members{Dev(5, 1980, 20, 2), Dev(5, 1995, 20, 2), Dev(5, 2015, 20, 2)};
    const auto group = MakePitGroupOverstep(members, ride.Context());
    // Metres are taken within each kilometre: 1980 becomes 980 and 2015 becomes 15.
    EXPECT_TRUE(group->HasComment(L"[980-15]", false));
}

TEST(GroupRecord, RichOrDistortionGroupStepsDownWhileThreeStillCount)
{
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(200, 80));
    // Installs condition makers built on this ride's context before any condition or group is
    // created.
    InstallConditionMakers(std::make_shared<VDetectorConditionMakers>(ride.Context()));
    // Alignment deviations of 40 mm over 20 m: degree 3 or 4 down to some
    // step, where the count falls below 3 and the search stops.
    const VSpeeds speeds(200, 80);
    const std::deque<VOverstepPtr> members{Dev(13, 1000, 40, 4, 20, speeds), Dev(13, 1050, 40, 4, 20, speeds),
                                           Dev(11, 1100, 30, 4, 10, speeds)};
    VRichOrDistortionGroupCondition condition;
    for (const auto& m : members)
        EXPECT_TRUE(condition.Accepts(*m, ride.Context(), 0));
    // The same member is rejected when its speeds are 140/80 instead of 200/80.
    EXPECT_FALSE(condition.Accepts(*Dev(13, 1000, 40, 4, 20, VSpeeds(140, 80)), ride.Context(), 0));
    const auto group = MakeRichOrDistortionGroupOverstep(members, ride.Context());
    EXPECT_EQ(group->GetType(), 86u);
    const VSpeeds& r = group->GetRestrictedSpeeds();
    EXPECT_TRUE(group->RestrictsSpeed());
    // It ends at 140 or below, or where fewer than three reach degree 3.
    EXPECT_TRUE(!(r.GetMaxSpeed() > 140) || group->CountHighDegrees(ride.track) < 3);
}

}  // namespace groups_test
