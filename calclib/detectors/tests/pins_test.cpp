#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/combinations.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/gaugeconditions.h"
#include "calclib/detectors/groups.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/leveldetector436.h"
#include "calclib/detectors/testing/gaugetesting.h"
#include "calclib/detectors/testing/leveltesting.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/detectors/waveconditions.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/richnormtable.h"
#include "calclib/norms/widennormtable.h"
#include "calclib/oversteps/overstep_analysis.h"

namespace pins_test {

// The bounds of the group, combination and wave rules, each with a case
// just inside and one just outside, so that a bound moved by one unit shows.

using namespace testing_support;

const std::wstring kCp = L"ЦП-617";

VOptionsSpec Spec(const std::wstring& instruction)
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    return spec;
}

// A deviation of the type at x, its range x - 1 to x + 1 unless the length
// says more (x - length / 2 to x + length / 2).
VOverstepPtr Dev(uint32_t type, double x, double value, int64_t degree, double length = 2,
                 VSpeeds speeds = VSpeeds(120, 80), int32_t side = 0, bool excluded = false)
{
    VOverstepData d;
    d.type = type;
    d.coord = x;
    d.begin = x - std::max(length, 2.0) / 2;
    d.end = x + std::max(length, 2.0) / 2;
    d.value = value;
    d.degree = degree;
    d.length = length;
    d.side = side;
    d.prkSpeeds = speeds;
    d.restrictedSpeeds = speeds;
    d.excluded = excluded;
    return std::make_shared<VOverstepAnalysis>(std::move(d), 1, 1, 0);
}

// ------------------------------------------------------------------ groups

// "3РП": members count only where the largest speed is above 140 km/h, and
// the record steps down only from above 140.
TEST(RichOrDistortionGroupPin, EntersAbove140)
{
    for (const int32_t speed : {141, 140}) {
        VWaveRide ride;
        ride.SetSpeeds(VSpeeds(speed, 80));
        VScopedConditionMakers makers(std::make_shared<VDetectorConditionMakers>(ride.Context()));
        const VSpeeds speeds(speed, 80);
        SCOPED_TRACE(speed);
        EXPECT_EQ(VRichOrDistortionGroupCondition().Accepts(*Dev(13, 1000, 40, 4, 20, speeds), ride.Context(), 0),
                  speed > 140);
        const std::deque<VOverstepPtr> members{Dev(13, 1000, 40, 4, 20, speeds), Dev(13, 1050, 40, 4, 20, speeds),
                                               Dev(11, 1100, 30, 4, 10, speeds)};
        const auto group = MakeRichOrDistortionGroupOverstep(members, ride.Context());
        EXPECT_EQ(group->RestrictsSpeed(), speed > 140);
        EXPECT_FALSE(group->GetRestrictedSpeeds().GetMaxSpeed() > 140);

        VRichOrDistortionGroupOverstepDetector detector(200, 3, 0, ride.Context());
        for (const auto& m : members)
            detector.Put(m);
        EXPECT_EQ(TakeAll(detector).size(), speed > 140 ? 1u : 0u);
    }
}

// Members of degree 3 count, of degree 2 not.
TEST(RichOrDistortionGroupPin, DegreeThreeMembers)
{
    VWaveRide ride;
    const VSpeeds fast(200, 80);
    const VRichOrDistortionGroupCondition condition;
    for (const uint32_t type : {13u, 14u, 92u, 11u}) {
        EXPECT_TRUE(condition.Accepts(*Dev(type, 1000, 30, 3, 10, fast), ride.Context(), 0)) << type;
        EXPECT_FALSE(condition.Accepts(*Dev(type, 1000, 30, 2, 10, fast), ride.Context(), 0)) << type;
        EXPECT_FALSE(condition.Accepts(*Dev(type, 1000, 30, 3, 10, fast, 0, true), ride.Context(), 0)) << type;
    }
    EXPECT_FALSE(condition.Accepts(*Dev(5, 1000, 30, 3, 2, fast), ride.Context(), 0));
}

// Two-rail pit group: a pit 18 m (end to end) from the previous pit of its
// rail stays in the window, one 19 m away closes both.
TEST(PitGroupPin, EighteenMetresBetweenPitsOfARail)
{
    for (const double step : {16.0, 17.0}) {
        VWaveRide ride;
        VPitGroupDetector detector(ride.Context());
        for (int i = 0; i < 3; ++i) {
            detector.Put(Dev(5, 1000 + step * i, 20, 2));
            detector.Put(Dev(6, 1000 + step * i, 20, 2));
        }
        detector.Flush();
        SCOPED_TRACE(step);
        const auto groups = TakeAll(detector);
        ASSERT_EQ(groups.size(), step == 16 ? 1u : 0u);
        if (!groups.empty()) {
            EXPECT_EQ(std::static_pointer_cast<VPitGroupOverstep>(groups.front())->GetMembers().size(), 6u);
        }
    }
}

// The pit condition asked by side: -1 takes the left rail, +1 the right, any
// other side both; never another type, an excluded pit, degree 1 or a value
// of 15 or less.
TEST(PitGroupPin, ConditionBySide)
{
    VWaveRide ride;
    const VPitGroupCondition condition;
    const struct {
        int32_t side;
        bool left;
        bool right;
    } cases[] = {{-1, true, false}, {1, false, true}, {0, true, true}, {2, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(condition.Accepts(*Dev(5, 1000, 16, 2), ride.Context(), c.side), c.left);
        EXPECT_EQ(condition.Accepts(*Dev(6, 1000, 16, 2), ride.Context(), c.side), c.right);
        EXPECT_FALSE(condition.Accepts(*Dev(11, 1000, 16, 2), ride.Context(), c.side));
        EXPECT_FALSE(condition.Accepts(*Dev(13, 1000, 16, 2), ride.Context(), c.side));
        EXPECT_FALSE(condition.Accepts(*Dev(5, 1000, 15, 2), ride.Context(), c.side));
        EXPECT_FALSE(condition.Accepts(*Dev(6, 1000, 16, 1), ride.Context(), c.side));
        EXPECT_FALSE(condition.Accepts(*Dev(5, 1000, 16, 2, 2, VSpeeds(120, 80), 0, true), ride.Context(), c.side));
    }
}

// "8Пр": eight pits of degree 2 or more on a curve of the curve rule within
// 100 m make one group, which lowers the empty-train speed to 60 with the
// mark "прж"; seven, a pit of degree 1 among them, a place off such a curve
// or an empty-train speed of 60 make none.
TEST(EightPitGroupPin, ConditionAndRecord)
{
    struct Case {
        const char* what;
        int count;
        bool prj;
        VSpeeds speeds;
        int64_t lastDegree;
        bool group;
    };
    const Case cases[] = {
        {"eight", 8, true, VSpeeds(120, 80, 61), 2, true},
        {"seven", 7, true, VSpeeds(120, 80, 61), 2, false},
        {"one of degree 1", 8, true, VSpeeds(120, 80, 61), 1, false},
        {"off the curve", 8, false, VSpeeds(120, 80, 61), 2, false},
        {"empty train at 60", 8, true, VSpeeds(120, 80, 60), 2, false},
    };
    for (const Case& c : cases) {
        VWaveRide ride;
        ride.SetSpeeds(c.speeds);
        if (c.prj)
            ride.track.Set(&VTrackSituation::IsPrjCurve, true, -1e12);
        V8PitGroupOverstepDetector detector(100, 8, 0, ride.Context());
        for (int i = 0; i < c.count; ++i)
            detector.Put(Dev(i % 2 ? 6 : 5, 1000 + 12 * i, 12, i + 1 == c.count ? c.lastDegree : 2, 2, c.speeds));
        SCOPED_TRACE(c.what);
        const auto groups = TakeAll(detector);
        ASSERT_EQ(groups.size(), c.group ? 1u : 0u);
        if (!c.group)
            continue;
        const auto& group = static_cast<const V8PitGroupOverstep&>(*groups.front());
        EXPECT_EQ(group.GetType(), 87u);
        EXPECT_EQ(group.GetMembers().size(), 8u);
        EXPECT_EQ(group.GetRestrictedSpeeds(), VSpeeds(120, 80, 60));
        EXPECT_EQ(group.GetCommentText(), L"прж [0-84]");
        EXPECT_TRUE(detector.GetWindow().empty());
    }
}

// Under "ЦП-617" the search of the group and pair records ends once the
// largest speed is 15 km/h or less: from 16 it steps down, from 15 it does
// not, whatever the members.
TEST(GroupRecordPin, SearchFloorOf15)
{
    for (const int32_t speed : {16, 15}) {
        VWaveRide ride(Spec(kCp));
        ride.SetSpeeds(VSpeeds(speed, speed));
        const VSpeeds speeds(speed, speed);
        SCOPED_TRACE(speed);
        const std::deque<VOverstepPtr> pits{Dev(5, 1000, 60, 4, 2, speeds), Dev(5, 1010, 60, 4, 2, speeds),
                                            Dev(5, 1020, 60, 4, 2, speeds)};
        const auto group = MakePitGroupOverstep(pits, ride.Context());
        EXPECT_EQ(group->RestrictsSpeed(), speed > 15);
        EXPECT_FALSE(group->GetRestrictedSpeeds().GetMaxSpeed() > 15);
        const auto pair =
            MakeRichAndPitCombination(Dev(13, 1000, 90, 4, 10, speeds), Dev(5, 1002, 60, 4, 2, speeds), ride.Context());
        EXPECT_EQ(pair->RestrictsSpeed(), speed > 15);
        EXPECT_FALSE(pair->GetRestrictedSpeeds().GetMaxSpeed() > 15);
    }
}

// The distortion group collects only distortions that count: an excluded
// one or one of another type (here a pit with the same value, degree and
// extent) leaves a window of two, which under "ЦП-617" makes no group.
TEST(DistortionGroupPin, ExcludedOrOtherTypeIsNotCollected)
{
    struct Case {
        const char* what;
        VOverstepPtr third;
        bool group;
    };
    const Case cases[] = {
        {"a third distortion", Dev(11, 1020, 20, 2, 5), true},
        {"excluded", Dev(11, 1020, 20, 2, 5, VSpeeds(120, 80), 0, true), false},
        {"a pit", Dev(5, 1020, 20, 2, 5), false},
        {"an alignment", Dev(13, 1020, 20, 2, 5), false},
    };
    for (const Case& c : cases) {
        VWaveRide ride(Spec(kCp));
        ride.SetSpeeds(VSpeeds(120, 80, 90));
        VDistortionGroupDetector detector(ride.Context());
        detector.Put(Dev(11, 1000, 20, 2, 5));
        detector.Put(c.third);
        detector.Put(Dev(11, 1010, 20, 2, 5));
        detector.Flush();
        EXPECT_EQ(TakeAll(detector).size(), c.group ? 1u : 0u) << c.what;
    }
}

// Under the instructions other than "ЦП-617" a pit group limits every speed
// to 60 when three members lie above 15 mm (a distortion group: 16 mm), and
// else lowers only the empty-train speed, with "прж"; a member at the floor
// itself does not count.
TEST(GroupRecordPin, MemberValueFloorOfTheCount)
{
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(120, 80, 90));
    const struct {
        uint32_t type;
        double floor;
    } kinds[] = {{5, 15}, {11, 16}};
    for (const auto& k : kinds) {
        for (const double first : {k.floor, k.floor + 1}) {
            const std::deque<VOverstepPtr> members{Dev(k.type, 1000, first, 2, 5), Dev(k.type, 1010, 20, 2, 5),
                                                   Dev(k.type, 1020, 20, 2, 5)};
            const auto group = k.type == 5 ? std::static_pointer_cast<VBasicOverstep>(
                                                 MakePitGroupOverstep(members, ride.Context()))
                                           : std::static_pointer_cast<VBasicOverstep>(
                                                 MakeDistortionGroupOverstep(members, ride.Context()));
            SCOPED_TRACE(testing::Message() << k.type << " " << first);
            const bool counts = first > k.floor;
            EXPECT_EQ(group->GetRestrictedSpeeds(), counts ? VSpeeds(60, 60, 60) : VSpeeds(120, 80, 60));
            EXPECT_EQ(group->HasComment(L"прж", false), !counts);
        }
    }
}

// Under "ЦП-617" the group's search re-tests its members from degree 3:
// pits of 22 mm (degree 3 at 120/80 km/h, not 4) keep it going, down to the
// speeds where 22 mm is no longer degree 3 or 4.
TEST(GroupRecordPin, SearchFromDegreeThree)
{
    VWaveRide ride(Spec(kCp));
    const VWaveContext context = ride.Context();
    const VSpeeds speeds(120, 80);
    ASSERT_TRUE(VPitCondition(context, 3, speeds).Check(22, 2));
    ASSERT_FALSE(VPitCondition(context, 4, speeds).Check(22, 2));
    const std::deque<VOverstepPtr> members{Dev(5, 1000, 22, 3), Dev(5, 1010, 22, 3), Dev(5, 1020, 22, 3)};
    const auto group = MakePitGroupOverstep(members, context);
    const VSpeeds& r = group->GetRestrictedSpeeds();
    EXPECT_TRUE(group->RestrictsSpeed());
    EXPECT_FALSE(VPitCondition(context, 3, r).Check(22, 2) || VPitCondition(context, 4, r).Check(22, 2));
    EXPECT_EQ(r, VSpeeds(60, 60));
}

// "3РП": the step-down goes on only while three members still count at the
// restriction; with two of three counting it does not start.
TEST(RichOrDistortionGroupPin, ThreeMembersMustCount)
{
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(200, 80));
    VScopedConditionMakers makers(std::make_shared<VDetectorConditionMakers>(ride.Context()));
    const VSpeeds speeds(200, 80);
    const std::deque<VOverstepPtr> two{Dev(13, 1000, 40, 4, 20, speeds), Dev(13, 1050, 40, 4, 20, speeds),
                                       Dev(13, 1100, 5, 4, 20, speeds)};
    const auto group = MakeRichOrDistortionGroupOverstep(two, ride.Context());
    EXPECT_EQ(group->CountHighDegrees(ride.track), 2);
    EXPECT_FALSE(group->RestrictsSpeed());
    EXPECT_EQ(group->GetRestrictedSpeeds(), speeds);
}

// The pit group's coordinate side closes the windows more than 50 m past
// the newest pit of the left window (else of the right one); the distortion
// group's more than 100 m past its newest.
TEST(GroupDetectorPin, CoordinateSideDistances)
{
    for (const double past : {50.0, 51.0}) {
        VWaveRide ride;
        VPitGroupDetector pits(ride.Context());
        for (int i = 0; i < 3; ++i) {
            pits.Put(Dev(5, 1000 + 10 * i, 20, 2));
            pits.Put(Dev(6, 1000 + 10 * i, 20, 2));
        }
        pits.Put(1020 + past);
        EXPECT_EQ(TakeAll(pits).size(), past > 50 ? 1u : 0u) << past;
        VPitGroupDetector right(ride.Context());
        right.Put(Dev(6, 1000, 20, 2));
        right.Put(1000 + past);
        right.Put(Dev(6, 1010, 20, 2));
        right.Put(Dev(6, 1020, 20, 2));
        for (int i = 0; i < 3; ++i)
            right.Put(Dev(5, 1000 + 10 * i, 20, 2));
        right.Flush();
        // Closed after the first right pit, the right window holds two.
        EXPECT_EQ(TakeAll(right).size(), past > 50 ? 0u : 1u) << past;
    }
    for (const double past : {100.0, 101.0}) {
        VWaveRide ride;
        ride.SetSpeeds(VSpeeds(120, 80, 90));
        VDistortionGroupDetector twists(ride.Context());
        twists.Put(Dev(11, 1000, 20, 2, 5));
        twists.Put(Dev(11, 1010, 20, 2, 5));
        twists.Put(1010 + past);
        EXPECT_EQ(TakeAll(twists).size(), past > 100 ? 1u : 0u) << past;
    }
}

// The distortion group keeps a distortion less than 30 m (end to end) from
// the newest, and closes the window at 30 m.
TEST(DistortionGroupPin, ThirtyMetresBetweenMembers)
{
    for (const double step : {24.0, 25.0}) {
        VWaveRide ride(Spec(kCp));
        ride.SetSpeeds(VSpeeds(120, 80, 90));
        VDistortionGroupDetector detector(ride.Context());
        // Ranges x - 2.5 to x + 2.5: 29 m and 30 m end to end.
        for (int i = 0; i < 3; ++i)
            detector.Put(Dev(11, 1000 + step * i, 20, 2, 5));
        detector.Flush();
        EXPECT_EQ(TakeAll(detector).size(), step == 24 ? 1u : 0u) << step;
    }
    VWaveRide ride;
    EXPECT_TRUE(VDistortionGroupCondition().Accepts(*Dev(11, 1000, 20, 2, 5), ride.Context(), 0));
    EXPECT_FALSE(VDistortionGroupCondition().Accepts(*Dev(11, 1000, 20, 1, 5), ride.Context(), 0));
    EXPECT_FALSE(VDistortionGroupCondition().Accepts(*Dev(11, 1000, 20, 2, 5, VSpeeds(120, 80), 0, true),
                                                     ride.Context(), 0));
}

// -------------------------------------------------------------- combinations

// Under "ЦП-617" the pair's search re-tests its members from degree 3: a
// member in the degree-3 band (and not in the degree-4 one) at the speeds in
// force keeps the search going, one of degree 2 does not.
TEST(CombinationPin, SearchFromDegreeThree)
{
    VWaveRide ride(Spec(kCp));
    const VSpeeds speeds(120, 80);
    const VWaveContext context = ride.Context();
    // Values at the lower end of the degree-3 bands (open below, so one
    // above), under the degree-4 bands.
    const double rich3 = FindRichNorm(*context.options, 3, speeds, 10).begin + 1;
    const double rich2 = FindRichNorm(*context.options, 2, speeds, 10).begin + 1;
    const double pit3 = FindPitNorm(*context.options, 3, speeds, 2).begin + 1;
    const double pit2 = FindPitNorm(*context.options, 2, speeds, 2).begin + 1;
    const double twist3 = FindDistortionNorm(*context.options, 3, speeds, 5).begin + 1;
    ASSERT_TRUE(VRichCondition(context, 3, speeds).Check(rich3, 10));
    ASSERT_FALSE(VRichCondition(context, 4, speeds).Check(rich3, 10));
    ASSERT_TRUE(VPitCondition(context, 3, speeds).Check(pit3, 2));
    ASSERT_FALSE(VPitCondition(context, 4, speeds).Check(pit3, 2));
    ASSERT_TRUE(VDistortionCondition(context, 3, speeds).Check(twist3, 5));

    // Either member of the pit pair alone keeps it going.
    const auto byRich = MakeRichAndPitCombination(Dev(13, 1000, rich3, 3, 10), Dev(5, 1002, pit2, 3, 2), context);
    EXPECT_TRUE(byRich->RestrictsSpeed());
    const auto byPit = MakeRichAndPitCombination(Dev(13, 1000, rich2, 3, 10), Dev(5, 1002, pit3, 3, 2), context);
    EXPECT_TRUE(byPit->RestrictsSpeed());
    const auto neither = MakeRichAndPitCombination(Dev(13, 1000, rich2, 3, 10), Dev(5, 1002, pit2, 3, 2), context);
    EXPECT_FALSE(neither->RestrictsSpeed());
    // The distortion pair needs both.
    const auto both =
        MakeRichAndDistortionCombination(Dev(13, 1000, rich3, 3, 10), Dev(11, 1002, twist3, 3, 5), context);
    EXPECT_TRUE(both->RestrictsSpeed());
    const auto one =
        MakeRichAndDistortionCombination(Dev(13, 1000, rich2, 3, 10), Dev(11, 1002, twist3, 3, 5), context);
    EXPECT_FALSE(one->RestrictsSpeed());
    // Where it ends, neither member of the pit pair is of degree 3 or 4.
    for (const auto& pair : {byRich, byPit}) {
        const VSpeeds& r = pair->GetRestrictedSpeeds();
        const auto& m = pair->GetMembers();
        EXPECT_FALSE(VRichCondition(context, 3, r).Check(m[0]->GetValue(), m[0]->GetLength()) ||
                     VPitCondition(context, 3, r).Check(m[1]->GetValue(), m[1]->GetLength()));
    }
}

// The table of the pairs away from "ЦП-617", row by row: a pair just above
// both values of a row is limited to that row's speed, one at either value
// of the row only to the row before (or not at all before the first).
TEST(CombinationPin, TableRowsAtTheirEdges)
{
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(140, 90));
    const struct {
        uint32_t type;
        double extent;
        double rows[4][3];  // B above, A above, limit
    } pairs[] = {{5, 2, {{15, 15, 120}, {20, 25, 60}, {25, 35, 40}, {30, 40, 15}}},
                 {11, 5, {{12, 15, 120}, {16, 25, 60}, {20, 35, 40}, {25, 40, 15}}}};
    for (const auto& p : pairs) {
        for (int i = 0; i < 4; ++i) {
            const double b = p.rows[i][0];
            const double a = p.rows[i][1];
            const int32_t limit = static_cast<int32_t>(p.rows[i][2]);
            const VSpeeds before =
                i == 0 ? VSpeeds(140, 90)
                       : VSpeeds(std::min(140, static_cast<int32_t>(p.rows[i - 1][2])),
                                 std::min(90, static_cast<int32_t>(p.rows[i - 1][2])));
            auto make = [&](double av, double bv) {
                const VOverstepPtr rich = Dev(13, 1000, av, 2, 10, VSpeeds(140, 90));
                const VOverstepPtr other = Dev(p.type, 1004, bv, 2, p.extent, VSpeeds(140, 90));
                return p.type == 5 ? std::static_pointer_cast<VBasicOverstep>(
                                         MakeRichAndPitCombination(rich, other, ride.Context()))
                                   : std::static_pointer_cast<VBasicOverstep>(
                                         MakeRichAndDistortionCombination(rich, other, ride.Context()));
            };
            SCOPED_TRACE(testing::Message() << p.type << " row " << i);
            EXPECT_EQ(make(a + 1, b + 1)->GetRestrictedSpeeds(),
                      VSpeeds(std::min(140, limit), std::min(90, limit)));
            EXPECT_EQ(make(a, b + 1)->GetRestrictedSpeeds(), before);
            EXPECT_EQ(make(a + 1, b)->GetRestrictedSpeeds(), before);
        }
    }
    // The distortion pair stores no extent, the pit pair the distance
    // between the two when they lie apart.
    const VOverstepPtr rich = Dev(13, 1000, 30, 2, 10);
    EXPECT_EQ(MakeRichAndDistortionCombination(rich, Dev(11, 1010, 18, 2, 5), ride.Context())->GetLength(), 0);
    EXPECT_EQ(MakeRichAndPitCombination(rich, Dev(5, 1010, 18, 2, 2), ride.Context())->GetLength(), 10);
}

// ------------------------------------------------------------------- pits

std::shared_ptr<VPitOverstep> MakePit(VWaveRide& ride, double value, int64_t degree, double length = 3)
{
    const VWavePtr wave = MakeDipWave(1000, 1000 + length, value, 999, 1001 + length);
    return MakePitOverstep(*wave, value, length, -1, degree, ride.Context());
}

// Under "ЦП-617" a pit of degree 3 is near the limit when one millimetre
// more would make it degree 4 at its restriction; no other degree takes
// that test (degree 2 has its own, by the norm row).
TEST(PitRecordPin, CloseToTheLimitOfDegreeThreeUnderCp617)
{
    VWaveRide ride(Spec(kCp));
    const double four = FindPitNorm(*ride.Context().options, 4, VSpeeds(120, 80), 3).begin;
    ASSERT_EQ(four, 25);  // (25, top]: 26 and more are degree 4
    EXPECT_TRUE(MakePit(ride, four, 3)->IsCloseToUpper());
    EXPECT_FALSE(MakePit(ride, four - 1, 3)->IsCloseToUpper());
    EXPECT_FALSE(MakePit(ride, four + 1, 4)->IsCloseToUpper());
    EXPECT_FALSE(MakePit(ride, four + 5, 4)->IsCloseToUpper());
    EXPECT_FALSE(MakePit(ride, four, 1)->IsCloseToUpper());
    EXPECT_FALSE(MakePit(ride, four, 0)->IsCloseToUpper());
}

// Under "ЦП-617", on a curve of the curve rule, a pit of degree 3 or more
// lowers an empty-train speed above 60 to 60 with "прж"; an empty-train
// speed of 60, degree 2, or a place off such a curve keep it.
TEST(PitRecordPin, CurveRuleOfEmptyTrainsUnderCp617)
{
    struct Case {
        const char* what;
        int32_t empty;
        int64_t degree;
        bool prj;
        bool lowered;
    };
    const Case cases[] = {
        {"61 km/h, degree 3", 61, 3, true, true}, {"60 km/h", 60, 3, true, false},
        {"degree 2", 61, 2, true, false},         {"off the curve", 61, 3, false, false},
    };
    for (const Case& c : cases) {
        VWaveRide ride(Spec(kCp));
        ride.SetSpeeds(VSpeeds(120, 80, c.empty));
        if (c.prj)
            ride.track.Set(&VTrackSituation::IsPrjCurve, true, -1e12);
        const auto pit = MakePit(ride, c.degree == 3 ? 22 : 15, c.degree);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pit->HasComment(L"прж", false), c.lowered);
        EXPECT_EQ(pit->GetRestrictedSpeeds(), VSpeeds(120, 80, c.lowered ? 60 : c.empty));
    }
}

// A pit within 6 m of an insulated joint, on the joint rows (120/80 km/h:
// degree 3 [11, 20], degree 4 above 20). In the degree-3 row it is marked
// "ис", doubtful ("?") but not excluded from the assessment, and only a
// pit found at degree 0 or 1 is raised to 2. Above it, it is marked "ис",
// stays sure, and its restriction steps down until the degree-4 joint row no
// longer holds (at 41-60 km/h that row begins above 25).
TEST(PitRecordPin, InsulatedJointRows)
{
    VWaveRide ride;
    ride.AddPointObject(1004);
    for (const int64_t degree : {0, 1, 2, 3, 4}) {
        const auto pit = MakePit(ride, 15, degree);
        SCOPED_TRACE(degree);
        EXPECT_EQ(pit->GetDegree(), degree <= 1 ? 2 : degree);
        EXPECT_TRUE(pit->HasComment(L"ис", false));
        EXPECT_TRUE(pit->HasComment(L"?", false));
        EXPECT_TRUE(pit->IsCloseToUnsafe());
        EXPECT_FALSE(pit->IsExcluded());
        EXPECT_NE(pit->GetFlags() & kInsulatedJointBit, 0u);
    }
    const auto high = MakePit(ride, 23, 3);
    EXPECT_TRUE(high->HasComment(L"ис", false));
    EXPECT_FALSE(high->HasComment(L"?", false));
    EXPECT_FALSE(high->IsCloseToUnsafe());
    EXPECT_FALSE(high->IsExcluded());
    EXPECT_NE(high->GetFlags() & kInsulatedJointBit, 0u);
    const VSpeed top = high->GetRestrictedSpeeds().GetMaxSpeed();
    EXPECT_TRUE(top.GetValue() > 40 && top.GetValue() <= 60) << top.GetValue();
    EXPECT_TRUE(high->RestrictsSpeed());
    // Below the degree-3 row nothing of the joint.
    const auto low = MakePit(ride, 10, 1);
    EXPECT_FALSE(low->HasComment(L"ис", false));
    EXPECT_EQ(low->GetDegree(), 1);
    EXPECT_EQ(low->GetFlags() & kInsulatedJointBit, 0u);
}

// ------------------------------------------------------------------- gauge

// The widening detector closes its runs on a gauge within the norm without
// asking the conditions, which is sound only while no widening band of
// degree 2 to 4 (after every adjustment of the instructions) holds a
// widening of 0 mm or less: every row of both tables, at its own speeds,
// norm and radius, with and without the side-wear allowance.
TEST(WideningPin, NoBandHoldsAGaugeWithinTheNorm)
{
    const struct {
        const wchar_t* instruction;
        const VWidenNormRecord* rows;
        std::size_t count;
    } tables[] = {{L"ЦДИ-436/р", WidenNormTable.data(), WidenNormTable.size()},
                  {L"ЦП-617", WidenNormTableCP617.data(), WidenNormTableCP617.size()}};
    std::size_t asked = 0;
    for (const auto& t : tables) {
        for (const bool experimental : {false, true}) {
            VGaugeRide ride(t.instruction);
            ride.tuning.wearExperimental = experimental;
            const VGaugeContext context = ride.Context();
            for (std::size_t i = 0; i < t.count; ++i) {
                const VWidenNormRecord& r = t.rows[i];
                EXPECT_TRUE(r.Widen.begin > 0 || (r.Widen.begin == 0 && !r.Widen.beginClosed)) << i;
                const VSpeeds speeds(r.Speeds.Upper.GetValue(), r.FreightSpeeds.Upper.IsSet() ? r.FreightSpeeds.Upper.GetValue() : 0);
                const double radius = std::isfinite(r.Radius.end) && r.Radius.end < 1e6 ? r.Radius.end : r.Radius.begin + 1;
                for (const double wear : {0.0, 6.0})
                    for (int64_t degree = 2; degree <= 4; ++degree)
                        for (const double gauge : {r.NormWidth, r.NormWidth - 0.4, r.NormWidth - 10}) {
                            ++asked;
                            EXPECT_FALSE(VWidenCondition(context, degree, speeds, r.NormWidth, r.NormWidth, radius,
                                                         wear)
                                             .Check(gauge, 1))
                                << i << " degree " << degree << " gauge " << gauge << " wear " << wear;
                        }
            }
        }
    }
    EXPECT_GT(asked, 0u);
}

// ------------------------------------------------------------------- waves

// The selector lets its pit go on the first frame more than 300 m from it,
// not on the frame before.
TEST(WaveDetectorPin, SelectorFlushPast300Metres)
{
    VWaveRide ride;
    VFrameStream stream({.startCoord = 1000, .frameStep = 0.25});
    // A long shallow wave after the pit pushes it past the wave filter.
    stream.Slot(&VMvImportedParameter::pitLeft, Sum({Dip(1100, 3, 27), Dip(1150, 12, 5), Trend(0.001)}));
    VPitOverstepDetector detector(-1, ride.Context());
    double previous = NAN;
    double released = NAN;
    VOverstepPtr pit;
    for (const auto& frame : stream.Frames(1700)) {
        detector.Put(frame);
        const auto out = TakeReady(detector);
        if (!out.empty()) {
            ASSERT_EQ(out.size(), 1u);
            pit = out.front();
            released = frame->correctedAbsCoord;
            break;
        }
        previous = frame->correctedAbsCoord;
    }
    ASSERT_NE(pit, nullptr);
    // The selector measures from the rounded coordinate of what it holds:
    // the frame exactly 300 m past it keeps the pit, the next lets it go.
    const double held = pit->GetCoord();
    EXPECT_EQ(previous - held, 300);
    EXPECT_GT(released - held, 300);
    EXPECT_EQ(released, previous + 0.25);
}

// ------------------------------------------------------- further survivors

// Under "ЦП-617" a pit is doubtful when it is near the limit of degree 2 on
// a bridge or in a tunnel: near the limit of degree 2 at 120/80 km/h is
// above 17 mm (the row (10, 20]).
TEST(PitRecordPin, DoubtfulNearTheLimitOnABridgeUnderCp617)
{
    VWaveRide bridge(Spec(kCp));
    bridge.AddEverywhere(FakeObjectKind::BridgeOrTunnel);
    const auto near = MakePit(bridge, 18, 2);
    EXPECT_TRUE(near->IsCloseToUpper());
    EXPECT_TRUE(near->IsCloseToUnsafe());
    const auto below = MakePit(bridge, 17, 2);
    EXPECT_FALSE(below->IsCloseToUpper());
    EXPECT_FALSE(below->IsCloseToUnsafe());
    VWaveRide plain(Spec(kCp));
    const auto away = MakePit(plain, 18, 2);
    EXPECT_TRUE(away->IsCloseToUpper());
    EXPECT_FALSE(away->IsCloseToUnsafe());
}

// The degree of a wave by the pit check, -1 when it gives nothing.
int64_t GradeOf(VCheckPit& check, const VWavePtr& wave)
{
    check.Put(wave);
    const auto out = TakeAll(check);
    return out.empty() ? -1 : out.front()->GetDegree();
}

// The quick test of a split wave's ends measures each sample from both
// extremes: an 8 m wave from 3 mm down to -2 mm, with a sample of -5 mm
// 6 m from the one extreme (its end, 8 mm deep, is a pit of degree 1 at
// 250 km/h) lies within 8 mm of the other extreme and of 0 everywhere.
TEST(PitCheckPin, EndsMeasuredFromEitherExtreme)
{
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(250, VSpeed()));
    VCheckPit check(-1, ride.Context());
    for (const bool first : {true, false}) {
        const double high = first ? 1000 : 1008;
        const double notch = first ? 1006 : 1002;
        std::vector<VPoint> points;
        for (double x = 999; x <= 1009; x += 0.25)
            points.emplace_back(x, (first ? x <= high : x >= high) ? 3.0 : std::fabs(x - notch) < 0.1 ? -5.0 : -2.0);
        const VWavePtr wave = first ? std::make_shared<VWave>(VPoint(1000, 3), VPoint(1008, -2), points)
                                    : std::make_shared<VWave>(VPoint(1000, -2), VPoint(1008, 3), points);
        EXPECT_EQ(GradeOf(check, wave), 1) << first;
    }
}

// The rich group condition first asks the side and the exclusion, under
// either instruction.
TEST(RichGroupPin, SideAndExclusion)
{
    for (const std::wstring& instruction : {std::wstring(L"ЦДИ-436/р"), kCp}) {
        VWaveRide ride(Spec(instruction));
        const VRichGroupCondition condition;
        const VSpeeds speeds(120, 80);
        SCOPED_TRACE(testing::Message() << (instruction == kCp));
        EXPECT_TRUE(condition.Accepts(*Dev(14, 1000, 30, 3, 10, speeds, -1), ride.Context(), -1));
        EXPECT_FALSE(condition.Accepts(*Dev(14, 1000, 30, 3, 10, speeds, 1), ride.Context(), -1));
        EXPECT_FALSE(condition.Accepts(*Dev(14, 1000, 30, 3, 10, speeds, -1, true), ride.Context(), -1));
    }
}

// Under "ЦП-617" an alignment group steps its restriction down while a
// member is of degree 3 or 4 at it.
TEST(RichGroupPin, SearchUnderCp617)
{
    VWaveRide ride(Spec(kCp));
    const VWaveContext context = ride.Context();
    const VSpeeds speeds(120, 80);
    const double value = FindRichNorm(*context.options, 3, speeds, 10).begin + 1;
    ASSERT_TRUE(VRichCondition(context, 3, speeds).Check(value, 10));
    const std::deque<VOverstepPtr> members{Dev(14, 1000, value, 3, 10, speeds, -1),
                                           Dev(14, 1030, value, 3, 10, speeds, -1),
                                           Dev(14, 1060, value, 3, 10, speeds, -1)};
    const auto group = MakeRichGroupOverstep(members, context);
    EXPECT_TRUE(group->RestrictsSpeed());
    const VSpeeds& r = group->GetRestrictedSpeeds();
    EXPECT_FALSE(VRichCondition(context, 3, r).Check(value, 10) || VRichCondition(context, 4, r).Check(value, 10));
}

// The two-rail pit group collects only pits that count: with the third
// right pit excluded, of degree 1, of 15 mm, or no pit at all, the right
// window holds two and no group is made.
TEST(PitGroupPin, OnlyPitsThatCountAreCollected)
{
    struct Case {
        const char* what;
        VOverstepPtr third;
        bool group;
    };
    const Case cases[] = {
        {"a pit", Dev(6, 1020, 20, 2), true},
        {"excluded", Dev(6, 1020, 20, 2, 2, VSpeeds(120, 80), 0, true), false},
        {"degree 1", Dev(6, 1020, 20, 1), false},
        {"15 mm", Dev(6, 1020, 15, 2), false},
        {"a distortion", Dev(11, 1020, 20, 2), false},
        {"an alignment", Dev(14, 1020, 20, 2), false},
    };
    for (const Case& c : cases) {
        VWaveRide ride;
        VPitGroupDetector detector(ride.Context());
        for (int i = 0; i < 3; ++i)
            detector.Put(Dev(5, 1000 + 10 * i, 20, 2));
        detector.Put(Dev(6, 1000, 20, 2));
        detector.Put(Dev(6, 1010, 20, 2));
        detector.Put(c.third);
        detector.Flush();
        EXPECT_EQ(TakeAll(detector).size(), c.group ? 1u : 0u) << c.what;
    }
}

// Under "ЦП-617" a member of degree 4 (and not 3) keeps the pair's search
// going as one of degree 3 does; the pit pair takes type 17 when its
// alignment is of type 13, else 10012.
TEST(CombinationPin, DegreeFourMembersAndTypes)
{
    VWaveRide ride(Spec(kCp));
    const VSpeeds speeds(120, 80);
    const VWaveContext context = ride.Context();
    const double rich4 = FindRichNorm(*context.options, 4, speeds, 10).begin + 1;
    const double rich2 = FindRichNorm(*context.options, 2, speeds, 10).begin + 1;
    const double pit4 = FindPitNorm(*context.options, 4, speeds, 2).begin + 1;
    const double pit2 = FindPitNorm(*context.options, 2, speeds, 2).begin + 1;
    ASSERT_FALSE(VRichCondition(context, 3, speeds).Check(rich4, 10));
    ASSERT_FALSE(VPitCondition(context, 3, speeds).Check(pit4, 2));
    EXPECT_TRUE(
        MakeRichAndPitCombination(Dev(13, 1000, rich4, 4, 10), Dev(5, 1002, pit2, 3, 2), context)->RestrictsSpeed());
    EXPECT_TRUE(
        MakeRichAndPitCombination(Dev(13, 1000, rich2, 3, 10), Dev(5, 1002, pit4, 4, 2), context)->RestrictsSpeed());

    VWaveRide other;
    EXPECT_EQ(MakeRichAndPitCombination(Dev(13, 1000, 30, 2, 10), Dev(5, 1002, 30, 2, 2), other.Context())->GetType(),
              17u);
    EXPECT_EQ(MakeRichAndPitCombination(Dev(92, 1000, 30, 2, 10), Dev(5, 1002, 30, 2, 2), other.Context())->GetType(),
              10012u);
    EXPECT_EQ(
        MakeRichAndDistortionCombination(Dev(92, 1000, 30, 2, 10), Dev(11, 1002, 18, 2, 5), other.Context())->GetType(),
        10011u);
}

// "ЦДИ-436/р" level: a run of degree 4 still open when the data end is
// closed by Flush like the runs of the other degrees.
TEST(LevelDetector436Pin, ARunOfDegreeFourOpenAtTheEnd)
{
    VLevelRide ride;
    VLevelOverstepDetector436 detector(ride.LevelContext());
    auto out = Feed(detector, MakeLevelFrames(990, 1070, 0.25, [](double x) { return x >= 1000 ? 30.0 : 0.0; }));
    EXPECT_TRUE(out.empty());
    for (const auto& o : DrainAfterFlush(detector))
        out.push_back(o);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetDegree(), 4);
    EXPECT_EQ(out.front()->GetData().begin, 1000);
}

}  // namespace pins_test
