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
#include "calclib/detectors/testing/gaugetesting.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/detectors/waveconditions.h"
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

}  // namespace pins_test
