#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/testing/logcapture.h"
#include "calclib/detectors/gaugedetectors.h"
#include "calclib/detectors/gaugeexpress.h"
#include "calclib/detectors/gaugerunoff.h"
#include "calclib/detectors/testing/gaugetesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"

namespace gaugedetectors_test {

using namespace testing_support;

const std::wstring kCdi = L"ЦДИ-436/р";
const std::wstring kCp = L"ЦП-617";
const std::wstring kOther = L"ЦП-515";

// The detector of the variant the geometry detector chooses for the ride.
std::unique_ptr<VGaugeDetectorBase> Widen(const VGaugeContext& c)
{
    if (c.IsCdi436())
        return std::make_unique<VWidenOverstepDetector436>(c);
    return std::make_unique<VWidenOverstepDetector>(c);
}

std::unique_ptr<VGaugeDetectorBase> Narrow(const VGaugeContext& c)
{
    if (c.IsCdi436())
        return std::make_unique<VNarrowOverstepDetector436>(c);
    return std::make_unique<VNarrowOverstepDetector>(c);
}

std::vector<int64_t> DegreesOf(const std::vector<VOverstepPtr>& records)
{
    std::vector<int64_t> degrees;
    for (const VOverstepPtr& r : records)
        degrees.push_back(r->GetDegree());
    return degrees;
}

TEST(GaugeDetectors, StepHeldFiveMetresInBothVariants)
{
    struct Case {
        std::wstring instruction;
        VSpeeds speeds;
    };
    const Case cases[] = {{kCdi, VSpeeds(120, 80)}, {kCp, VSpeeds(120, 80)}, {kCdi, VSpeeds(VSpeed(), VSpeed(40))},
                          {kOther, VSpeeds(60, 60)}};
    const VGaugeFrames frames = GaugeFrames(GaugeStep(1000, 1005, 1550), 990, 1015);
    for (const Case& k : cases) {
        VGaugeRide ride(k.instruction);
        ride.track.Set(&VTrackSituation::GetSpeeds, k.speeds);
        const VGaugeContext c = ride.Context();
        const auto widen = Widen(c);
        const auto records = RunFrames(*widen, frames);
        ASSERT_EQ(records.size(), 1u) << k.speeds.ToString();
        const VOverstepPtr& r = records.front();
        EXPECT_EQ(r->GetKind(), VOverstepKind::VWidenOverstep);
        EXPECT_EQ(r->GetDegree(), 4);
        EXPECT_EQ(r->GetValue(), 1550);
        EXPECT_EQ(r->GetLength(), 5);
        for (VTrainCategory category : {0, 1}) {
            if (k.speeds.HasSpeed(category)) {
                EXPECT_EQ(r->GetRestrictedSpeeds().GetSpeed(category), VSpeed(0));
            }
        }
        EXPECT_TRUE(RunFrames(*Narrow(c), frames).empty());
    }
    // No passenger or freight speed: nothing.
    VGaugeRide ride;
    VSpeeds emptyOnly;
    emptyOnly.SetSpeed(2, VSpeed(80));
    ride.track.Set(&VTrackSituation::GetSpeeds, emptyOnly);
    EXPECT_TRUE(RunFrames(*Widen(ride.Context()), frames).empty());
}

TEST(GaugeDetectors, RunsOfOnePointAndCorruptPoints)
{
    // One point of 1550: a run of length 0, dropped.
    VGaugeRide ride(kCp);
    const VGaugeFrames one = GaugeFrames(GaugeStep(1000, 1000, 1550), 995, 1005);
    EXPECT_TRUE(RunFrames(*Widen(ride.Context()), one).empty());
    // A narrowing of degree 4 needs more than 0.25 m.
    const VGaugeFrames two = GaugeFrames(GaugeStep(1000, 1000.25, 1508), 995, 1005);
    const VGaugeFrames three = GaugeFrames(GaugeStep(1000, 1000.5, 1508), 995, 1005);
    EXPECT_TRUE(RunFrames(*Narrow(ride.Context()), two).empty());
    EXPECT_EQ(RunFrames(*Narrow(ride.Context()), three).size(), 1u);
    // A corrupt point ends the run; each piece is a record of its own; a
    // gauge that is no number is corrupt.
    for (const std::wstring& instruction : {kCp, kCdi}) {
        VGaugeRide r(instruction);
        const VGaugeFrames split = GaugeFrames(GaugeStep(1000, 1010, 1550), 995, 1015, 0.25,
                                               [](double x) { return x == 1005; });
        EXPECT_EQ(DegreesOf(RunFrames(*Widen(r.Context()), split)), (std::vector<int64_t>{4, 4}));
        const VGaugeFrames nan = GaugeFrames(
            [](double x) { return x == 1005 ? std::nan("") : (x >= 1000 && x <= 1010 ? 1550.0 : 1520.0); }, 995,
            1015);
        EXPECT_EQ(RunFrames(*Widen(r.Context()), nan).size(), 2u);
        const VGaugeFrames inf = GaugeFrames(
            [](double x) { return x >= 1000 && x <= 1010 ? std::numeric_limits<double>::infinity() : 1520.0; }, 995,
            1015);
        EXPECT_TRUE(RunFrames(*Widen(r.Context()), inf).empty());
    }
}

TEST(GaugeDetectors, ThreeHundredMetres)
{
    // "ЦП-617": a widening run may reach an extent of 300 m, a narrowing run
    // is closed by its point at 300 m, which joins neither run.
    VGaugeRide ride(kCp);
    const VGaugeContext c = ride.Context();
    const auto widen = RunFrames(*Widen(c), GaugeFrames(GaugeStep(0, 400, 1545), 0, 400));
    ASSERT_EQ(widen.size(), 2u);
    EXPECT_EQ(widen[0]->GetData().end, 300);
    EXPECT_EQ(widen[1]->GetData().begin, 300.5);
    const auto narrow = RunFrames(*Narrow(c), GaugeFrames(GaugeStep(0, 400, 1509), 0, 400));
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_EQ(narrow[0]->GetData().end, 299.75);
    EXPECT_EQ(narrow[1]->GetData().begin, 300.25);
}

TEST(GaugeDetectors, NarrowingDegreeOneOnlyUnderCdi436)
{
    // Degree 1 [4, 6] under "ЦДИ-436/р": found by its episode detector and
    // by the other variant while the instruction is "ЦДИ-436/р".
    const VGaugeFrames frames = GaugeFrames(GaugeStep(1000, 1010, 1515), 995, 1015);
    VGaugeRide cdi;
    const VGaugeContext c = cdi.Context();
    EXPECT_EQ(DegreesOf(RunFrames(*Narrow(c), frames)), (std::vector<int64_t>{1}));
    VNarrowOverstepDetector plain(c);
    EXPECT_EQ(DegreesOf(RunFrames(plain, frames)), (std::vector<int64_t>{1}));
    VGaugeRide other(kOther);
    EXPECT_TRUE(RunFrames(*Narrow(other.Context()), frames).empty());
}

TEST(GaugeDetectors, EpisodeJoinsAroundShortHigherDegree)
{
    // 20 m of degree 2 (1537) with a degree-3 stretch (1540) in the middle.
    struct Case {
        double half;  // half the degree-3 stretch
        std::vector<int64_t> degrees;
    };
    const Case cases[] = {{0.5, {2}}, {1.5, {2, 3, 2}}};
    for (const Case& k : cases) {
        VGaugeRide ride;
        const VGaugeContext c = ride.Context();
        const VShape shape = [&](double x) {
            if (x >= 1010 - k.half && x <= 1010 + k.half)
                return 1540.0;
            return x >= 1000 && x <= 1020 ? 1537.0 : 1520.0;
        };
        const auto records = RunFrames(*Widen(c), GaugeFrames(shape, 995, 1025));
        EXPECT_EQ(DegreesOf(records), k.degrees) << k.half;
        const auto coords = CoordsOf(records);
        EXPECT_TRUE(std::is_sorted(coords.begin(), coords.end()));
        if (k.degrees.size() == 1) {
            // Joined from both pieces: from 1000 to 1020.
            EXPECT_EQ(records.front()->GetLength(), 20);
            EXPECT_EQ(records.front()->GetValue(), 1537);
        } else {
            EXPECT_EQ(records[1]->GetLength(), 3);
        }
    }
}

TEST(GaugeDetectors, EpisodeOfNarrowingsJoinedAndSorted)
{
    // "ЦДИ-436/р", 1520: degree 1 [4, 6], 2 (6, 7], 3 (7, 8], 4 above 8.
    // 20 m of degree 2 (1513) with 1 m of degree 3 (1512) inside: one
    // record; with 1 m of degree 4 (1510) inside: three, in coordinate order
    // although the finders give the degree-2 pieces first.
    struct Case {
        double inside;
        std::vector<int64_t> degrees;
    };
    for (const Case& k : {Case{1512, {2}}, Case{1510, {2, 4, 2}}}) {
        VGaugeRide ride;
        const VShape shape = [&](double x) {
            if (x >= 1009.5 && x <= 1010.5)
                return k.inside;
            return x >= 1000 && x <= 1020 ? 1513.0 : 1520.0;
        };
        const auto records = RunFrames(*Narrow(ride.Context()), GaugeFrames(shape, 995, 1025));
        EXPECT_EQ(DegreesOf(records), k.degrees) << k.inside;
        const auto coords = CoordsOf(records);
        EXPECT_TRUE(std::is_sorted(coords.begin(), coords.end()));
        EXPECT_EQ(records.front()->GetKind(), VOverstepKind::VNarrowOverstep);
    }
}

TEST(GaugeDetectors, FrogZoneEndsTheEpisode)
{
    VGaugeRide ride;
    ride.Add(FakeObjectKind::FrogZone, 1008, 1012);
    const VGaugeFrames frames = GaugeFrames(GaugeStep(1000, 1020, 1537), 995, 1025);
    const auto records = RunFrames(*Widen(ride.Context()), frames);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->GetData().end, 1007.75);
    EXPECT_EQ(records[1]->GetData().begin, 1012.25);
    // The other variant does not ask for the zone.
    VGaugeRide cp(kCp);
    cp.Add(FakeObjectKind::FrogZone, 1008, 1012);
    EXPECT_EQ(RunFrames(*Widen(cp.Context()), GaugeFrames(GaugeStep(1000, 1020, 1545), 995, 1025)).size(), 1u);
}

TEST(GaugeDetectors, ExcludedWidenings)
{
    // 100/80 on 1520 in a curve of 600 m with a wear norm of 6: 24 mm is
    // degree 3 (20, 24] without the allowance and no degree 3 with it.
    for (bool show : {true, false}) {
        VGaugeRide ride;
        ride.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(100, 80));
        ride.track.Set(&VTrackSituation::GetCurveRadius, 600);
        ride.track.Set(&VTrackSituation::GetWearNorm, 6);
        ride.tuning.showExcludedWidens = show;
        const auto records = RunFrames(*Widen(ride.Context()), GaugeFrames(GaugeStep(1000, 1006, 1544), 995, 1010));
        const auto zero = std::find_if(records.begin(), records.end(),
                                       [](const VOverstepPtr& r) { return r->GetDegree() == 0; });
        ASSERT_EQ(zero != records.end(), show);
        if (show) {
            EXPECT_TRUE((*zero)->HasComment(L"?", false));
            EXPECT_EQ((*zero)->GetExclusionReason(), L"Близкое к предельному");
            EXPECT_EQ((*zero)->GetLength(), 6);
        }
    }
    // Two metres are not enough (above 2 m).
    VGaugeRide ride;
    ride.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(100, 80));
    ride.track.Set(&VTrackSituation::GetCurveRadius, 600);
    ride.track.Set(&VTrackSituation::GetWearNorm, 6);
    const auto shortOne = RunFrames(*Widen(ride.Context()), GaugeFrames(GaugeStep(1000, 1002.25, 1544), 995, 1010));
    EXPECT_TRUE(std::none_of(shortOne.begin(), shortOne.end(), [](const VOverstepPtr& r) { return r->GetDegree() == 0; }));
    const auto longer = RunFrames(*Widen(ride.Context()), GaugeFrames(GaugeStep(1000, 1002.5, 1544), 995, 1010));
    EXPECT_TRUE(std::any_of(longer.begin(), longer.end(), [](const VOverstepPtr& r) { return r->GetDegree() == 0; }));
}

TEST(GaugeDetectors, Cdi436JoinsAcrossShortGapsOnlyUnderItsInstruction)
{
    // Two degree-2 runs 1.5 m apart under "ЦДИ-436/р" by the plain variant:
    // joined (less than 2 m); "ЦП-617": two records.
    const VShape shape = [](double x) {
        return (x >= 1000 && x <= 1010) || (x >= 1011.5 && x <= 1020) ? 1537.0 : 1520.0;
    };
    // The newest record waits in the output for the next one.
    VGaugeRide cdi;
    VWidenOverstepDetector plain(cdi.Context());
    const VGaugeFrames frames = GaugeFrames(shape, 995, 1025);
    for (const auto& frame : frames) {
        plain.Put(frame);
        EXPECT_FALSE(plain.Ready());
    }
    const auto joined = DrainAfterFlush(plain);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined.front()->GetLength(), 20);
    EXPECT_EQ(joined.front()->GetData().begin, 1000);
    // 2 m apart: two records; the first is ready once the second is made.
    const VShape apart = [](double x) {
        return (x >= 1000 && x <= 1010) || (x >= 1012 && x <= 1020) ? 1537.0 : 1520.0;
    };
    VWidenOverstepDetector twice(cdi.Context());
    size_t readyAt = 0;
    for (const auto& frame : GaugeFrames(apart, 995, 1025)) {
        twice.Put(frame);
        if (twice.Ready() && readyAt == 0)
            readyAt = static_cast<size_t>(frame->correctedAbsCoord);
    }
    EXPECT_EQ(readyAt, 1020u);
    EXPECT_EQ(DrainAfterFlush(twice).size(), 2u);
    VGaugeRide cp(kCp);
    cp.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(120, 80));
    const VShape cpShape = [](double x) {
        return (x >= 1000 && x <= 1010) || (x >= 1011.5 && x <= 1020) ? 1530.0 : 1520.0;
    };
    EXPECT_EQ(RunFrames(*Widen(cp.Context()), GaugeFrames(cpShape, 995, 1025)).size(), 2u);
}

// ----------------------------------------------------------------- run-off

// A gauge rising by `slope` mm/m over [begin, end], flat around it.
VShape Ramp(double begin, double end, double slope)
{
    return [=](double x) {
        const double t = std::clamp(x, begin, end) - begin;
        return 1520 + slope * t;
    };
}

TEST(OtvodWidthDetectors, AboveOneFortyOnlyTheCdi436VariantFindsOnePointSix)
{
    const VGaugeFrames frames = GaugeFrames(Ramp(1000, 1020, 1.6), 990, 1030);
    VGaugeRide cdi;
    cdi.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(160, 90));
    VOtvodWidthOverstepDetector436 strict(cdi.Context());
    const auto found = RunFrames(strict, frames, true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->GetType(), 3u);
    EXPECT_DOUBLE_EQ(found.front()->GetValue(), 1.6);
    EXPECT_TRUE(found.front()->HasComment(L"?", false));
    EXPECT_FALSE(found.front()->RestrictsSpeed());
    VGaugeRide other(kOther);
    other.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(160, 90));
    VOtvodWidthOverstepDetector plain(other.Context());
    EXPECT_TRUE(RunFrames(plain, frames, true).empty());
}

TEST(OtvodWidthDetectors, FrogZoneDropsTheRunOnlyUnderCdi436)
{
    const VGaugeFrames frames = GaugeFrames(Ramp(1000, 1010, 4), 990, 1030);
    VGaugeRide cdi;
    cdi.Add(FakeObjectKind::FrogZone, 1004, 1005);
    VOtvodWidthOverstepDetector436 strict(cdi.Context());
    EXPECT_TRUE(RunFrames(strict, frames, true).empty());
    VGaugeRide free;
    VOtvodWidthOverstepDetector436 strictFree(free.Context());
    EXPECT_EQ(RunFrames(strictFree, frames, true).size(), 1u);
    VGaugeRide other(kOther);
    other.Add(FakeObjectKind::FrogZone, 1004, 1005);
    VOtvodWidthOverstepDetector plain(other.Context());
    const auto kept = RunFrames(plain, frames, true);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept.front()->RestrictsSpeed()) << kept.front()->GetDebugString();
}

TEST(OtvodWidthDetectors, RunOpenAtTheEndIsJudgedAtFinishNotAtFlush)
{
    // The ramp lasts to the end of the data.
    const VGaugeFrames frames = GaugeFrames(Ramp(1000, 1100, 4), 990, 1030);
    VGaugeRide other(kOther);
    VOtvodWidthOverstepDetector plain(other.Context());
    EXPECT_TRUE(RunFrames(plain, frames, false).empty());
    EXPECT_EQ(DrainAfterFinish(plain).size(), 1u);
    VGaugeRide cdi;
    VOtvodWidthOverstepDetector436 strict(cdi.Context());
    EXPECT_TRUE(RunFrames(strict, frames, false).empty());
    EXPECT_EQ(DrainAfterFinish(strict).size(), 1u);
}

TEST(TransitionWidthDetector, WhereTheNormChanges)
{
    // 1.2 mm/m over 40 m; the LSQ windows of 25 m inside it give a run of
    // about 15 m.
    const VGaugeFrames frames = GaugeFrames(Ramp(1000, 1040, 1.2), 970, 1070);
    for (int kind : {3, 4}) {
        VGaugeRide ride;
        ride.track.Set(&VTrackSituation::GetNormWidthElementKind, kind);
        VTransitionWidthOverstepDetector detector(ride.Context());
        const auto records = RunFrames(detector, frames);
        ASSERT_EQ(records.size(), kind == 4 ? 1u : 0u);
        if (kind == 4) {
            EXPECT_EQ(records.front()->GetType(), 93u);
            EXPECT_DOUBLE_EQ(records.front()->GetValue(), 1.2);
        }
    }
    // A run still open at the end of the data: judged at Flush.
    VGaugeRide ride;
    ride.track.Set(&VTrackSituation::GetNormWidthElementKind, 4);
    VTransitionWidthOverstepDetector detector(ride.Context());
    EXPECT_EQ(RunFrames(detector, GaugeFrames(Ramp(1000, 1100, 1.2), 970, 1070)).size(), 1u);
}

// The width-difference frames: the front gauge means `diff` above the
// others over [begin, end].
VGaugeFrames DiffFrames(double begin, double end, double diff, double from, double to)
{
    VFrameStream stream({.startCoord = from, .frameStep = 0.25});
    stream.Tweak([=](std::size_t, VMvParameter& f) {
        const double x = f.correctedAbsCoord;
        for (size_t slot : {VMvParameter::kMidWidth, VMvParameter::kMidWidthFront, VMvParameter::kMidWidthBack}) {
            f.computed[slot].value = 1520;
            f.computed[slot].corrupt = f.computed[slot].corruptIn = false;
        }
        if (x >= begin && x <= end)
            f.computed[VMvParameter::kMidWidthFront].value = static_cast<float>(1520 + diff);
    });
    return stream.Frames(static_cast<std::size_t>((to - from) / 0.25) + 1);
}

TEST(DiffWidthDetector, LimitLengthAndRadius)
{
    struct Case {
        double diff;
        double end;
        double radius;
        size_t records;
    };
    const Case cases[] = {
        {5.5, 1010, 600, 1},  {5.4, 1010, 600, 0},     {5.5, 1005, 600, 0}, {5.5, 1005.25, 600, 1},
        {5.5, 1010, -600, 1}, {5.5, 1010, 649.9, 1}, {5.5, 1010, 650, 0},
    };
    for (const Case& k : cases) {
        VGaugeRide ride;
        ride.track.Set(&VTrackSituation::GetZeroLineRadius, k.radius);
        VDiffWidthOverstepDetector detector(ride.Context());
        EXPECT_EQ(RunFrames(detector, DiffFrames(1000, k.end, k.diff, 990, 1020)).size(), k.records)
            << k.diff << " " << k.end << " " << k.radius;
    }
    // A stretch of large radius neither extends nor ends the run.
    VGaugeRide ride;
    ride.track.Set(&VTrackSituation::GetZeroLineRadius, 600);
    ride.track.Set(&VTrackSituation::GetZeroLineRadius, 2000, 1003);
    ride.track.Set(&VTrackSituation::GetZeroLineRadius, 600, 1007);
    VDiffWidthOverstepDetector detector(ride.Context());
    const auto records = RunFrames(detector, DiffFrames(1000, 1010, 6, 990, 1020));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front()->GetLength(), 10);
    EXPECT_EQ(records.front()->GetValue(), 6);
}

// ----------------------------------------------------------------- express

TEST(ExpressDetectors, ThresholdsFlagsAndTheEndOfTheData)
{
    VGaugeRide ride;
    const VGaugeContext c = ride.Context();
    const VRangeCondition widen = MakeWidenExpressCondition(*c.options);
    const VRangeCondition narrow = MakeNarrowExpressCondition(*c.options);
    struct Case {
        double gauge;
        size_t widenings;
        size_t narrowings;
    };
    const Case cases[] = {{1548.0, 1, 0}, {1547.9, 0, 0}, {1510, 0, 1}, {1510.1, 0, 0}};
    for (const Case& k : cases) {
        const VGaugeFrames frames = GaugeFrames(GaugeStep(1000, 1003, k.gauge), 995, 1005);
        VWidenExpressDetector w(c, widen);
        VNarrowExpressDetector n(c, narrow);
        EXPECT_EQ(RunFrames(w, frames).size(), k.widenings) << k.gauge;
        EXPECT_EQ(RunFrames(n, frames).size(), k.narrowings) << k.gauge;
    }
    // One point: nothing.
    VWidenExpressDetector w(c, widen);
    EXPECT_TRUE(RunFrames(w, GaugeFrames(GaugeStep(1000, 1000, 1550), 995, 1005)).empty());
    // The first corrupt flag on one point: nothing; the second flag only
    // (the side-track mark): a record.
    VWidenExpressDetector corrupt(c, widen);
    EXPECT_TRUE(
        RunFrames(corrupt, GaugeFrames(GaugeStep(1000, 1003, 1550), 995, 1005, 0.25, [](double x) { return x == 1001; }))
            .empty());
    VFrameStream stream({.startCoord = 995, .frameStep = 0.25});
    stream.Slot(&VMvImportedParameter::width, GaugeStep(1000, 1003, 1550));
    stream.Tweak([](std::size_t, VMvParameter& f) { f.sideway = f.correctedAbsCoord == 1001; });
    VWidenExpressDetector side(c, widen);
    const auto records = RunFrames(side, stream.Frames(41));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front()->GetKind(), VOverstepKind::VWidenExpress);
    // A run open at the end of the data: judged at Flush and at Finish.
    VWidenExpressDetector open(c, widen);
    EXPECT_EQ(RunFrames(open, GaugeFrames(GaugeStep(1000, 1100, 1550), 995, 1005)).size(), 1u);
    VNarrowExpressDetector finish(c, narrow);
    EXPECT_EQ(RunFrames(finish, GaugeFrames(GaugeStep(1000, 1100, 1500), 995, 1005), true).size(), 1u);
}

// Frames whose GPS-based time lies beyond the 32-bit seconds (a ride time at
// the end of the range) reach the time conversion through the express
// detector's points: the ride's start is taken, the ride logs it once, and
// the record is made.
TEST(ExpressDetectors, FrameTimeBeyondThirtyTwoBits)
{
    LogCapture log;
    VGaugeRide ride;
    const VGaugeContext c = ride.Context();
    VFrameStream stream({.startCoord = 995, .frameStep = 0.25});
    stream.Slot(&VMvImportedParameter::width, GaugeStep(1000, 1003, 1550));
    stream.Tweak([](std::size_t, VMvParameter& f) {
        f.rideTime = 4294967295u;
        f.zalvirTime = 0;
        f.gpsStat = -1;
        f.gpsTime.value = 100;  // 100 s after the start GPS time
    });
    VWidenExpressDetector w(c, MakeWidenExpressCondition(*c.options));
    EXPECT_EQ(RunFrames(w, stream.Frames(41)).size(), 1u);
    size_t lines = 0;
    for (const std::wstring& t : log.TextsAtLevel(VLOG_WARN))
        lines += t.find(L"Время кадра по GPS") != std::wstring::npos;
    EXPECT_EQ(lines, 1u);
}

}  // namespace gaugedetectors_test
