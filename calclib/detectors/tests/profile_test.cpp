/*
 * Exercises the profile code. VProfileCalculator turns each frame's gradient into a running
 * profile stored in the frame's computed kProfile slot, releasing a frame only once a later one
 * has arrived. VJaggyProfileCondition grades a value by speed band and degree.
 * VProfileOverstepDetector splits a point stream into half-waves by sign, looks for runs above
 * each degree's limit and keeps the largest run. MakeProfileOverstep and the equivalent-conicity
 * maker and condition build and check single records. Detectors are driven by Put or PutPoint,
 * TakeReady and DrainAfterFlush.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "calclib/detectors/profile.h"
#include "calclib/detectors/testing/extratesting.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/optionvalues.h"

namespace profile_test {

using namespace testing_support;

// Instruction name passed to the ride in the profile record test.
const std::wstring kCdi = L"ЦДИ-436/р";

// The corrupt flag marks only the gradient slot; the level slot is always sound.
VFramePtr GradientFrame(double x, double gradient, double level = 0, bool corrupt = false)
{
    return MakeFrameAt(x, [&](VMvParameter& f) {
        SetSlot(f.gradient, gradient, corrupt);
        SetSlot(f.level, level);
        f.gpsLongitude.value = 0.7;
    });
}

double ProfileOf(const VFramePtr& frame)
{
    return frame->computed[VMvParameter::kProfile].value;
}

bool ProfileCorrupt(const VFramePtr& frame)
{
    return frame->computed[VMvParameter::kProfile].corrupt;
}

// The first frame is the origin: its profile is set to 0, overwriting the 123 planted in it. b
// adds tan(0.002)·100 for gradient 2 over 1 m. c adds tan(-0.001)·200, where -1 is the mean of 2
// and -4 and 2 m is the gap, which nearly cancels b.
TEST(ProfileCalculator, IntegratesTheGradientFromZero)
{
    VExtraRide ride;
    VProfileCalculator calculator(ride.Context());
    const auto a = GradientFrame(1000, 2);
    a->computed[VMvParameter::kProfile].value = 123;
    const auto b = GradientFrame(1001, 2);
    const auto c = GradientFrame(1003, -4);
    calculator.Put(a);
    EXPECT_TRUE(TakeReady(calculator).empty());
    calculator.Put(b);
    calculator.Put(c);
    // b and c release a and b; c is held until the flush below releases it.
    EXPECT_EQ(TakeReady(calculator).size(), 2u);
    EXPECT_EQ(ProfileOf(a), 0);
    EXPECT_FALSE(ProfileCorrupt(a));
    EXPECT_FLOAT_EQ(ProfileOf(b), std::tan(0.002) * 100);
    EXPECT_NEAR(ProfileOf(c), std::tan(0.002) * 100 + std::tan(-0.001) * 200, 1e-5);
    EXPECT_NEAR(ProfileOf(c), 0, 1e-5);
    EXPECT_EQ(DrainAfterFlush(calculator).size(), 1u);
}

TEST(ProfileCalculator, LowerRailCorrectionOnEveryFrameButTheLast)
{
    VExtraRide ride;
    // With this option a cross level of -100 lowers a frame's profile by 5, as the first frame
    // shows.
    ride.calcValues = {{L"PROFILE_TYPE", L"по нижней нити"}};
    VProfileCalculator calculator(ride.Context());
    std::vector<VFramePtr> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(GradientFrame(1000 + i, 2, -100, false));
    // This frame ends up as frames[2] after the insertion. Its level is flagged corrupt, and it
    // still gets the -5 correction but its profile is marked corrupt.
    frames[1]->level.corrupt = true;
    frames.insert(frames.begin() + 1, GradientFrame(1000.5, 2, std::numeric_limits<double>::quiet_NaN()));
    // Moved onto the coordinate of frames[0], so the step into it spans 0 m and its profile is
    // frames[0]'s uncorrected 0.
    frames[1]->correctedAbsCoord = frames[1]->absCoord = 1000;
    for (const auto& f : frames)
        calculator.Put(f);
    DrainAfterFlush(calculator);
    const double step = std::tan(0.002) * 100;
    // Each successor takes the value before the correction; a cross level
    // that is no number lowers nothing and marks the profile corrupt.
    EXPECT_FLOAT_EQ(ProfileOf(frames[0]), -5);
    EXPECT_FLOAT_EQ(ProfileOf(frames[1]), 0);
    EXPECT_TRUE(ProfileCorrupt(frames[1]));
    EXPECT_FLOAT_EQ(ProfileOf(frames[2]), step - 5);
    // The last frame keeps 2·step: no correction is applied to it.
    EXPECT_FLOAT_EQ(ProfileOf(frames[3]), 2 * step);
    EXPECT_FALSE(ProfileCorrupt(frames[0]));
    EXPECT_TRUE(ProfileCorrupt(frames[2]));
    EXPECT_FALSE(ProfileCorrupt(frames[3]));
}

// A NaN, a flagged 1e30 and an infinite gradient. Any step touching a bad gradient adds nothing
// and marks the later frame corrupt: frames[2], frames[3] and frames[5] stay at one step.
// frames[6] gains a clean step again.
TEST(ProfileCalculator, ABadGradientAddsNothing)
{
    VExtraRide ride;
    VProfileCalculator calculator(ride.Context());
    std::vector<VFramePtr> frames = {GradientFrame(1000, 2), GradientFrame(1001, 2),
                                     GradientFrame(1002, std::numeric_limits<double>::quiet_NaN()),
                                     GradientFrame(1003, 2), GradientFrame(1004, 1e30, 0, true),
                                     GradientFrame(1005, 2), GradientFrame(1006, 2)};
    frames.push_back(GradientFrame(1007, std::numeric_limits<double>::infinity()));
    for (const auto& f : frames)
        calculator.Put(f);
    DrainAfterFlush(calculator);
    const double step = std::tan(0.002) * 100;
    EXPECT_FLOAT_EQ(ProfileOf(frames[1]), step);
    EXPECT_FLOAT_EQ(ProfileOf(frames[2]), step);
    EXPECT_TRUE(ProfileCorrupt(frames[2]));
    EXPECT_FLOAT_EQ(ProfileOf(frames[3]), step);
    EXPECT_TRUE(ProfileCorrupt(frames[3]));
    EXPECT_FLOAT_EQ(ProfileOf(frames[5]), step);
    EXPECT_TRUE(ProfileCorrupt(frames[5]));
    EXPECT_FLOAT_EQ(ProfileOf(frames[6]), 2 * step);
    EXPECT_FALSE(ProfileCorrupt(frames[6]));
    // The trailing infinite gradient still leaves a finite profile.
    EXPECT_TRUE(std::isfinite(ProfileOf(frames[7])));
}

TEST(JaggyProfileCondition, SpeedBandsAndDegrees)
{
    struct Case {
        int64_t degree;
        int speed;
        double value;
        bool holds;
    };
    // Limits by band as the cases show. At 61–100 km/h degree 2 needs > 60, degree 1 > 50 and
    // degree 0 > 40. At 101–250 degree 2 needs > 50 and degree 1 > 40, and degree 0 never holds.
    // At 60 or 251 km/h nothing holds.
    const Case cases[] = {
        {2, 60, 200, false}, {2, 61, 60, false},  {2, 61, 61, true},   {2, 100, 61, true},  {2, 101, 51, true},
        {2, 101, 50, false}, {2, 250, 51, true},  {2, 251, 200, false}, {2, 61, 60.5, true}, {2, 61, -60.6, true},
        {2, 61, -60.5, false}, {1, 61, 51, true}, {1, 61, 50, false},  {1, 101, 41, true},  {1, 101, 40, false},
        {0, 61, 41, true},   {0, 61, 40, false},  {0, 101, 200, false}, {3, 61, 41, true},
        {2, 61, 60.497, false}, {2, 100, 55, false},
    };
    // The cases show the value rounded half up before its magnitude is compared. 60.5 becomes 61
    // and holds, -60.5 becomes -60 and fails, and 60.497 becomes 60 and fails.
    for (const Case& c : cases)
        EXPECT_EQ(VJaggyProfileCondition(c.degree, VSpeeds(c.speed, 40)).Check(c.value, 10), c.holds)
            << c.degree << " " << c.speed << " " << c.value;
    // Without speeds nothing holds, even at 200.
    EXPECT_FALSE(VJaggyProfileCondition(2, VSpeeds()).Check(200, 10));
}

TEST(JaggyProfileCondition, DegreeTwoPredicateAndTheConditionMakersAgree)
{
    VOverstepData d;
    d.type = 90;
    d.value = 61;
    d.length = 10;
    d.prkSpeeds = VSpeeds(80, 60);
    // At 80 km/h a type-90 record of 61 is degree 2 and one of 60 is not. A record of type 5 never
    // counts, whatever its value.
    EXPECT_TRUE(IsJaggyProfileDegree2(VProfileOverstep(d)));
    d.value = 60;
    EXPECT_FALSE(IsJaggyProfileDegree2(VProfileOverstep(d)));
    d.value = 61;
    d.type = 5;
    EXPECT_FALSE(IsJaggyProfileDegree2(VBasicOverstep(d)));
}

VPoint P(double x, double value, bool corrupt = false)
{
    return VPoint(x, value, corrupt);
}

// A half-wave of the value from `from` to `to` every 0.25 m.
void HalfWave(VProfileOverstepDetector& detector, double from, double to, double value)
{
    // The 1e-9 keeps `to` itself among the points.
    for (double x = from; x <= to + 1e-9; x += 0.25)
        detector.PutPoint(P(x, value));
}

TEST(ProfileDetector, HalfWavesBySignWithZeroPositive)
{
    VExtraRide ride;
    VProfileOverstepDetector detector(ride.Context());
    // +3, +5, -1: the change of sign judges the first two before -1 joins.
    detector.PutPoint(P(990, 3));
    HalfWave(detector, 1000, 1006, 70);
    detector.PutPoint(P(1006.25, 0));
    EXPECT_TRUE(TakeReady(detector).empty());
    detector.PutPoint(P(1006.5, -1));
    const auto out = TakeReady(detector);
    ASSERT_EQ(out.size(), 1u);
    const VBasicOverstep& profile = *out.front();
    EXPECT_EQ(profile.GetData().begin, 990);
    EXPECT_EQ(profile.GetData().end, 1006.25);
    // 16.25 m from 990 to 1006.25 is reported as 17.
    EXPECT_EQ(profile.GetLength(), 17);
    EXPECT_EQ(profile.GetValue(), 70);
    EXPECT_EQ(profile.GetType(), 90u);
    // 1003 lies midway in the 70s from 1000 to 1006.
    EXPECT_EQ(profile.GetExactCoord(), 1003);
    // 70 at 120 km/h: degree 2.
    EXPECT_EQ(profile.GetCommentText(), L"П");
    EXPECT_EQ(DrainAfterFlush(detector).size(), 0u);
}

TEST(ProfileDetector, ShortCorruptAndOpenRuns)
{
    VExtraRide ride;
    VProfileOverstepDetector detector(ride.Context());
    // The run 1000–1004.75 spans 4.75 m, and 10 is below every limit, so it closes there.
    HalfWave(detector, 1000, 1004.75, 70);
    detector.PutPoint(P(1005, 10));
    detector.PutPoint(P(1005.25, -10));
    EXPECT_TRUE(TakeReady(detector).empty()) << "shorter than 5 m";
    HalfWave(detector, 1010, 1020, -70);
    // A corrupt point inside the -70 run disqualifies that run.
    detector.PutPoint(P(1012, -80, true));
    detector.PutPoint(P(1020.25, -10));
    detector.PutPoint(P(1020.5, 10));
    EXPECT_TRUE(TakeReady(detector).empty()) << "a corrupt point";
    // A run still open when the sign changes is discarded.
    HalfWave(detector, 1030, 1040, 70);
    detector.PutPoint(P(1040.25, -10));
    EXPECT_TRUE(TakeReady(detector).empty());
    // One still open at the end of the data is judged.
    HalfWave(detector, 1050, 1060, -45);
    EXPECT_TRUE(TakeReady(detector).empty());
    const auto out = DrainAfterFlush(detector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetValue(), 45);
    // The record begins where the half-wave began, at the -10 point, not at the first -45.
    EXPECT_EQ(out.front()->GetData().begin, 1040.25);
    EXPECT_EQ(out.front()->GetData().end, 1060);
    // 45 at 120 km/h: degree 1.
    EXPECT_EQ(out.front()->GetCommentText(), L"В");
    // Flush leaves no points held.
    EXPECT_EQ(detector.GetHeldPoints(), 0u);
}

TEST(ProfileDetector, DegreesSideBySideKeepTheLargestRun)
{
    // 80 km/h: degree 0 above 40, degree 1 above 50, degree 2 above 60.
    VExtraRide ride;
    ride.SetSpeeds(VSpeeds(80, 60));
    VProfileOverstepDetector detector(ride.Context());
    // At 80 km/h the 45s pass only degree 0, the 65s degree 2, and the 55s degree 1. The 65s alone
    // span only 2.75 m.
    HalfWave(detector, 1000, 1010, 45);
    HalfWave(detector, 1010.25, 1013, 65);
    HalfWave(detector, 1013.25, 1030, 55);
    detector.PutPoint(P(1030.25, 5));
    detector.PutPoint(P(1030.5, -1));
    const auto out = TakeReady(detector);
    ASSERT_EQ(out.size(), 1u);
    // The degree-0 run spans everything and holds the largest value.
    EXPECT_EQ(out.front()->GetValue(), 65);
    EXPECT_EQ(out.front()->GetMaxValue(), 65);
    // The extremes 45 and 65 come from the whole degree-0 span.
    EXPECT_EQ(out.front()->GetMinValue(), 45);
    EXPECT_EQ(out.front()->GetCommentText(), L"П");
}

TEST(ProfileRecord, ValueFromTheLargerExtremeSmallestOnATieAndMarks)
{
    VExtraRide ride({.instruction = kCdi});
    ride.AddObject(FakeObjectKind::Described, 0, 5000, 0, 5);
    // 30.5 and -30.5 tie on magnitude, and the smaller, -30.5 at 1003, is taken. Rounded half up
    // it is -30, giving value 30 and place 1003.
    const VExcess run({P(1002, 30.5), P(1003, -30.5), P(1004, 20)});
    const auto record = MakeProfileOverstep(run, P(1000.4, 1), P(1007.2, 2), ride.Context());
    EXPECT_EQ(record->GetValue(), 30);
    EXPECT_EQ(record->GetData().begin, 1000.4);
    EXPECT_EQ(record->GetData().end, 1007.2);
    // 1000.4 to 1007.2 is 6.8 m, reported as 7.
    EXPECT_EQ(record->GetLength(), 7);
    EXPECT_EQ(record->GetExactCoord(), 1003);
    // 30 is below every degree: close to the limit, then "дз".
    EXPECT_EQ(record->GetCommentText(), L"? дз");
    EXPECT_TRUE(record->IsExcluded());
}

TEST(EquivalentConicity, ThresholdAndRecord)
{
    VExtraRide ride;
    ride.calcValues = {{L"EQUIVALENT_CONICITY_THRESHOLD", L"0.30"}};
    const VExtraContext context = ride.Context();
    const VEquivalentConicityCondition condition(*context.calcOptions);
    // The value seems rounded to two decimals before the > 0.30 test: 0.304 and 0.30497 round to
    // 0.30 and fail, while 0.305 rounds to 0.31 and holds. A negative value is judged by
    // magnitude, and infinity never holds.
    EXPECT_FALSE(condition.Check(0.304, 0));
    EXPECT_TRUE(condition.Check(0.305, 0));
    EXPECT_TRUE(condition.Check(-0.31, 0));
    EXPECT_FALSE(condition.Check(std::numeric_limits<double>::infinity(), 0));
    EXPECT_FALSE(condition.Check(0.30497, 0));

    const VExcess run({P(1000, 0.31), P(1001.6, 0.42), P(1002, -0.35)});
    // The value is the largest magnitude, 0.42, placed at its own point. The run spans 2 m, 1000
    // to 1002.
    const auto record = MakeEquivalentConicityOverstep(run, context);
    EXPECT_EQ(record->GetValue(), 0.42);
    EXPECT_EQ(record->GetExactCoord(), 1001.6);
    EXPECT_EQ(record->GetLength(), 2);
    EXPECT_EQ(record->GetType(), 10081u);
    EXPECT_EQ(record->GetNorm(), 0.30);
    EXPECT_FALSE(record->RestrictsSpeed());
    // Two-decimal rounding of the record value: 2.00497 gives 2.0 and 2.00502 gives 2.01. A 0.2 m
    // run still has length 1.
    for (const auto& [value, rounded] : {std::pair{2.004, 2.0}, std::pair{2.00497, 2.0}, std::pair{2.00502, 2.01}}) {
        const VExcess single({P(1000, value), P(1000.2, 0.4)});
        const auto r = MakeEquivalentConicityOverstep(single, context);
        EXPECT_DOUBLE_EQ(r->GetValue(), rounded) << value;
        EXPECT_EQ(r->GetLength(), 1);
    }
    ride.calcValues = {{L"EQUIVALENT_CONICITY_THRESHOLD", L"0.308"}};
    // A threshold of 0.308 is read as given, so 0.31 exceeds it.
    EXPECT_TRUE(VEquivalentConicityCondition(*ride.Context().calcOptions).Check(0.31, 0));
}

// Filed with the kilometre of its rounded coordinate (the largest point): a
// post at 2000 m, the largest point just before and just past it.
TEST(EquivalentConicity, RecordCarriesTheKilometreOfItsPlace)
{
    VExtraRide ride;
    ride.track.SetStretches(&VTrackSituation::GetKmDivisionIndex, std::map<double, uint64_t>{{1000, 1}, {2000, 2}});
    const VExtraContext context = ride.Context();
    // 1999.4 rounds to 1999, before the post at 2000, so index 1. 1999.5 rounds to 2000, so index
    // 2.
    for (const auto& [at, index] : {std::pair{1999.4, int64_t{1}}, std::pair{1999.5, int64_t{2}}}) {
        SCOPED_TRACE(at);
        const VExcess run({P(1998, 0.31), P(at, 0.42), P(2001, 0.35)});
        EXPECT_EQ(MakeEquivalentConicityOverstep(run, context)->GetKmDivisionIndex(), index);
    }
}

TEST(ProfileDetector, LargestRunAcrossAndWithinDegrees)
{
    // 120 km/h: degree 1 above 40, degree 2 above 50, degree 0 never.
    VExtraRide ride;
    VProfileOverstepDetector detector(ride.Context());
    HalfWave(detector, 1000, 1006, 48);
    detector.PutPoint(P(1006.25, 10));
    detector.PutPoint(P(1006.5, 45, true));
    HalfWave(detector, 1006.75, 1013, 65);
    detector.PutPoint(P(1013.25, 45));
    detector.PutPoint(P(1013.5, 10));
    HalfWave(detector, 1013.75, 1020, 44);
    detector.PutPoint(P(1020.25, 10));
    // Held: the open runs of degrees 1 and 2 none, the best of each.
    EXPECT_EQ(detector.GetHeldPoints(), 25u + 26u);
    detector.PutPoint(P(1020.5, -1));
    auto out = TakeReady(detector);
    // The degree-1 run around the 65 holds a corrupt point; its degree-2
    // run does not and is the largest.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetValue(), 65);
    // Begin is the start of the half-wave.
    EXPECT_EQ(out.front()->GetData().begin, 1000);

    // Within a degree the largest, the first of equal ones.
    HalfWave(detector, 2000, 2006, -44);
    detector.PutPoint(P(2006.25, -10));
    HalfWave(detector, 2007, 2013, -48);
    detector.PutPoint(P(2013.25, -10));
    HalfWave(detector, 2014, 2020, -48);
    detector.PutPoint(P(2020.25, -10));
    detector.PutPoint(P(2020.5, 1));
    out = TakeReady(detector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetValue(), 48);
    // The two -48 runs tie, and the first, centred on 2010, wins over the one centred on 2017.
    EXPECT_EQ(out.front()->GetExactCoord(), 2010);

    // A run of exactly 5 m counts.
    HalfWave(detector, 3000, 3005, 48);
    detector.PutPoint(P(3005.25, 10));
    detector.PutPoint(P(3005.5, -1));
    EXPECT_EQ(TakeReady(detector).size(), 1u);
}

TEST(ProfileDetector, SignOfPointsWithoutANumberAndWithoutACoordinate)
{
    VExtraRide ride;
    VProfileOverstepDetector detector(ride.Context());
    // A lone negative point ends a half-wave of its own.
    detector.PutPoint(P(999, -1));
    HalfWave(detector, 1000, 1006, 70);
    // The NaN value and the point without a coordinate leave the positive half-wave unbroken,
    // although -5 would change the sign. The wave runs 1000 to 1012.25, and the -1 at 999 stays
    // outside it.
    detector.PutPoint(P(1006.25, std::numeric_limits<double>::quiet_NaN()));
    detector.PutPoint(P(std::numeric_limits<double>::quiet_NaN(), -5));
    HalfWave(detector, 1006.5, 1012, 70);
    detector.PutPoint(P(1012.25, 5));
    detector.PutPoint(P(1012.5, -1));
    const auto out = TakeReady(detector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetData().begin, 1000);
    EXPECT_EQ(out.front()->GetData().end, 1012.25);
}

TEST(ProfileDetector, FlushJudgesTheOpenDegreeZeroRunAndForgetsTheHalfWave)
{
    VExtraRide ride;
    ride.SetSpeeds(VSpeeds(80, 60));
    VProfileOverstepDetector detector(ride.Context());
    // At 80 km/h the 45s pass degree 0. The run is still open, and Flush judges it.
    HalfWave(detector, 1000, 1010, 45);
    EXPECT_EQ(DrainAfterFlush(detector).size(), 1u);
    // The next half-wave has no run: nothing is left of the last one.
    HalfWave(detector, 1011, 1020, -10);
    // The -10s exceed no limit, so the closed half-wave files nothing, and nothing of the earlier
    // one is replayed.
    detector.PutPoint(P(1020.25, 1));
    EXPECT_TRUE(TakeReady(detector).empty());
    EXPECT_TRUE(DrainAfterFlush(detector).empty());
}

}  // namespace profile_test
