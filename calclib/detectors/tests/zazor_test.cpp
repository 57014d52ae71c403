/*
 * Exercises the rail-gap checks: the speed band table of VZazorCondition, the per-rail gap
 * detector and the records it builds, the zero-gap series detector, and the express gap detector.
 * Each test builds a VExtraRide whose context supplies the track situation, options, speeds and
 * coordinate correction, feeds frames made by Gap through Put, and collects finished records with
 * TakeReady, DrainAfterFlush or DrainAfterFinish. Detectors are built for one rail (-1 or 1) and
 * see only that rail's gap slot.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "calclib/detectors/testing/extratesting.h"
#include "calclib/detectors/zazor.h"

namespace zazor_test {

using namespace testing_support;

// Instruction under which records take the "дз" mark where a described object lies.
const std::wstring kCdi = L"ЦДИ-436/р";

// A frame at x with the left and right gaps and rail temperatures given
// (-1: no gap there).
VFramePtr Gap(double x, double left, double temperature = 20, bool corrupt = false, double right = -1)
{
    // The corrupt flag marks only the left gap; both temperature slots get the same value, and the
    // right gap defaults to -1 so left-rail detectors see a single gap.
    return MakeFrameAt(x, [&](VMvParameter& f) {
        SetSlot(f.zazorLeft, left, corrupt);
        SetSlot(f.zazorRight, right);
        SetSlot(f.tempLeft, temperature);
        SetSlot(f.tempRight, temperature);
    });
}

// Each row probes one side of a band edge, so a change in a strict or inclusive comparison shows
// up as a single failing row.
TEST(ZazorCondition, BandEdges)
{
    // near means near a switch point, enable1291 is the ENABLE_1291 option, restriction switches
    // to restriction mode, hole is the bolt hole diameter in mm, and holds is the expected Check
    // result.
    struct Case {
        double gap;
        int speed;
        bool near;
        bool enable1291;
        bool restriction;
        double hole;
        bool holds;
    };
    // Above 35 mm DBL_MAX holds but infinity and NaN do not, so non-finite gaps are refused rather
    // than treated as huge.
    const Case cases[] = {
        // Away from switch points: 24 < g <= 26 needs V > 100.
        {24, 120, false, true, false, 36, false},
        {24.01, 101, false, true, false, 36, true},
        {24.01, 100, false, true, false, 36, false},
        {26, 101, false, true, false, 36, true},
        // 26 < g <= 30 needs V > 60.
        {26.01, 61, false, true, false, 36, true},
        {26.01, 60, false, true, false, 36, false},
        {30, 61, false, true, false, 36, true},
        // 30 < g <= 35: V > 40 away with ENABLE_1291, V > 15 near, else V > 25.
        {30.01, 41, false, true, false, 36, true},
        {30.01, 40, false, true, false, 36, false},
        {35, 41, false, true, false, 36, true},
        {33, 16, true, true, false, 36, true},
        {33, 15, true, true, false, 36, false},
        {33, 26, false, false, false, 36, true},
        {33, 25, false, false, false, 36, false},
        {33, 25, true, false, false, 36, false},
        // Above 35 always.
        {35.01, 0, false, true, false, 36, true},
        {DBL_MAX, 120, false, true, false, 36, true},
        {std::numeric_limits<double>::infinity(), 120, false, true, false, 36, false},
        {std::numeric_limits<double>::quiet_NaN(), 120, false, true, false, 36, false},
        // Near a switch point: 20 < g <= 24 needs V > 100, 24 < g <= 30 V > 60.
        {20, 120, true, true, false, 36, false},
        {20.01, 101, true, true, false, 36, true},
        {24, 101, true, true, false, 36, true},
        {24, 61, true, true, false, 36, false},
        {26, 61, false, true, false, 36, false},
        {24.01, 61, true, true, false, 36, true},
        {24.01, 60, true, true, false, 36, false},
        // Restriction mode: only gaps above 30.
        {29.5, 120, false, true, true, 36, false},
        {30, 120, false, true, true, 36, false},
        {30.01, 41, false, true, true, 36, true},
        {36, 5, false, true, true, 36, true},
        // A 40 mm bolt hole judges the gap 2 mm smaller.
        {26, 120, false, true, false, 40, false},
        {26.01, 120, false, true, false, 40, true},
        {26, 120, true, true, false, 40, true},
        {26, 120, false, true, false, 36, true},
    };
    for (const Case& c : cases) {
        // The same speed goes into both categories, so the row's speed is the only one the
        // condition sees.
        const VZazorCondition condition(VSpeeds(c.speed, c.speed), c.hole, c.restriction, c.near, c.enable1291);
        EXPECT_EQ(condition.Check(c.gap, 0), c.holds)
            << c.gap << " V=" << c.speed << " near=" << c.near << " 1291=" << c.enable1291
            << " restriction=" << c.restriction << " hole=" << c.hole;
    }
    // Although a gap above 35 mm otherwise holds at any speed, an empty speed set, or one with
    // only its third category set, makes Check false.
    EXPECT_FALSE(VZazorCondition(VSpeeds(), 36, false, false, true).Check(36, 0));
    EXPECT_FALSE(VZazorCondition(VSpeeds(VSpeed(), VSpeed(), 120), 36, false, false, true).Check(40, 0));
}

// A fresh left-rail detector per call, so objects and options changed on the ride between calls
// are the only state carried over.
size_t CountGapRecords(VExtraRide& ride, double gap)
{
    VZazorOverstepDetector detector(-1, ride.Context());
    detector.Put(Gap(1000, gap));
    return TakeReady(detector).size();
}

// The ride's default speeds are not above 100, so with a 40 mm hole 26 mm, judged as 24, falls in
// no band away from switch points, but near one it falls in the 20 to 24 band.
TEST(ZazorDetector, HoleSwitchPointSpeedsAndEnable1291)
{
    VExtraRide ride;
    ride.track.Set(&VTrackSituation::GetHoleDiameter, 40);
    // 26 mm at a 40 mm hole is judged as 24: nothing away from switch points.
    EXPECT_EQ(CountGapRecords(ride, 26), 0u);
    // A left-rail switch point 4 m from the gap at 1000 counts as near.
    ride.AddObject(FakeObjectKind::SwitchPoint, 1004, 1004, -1);
    EXPECT_EQ(CountGapRecords(ride, 26), 1u);
    ride.track.objects.clear();
    ride.AddObject(FakeObjectKind::SwitchPoint, 1005.5, 1005.5, -1);
    EXPECT_EQ(CountGapRecords(ride, 26), 0u) << "beyond SWITCH_X_TOLERANCE";
    // The 1005.5 object is not cleared first, so this case has both a too-far switch point and one
    // on the right rail; neither makes the gap near.
    ride.AddObject(FakeObjectKind::SwitchPoint, 1003, 1003, 1);
    EXPECT_EQ(CountGapRecords(ride, 26), 0u) << "a switch point of the other rail";
    ride.track.objects.clear();
    ride.track.Set(&VTrackSituation::GetHoleDiameter, 36);
    EXPECT_EQ(CountGapRecords(ride, 26), 1u);

    VExtraRide noSpeeds;
    noSpeeds.SetSpeeds(VSpeeds());
    EXPECT_EQ(CountGapRecords(noSpeeds, 36), 0u);

    VExtraRide slow;
    // At 30 km/h a 33 mm gap needs V > 40 with ENABLE_1291 on (the ride's default) but only V > 25
    // with it set to "Нет".
    slow.SetSpeeds(VSpeeds(30, 30));
    EXPECT_EQ(CountGapRecords(slow, 33), 0u);
    slow.SetOption(L"ENABLE_1291", L"Нет");
    EXPECT_EQ(CountGapRecords(slow, 33), 1u);
}

// Closed (0), absent (-1), corrupt and infinite gaps, and a frame whose coordinate is NaN, all
// yield nothing.
TEST(ZazorDetector, SkipsClosedAbsentAndCorruptGaps)
{
    VExtraRide ride;
    VZazorOverstepDetector detector(-1, ride.Context());
    detector.Put(Gap(1000, 0));
    detector.Put(Gap(1001, -1));
    detector.Put(Gap(1002, 40, 20, true));
    detector.Put(Gap(1003, std::numeric_limits<double>::infinity()));
    detector.Put(Gap(std::numeric_limits<double>::quiet_NaN(), 40));
    EXPECT_TRUE(TakeReady(detector).empty());
    detector.Put(Gap(1004, -1, 20, false, 40));
    EXPECT_TRUE(TakeReady(detector).empty()) << "the other rail's gap";
    // The same right-rail gap that the left detector ignores gives a type 22 record on the right
    // detector.
    VZazorOverstepDetector right(1, ride.Context());
    right.Put(Gap(1004, -1, 20, false, 40));
    const auto out = TakeReady(right);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetType(), 22u);
}

// The gap sits at 1000.4 so that the record's exact coordinate can be checked against an unrounded
// value; on no record it returns null after a failed expectation.
std::shared_ptr<VZazorOverstep> GapRecord(VExtraRide& ride, double gap, double temperature = 20)
{
    VZazorOverstepDetector detector(-1, ride.Context());
    detector.Put(Gap(1000.4, gap, temperature));
    const auto out = TakeReady(detector);
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? nullptr : std::dynamic_pointer_cast<VZazorOverstep>(out.front());
}

// ENABLE_1291 is off here, so 33 mm restricts to 25 and not to 40 as in the last case.
TEST(ZazorRecord, RestrictionSearchInRestrictionMode)
{
    VExtraRide ride;
    ride.SetOption(L"ENABLE_1291", L"Нет");
    // 25.4 mm rounds to 25; the record keeps the ride's speeds as its restriction, is marked "?"
    // and has norm 25, yet stays included.
    const auto small = GapRecord(ride, 25.4);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetValue(), 25);
    EXPECT_EQ(small->GetRestrictedSpeeds(), small->GetPrkSpeeds());
    EXPECT_TRUE(small->HasComment(L"?", false));
    EXPECT_FALSE(small->IsExcluded());
    EXPECT_EQ(small->GetNorm(), 25);

    const auto mid = GapRecord(ride, 33);
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->GetRestrictedSpeeds().ToString(), VSpeeds(25, 25).ToString());
    EXPECT_FALSE(mid->HasComment(L"?", false));

    const auto wide = GapRecord(ride, 36);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->GetRestrictedSpeeds().ToString(), VSpeeds(0, 0).ToString());
    // From 121 the 5 km/h steps pass 1 km/h and still end at 0.
    VExtraRide odd;
    odd.SetSpeeds(VSpeeds(121, 80));
    const auto down = GapRecord(odd, 36);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->GetRestrictedSpeeds().GetMaxSpeed(), VSpeed(0));

    // The gap is rounded half up.
    EXPECT_EQ(GapRecord(ride, 36.5)->GetValue(), 37);
    EXPECT_EQ(GapRecord(ride, 36.49)->GetValue(), 36);

    // With ENABLE_1291 a gap of 33 away from switch points restricts to 40.
    VExtraRide enabled;
    const auto by1291 = GapRecord(enabled, 33);
    ASSERT_TRUE(by1291);
    EXPECT_EQ(by1291->GetRestrictedSpeeds().ToString(), VSpeeds(40, 40).ToString());
}

TEST(ZazorRecord, FieldsAndMarks)
{
    VExtraRide ride({.instruction = kCdi});
    ride.track.Set(&VTrackSituation::GetHoleDiameter, 40);
    ride.AddObject(FakeObjectKind::SwitchPoint, 996, 996, -1);
    ride.AddObject(FakeObjectKind::Described, 900, 1100, 0, 2);
    const auto gap = GapRecord(ride, 36.4, -7.4);
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->GetType(), 21u);
    EXPECT_EQ(gap->GetRailSide(), -1);
    EXPECT_EQ(gap->GetSide(), 0);
    EXPECT_EQ(gap->GetValue(), 36);
    EXPECT_EQ(gap->GetMaxValue(), 36);
    EXPECT_EQ(gap->GetLength(), 0);
    EXPECT_EQ(gap->GetExactCoord(), 1000.4);
    EXPECT_EQ(gap->GetHoleDiameter(), 40);
    EXPECT_FLOAT_EQ(gap->GetTemperature(), -7.4f);
    EXPECT_TRUE(gap->IsNearSwitchPoint());
    EXPECT_EQ(gap->GetCommentText(), L"-7°C [40мм] дз стр.к");

    // Without the temperature channel no temperature mark.
    VExtraRide off;
    // With default hole, no objects and no temperature channel, the comment text is empty.
    off.SetOption(L"USE_TEMP_LEFT", L"Нет");
    const auto plain = GapRecord(off, 40);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetCommentText(), L"");
}

// Closed gaps at the coordinates (value 0), then the frames of `after`.
std::vector<VOverstepPtr> Series(VZeroZazorOverstepDetector& detector, std::vector<double> zeros,
                                 std::vector<std::pair<double, double>> after, double temperature = 10)
{
    // All frames share one temperature; in `after`, -1 means no gap and a value above 0 ends the
    // open series.
    for (double x : zeros)
        detector.Put(Gap(x, 0, temperature));
    for (const auto& [x, value] : after)
        detector.Put(Gap(x, value, temperature));
    return TakeReady(detector);
}

// One detector is reused in the last block, so each Series call relies on the previous one having
// closed its series.
TEST(ZeroZazorDetector, SeriesRules)
{
    VExtraRide ride;
    {
        VZeroZazorOverstepDetector detector(-1, ride.Context());
        // Three closed gaps 25 m apart, closed by the 3 mm gap at 60: the record spans the first
        // to the last closed gap, its value is the gap count, type 39 for the left rail.
        const auto out = Series(detector, {0, 25, 50}, {{50.25, -1}, {60, 3}});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front()->GetData().begin, 0);
        EXPECT_EQ(out.front()->GetData().end, 50);
        EXPECT_EQ(out.front()->GetValue(), 3);
        EXPECT_EQ(out.front()->GetType(), 39u);
    }
    {
        // Three gaps, none more than 24 m apart: nothing; a fourth makes one.
        VZeroZazorOverstepDetector detector(1, ride.Context());
        // Right-rail gaps 12.5 m apart with no step wider than 24 m; the absent frames run 31 m
        // past the last one, more than 26 m, so the series is dropped and the count returns to 0.
        for (double x : {0.0, 12.5, 25.0})
            detector.Put(MakeFrameAt(x, [](VMvParameter& f) { SetSlot(f.zazorRight, 0); SetSlot(f.tempRight, 10); }));
        for (double x = 25.25; x < 56; x += 0.25)
            detector.Put(MakeFrameAt(x, [](VMvParameter& f) { SetSlot(f.zazorRight, -1); }));
        EXPECT_TRUE(TakeReady(detector).empty());
        EXPECT_EQ(detector.GetSeriesCount(), 0);
        const auto four = Series(detector, {100, 112.5, 125, 137.5}, {{170, -1}});
        // Frames of the left rail only: the right detector sees none.
        EXPECT_TRUE(four.empty());
    }
    {
        VZeroZazorOverstepDetector detector(-1, ride.Context());
        // Four closed gaps qualify without any wide step; the absent frame at 170, 32.5 m on,
        // closes the series.
        const auto four = Series(detector, {100, 112.5, 125, 137.5}, {{170, -1}});
        ASSERT_EQ(four.size(), 1u);
        EXPECT_EQ(four.front()->GetValue(), 4);
        // 24 m steps are no wide steps; 24.5 m is one.
        EXPECT_TRUE(Series(detector, {200, 224}, {{230, 3}}).empty());
        // 324.5 - 300 = 24.5 m lies in the wide band above 24 and up to 26 m, so two gaps suffice.
        EXPECT_EQ(Series(detector, {300, 324.5}, {{330, 3}}).size(), 1u);
        // More than 26 m apart: two series of one each.
        EXPECT_TRUE(Series(detector, {400, 426.5}, {{430, 3}}).empty());
        // Exactly 26 m apart: one series, its step wide.
        const auto at26 = Series(detector, {500, 526}, {{530, 3}});
        ASSERT_EQ(at26.size(), 1u);
        EXPECT_EQ(at26.front()->GetValue(), 2);
        // A lone gap left behind by more than 26 m starts a new series.
        const auto fresh = Series(detector, {600, 626.5, 651}, {{655, 3}});
        // 626.5 is 26.5 m past 600, so 600 is dropped; 651 is 24.5 m past 626.5, a wide step, and
        // the record begins at 626.5.
        ASSERT_EQ(fresh.size(), 1u);
        EXPECT_EQ(fresh.front()->GetData().begin, 626.5);
        // Any gap above 0 ends a series.
        EXPECT_EQ(Series(detector, {700, 725}, {{730, 0.5}}).size(), 1u);
        // A frame whose coordinate is no number is skipped.
        detector.Put(Gap(800, 0));
        detector.Put(Gap(825, 0));
        // The NaN-coordinate frame with a 3 mm gap neither closes nor adds to the series, which
        // keeps its two gaps.
        detector.Put(Gap(std::numeric_limits<double>::quiet_NaN(), 3));
        EXPECT_TRUE(TakeReady(detector).empty());
        EXPECT_EQ(detector.GetSeriesCount(), 2);
    }
}

// Only gaps below 50 °C are collected: 50 gives nothing, 49.9 a record.
TEST(ZeroZazorDetector, ColdGapsOnlyAndTheSeriesSurvivesFlushUntilFinish)
{
    VExtraRide ride;
    VZeroZazorOverstepDetector detector(-1, ride.Context());
    EXPECT_TRUE(Series(detector, {0, 25}, {{30, 3}}, 50).empty());
    EXPECT_EQ(Series(detector, {100, 125}, {{130, 3}}, 49.9).size(), 1u);
    // A corrupt closed gap is not collected.
    detector.Put(Gap(200, 0, 10, true));
    // The series closed by the 3 mm gap at 130 left nothing open, so the count 0 also shows the
    // corrupt gap was not added.
    EXPECT_EQ(detector.GetSeriesCount(), 0);

    detector.Put(Gap(300, 0));
    detector.Put(Gap(325, 0));
    // Flush emits nothing and keeps both gaps; the absent frame at 340 is only 15 m past 325,
    // within 26 m, so the series stays open until Finish emits it and clears the count.
    EXPECT_TRUE(DrainAfterFlush(detector).empty());
    EXPECT_EQ(detector.GetSeriesCount(), 2);
    detector.Put(Gap(340, -1));
    const auto out = DrainAfterFinish(detector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetData().end, 325);
    EXPECT_EQ(detector.GetSeriesCount(), 0);
}

TEST(ZeroZazorRecord, MiddleAndLengthRoundedUp)
{
    VExtraRide ride({.instruction = kCdi});
    ride.AddObject(FakeObjectKind::Described, 0, 1000, 0, 1);
    // Arguments are begin, end, gap count, temperature and rail side: the exact coordinate is the
    // middle (100.2 + 150.1) / 2 = 125.15, the length 49.9 rounds up to 50, the temperature 12.6
    // shows as 13°C, and type 40 marks the right rail.
    const auto record = MakeZeroZazorOverstep(100.2, 150.1, 3, 12.6, 1, ride.Context());
    EXPECT_DOUBLE_EQ(record->GetExactCoord(), 125.15);
    EXPECT_EQ(record->GetLength(), 50);
    EXPECT_EQ(record->GetValue(), 3);
    EXPECT_EQ(record->GetType(), 40u);
    EXPECT_EQ(record->GetRailSide(), 1);
    EXPECT_FALSE(record->RestrictsSpeed());
    EXPECT_EQ(record->GetCommentText(), L"13°C дз");
    // "дз" only under "ЦДИ-436/р" and only where an object is described.
    ride.SetInstruction(L"ЦП-617");
    EXPECT_EQ(MakeZeroZazorOverstep(100.2, 150.1, 3, 12.6, 1, ride.Context())->GetCommentText(), L"13°C");
    VExtraRide bare({.instruction = kCdi});
    EXPECT_EQ(MakeZeroZazorOverstep(100.2, 150.1, 3, 12.6, 1, bare.Context())->GetCommentText(), L"13°C");
}

// 26 mm and an infinite gap give nothing, while 26.1 mm later does; a corrupt 30 mm gap is still
// recorded, with zero speeds and an "неточная координата" mark since the ride has no bindings.
TEST(ZazorExpress, ThresholdCorruptAndCorrection)
{
    VExtraRide ride;
    VZazorExpressDetector detector(-1, ride.Context());
    detector.Put(Gap(1000, 26));
    detector.Put(Gap(1001, std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(TakeReady(detector).empty());
    detector.Put(Gap(1002.4, 30, 20, true));
    auto out = TakeReady(detector);
    ASSERT_EQ(out.size(), 1u);
    const auto& gap = dynamic_cast<const VZazorExpress&>(*out.front());
    EXPECT_EQ(gap.GetValue(), 30);
    EXPECT_EQ(gap.GetRailSide(), -1);
    EXPECT_EQ(gap.GetType(), 21u);
    EXPECT_EQ(gap.GetRestrictedSpeeds(), VSpeeds(0, 0, 0));
    EXPECT_TRUE(gap.HasComment(L"неточная координата", false));
    EXPECT_EQ(gap.GetData().begin, 1002.4);

    // Once a shift is bound, the begin coordinate passes through the correction while the exact
    // coordinate keeps the raw 1002.4, and the inexact-coordinate mark is gone.
    ride.BindShift(900, 10);
    VZazorExpressDetector bound(1, ride.Context());
    bound.Put(Gap(1002.4, -1, 20, false, 26.1));
    out = TakeReady(bound);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out.front()->HasComment(L"неточная координата", false));
    EXPECT_EQ(out.front()->GetData().begin, ride.correction.Correct(1002.4));
    EXPECT_EQ(out.front()->GetExactCoord(), 1002.4);
    EXPECT_EQ(out.front()->GetType(), 22u);
}

}  // namespace zazor_test
