/*
 * Tests the record builders for level exceedances. Each test builds a VLevelRide, adjusts its
 * instruction, speeds, track objects or situation facts, and passes a run of points to one
 * builder. The builders cover the general level record, the 150 and 75 marks, the reverse level,
 * the passport level and the level on a straight. The result's type, value, length, degree, speed
 * restriction, comments and exclusion are then checked. PointRun and Flat produce the point runs,
 * and AddBridge places a bridge-or-tunnel object that covers every run used here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/levelrecord.h"
#include "calclib/detectors/testing/leveltesting.h"

namespace levelrecord_test {

using namespace testing_support;

// Only the instruction is set; every other option keeps its default, so the instruction alone
// decides which rules the record follows.
VOptionsSpec Spec(const std::wstring& instruction)
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    return spec;
}

// A run of points every 0.25 m from `from` to `to` whose values follow the
// function.
VExcess PointRun(double from, double to, const std::function<double(double)>& value)
{
    std::deque<VPoint> points;
    // The 1e-9 stops a quotient that lands a hair under a whole number from being floored one step
    // short. For example, (1010.5 - 1000) / 0.25 = 42 gives 43 points, from 1000 to 1010.5.
    const auto n = static_cast<int>(std::floor((to - from) / 0.25 + 1e-9));
    for (int i = 0; i <= n; ++i) {
        const double x = from + 0.25 * i;
        VPoint p(x, value(x));
        // Counters start at 500, so in FieldsOfTheRun the 43 points give StartDpp 500, EndDpp 542,
        // and 521 for the point at 1005.25 (500 + 5.25 / 0.25).
        p.counter = 500 + i;
        points.push_back(p);
    }
    return VExcess(points);
}

VExcess Flat(double from, double to, double value)
{
    // The same value at every point of the run, so the record's value and length depend only on
    // `value` and the span.
    return PointRun(from, to, [value](double) { return value; });
}

void AddBridge(VLevelRide& ride)
{
    // The closed interval [900, 1100] contains every run in these tests (1000 to 1030). Tests that
    // add it expect the "м" comment on level records.
    ride.track.objects.push_back(FakeObject{FakeObjectKind::BridgeOrTunnel, VInterval(900, 1100, true, true)});
}

TEST(LevelOverstep, FieldsOfTheRun)
{
    VLevelRide ride(Spec(L"ЦП-515"));
    // The temporary speeds are copied unchanged into the record, while its PRK speeds come out as
    // 120/80 without any SetSpeeds call.
    ride.track.Set(&VTrackSituation::GetTempSpeeds, VSpeeds(60, 60));
    // 1000 .. 1010.5: the largest magnitude -14.6 at 1004 rounds to 15.
    const VExcess run = PointRun(1000, 1010.5, [](double x) { return x == 1004 ? -14.6 : (x == 1006 ? 13.0 : 12.5); });
    const auto r = MakeLevelOverstep(run, 2, ride.LevelContext());
    EXPECT_EQ(r->GetType(), 9u);
    EXPECT_EQ(r->GetDegree(), 2);
    EXPECT_EQ(r->GetValue(), 15);
    EXPECT_EQ(r->GetLength(), 11);  // 10.5 rounds up
    EXPECT_DOUBLE_EQ(r->GetMaxValue(), 13);
    EXPECT_DOUBLE_EQ(r->GetMinValue(), -14.6);
    EXPECT_EQ(r->GetData().begin, 1000);
    EXPECT_EQ(r->GetData().end, 1010.5);
    // The run's middle is (1000 + 1010.5) / 2 = 1005.25, which is itself a point, so that point
    // becomes the exact coordinate.
    EXPECT_EQ(r->GetExactCoord(), 1005.25);
    EXPECT_EQ(r->GetStartDpp(), 500);
    EXPECT_EQ(r->GetEndDpp(), 542);
    EXPECT_EQ(r->GetDpp(), 521);
    EXPECT_EQ(r->GetPrkSpeeds(), VSpeeds(120, 80));
    EXPECT_EQ(r->GetTempSpeeds(), VSpeeds(60, 60));
    EXPECT_EQ(r->GetRun().size(), run.GetPoints().size());
    // A single point still has an extent of 1 m.
    EXPECT_EQ(MakeLevelOverstep(Flat(1000, 1000, 15), 2, ride.LevelContext())->GetLength(), 1);
    // Two points equally near the middle: the earlier one; 10.497 m rounds
    // to 10.
    const VExcess pair(std::deque<VPoint>{VPoint(1000, 15), VPoint(1010.497, 15)});
    const auto two = MakeLevelOverstep(pair, 2, ride.LevelContext());
    EXPECT_EQ(two->GetExactCoord(), 1000);
    EXPECT_EQ(two->GetLength(), 10);
}

TEST(LevelOverstep, NearLimitOfDegree2)
{
    struct Case {
        std::wstring instruction;
        VSpeeds speeds;
        double value;
        bool near;
    };
    const Case cases[] = {
        // "ЦП-617" at 120/80: the band (8, 20], near above ceil(16.5) = 17.
        {L"ЦП-617", VSpeeds(120, 80), 18, true},
        {L"ЦП-617", VSpeeds(120, 80), 17, false},
        // Elsewhere the speed-band table: 19 to 20 at 61 to 120 km/h.
        {L"ЦДИ-436/р", VSpeeds(100, 100), 19, true},
        {L"ЦДИ-436/р", VSpeeds(100, 100), 20, true},
        {L"ЦДИ-436/р", VSpeeds(100, 100), 18, false},
        // No passenger row holds 150: the freight row 61 to 90 does.
        {L"ЦДИ-436/р", VSpeeds(150, 80), 19, true},
        {L"ЦДИ-436/р", VSpeeds(150, 80), 18, false},
        {L"ЦДИ-436/р", VSpeeds(150, 100), 19, false},
    };
    for (const Case& c : cases) {
        VLevelRide ride(Spec(c.instruction));
        ride.SetSpeeds(c.speeds);
        // Every case passes degree 2 over a 10 m flat run, so only the instruction, the speeds and
        // the value decide the near-limit flag.
        const auto r = MakeLevelOverstep(Flat(1000, 1010, c.value), 2, ride.LevelContext());
        EXPECT_EQ(r->IsCloseToUpper(), c.near) << c.value;
        // Being close to the upper limit of degree 2 never restricts speed in any of these cases.
        EXPECT_EQ(r->RestrictsSpeed(), false);
    }
    // "ЦП-617" degree 3: near when one more would make degree 4 (above 25).
    VLevelRide ride(Spec(L"ЦП-617"));
    // At 25 mm one more millimetre would exceed 25 and make degree 4, so 25 is near; at 24 one
    // more is still degree 3.
    EXPECT_TRUE(MakeLevelOverstep(Flat(1000, 1010, 25), 3, ride.LevelContext())->IsCloseToUpper());
    EXPECT_FALSE(MakeLevelOverstep(Flat(1000, 1010, 24), 3, ride.LevelContext())->IsCloseToUpper());
}

TEST(LevelOverstep, BridgeTableUnderOtherInstructions)
{
    struct Case {
        double value;
        VSpeeds restriction;
    };
    // From 140/90 the ladder steps pass 120/80, 100/80, 60/60, 40/40, 25/25.
    const Case cases[] = {{32, VSpeeds(15, 15)}, {34, VSpeeds(15, 15)}, {35, VSpeeds(0, 0)},
                          {21, VSpeeds(60, 60)}, {16, VSpeeds(140, 90)}, {17, VSpeeds(120, 80)}};
    for (const Case& c : cases) {
        VLevelRide ride;
        ride.SetSpeeds(VSpeeds(140, 90));
        AddBridge(ride);
        // Every case passes degree 2, yet on the bridge the restriction follows the value. 16
        // keeps 140/90, 17 gives 120/80, 21 gives 60/60, 32 to 34 give 15/15, and 35 closes the
        // track with 0/0.
        const auto r = MakeLevelOverstep(Flat(1000, 1010, c.value), 2, ride.LevelContext());
        EXPECT_EQ(r->GetRestrictedSpeeds(), c.restriction) << c.value;
        EXPECT_TRUE(r->HasComment(L"м", false));
    }
}

TEST(LevelOverstep, BridgeStepDownEndsOnSpeedsNoLadderCarries)
{
    // Only a speed of a category that no ladder step carries: stepping down
    // changes nothing, and the rule must end all the same.
    VLevelRide ride;
    VSpeeds odd;
    // Only category 3 gets a speed, so the step-down rule finds nothing it can lower.
    odd.SetSpeed(3, VSpeed(100));
    ride.SetSpeeds(odd);
    AddBridge(ride);
    const auto r = MakeLevelOverstep(Flat(1000, 1010, 40), 4, ride.LevelContext());
    // Value 40 with degree 4 would normally be lowered, but the speeds come back equal to the
    // input, showing that the step-down loop stops.
    EXPECT_EQ(r->GetRestrictedSpeeds(), odd);
}

TEST(LevelOverstep, Cp617BridgeStepsDownWhileDegree3Or4)
{
    VLevelRide ride(Spec(L"ЦП-617"));
    AddBridge(ride);
    // The record and the VLevelCondition checks share one context, so the checks judge the
    // restricted speeds under the same instruction and bridge.
    const VLevelContext context = ride.LevelContext();
    const auto r = MakeLevelOverstep(Flat(1000, 1010, 22), 3, context);
    const VSpeeds& s = r->GetRestrictedSpeeds();
    EXPECT_TRUE(r->HasComment(L"м", false));
    EXPECT_TRUE(r->RestrictsSpeed());
    // At the restricted speeds, 22 mm over 10 m meets neither the degree-3 nor the degree-4
    // condition; stepping down continues until both fail.
    EXPECT_FALSE(VLevelCondition(context, 3, s).Check(22, 10));
    EXPECT_FALSE(VLevelCondition(context, 4, s).Check(22, 10));
    // A degree-2 record on the bridge keeps its speeds.
    EXPECT_FALSE(MakeLevelOverstep(Flat(1000, 1010, 15), 2, context)->RestrictsSpeed());
}

TEST(LevelOverstep, TestRunSections)
{
    // "ЦП-617": on a section of a test-run class the temporary speeds are
    // lowered while the test-run table holds; "о" whatever happened.
    for (double value : {22.0, 15.0}) {
        VLevelRide ride(Spec(L"ЦП-617"));
        ride.track.Set(&VTrackSituation::GetTempSpeeds, VSpeeds(80, 80));
        ride.AddEverywhere(FakeObjectKind::Section, 9);  // class 1
        const auto r = MakeLevelOverstep(Flat(1000, 1010, value), 2, ride.LevelContext());
        EXPECT_TRUE(r->HasComment(L"о", false)) << value;
        // 22 mm is lowered to 40/40, while 15 mm keeps the 120/80 the ride starts with; both get
        // "о".
        EXPECT_EQ(r->GetRestrictedSpeeds(), value == 22 ? VSpeeds(40, 40) : VSpeeds(120, 80)) << value;
    }
    // Elsewhere the coded sections lower the restriction itself.
    struct Case {
        int32_t code;
        bool lowered;
    };
    // Code 9 lowers 80/80 to 40/40 and marks "о". Code 1 marks "о" without lowering, and code 2
    // does neither.
    for (const Case& c : {Case{9, true}, Case{1, false}, Case{2, false}}) {
        VLevelRide ride(Spec(L"ЦП-515"));
        ride.SetSpeeds(VSpeeds(80, 80));
        ride.AddEverywhere(FakeObjectKind::Section, c.code);
        const auto r = MakeLevelOverstep(Flat(1000, 1010, 22), 3, ride.LevelContext());
        EXPECT_EQ(r->HasComment(L"о", false), c.code != 2) << c.code;
        EXPECT_EQ(r->GetRestrictedSpeeds(), c.lowered ? VSpeeds(40, 40) : VSpeeds(80, 80)) << c.code;
    }
}

TEST(LevelOverstep, Degree4RestrictionSearch)
{
    {
        // "ЦП-617": down to the first set at which 28 mm is no longer of
        // degree 4 (it is of degree 3 there).
        VLevelRide ride(Spec(L"ЦП-617"));
        const VLevelContext context = ride.LevelContext();
        const auto r = MakeLevelOverstep(Flat(1000, 1010, 28), 4, context);
        EXPECT_TRUE(r->RestrictsSpeed());
        // The restricted speeds are the first at which 28 mm stops meeting degree 4 and instead
        // meets degree 3.
        EXPECT_FALSE(VLevelCondition(context, 4, r->GetRestrictedSpeeds()).Check(28, 10));
        EXPECT_TRUE(VLevelCondition(context, 3, r->GetRestrictedSpeeds()).Check(28, 10));
    }
    VLevelRide ride(Spec(L"ЦП-515"));
    const VLevelContext context = ride.LevelContext();
    const auto r = MakeLevelOverstep(Flat(1000, 1010, 28), 4, context);
    EXPECT_TRUE(r->RestrictsSpeed());
    EXPECT_FALSE(VLevelCondition(context, 4, r->GetRestrictedSpeeds()).Check(28, 10));
    // Under "ЦП-515" a 10 m degree-4 run counts as one.
    EXPECT_EQ(r->GetAmount(), 1);
}

TEST(LevelOverstep, ZeroLineCheckAtThePointOfLargestMagnitude)
{
    struct Case {
        double value;     // of the point at 1002 (the others 5)
        double zeroLine;  // the working line's own value at 1002
        double result;    // -1: no "!"
    };
    // With the zero level 0 the level against the line is
    // |sign v - line|: -10 against +45 is 55, a degree-4 level at 15 km/h
    // (above 50); +10 against +45 only 35.
    const Case cases[] = {{-10, 45, 55}, {10, 45, -1}, {10, -45, 55}, {-10, 45.4, 55.4}, {-10, 40, -1},
                          // The value rounds to 1: 1 + 50 is above 50, -1 + 50 not.
                          {0.6, -50, 51}};
    for (const Case& c : cases) {
        VLevelRide ride(Spec(L"ЦП-515"));
        // The working line takes c.zeroLine from 1001.9 and returns to 0 at 1002.1, so only the
        // point at 1002 sits on the line.
        ride.levels.From(1001.9).zeroLine = c.zeroLine;
        ride.levels.From(1002.1).zeroLine = 0;
        // For the 0.6 case the other points are 0.2, so 1002 still holds the largest magnitude; at
        // 5 they would outweigh it.
        const double others = std::fabs(c.value) < 1 ? 0.2 : 5.0;
        const VExcess run = PointRun(1000, 1004, [&](double x) { return x == 1002 ? c.value : others; });
        const auto r = MakeLevelOverstep(run, 2, ride.LevelContext());
        // When "!" is set, the value becomes the level against the line; otherwise it stays the
        // rounded magnitude, |value|.
        EXPECT_EQ(r->HasComment(L"!", false), c.result >= 0) << c.value << " " << c.zeroLine;
        EXPECT_DOUBLE_EQ(r->GetValue(), c.result >= 0 ? c.result : std::fabs(c.value)) << c.value << " " << c.zeroLine;
    }
    {
        // The zero level at the point counts: -10 measured from a zero level
        // of -10 is -20 against a line of 45.
        VLevelRide ride(Spec(L"ЦП-515"));
        ride.levels.From(1000).zeroLine = 45;
        // The zero level of -10 applies at 1002 only, so the other points are measured from 0.
        ride.track.Set(&VTrackSituation::GetLevelZero, -10.0, FakeTrackSituation::Only(1002));
        const auto r = MakeLevelOverstep(PointRun(1000, 1004, [](double x) { return x == 1002 ? -10.0 : 5.0; }), 2,
                                         ride.LevelContext());
        // A measured -10 from a zero level of -10 reads -20, and |-20 - 45| = 65.
        EXPECT_DOUBLE_EQ(r->GetValue(), 65);
    }
    {
        // Of equal magnitudes the largest value's point: +10 against 45 is 35.
        VLevelRide ride(Spec(L"ЦП-515"));
        ride.levels.From(1000).zeroLine = 45;
        // Every point has magnitude 10. The +10 points come before 1002 and the -10 points from
        // 1002 on, so the chosen point is a +10 one, and |10 - 45| = 35 is not above 50.
        const auto r = MakeLevelOverstep(PointRun(1000, 1004, [](double x) { return x < 1002 ? 10.0 : -10.0; }), 2,
                                         ride.LevelContext());
        EXPECT_FALSE(r->HasComment(L"!", false));
    }
    // Not under "ЦП-617".
    VLevelRide ride(Spec(L"ЦП-617"));
    ride.levels.From(1000).zeroLine = 45;
    // The same -10 against 45 would give 55 under "ЦП-515", but "ЦП-617" never sets "!".
    EXPECT_FALSE(MakeLevelOverstep(Flat(1000, 1004, -10), 2, ride.LevelContext())->HasComment(L"!", false));
}

TEST(LevelOverstep, CountByInstruction)
{
    struct Case {
        std::wstring instruction;
        double length;
        int64_t degree;
        int64_t count;
    };
    const Case cases[] = {
        {L"ЦП-617", 25, 2, 3},    {L"ЦДИ-436/р", 25, 2, 1}, {L"ЦП-515", 25, 2, 3}, {L"ЦДИ-436/р", 30, 2, 2},
        {L"ЦДИ-436/р", 9, 2, 0},  {L"ЦП-617", 21, 2, 3},    {L"ЦП-617", 20, 2, 2}, {L"ЦДИ-436/р", 9, 4, 1},
    };
    for (const Case& c : cases) {
        VLevelRide ride(Spec(c.instruction));
        // A flat run from 1000 to 1000 + length has an extent equal to the whole length. The count
        // depends on the instruction: "ЦП-617" gives 2 at 20 m and 3 at 21 m. "ЦДИ-436/р" gives 1
        // at 25 m and 2 at 30 m, and at 9 m gives 0 for degree 2 but 1 for degree 4.
        const auto r = MakeLevelOverstep(Flat(1000, 1000 + c.length, 15), c.degree, ride.LevelContext());
        ASSERT_EQ(r->GetLength(), c.length);
        EXPECT_EQ(r->GetAmount(), c.count) << c.length;
        // The count is also written as the record's extra text.
        EXPECT_EQ(r->GetExtraText(), std::to_wstring(c.count));
    }
}

TEST(LevelOverstep, ObjectMarkAndRecomputation)
{
    VLevelRide ride(Spec(L"ЦП-515"));
    ride.AddEverywhere(FakeObjectKind::Described, 1);
    AddBridge(ride);
    const VLevelContext context = ride.LevelContext();
    const auto r = MakeLevelOverstep(Flat(1000, 1010, 15), 2, context);
    // "дз" comes from the Described object covering the whole ride.
    EXPECT_TRUE(r->HasComment(L"дз", false));
    // Joined with more points and computed again: every field from all the
    // points, each comment once.
    r->AddComment(L"*");
    // Points from 1011 to 1030 at 18 mm are appended, so the recomputed record spans 1000 to 1030
    // (30 m) with value 18.
    r->AppendRun(Flat(1011, 1030, 18).GetPoints());
    CalculateLevelOverstep(*r, context);
    EXPECT_EQ(r->GetValue(), 18);
    EXPECT_EQ(r->GetLength(), 30);
    // The recomputation keeps "м" from the bridge, "дз" and the added "*" once each, in that
    // order.
    EXPECT_EQ(r->GetCommentText(), L"м дз *");
}

TEST(LevelMarks, Level150AndLevel75)
{
    VLevelRide ride;
    // These marks are built from the wave context, not the level context used by
    // MakeLevelOverstep.
    const VWaveContext context = ride.Context();
    // The largest magnitude, 150.4, rounds to 150, which equals the norm. The record is therefore
    // excluded as close to the limit, marked "?", and keeps 120/80.
    const auto near = MakeLevel150Overstep(PointRun(1000, 1010, [](double x) { return x < 1005 ? 148 : -150.4; }),
                                           context);
    EXPECT_EQ(near->GetType(), 84u);
    EXPECT_EQ(near->GetValue(), 150);
    EXPECT_EQ(near->GetNorm(), 150);
    EXPECT_TRUE(near->IsExcluded());
    EXPECT_EQ(near->GetExclusionReason(), L"Близкое к предельному");
    EXPECT_TRUE(near->HasComment(L"?", false));
    EXPECT_EQ(near->GetRestrictedSpeeds(), VSpeeds(120, 80));
    // 150.5 rounds to 151, above the norm: the record closes the track with 0/0 and is not
    // excluded.
    const auto high = MakeLevel150Overstep(PointRun(1000, 1010, [](double x) { return x < 1005 ? 149 : 150.5; }),
                                           context);
    EXPECT_EQ(high->GetValue(), 151);
    EXPECT_EQ(high->GetRestrictedSpeeds(), VSpeeds(0, 0));
    EXPECT_FALSE(high->IsExcluded());
    EXPECT_EQ(MakeLevel150Overstep(Flat(1000, 1010, 150.497), context)->GetValue(), 150);

    // Two points 0.25 m apart still count as 1 m.
    const auto l75 = MakeLevel75Overstep(Flat(1000, 1000.25, 76), context);
    EXPECT_EQ(l75->GetType(), 85u);
    EXPECT_EQ(l75->GetRestrictedSpeeds(), VSpeeds(0, 0));
    EXPECT_EQ(l75->GetLength(), 1);
    EXPECT_EQ(l75->GetNorm(), 75);
    const VExcess pair(std::deque<VPoint>{VPoint(1000, 80), VPoint(1005.497, 80)});
    // 5.497 m rounds down to 5.
    EXPECT_EQ(MakeLevel75Overstep(pair, context)->GetLength(), 5);
}

TEST(LevelMarks, ReverseLevel)
{
    struct Case {
        std::vector<double> values;  // over 6.25 m, or 5 m when short
        bool shortRun;
        double value;
        VSpeeds restriction;
        bool doubtful;
    };
    const Case cases[] = {
        {{-25, -45, -30}, false, -25, VSpeeds(15, 15), false},
        {{25, 45, 30}, false, 45, VSpeeds(0, 0), false},
        {{45, 45, 45}, true, 45, VSpeeds(120, 80), true},
        {{18, 20, 19}, false, 20, VSpeeds(120, 80), true},
        {{18, 21, 19}, false, 21, VSpeeds(15, 15), false},
        {{18, 40, 19}, false, 40, VSpeeds(15, 15), false},
        {{18, 41, 19}, false, 41, VSpeeds(0, 0), false},
    };
    for (const Case& c : cases) {
        VLevelRide ride;
        const double end = c.shortRun ? 1005 : 1006.25;
        // The three values cover [1000, 1002), [1002, 1004), and 1004 onwards.
        const VExcess run = PointRun(1000, end, [&](double x) { return c.values[x < 1002 ? 0 : (x < 1004 ? 1 : 2)]; });
        const auto r = MakeReverseLevelOverstep(run, ride.Context());
        EXPECT_EQ(r->GetType(), 77u);
        // The value is the run's largest signed value: -25 from -25, -45, -30, and 45 from 25, 45,
        // 30.
        EXPECT_EQ(r->GetValue(), c.value);
        // These cases give the following restrictions. 20 is doubtful and keeps 120/80, 21 and 40
        // give 15/15, and 41 gives 0/0. The short 5 m run of 45 is doubtful and keeps 120/80.
        EXPECT_EQ(r->GetRestrictedSpeeds(), c.restriction) << c.value;
        EXPECT_EQ(r->HasComment(L"?", false), c.doubtful) << c.value;
        // Unlike the 150 mark, a doubtful reverse level is still not excluded.
        EXPECT_FALSE(r->IsExcluded());
    }
}

TEST(LevelMarks, PassportLevelExtentOnCircularParts)
{
    struct Case {
        int method;
        int passportKind;
        double passportLength;
        int workingKind;
        double workingLength;
        double extent;
        bool doubtful;
    };
    // A 30 m run of 20 mm at 120 km/h (20 + 0 > 15 holds): on circular parts
    // the extent is at most the shorter circular element, and below 20 m
    // the record is doubtful.
    const Case cases[] = {
        {1, 3, 18, 3, 40, 18, true},   {2, 3, 18, 3, 40, 30, false}, {1, 1, 18, 3, 40, 30, false},
        {1, 1, 18, 3, 25, 25, false},  {1, 3, 18, 1, 25, 18, true},  {1, 3, 20, 1, 10, 20, false},
        {1, 3, 19.5, 2, 10, 20, false}, {1, 3, 19, 4, 10, 19, true},
    };
    for (const Case& c : cases) {
        VLevelRide ride;
        ride.levelTuning.passportLevelLengthMethod = c.method;
        FakeLevelSituation::Facts& facts = ride.levels.From(900);
        facts.levelKind = c.workingKind;
        facts.levelSegmentLength = c.workingLength;
        facts.passportLevelKind = c.passportKind;
        facts.passportLevelSegmentLength = c.passportLength;
        // Each case is a 30 m run of 20 mm. With method 1, circular passport and working elements
        // of 18 and 40 m give an extent of 18, doubtful because it is below 20 m. Method 2 with
        // the same facts keeps 30, and a non-circular passport kind with a working circle of 25 m
        // gives 25.
        const auto r = MakePassportLevelOverstep(Flat(1000, 1030, 20), ride.LevelContext());
        EXPECT_EQ(r->GetType(), 76u);
        EXPECT_EQ(r->GetLength(), c.extent) << c.method << " " << c.passportLength << " " << c.workingLength;
        EXPECT_EQ(r->IsExcluded(), c.doubtful) << c.method << " " << c.passportLength << " " << c.workingLength;
    }
    // Below the norm: doubtful whatever its length.
    VLevelRide ride;
    // 15 + 0 > 15 fails at 120 km/h, so the record is excluded even over 30 m.
    EXPECT_TRUE(MakePassportLevelOverstep(Flat(1000, 1030, 15), ride.LevelContext())->IsExcluded());
}

TEST(LevelMarks, LevelOnStraightExtentRoundsUp)
{
    VLevelRide ride;
    ride.track.Set(&VTrackSituation::GetTempSpeeds, VSpeeds(60, 60));
    struct Case {
        double length;
        double extent;
    };
    // The extent rounds up: 0.25 and 0.5 give 1, 3 stays 3, and 3.25 gives 4.
    for (const Case& c : {Case{0.25, 1}, Case{0.5, 1}, Case{3, 3}, Case{3.25, 4}}) {
        const auto r = MakeLevelOnStraightOverstep(Flat(1000, 1000 + c.length, 13), ride.Context());
        EXPECT_EQ(r->GetType(), 10082u);
        EXPECT_EQ(r->GetLength(), c.extent) << c.length;
        // Each record of this kind comes out excluded, and the temporary speeds are copied as in
        // the level record.
        EXPECT_TRUE(r->IsExcluded());
        EXPECT_EQ(r->GetTempSpeeds(), VSpeeds(60, 60));
    }
    // A single point gives 0 here, whereas MakeLevelOverstep gives a single point 1 m.
    EXPECT_EQ(MakeLevelOnStraightOverstep(Flat(1000, 1000, 13), ride.Context())->GetLength(), 0);
}

TEST(LevelMarks, ObjectMarkOnlyUnderCdi436)
{
    for (const std::wstring instruction : {L"ЦДИ-436/р", L"ЦП-617", L"ЦП-515"}) {
        VLevelRide ride(Spec(instruction));
        ride.AddEverywhere(FakeObjectKind::Described, 1);
        const VWaveContext context = ride.Context();
        // Only "ЦДИ-436/р" marks the 150, 75 and reverse records with "дз".
        const bool expected = instruction == L"ЦДИ-436/р";
        EXPECT_EQ(MakeLevel150Overstep(Flat(1000, 1010, 151), context)->HasComment(L"дз", false), expected);
        EXPECT_EQ(MakeLevel75Overstep(Flat(1000, 1010, 80), context)->HasComment(L"дз", false), expected);
        EXPECT_EQ(MakeReverseLevelOverstep(Flat(1000, 1010, 30), context)->HasComment(L"дз", false), expected);
        // The level-on-straight and passport records never take "дз", whatever the instruction.
        EXPECT_FALSE(MakeLevelOnStraightOverstep(Flat(1000, 1010, 13), context)->HasComment(L"дз", false));
        EXPECT_FALSE(MakePassportLevelOverstep(Flat(1000, 1030, 20), ride.LevelContext())->HasComment(L"дз", false));
    }
}

}  // namespace levelrecord_test
