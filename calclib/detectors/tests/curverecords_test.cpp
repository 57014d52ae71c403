/*
 * Tests the records made from curve data: the tap and tap-mismatch bands, the tap and mismatch
 * oversteps built from a hand-made run of curve samples, the summary overstep built from member
 * oversteps, and the curve info overstep placed over two runs. Every run comes from RampRun on the
 * one context that TestRide gives, so all runs share the same options. The geometry tests set the
 * track situation on a VGeometryRide before they take its GeometryContext.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <tuple>

#include "calclib/detectors/curverecords.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep_classes.h"

namespace curverecords_test {

using namespace testing_support;

// n samples `step` m apart from `from` with the cant rising by `slope` mm/m
// on both pairs; the first `corrupt` with a corrupt check point.
// The ride of the runs made by hand: default modes, USE_COURSE off.
const VRideContext& TestRide()
{
    // The lambda runs once, on the first call, so every run built by RampRun refers to the same
    // static context for the whole test program.
    static const VRideContext ride = [] {
        VDetectOptions options;
        options.GetOption(L"USE_COURSE").SetValue(L"Нет");
        return MakeRideContext(options, VCalcOptions());
    }();
    return ride;
}

// Example: RampRun(31, 1, 1.45) puts samples at 1000 to 1030 with levels from 0 to 43.5 and
// counters 100 to 130. The tap tests read these as length 30, exact coord 1015 and counter 115 in
// the middle.
VCurveCalc RampRun(int n, double step, double slope, int corrupt = 0, double from = 1000)
{
    VCurveCalc run(TestRide());
    for (int i = 0; i < n; ++i) {
        VCurveSample s;
        const double x = from + i * step;
        // Every point gets the sample's coordinate and value 0, so only the two levels below carry
        // a signal.
        for (VPoint* p : {&s.course, &s.curvatureA, &s.levelA, &s.curvatureB, &s.levelB, &s.sideWear,
                          &s.summaryWear, &s.position, &s.check})
            *p = VPoint(x, 0);
        // Both levels get the same value, so the slope is equal on both pairs.
        s.levelA.value = s.levelB.value = slope * (x - from);
        s.position.counter = 100 + i;
        // With 100 samples and corrupt = 51, 49 samples stay valid.
        s.check.corrupt = i < corrupt;
        run.Add(s);
    }
    return run;
}

TEST(CurveConditions, TapAndMismatchBands)
{
    // The passenger ramp norm at 120 km/h is 1.4 mm/m.
    EXPECT_FALSE(VTapCondition(0, 120).Check(1.4, 0));
    EXPECT_TRUE(VTapCondition(0, 120).Check(1.41, 0));
    EXPECT_TRUE(VTapCondition(0, 120).Check(-1.41, 0));
    // The mismatch band holds only when the first argument exceeds 0.2 in absolute value and the
    // second exceeds 20. Both edges are open, as the cases at 0.2 and at 20 show.
    EXPECT_FALSE(VTapMismatchCondition().Check(0.2, 21));
    EXPECT_TRUE(VTapMismatchCondition().Check(0.21, 20.1));
    EXPECT_TRUE(VTapMismatchCondition().Check(0.201, 21));
    EXPECT_TRUE(VTapMismatchCondition().Check(-0.21, 20.1));
    EXPECT_FALSE(VTapMismatchCondition().Check(0.21, 20));
}

TEST(TapRecord, RestrictionCommentAndFaultyData)
{
    VGeometryRide ride;
    const auto context = ride.GeometryContext();
    struct Case {
        double slope;
        VSpeed restricted;
        bool named;
    };
    // 1.45 breaks the norm at 120 and 115 (1.4), not at 110 (1.5); 4 breaks
    // every norm down to 5 km/h; 1 restricts nothing.
    for (const Case c : {Case{1.45, VSpeed(110), false}, Case{4, VSpeed(0), false}, Case{1, VSpeed(120), true}}) {
        const auto tap = MakeTapOverstep(RampRun(31, 1, c.slope), 0, context);
        // The tap record has type 59 whatever its slope.
        EXPECT_EQ(tap->GetType(), 59u);
        EXPECT_DOUBLE_EQ(tap->GetValue(), c.slope);
        EXPECT_EQ(tap->GetRestrictedSpeeds().GetSpeed(0), c.restricted) << c.slope;
        EXPECT_EQ(tap->HasComment(GetTrainCategoryName(0), false), c.named);
        EXPECT_EQ(tap->GetLength(), 30);
        EXPECT_EQ(tap->GetExactCoord(), 1015);
        EXPECT_EQ(tap->GetDpp(), 115);
        EXPECT_EQ(tap->GetStartDpp(), 100);
        EXPECT_EQ(tap->GetEndDpp(), 130);
    }
    // 49 % valid: excluded; 50 %: not.
    const auto faulty = MakeTapOverstep(RampRun(100, 0.3, 2, 51), 0, context);
    // 51 corrupt samples out of 100 leave 49 % valid, below the 50 % that keeps the record.
    EXPECT_TRUE(faulty->IsExcluded());
    EXPECT_EQ(faulty->GetExclusionReason(), L"Сбой аппаратуры");
    EXPECT_TRUE(faulty->HasComment(L"сбой", false));
    EXPECT_FALSE(MakeTapOverstep(RampRun(100, 0.3, 2, 50), 0, context)->IsExcluded());
    // An empty run has no sample to place a record on, so the factory throws std::out_of_range.
    EXPECT_THROW(MakeTapOverstep(VCurveCalc(TestRide()), 0, context), std::out_of_range);
    // The way coordinate is the track's real coordinate of the exact coordinate 1015.
    EXPECT_EQ(MakeTapOverstep(RampRun(31, 1, 1), 0, context)->GetWayCoord().m, ride.track.GetRealCoord(1015).m);
}

TEST(TapRecord, ObjectMarkOnlyUnderCdi436)
{
    // Each tuple gives the instruction, the kind of described object laid along the whole track (0
    // means none) and whether the "дз" mark is expected. Only the first tuple expects the mark.
    for (const auto& [instruction, kind, marked] :
         {std::tuple{L"ЦДИ-436/р", 2, true}, std::tuple{L"ЦДИ-436/р", 0, false}, std::tuple{L"ЦП-617", 2, false}}) {
        VGeometryRide ride({.instruction = instruction});
        if (kind != 0)
            ride.AddEverywhere(FakeObjectKind::Described, kind);
        EXPECT_EQ(MakeTapOverstep(RampRun(31, 1, 1), 0, ride.GeometryContext())->HasComment(L"дз", false), marked);
        EXPECT_EQ(MakeTapMismatchOverstep(RampRun(31, 1, 1), 0, ride.GeometryContext())->HasComment(L"дз", false),
                  marked);
    }
}

TEST(TapMismatchRecord, SwitchReasonWinsOverFaultyData)
{
    VGeometryRide ride;
    // The run covers 1000 to 1029 with 20 of 30 samples corrupt, and the switch at [1005, 1006]
    // lies inside it. Both exclusion causes apply, and the switch gives the reason.
    ride.track.Set(&VTrackSituation::GetMinSpeeds, VSpeeds(120, 80));
    ride.track.objects.push_back(FakeSwitch(VInterval(1005, 1006, true, true)));
    const auto m = MakeTapMismatchOverstep(RampRun(30, 1, 1, 20), 0, ride.GeometryContext());
    EXPECT_EQ(m->GetType(), 10083u);
    EXPECT_EQ(m->GetLength(), 29);
    EXPECT_TRUE(m->IsExcluded());
    EXPECT_EQ(m->GetExclusionReason(), L"Стрелка или уравнительный прибор");
    EXPECT_TRUE(m->HasComment(L"сбой", false));
    EXPECT_TRUE(m->HasComment(L"стр.", false));
    EXPECT_TRUE(m->HasComment(GetTrainCategoryName(0), false));
    // The mismatch record restricts no speed, yet its comment still names category 0.
    EXPECT_FALSE(m->RestrictsSpeed());
    EXPECT_THROW(MakeTapMismatchOverstep(VCurveCalc(TestRide()), 0, ride.GeometryContext()), std::out_of_range);
}

TEST(SummaryCurveRecord, OneMemberGivesEverything)
{
    VGeometryRide ride;
    auto member = MakeOverstep({.coord = 1200.4, .halfWidth = 10.3});
    const auto summary = MakeSummaryCurveOverstep({member}, ride.GeometryContext());
    EXPECT_EQ(summary->GetType(), 94u);
    EXPECT_EQ(summary->GetBegin(), member->GetBegin());
    EXPECT_EQ(summary->GetEnd(), member->GetEnd());
    EXPECT_EQ(summary->GetCoord(), 1200);
    EXPECT_EQ(summary->GetLength(), 21);  // 1211 - 1190, not rounded up
    EXPECT_EQ(summary->GetStartDpp(), member->GetDpp());
    EXPECT_EQ(summary->GetEndDpp(), member->GetDpp());
    EXPECT_TRUE(summary->GetRestrictedSpeeds().empty());

    // The main member: the greatest rounded coordinate, the first of equals.
    auto first = MakeOverstep({.coord = 1100, .halfWidth = 2});
    // main at 1300.2 and equal at 1299.8 both round to 1300. main comes first in the list and so
    // is chosen, which the counter 77 shows.
    auto main = MakeOverstep({.coord = 1300.2, .halfWidth = 2});
    auto equal = MakeOverstep({.coord = 1299.8, .halfWidth = 2});
    auto last = MakeOverstep({.coord = 1200, .halfWidth = 2});
    // The member is rebuilt with dpp 77 so the test can tell which member the summary took its
    // counter from.
    VOverstepData withCounter = main->GetData();
    withCounter.dpp = 77;
    main = std::make_shared<VBasicOverstep>(withCounter);
    const auto three = MakeSummaryCurveOverstep({first, main, equal, last}, ride.GeometryContext());
    EXPECT_EQ(three->GetCoord(), 1300);
    EXPECT_EQ(three->GetDpp(), 77);
    EXPECT_EQ(three->GetBegin(), 1098);
    // The end is the last listed member's end, 1200 + 2, not the farthest end among the members
    // (1302.2 for main).
    EXPECT_EQ(three->GetEnd(), 1202);
}

// The summary is filed with the kilometre of its main member's rounded
// coordinate: a post at 2000 m, the main member just before and just past.
TEST(SummaryCurveRecord, CarriesTheKilometreOfItsPlace)
{
    VGeometryRide ride;
    // Kilometre stretch 1 starts at 1000 and stretch 2 at 2000.
    ride.track.SetStretches(&VTrackSituation::GetKmDivisionIndex, std::map<double, uint64_t>{{1000, 1}, {2000, 2}});
    const struct {
        double coord;
        int64_t index;
    } cases[] = {{1999.4, 1}, {1999.5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coord);
        const auto member = MakeOverstep({.coord = c.coord, .halfWidth = 2});
        EXPECT_EQ(MakeSummaryCurveOverstep({member}, ride.GeometryContext())->GetKmDivisionIndex(), c.index);
    }
}

TEST(CurveInfoRecord, PlacedOnTheCommonStretch)
{
    ScopedOptions scoped;
    SetDetectOption(L"USE_COURSE", L"Нет");
    VGeometryRide ride;
    // The radius 600 and level 90 of the zero line are what the comment writes as R and H.
    ride.track.Set(&VTrackSituation::GetZeroLineRadius, 600.0);
    ride.track.Set(&VTrackSituation::GetZeroLineLevel, 90.0);
    const auto context = ride.GeometryContext();
    const VCurveCalc plan = RampRun(41, 1, 0, 0, 1000);  // [1000, 1040]
    // Touching in one point: at that point; apart: the middle of the plan run.
    const auto touching = MakeCurveInfoOverstep(plan, RampRun(11, 1, 0, 0, 1040), context);
    // The second run [1040, 1050] meets the plan run only at 1040, so the record sits there with
    // length 0.
    EXPECT_DOUBLE_EQ(touching->GetExactCoord(), 1040);
    EXPECT_EQ(touching->GetLength(), 0);
    // [1041, 1051] does not meet [1000, 1040], so the record falls back to 1020, the middle of the
    // plan run.
    const auto apart = MakeCurveInfoOverstep(plan, RampRun(11, 1, 0, 0, 1041), context);
    EXPECT_DOUBLE_EQ(apart->GetExactCoord(), 1020);
    // [1030, 1050] overlaps the plan run on [1030, 1040], whose middle is 1035.
    const auto overlapping = MakeCurveInfoOverstep(plan, RampRun(21, 1, 0, 0, 1030), context);
    EXPECT_DOUBLE_EQ(overlapping->GetExactCoord(), 1035);
    EXPECT_EQ(overlapping->GetType(), 95u);
    EXPECT_EQ(overlapping->GetCommentText(), L"R:600 H:90 И:0");
    // The record keeps the three numbers its comment writes.
    VCurveCalc worn = plan;
    // Only the first run's samples get wear 7, and the comment then shows И:7, so the wear is
    // taken from the first run.
    for (VCurveSample& s : worn.samples)
        s.sideWear.value = 7;
    const auto info = MakeCurveInfoOverstep(worn, RampRun(21, 1, 0, 0, 1030), context);
    EXPECT_EQ(info->GetCommentText(), L"R:600 H:90 И:7");
    // A reference dynamic_cast throws std::bad_cast if the record is not a VCurveInfoOverstep.
    const auto& record = dynamic_cast<const VCurveInfoOverstep&>(*info);
    EXPECT_EQ(record.GetRadius(), 600);
    EXPECT_EQ(record.GetCant(), 90);
    EXPECT_EQ(record.GetWear(), 7);
    // With the plan run alone the record spans the whole run: middle 1020, length 40.
    const auto alone = MakeCurveInfoOverstep(plan, context);
    EXPECT_DOUBLE_EQ(alone->GetExactCoord(), 1020);
    EXPECT_EQ(alone->GetLength(), 40);
}

}  // namespace curverecords_test
