/*
 * Tests the old ANP/PSI detector and its records, the average ANP record and the average group
 * record. The detector tests drive VAnpOverstepDetectorOld with frames from CurveFrames over a
 * geometry element set on a VGeometryRide. The record tests build VCurveCalc runs by hand with
 * FlatRun or MakeRun and pass them to the record makers. Curvatures come from a wanted ANP as k =
 * anp * 650000 / v²; an ANP of 0.8 at 120 km/h needs k = 0.8 * 650000 / 14400 ≈ 36.1. Tests that
 * change detect options do so under ScopedOptions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/anp.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/anpnormtable.h"
#include "calclib/options/testing/scopedoptions.h"

namespace anp_test {

using namespace testing_support;

// The instruction under which the Talgo records appear in the tests below.
const std::wstring kCp = L"ЦП-617";

// The ride of the runs made by hand: default modes, USE_COURSE off.
const VRideContext& TestRide()
{
    // Built once, on the first call, from a fresh VDetectOptions with USE_COURSE off. Every run
    // made from TestRide shares this one context.
    static const VRideContext ride = [] {
        VDetectOptions options;
        options.GetOption(L"USE_COURSE").SetValue(L"Нет");
        return MakeRideContext(options, VCalcOptions());
    }();
    return ride;
}

VOptionsSpec Cp617()
{
    VOptionsSpec spec;
    spec.instruction = kCp;
    return spec;
}

// Frames at `step` from 1000 m with the curvature of both ANP windows
// given by `curvature` at x, no cant, every channel sound.
std::vector<std::shared_ptr<VMvParameter>> CurveFrames(std::function<double(double)> curvature, double step,
                                                       std::size_t count)
{
    // Slots 1 into the imported curvature and 0 into the imported level. The tweak then overwrites
    // the computed ANP channels of each frame with curvature(x) and 0 and clears their corrupt
    // flags.
    VFrameStream stream({.startCoord = 1000, .frameStep = step});
    stream.Slot(&VMvImportedParameter::curv, Constant(1)).Slot(&VMvImportedParameter::level, Constant(0));
    stream.Tweak([=](std::size_t, VMvParameter& f) {
        const float k = static_cast<float>(curvature(f.correctedAbsCoord));
        for (auto slot : {VMvParameter::kAnpCurv, VMvParameter::kAnpMaxCurv}) {
            f.computed[slot].value = k;
            f.computed[slot].corrupt = f.computed[slot].corruptIn = false;
        }
        for (auto slot : {VMvParameter::kAnpLevel, VMvParameter::kAnpMaxLevel}) {
            f.computed[slot].value = 0;
            f.computed[slot].corrupt = f.computed[slot].corruptIn = false;
        }
    });
    return stream.Frames(count);
}

// Collects the types in output order, so that whole outputs, order included, can be compared.
std::vector<uint32_t> TypesOf(const std::vector<VOverstepPtr>& out)
{
    std::vector<uint32_t> types;
    for (const auto& o : out)
        types.push_back(o->GetType());
    return types;
}

TEST(AnpOldDetector, MismatchStretchJudgedAbove20Metres)
{
    // 60 km/h (PSI base 20 m); a curvature ramp from 0 at 1000 m giving an
    // ANP of 1.02 at 1020.4 m and a PSI well above 0.6.
    struct Case {
        double end;  // the mismatch stretch is [1000, end)
        std::vector<uint32_t> types;
    };
    const Case cases[] = {
        {1020.1, {}},          // 20 m: not judged
        {1020.5, {19}},        // 20.4 m: the ANP over E + 20 = 40, the PSI not over E = 20
        {1021.1, {19, 58}},    // 21 m
    };
    for (const Case& c : cases) {
        VGeometryRide ride(Cp617());
        ride.SetSpeeds(VSpeeds(60, 50));
        // The fourth argument is the plan kind and the sixth the level kind, as the mismatch test
        // below shows. Plan 3 with level 2 makes the stretch a mismatch.
        ride.geometry.SetElement(1000, c.end, 1, 3, 1, 2);
        VAnpOverstepDetectorOld detector(ride.GeometryContext());
        // The curvature rises by 184 / 20.4 ≈ 9.02 per metre from 1000 m. At 1020.4 m, k = 184 and
        // ANP = 60² * 184 / 650000 ≈ 1.02.
        const auto frames = CurveFrames([](double x) { return std::max(0.0, x - 1000) * 184 / 20.4; }, 0.2, 200);
        EXPECT_EQ(TypesOf(FeedFrames(detector, frames)), c.types) << c.end;
    }
}

TEST(AnpOldDetector, OpenStretchJudgedAtFinishNotAtFlush)
{
    VGeometryRide ride(Cp617());
    ride.geometry.SetElement(1000, 2000, 1, 2, 1, 3);
    VAnpOverstepDetectorOld detector(ride.GeometryContext());
    // 30 m at 120 km/h with an ANP of 0.8.
    const auto frames = CurveFrames([](double) { return 0.8 * 650000 / (120 * 120); }, 0.25, 121);
    // Fed without the closing step, nothing comes out, and a flush leaves the open stretch alone;
    // only Finish judges it.
    EXPECT_TRUE(FeedFrames(detector, frames, false).empty());
    EXPECT_TRUE(DrainAfterFlush(detector).empty());
    const auto out = DrainAfterFinish(detector);
    ASSERT_EQ(out.size(), 1u);
    const VBasicOverstep& anp = *out[0];
    EXPECT_EQ(anp.GetKind(), VOverstepKind::VAnpOverstepOld);
    EXPECT_DOUBLE_EQ(anp.GetValue(), 0.8);
    EXPECT_EQ(anp.GetLength(), 30);
    // Lowered in 5 km/h steps until the ANP is at most 0.7: 0.73 at 115,
    // 0.67 at 110.
    EXPECT_EQ(anp.GetRestrictedSpeeds().GetSpeed(0), VSpeed(110));
    // The freight speed, 80, is expected unchanged.
    EXPECT_EQ(anp.GetRestrictedSpeeds().GetSpeed(1), VSpeed(80));
    EXPECT_FALSE(anp.HasComment(L"?", false));
    // After Finish the run holds no samples.
    EXPECT_TRUE(detector.GetRun().samples.empty());
}

TEST(AnpOldDetector, WhichStretchesAreMismatchesAndTheAnpMargin)
{
    // (level kind, plan kind, passenger ANP at 120 km/h, records)
    struct Case {
        int level;
        int plan;
        double anp;
        std::size_t records;
    };
    // Only level 2 with plan 3, or level 3 with plan 2, is a mismatch. The other pairs make no
    // record even at 0.9.
    const Case cases[] = {
        {2, 3, 0.69, 1}, {3, 2, 0.69, 1}, {2, 3, 0.67, 0},  // 0.67 + 0.02 is not above 0.7
        {2, 2, 0.9, 0},  {3, 3, 0.9, 0},  {2, 1, 0.9, 0}, {1, 3, 0.9, 0},
    };
    for (const Case& c : cases) {
        VGeometryRide ride(Cp617());
        ride.geometry.SetElement(1000, 1030.1, 1, c.plan, 1, c.level);
        VAnpOverstepDetectorOld detector(ride.GeometryContext());
        const double k = c.anp * 650000 / (120 * 120);
        auto frames = CurveFrames([=](double) { return k; }, 0.25, 200);
        frames[20]->correctedAbsCoord = std::nan("");  // passed over
        EXPECT_EQ(FeedFrames(detector, frames).size(), c.records) << c.level << " " << c.plan << " " << c.anp;
    }
}

TEST(AnpOldDetector, TalgoRecordsOnlyWithTheTalgoSpeedUnderCp617)
{
    struct Case {
        std::wstring instruction;
        VTrainCategory fast;
        std::vector<VOverstepKind> kinds;
    };
    // Talgo records appear only under ЦП-617, and only when category 10 carries the 200 km/h
    // speed. Giving it to category 9 or 11 adds nothing.
    const Case cases[] = {
        {kCp, 10, {VOverstepKind::VAnpOverstepOld, VOverstepKind::VAnpOverstepTalgo}},
        {kCp, 9, {VOverstepKind::VAnpOverstepOld}},
        {kCp, 11, {VOverstepKind::VAnpOverstepOld}},
        {L"ЦДИ-436/р", 10, {VOverstepKind::VAnpOverstepOld}},
    };
    for (const Case& c : cases) {
        VGeometryRide ride({.instruction = c.instruction});
        VSpeeds speeds(120, 80);
        speeds.SetSpeed(c.fast, VSpeed(200));
        ride.SetSpeeds(speeds);
        ride.track.Set(&VTrackSituation::GetMaxSpeeds, speeds);
        ride.geometry.SetElement(1000, 1030.1, 1, 2, 1, 3);
        VAnpOverstepDetectorOld detector(ride.GeometryContext());
        std::vector<VOverstepKind> kinds;
        // Curvature 40 gives about 40 * 14400 / 650000 ≈ 0.89 at 120 km/h and ≈ 2.46 at 200 km/h,
        // above both the 0.7 and the 1.0 limits.
        for (const auto& o : FeedFrames(detector, CurveFrames([](double) { return 40; }, 0.25, 200)))
            kinds.push_back(o->GetKind());
        EXPECT_EQ(kinds, c.kinds) << c.fast;
    }
}

// A run of 1 m samples over `length` m with the ANP of both pairs `anp` at
// 120 km/h.
VCurveCalc FlatRun(double length, double anp)
{
    VCurveCalc run(TestRide());
    // Samples every metre, so a run of length L has L + 1 samples. The 1e-9 keeps the sample at
    // 1000 + L when L is whole.
    for (double x = 1000; x <= 1000 + length + 1e-9; x += 1) {
        VCurveSample s;
        for (VPoint* p : {&s.course, &s.curvatureA, &s.levelA, &s.curvatureB, &s.levelB, &s.sideWear,
                          &s.summaryWear, &s.position, &s.check})
            *p = VPoint(x, 0);
        s.curvatureA.value = s.curvatureB.value = anp * 650000 / (120 * 120);
        s.position.value = 1;
        run.Add(s);
    }
    return run;
}

TEST(AnpOldRecord, RestrictionStepsAtTheLimitsOfBothCategories)
{
    // (category, ANP at 120 km/h, length, restriction of the category)
    struct Case {
        VTrainCategory category;
        double anp;
        double length;
        int restricted;
    };
    // 0.7655 at 120 is 0.70 at 115: the limit is not passed there.
    const Case cases[] = {
        {0, 0.8, 30, 110}, {0, 0.7655, 30, 115}, {0, 0.8, 21, 110}, {0, 0.8, 20, 120},
        // Talgo: 1.1 at 120, 1.01 at 115, 0.93 at 110; 1.0936 is 1.00 at 115.
        {10, 1.1, 30, 110}, {10, 1.0936, 30, 115}, {10, 0.9, 30, 120},
    };
    // Setting category 10 to 120 km/h makes the Talgo rows start from the same speed as the
    // passenger rows. The 20 m row stays at 120, so a run must exceed 20 m to restrict.
    for (const Case& c : cases) {
        VGeometryRide ride(Cp617());
        VSpeeds speeds(120, 80);
        speeds.SetSpeed(10, VSpeed(120));
        ride.SetSpeeds(speeds);
        const auto record = MakeAnpOverstepOld(FlatRun(c.length, c.anp), c.category, ride.GeometryContext());
        EXPECT_EQ(record->GetRestrictedSpeeds().GetSpeed(c.category), VSpeed(c.restricted))
            << c.category << " " << c.anp << " " << c.length;
        EXPECT_EQ(record->GetKind(), c.category == 10 ? VOverstepKind::VAnpOverstepTalgo : VOverstepKind::VAnpOverstepOld);
        const auto psi = MakePsiOverstepOld(FlatRun(c.length, c.anp), c.category, ride.GeometryContext());
        EXPECT_EQ(psi->GetKind(), c.category == 10 ? VOverstepKind::VPsiOverstepTalgo : VOverstepKind::VPsiOverstepOld);
        // The PSI record takes the run's length and does not restrict speed in any of these cases.
        EXPECT_EQ(psi->GetLength(), c.length);
        EXPECT_FALSE(psi->RestrictsSpeed());
    }
}

TEST(AnpOldDetector, DestroyedWithRecordsItSaysSo)
{
    VGeometryRide ride(Cp617());
    ride.geometry.SetElement(1000, 2000, 1, 2, 1, 3);
    LogCapture log;
    {
        // The inner scope makes the destructor run before the log is checked. Finish leaves
        // records undrained, and the destruction is expected to log an error naming the detector.
        VAnpOverstepDetectorOld detector(ride.GeometryContext());
        FeedFrames(detector, CurveFrames([](double) { return 40; }, 0.25, 121), false);
        detector.Finish();
        EXPECT_FALSE(detector.Empty());
    }
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"VAnpOverstepDetectorOld: Необработанные данные на выходе"));
    LogCapture quiet;
    { VAnpOverstepDetectorOld empty(ride.GeometryContext()); }
    EXPECT_FALSE(quiet.Contains(L"VAnpOverstepDetectorOld"));
}

TEST(AnpOldDetector, TalgoOnlyWithItsSpeedAndNoPassengerSpeedRestrictsNothing)
{
    VGeometryRide ride(Cp617());
    // With no passenger speed, only the freight 80, the old detector makes no record at all.
    ride.SetSpeeds(VSpeeds(VSpeed(), VSpeed(80)));
    ride.geometry.SetElement(1000, 1030.1, 1, 2, 1, 3);
    const auto frames = CurveFrames([](double) { return 60; }, 0.25, 200);
    {
        VAnpOverstepDetectorOld detector(ride.GeometryContext());
        const auto out = FeedFrames(detector, frames);
        EXPECT_TRUE(out.empty());
    }
    // With the passenger speed only at the record's place missing: "?".
    VGeometryRide second(Cp617());
    second.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    const auto context = second.GeometryContext();
    VCurveCalc run(context.Ride());
    VPointExtractors extractors(context.Ride());
    for (const auto& f : CurveFrames([](double) { return 40; }, 0.25, 121))
        run.Add(MakeCurveSample(extractors, *f));
    const auto anp = MakeAnpOverstepOld(run, 0, context);
    EXPECT_FALSE(anp->HasComment(L"?", false));
    // The passenger speed is removed from 1 m before the record's coordinate on. The rebuilt
    // context then lacks it at the record's place, which is what produces the "?".
    second.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(VSpeed(), VSpeed(80)), anp->GetExactCoord() - 1);
    const auto unrestricted = MakeAnpOverstepOld(run, 0, second.GeometryContext());
    EXPECT_TRUE(unrestricted->HasComment(L"?", false));

    // Under "ЦП-617" a Talgo speed over the run adds the category-10 records.
    VGeometryRide talgo(Cp617());
    talgo.SetSpeeds(VSpeeds(120, 80, 80, 200));
    talgo.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80, 80, 200));
    talgo.geometry.SetElement(1000, 1030.1, 1, 2, 1, 3);
    VAnpOverstepDetectorOld detector(talgo.GeometryContext());
    const auto out = FeedFrames(detector, CurveFrames([](double) { return 40; }, 0.25, 200));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetKind(), VOverstepKind::VAnpOverstepOld);
    EXPECT_EQ(out[1]->GetKind(), VOverstepKind::VAnpOverstepTalgo);
}

// A run of n samples 1 m apart from 1000 m with passenger ANP `anp` at 120
// km/h; the first `corrupt` of them with a corrupt check point.
VCurveCalc MakeRun(int n, double anp, int corrupt = 0)
{
    VCurveCalc run(TestRide());
    for (int i = 0; i < n; ++i) {
        VCurveSample s;
        const double x = 1000 + i;
        for (VPoint* p : {&s.course, &s.curvatureA, &s.levelA, &s.curvatureB, &s.levelB, &s.sideWear,
                          &s.summaryWear, &s.position, &s.check})
            *p = VPoint(x, 0);
        s.curvatureA.value = s.curvatureB.value = anp * 650000 / (120 * 120);
        s.position.value = 1;
        // Marks the first `corrupt` samples. With 30 samples and 18 corrupt, 12 / 30 = 40 % are
        // valid.
        s.check.corrupt = i < corrupt;
        run.Add(s);
    }
    return run;
}

TEST(AnpAverageRecord, RestrictionFaultyDataAndShortRunsAtSwitches)
{
    ScopedOptions scoped;
    SetDetectOption(L"USE_COURSE", L"Нет");
    VGeometryRide ride;
    ride.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    ride.track.Set(&VTrackSituation::GetCurveRadius, 300.0);
    ride.track.Set(&VTrackSituation::GetZeroLineRadius, 300.0);

    // 40 % valid: excluded for faulty data.
    auto faulty = MakeAnpAverageOverstep(MakeRun(30, 0.9, 18), 0, ride.GeometryContext());
    EXPECT_TRUE(faulty->IsExcluded());
    EXPECT_EQ(faulty->GetExclusionReason(), L"Сбой аппаратуры");
    EXPECT_TRUE(faulty->HasComment(L"сбой", false));
    // 15 corrupt of 30 leaves 50 % valid, which is not excluded; 49 % is, as the next test shows.
    EXPECT_FALSE(MakeAnpAverageOverstep(MakeRun(30, 0.9, 15), 0, ride.GeometryContext())->IsExcluded());

    // 25 samples 1 m apart span 24 m.
    const auto average = MakeAnpAverageOverstep(MakeRun(25, 0.9), 0, ride.GeometryContext());
    EXPECT_EQ(average->GetType(), 56u);
    EXPECT_DOUBLE_EQ(average->GetValue(), 0.9);
    EXPECT_TRUE(average->RestrictsSpeed());
    EXPECT_FALSE(average->HasComment(L"пасс", false));

    // A switch against the record on a 300 m curve over 25 m: no
    // restriction, no close-to-limit mark; the category's name instead.
    ride.track.objects.push_back(FakeSwitch(VInterval(1005, 1010, true, true)));
    const auto atSwitch = MakeAnpAverageOverstep(MakeRun(25, 0.9), 0, ride.GeometryContext());
    EXPECT_FALSE(atSwitch->RestrictsSpeed());
    EXPECT_FALSE(atSwitch->IsCloseToUnsafe());
    EXPECT_FALSE(atSwitch->HasComment(L"?", false));
    EXPECT_TRUE(atSwitch->HasComment(GetTrainCategoryName(0), false));
}

TEST(AnpAverageRecord, MeanOverSoundSamplesAndTheEdgesOfTheSwitchRule)
{
    ScopedOptions scoped;
    SetDetectOption(L"USE_COURSE", L"Нет");
    VGeometryRide ride;
    ride.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    // Corrupt samples with another ANP do not count in the mean.
    VCurveCalc mixed = MakeRun(30, 0.5);
    for (int i = 0; i < 10; ++i) {
        // These 10 samples carry a B curvature worth an ANP of 3 but a corrupt B level. Averaged
        // in, they would lift the mean far above 0.5.
        mixed.samples[i].curvatureB.value = 3 * 650000 / (120 * 120);
        mixed.samples[i].levelB.corrupt = true;
    }
    EXPECT_DOUBLE_EQ(MakeAnpAverageOverstep(mixed, 0, ride.GeometryContext())->GetValue(), 0.5);
    // No speed of the category: value 0.
    EXPECT_DOUBLE_EQ(MakeAnpAverageOverstep(MakeRun(30, 0.9), 4, ride.GeometryContext())->GetValue(), 0);
    // 49 % valid samples: excluded.
    EXPECT_TRUE(MakeAnpAverageOverstep(MakeRun(100, 0.5, 51), 0, ride.GeometryContext())->IsExcluded());

    // At a switch the rule holds below 350 m and below 30 m only.
    ride.track.objects.push_back(FakeSwitch(VInterval(1005, 1010, true, true)));
    struct Case {
        double radius;
        int samples;  // 1 m apart: length samples - 1
        bool restricts;
    };
    // 349 m over 29 m is exempt. 350 m is not, and neither is 31 samples (30 m). The exemption
    // therefore needs a radius below 350 and a length below 30.
    for (const Case c : {Case{349, 30, false}, Case{350, 30, true}, Case{349, 31, true}, Case{300, 25, false}}) {
        ride.track.Set(&VTrackSituation::GetZeroLineRadius, c.radius);
        ride.track.Set(&VTrackSituation::GetCurveRadius, c.radius);
        const auto average = MakeAnpAverageOverstep(MakeRun(c.samples, 0.9), 0, ride.GeometryContext());
        EXPECT_EQ(average->RestrictsSpeed(), c.restricts) << c.radius << " " << c.samples;
    }
}

TEST(AnpAverageRecord, RestrictedRecordMovesToTheMedianOfTheFasterSamples)
{
    ScopedOptions scoped;
    SetDetectOption(L"USE_COURSE", L"Нет");
    VGeometryRide ride;
    ride.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    // Samples from 1060 on are permitted only 60 km/h: the median of those
    // above the restriction lies in the first half.
    ride.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(60, 60), 1060);
    // The mean is 0.84 at the samples' own speeds, 0.67 at 105 km/h.
    const auto average = MakeAnpAverageOverstep(MakeRun(100, 1.2), 0, ride.GeometryContext());
    ASSERT_TRUE(average->RestrictsSpeed());
    EXPECT_EQ(average->GetRestrictedSpeeds().GetSpeed(0), VSpeed(105));
    // The median of the 60 faster samples, near 1030, lies before 1060.
    EXPECT_LT(average->GetExactCoord(), 1060);
    EXPECT_EQ(average->GetWayCoord().m, ride.track.GetRealCoord(Round(average->GetExactCoord())).m);
    EXPECT_GT(average->GetNorm(), 0);

    // Between the close-to-unsafe and the average limit: marked, excluded.
    const double unsafe = GetAnpCloseToUnsafeNorm(*ride.options, 0, 50000);
    const double limit = GetAnpAverageNorm(*ride.options, 0, 50000);
    ASSERT_LT(unsafe, limit);
    // The value is taken midway between the two norms, at two places, so that it falls strictly
    // between them.
    const auto close = MakeAnpAverageOverstep(MakeRun(30, RoundTo((unsafe + limit) / 2, 2)), 0, ride.GeometryContext());
    EXPECT_TRUE(close->IsCloseToUnsafe());
    EXPECT_TRUE(close->IsExcluded());
    EXPECT_FALSE(close->RestrictsSpeed());
}

TEST(AnpAverageGroupRecord, LeadIsTheMemberFurthestAlong)
{
    VGeometryRide ride;
    const auto context = ride.GeometryContext();
    auto a = MakeOverstep({.coord = 1010, .value = 0.8, .type = 56});
    auto b = MakeOverstep({.coord = 1040, .value = 0.9, .type = 56});
    auto c = MakeOverstep({.coord = 1040, .value = 0.7, .type = 56});
    auto d = MakeOverstep({.coord = 1020, .value = 0.6, .type = 56});
    // The members are passed out of order. The lead is expected at 1040 with value 0.9, the larger
    // of the two values there.
    const auto group = MakeAnpAverageGroupOverstep({a, b, c, d}, context);
    EXPECT_EQ(group->GetType(), 105u);
    EXPECT_EQ(group->GetCoord(), 1040);
    EXPECT_DOUBLE_EQ(group->GetValue(), 0.9);
    EXPECT_EQ(group->GetBegin(), 1010);
    EXPECT_EQ(group->GetEnd(), 1020);
    EXPECT_EQ(group->GetLength(), 10);
}

}  // namespace anp_test
