/*
 * Tests twist (distortion) detection in stages. They cover the zero-line reading of a wave over
 * one or two level segments and how VCheckDistortion picks among readings by the level line's
 * break points. They also cover its length rules per instruction, grading against the norm table,
 * the overstep's freight rule, rounding and degree-4 restriction, the test-run tables, and finally
 * the whole detector fed with frames. Each test sets fields of a VWaveRide (waves, waveTuning,
 * tuning, speeds) and then takes a new context with Context(). Records from a check are collected
 * with TakeAll, and from the detector with DrainAfterFinish.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/waveconditions.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/normsearch.h"
#include "calclib/norms/normtable.h"

namespace distortion_test {

using namespace testing_support;

// The spec differs from a default spec only in its instruction.
VOptionsSpec Spec(const std::wstring& instruction)
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    return spec;
}

TEST(DistortionValue, ZeroLineReadingsByBreakPoints)
{
    // A wave from (1000, 0) to (1009, -19); the first segment falls by 0.5
    // per metre from 0 at 1000, the second lies at 6: over the first alone
    // 14.5 -> 15, over the second alone 19, across both 25.
    VWaveRide ride;
    const VWaveContext context = ride.Context();
    // The dip runs from 1000 to 1009 with depth 19, and its samples span 999 to 1010, so both
    // extremes lie within the samples.
    const VWavePtr wave = MakeDipWave(1000, 1009, 19, 999, 1010);
    const line_t first(point_t(1000, 0), point_t(1010, -5));
    const line_t second(6.0);
    struct Case {
        int64_t breaks;
        int64_t near;
        double value;
    };
    for (const Case& c : {Case{1, 1, 15}, Case{0, 1, 19}, Case{0, 0, 25}})
        EXPECT_EQ(GetZeroLineWaveValue(*wave, first, second, c.breaks, c.near, context), c.value)
            << c.breaks << " " << c.near;
    // Two break points with two near ones give no reading, which is returned as NaN.
    EXPECT_TRUE(std::isnan(GetZeroLineWaveValue(*wave, first, second, 2, 2, context)));
}

TEST(DistortionCheck, BreakPointsOfTheLevelLine)
{
    VWaveRide ride;
    // The segments are keyed by where they start: the sloped line from 900, the flat line at 6
    // from 1005.
    ride.waves.levelSegments[900] = line_t(point_t(1000, 0), point_t(1010, -5));
    ride.waves.levelSegments[1005] = line_t(6.0);
    const VWavePtr wave = MakeDipWave(1000, 1009, 19, 999, 1010);
    struct Case {
        std::vector<double> breaks;
        double value;  // -1: nothing
    };
    // One break point inside: the least of the three readings; one only
    // within the widened range (5 m): the lesser of amplitude and the reading
    // across; none near: the reading across; two inside: nothing.
    const Case cases[] = {{{1005}, 15},  {{1013.5}, 19}, {{1014.5}, 25},
                          {{995.5}, 19}, {{994.5}, 25},  {{1003, 1006}, -1}};
    // 1013.5 lies 4.5 m past the wave end 1009, inside the 5 m widening, and 1014.5 lies beyond
    // it. 995.5 and 994.5 sit the same way before the start 1000. A new check is built for each
    // case so the new break points take effect.
    for (const Case& c : cases) {
        ride.waves.levelBreakPoints = c.breaks;
        VCheckDistortion check(ride.Context());
        check.Put(wave);
        const auto out = TakeAll(check);
        if (c.value < 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u) << c.breaks.front();
        EXPECT_EQ(out.front()->GetValue(), c.value) << c.breaks.front();
        // Twist records have type 11 and side 0.
        EXPECT_EQ(out.front()->GetType(), 11u);
        EXPECT_EQ(out.front()->GetSide(), 0);
    }
    // A negative widening narrows the range: a break point inside the wave
    // but outside the narrowed range still counts as inside.
    ride.waveTuning.distortionRangeExpand = -1;
    // 1000.5 lies inside the wave [1000, 1009] but outside the range narrowed by 1 m. The reading
    // over the first segment, 15, is still chosen.
    ride.waves.levelBreakPoints = {1000.5};
    VCheckDistortion check(ride.Context());
    check.Put(wave);
    const auto out = TakeAll(check);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetValue(), 15);
}

TEST(DistortionCheck, LengthRules)
{
    struct Case {
        std::wstring instruction;
        double length;
        bool inside;  // extremes within the samples
        int found;    // records; 2 = split ("*")
    };
    // Under "ЦДИ-436/р", lengths 21 to 30 give a split record only when the extremes lie within
    // the samples. 31 gives nothing and 20 a plain record. Under "ЦП-617", 21 already gives
    // nothing.
    const Case cases[] = {
        {L"ЦДИ-436/р", 30, true, 2}, {L"ЦДИ-436/р", 31, true, 0}, {L"ЦДИ-436/р", 21, true, 2},
        {L"ЦДИ-436/р", 21, false, 0}, {L"ЦДИ-436/р", 20, true, 1}, {L"ЦП-617", 21, true, 0},
        {L"ЦП-617", 20, true, 1},
    };
    for (const Case& c : cases) {
        VWaveRide ride(Spec(c.instruction));
        VCheckDistortion check(ride.Context());
        // Inside: samples from 999 to 1001 + length around the wave [1000, 1000 + length].
        // Outside: from 1001 to 999 + length, inside the wave's own ends.
        const double from = c.inside ? 999 : 1001;
        const double to = c.inside ? 1001 + c.length : 999 + c.length;
        check.Put(MakeDipWave(1000, 1000 + c.length, 60, from, to));
        const auto out = TakeAll(check);
        SCOPED_TRACE(testing::Message() << c.length << (c.inside ? " inside" : " outside"));
        ASSERT_EQ(out.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(out.front()->HasComment(L"*", false), c.found == 2);
        }
    }
}

TEST(DistortionCheck, GradesEachDegreeDownTo1)
{
    // A twist of 8 m at 120/80 in the middle of each degree's row comes out
    // with that degree, the lowest one included.
    VWaveRide ride;
    const VWaveContext context = ride.Context();
    for (int64_t degree = 1; degree <= 4; ++degree) {
        // The norm row for this degree at 120/80 and length 8. EmptyNormInterval marks a missing
        // row.
        const VInterval& row = FindDistortionNorm(*context.options, degree, VSpeeds(120, 80), 8);
        ASSERT_NE(&row, &EmptyNormInterval);
        // One above the whole part of the row's lower edge: a row starting at 16 gives 17, just
        // inside the open lower edge.
        const double value = std::floor(row.begin) + 1;
        VCheckDistortion check(context);
        check.Put(MakeDipWave(1000, 1008, value, 999, 1009));
        const auto out = TakeAll(check);
        SCOPED_TRACE(degree);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front()->GetDegree(), degree);
    }
}

std::shared_ptr<VDistortionOverstep> MakeTwist(VWaveRide& ride, double value, double length, int64_t degree)
{
    // The samples reach one metre past each end of the wave, and value, length and degree go to
    // the factory unchanged.
    const VWavePtr wave = MakeDipWave(1000, 1000 + length, value, 999, 1001 + length);
    return MakeDistortionOverstep(*wave, value, length, degree, ride.Context());
}

TEST(DistortionOverstep, FreightRule)
{
    struct Case {
        double value;
        double length;
        int32_t freight;
        bool applies;
    };
    // Among these cases only a value rounding to 19 with a length rounding up to 9, at freight 80,
    // triggers the rule. 18.6 over 8.2 triggers it, while 19 over 9.2 (length 10) does not.
    const Case cases[] = {{19, 9, 80, true}, {19, 10, 80, false}, {18, 9, 80, false}, {19, 9, 60, false},
                          {18.6, 8.2, 80, true}, {19, 9.2, 80, false}};
    for (const Case& c : cases) {
        VWaveRide ride;
        ride.SetSpeeds(VSpeeds(120, c.freight));
        const auto twist = MakeTwist(ride, c.value, c.length, 2);
        SCOPED_TRACE(testing::Message() << c.value << " " << c.length << " " << c.freight);
        EXPECT_EQ(twist->HasComment(L"гр", false), c.applies);
        EXPECT_EQ((twist->GetFlags() & kFreightRuleBit) != 0, c.applies);
        // When the rule applies, freight is restricted to 60. Otherwise it keeps the ride's
        // freight speed.
        EXPECT_EQ(twist->GetRestrictedSpeeds().GetSpeed(1).GetValue(), c.applies ? 60 : c.freight);
    }
    // The value is rounded and the length rounded up before the rule. Not
    // under "ЦП-617".
    VWaveRide cp(Spec(L"ЦП-617"));
    EXPECT_FALSE(MakeTwist(cp, 19, 9, 2)->HasComment(L"гр", false));
}

TEST(DistortionOverstep, ValueRoundedLengthUpAndDegree4Search)
{
    VWaveRide ride;
    const auto twist = MakeTwist(ride, 19.4, 8.2, 2);
    // 19.4 rounds to 19 and 8.2 rounds up to 9, while the maximum keeps the unrounded 19.4.
    EXPECT_EQ(twist->GetValue(), 19);
    EXPECT_EQ(twist->GetLength(), 9);
    EXPECT_EQ(twist->GetMaxValue(), 19.4);

    // Degree 4: the restriction is stepped down until the value is no
    // degree-4 distortion or nothing is left.
    const VInterval& row = FindDistortionNorm(*ride.options, 4, VSpeeds(120, 80), 10);
    // The degree-4 row needs a positive lower edge so that row.begin + 1 is a meaningful degree-4
    // value.
    ASSERT_TRUE(row.begin > 0);
    const auto severe = MakeTwist(ride, row.begin + 1, 10, 4);
    const VSpeeds& r = severe->GetRestrictedSpeeds();
    EXPECT_TRUE(severe->RestrictsSpeed());
    const VWaveContext context = ride.Context();
    // The check needs a speed left over: at the restricted speeds the degree-4 condition must no
    // longer hold. If every speed dropped to zero there is nothing to check.
    if (r.GetMaxSpeed() > 0) {
        EXPECT_FALSE(VDistortionCondition(context, 4, r).Check(row.begin + 1, 10));
    }
}

TEST(DistortionOverstep, TestRunTables)
{
    VWaveRide ride;
    const VWaveContext cdi = ride.Context();
    // "ЦДИ-436/р": above 60 km/h from 18 mm on.
    EXPECT_TRUE(IsTestRunDistortion(cdi, VSpeeds(61, 50), 0, 17.5));
    EXPECT_FALSE(IsTestRunDistortion(cdi, VSpeeds(61, 50), 0, 17.4));
    EXPECT_FALSE(IsTestRunDistortion(cdi, VSpeeds(60, 50), 0, 20));
    EXPECT_TRUE(IsTestRunDistortion(cdi, VSpeeds(60, 50), 0, 21));
    EXPECT_TRUE(IsTestRunDistortion(cdi, VSpeeds(10, 10), 0, 31));
    EXPECT_FALSE(IsTestRunDistortion(cdi, VSpeeds(10, 10), 0, 30));
    EXPECT_FALSE(IsTestRunDistortion(cdi, VSpeeds(), 0, 100));

    VWaveRide other(Spec(L"ЦП-617"));
    const VWaveContext plain = other.Context();
    // Under "ЦП-617" the threshold also depends on the third argument, as the pairs at 1, 2 and 4
    // show.
    EXPECT_FALSE(IsTestRunDistortion(plain, VSpeeds(61, 50), 1, 20));
    EXPECT_TRUE(IsTestRunDistortion(plain, VSpeeds(61, 50), 1, 21));
    EXPECT_TRUE(IsTestRunDistortion(plain, VSpeeds(51, 50), 2, 20.5));
    EXPECT_FALSE(IsTestRunDistortion(plain, VSpeeds(51, 50), 2, 20.4));
    EXPECT_FALSE(IsTestRunDistortion(plain, VSpeeds(41, 20), 4, 21));
    EXPECT_TRUE(IsTestRunDistortion(plain, VSpeeds(51, 20), 4, 21));
    EXPECT_FALSE(IsTestRunDistortion(plain, VSpeeds(200, 20), 0, 100));
    // With total restriction the value no longer matters: only the speed decides, above 60 with
    // argument 1 and above 70 with argument 4.
    other.tuning.testRunTotalRestrict = true;
    const VWaveContext total = other.Context();
    EXPECT_TRUE(IsTestRunDistortion(total, VSpeeds(61, 50), 1, 0));
    EXPECT_FALSE(IsTestRunDistortion(total, VSpeeds(60, 50), 1, 0));
    EXPECT_TRUE(IsTestRunDistortion(total, VSpeeds(71, 50), 4, 0));
    EXPECT_FALSE(IsTestRunDistortion(total, VSpeeds(70, 50), 4, 0));

    // The conditions read their own family's table: 20 mm above 60 km/h is
    // a test-run distortion, no test-run alignment (from 26 mm on).
    const VSpeeds fast(120, 80);
    EXPECT_TRUE(VDistortionConditionTestRun(cdi, fast, 0).Check(20, 5));
    EXPECT_FALSE(VRichConditionTestRun(cdi, fast, 0).Check(20, 5));
    EXPECT_TRUE(VRichConditionTestRun(cdi, fast, 0).Check(26, 5));
}

TEST(DistortionDetector, FindsATwistOfTheLevel)
{
    VWaveRide ride;
    // Frames come every 0.25 m from 1000, and the level is a slight trend with a dip at 1100. The
    // expected record reads 19 mm over 9 m.
    VFrameStream stream({.startCoord = 1000, .frameStep = 0.25});
    stream.Slot(&VMvImportedParameter::level, Sum({Trend(0.001), Dip(1100, 9, 19)}));
    VDistortionOverstepDetector detector(ride.Context());
    std::vector<VOverstepPtr> found;
    for (const auto& frame : stream.Frames(1200))
        detector.Put(frame);
    // The records are collected only once the detector has been finished, after the last frame at
    // 1200.
    found = DrainAfterFinish(detector);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->GetKind(), VOverstepKind::VDistortionOverstep);
    EXPECT_EQ(found.front()->GetValue(), 19);
    EXPECT_EQ(found.front()->GetLength(), 9);
    // 19 mm over 9 m is the value and length that trigger the freight rule in FreightRule, and the
    // detector's record carries its mark.
    EXPECT_TRUE(found.front()->HasComment(L"гр", false));
}

}  // namespace distortion_test
