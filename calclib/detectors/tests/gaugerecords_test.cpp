/*
 * Checks the functions that turn a run of gauge points into an overstep record, and what those
 * records carry: degree, rounded value, extent, middle coordinate, restricted speeds, marks and
 * exclusion reasons, under the three instructions. Each test builds a VGaugeRide, sets
 * track-situation values or adds objects, takes its VGaugeContext and passes a GaugeRun or VExcess
 * to a Make...Overstep function, then reads the record back. A second path goes through
 * VDetectorConditionMakers built from the ride, which recalculates records and answers condition
 * queries. The express tests also drive coordinate correction through VCoordCorrectionAccess,
 * whose mutex must be free afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/gaugeconditions.h"
#include "calclib/detectors/gaugerecords.h"
#include "calclib/detectors/testing/gaugetesting.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/options/detectoptions.h"

namespace gaugerecords_test {

using namespace testing_support;

// kOther is an instruction that is neither of the two named ones; tests use it wherever the
// behaviour of "other instructions" is checked.
const std::wstring kCdi = L"ЦДИ-436/р";
const std::wstring kCp = L"ЦП-617";
const std::wstring kOther = L"ЦП-515";
// The exclusion reason the tests expect both at a switch and near an expansion device.
const std::wstring kSwitchReason = L"Стрелка или уравнительный прибор";

// Wraps a point deque into the VExcess form taken by the run-off, transition, difference and
// express makers, moving the deque in.
VExcess Excess(std::deque<VPoint> points)
{
    return VExcess(std::move(points));
}

// The makers of the ride's modes, with no wave role.
VDetectorConditionMakers Makers(VGaugeRide& ride)
{
    // The wave context keeps the address of ride.track, so each test keeps the ride alive beside
    // the makers it gets from here.
    VWaveContext wave;
    wave.ride = MakeTestRideContext(ride.track, ride.spec);
    wave.options = wave.ride.detectOptions;
    wave.situation = &ride.track;
    return VDetectorConditionMakers(wave);
}

// The fields checked here come out the same under both named instructions.
TEST(WidenRecord, FieldsOfTheRunAndTheDegreeFourRestriction)
{
    for (const std::wstring& instruction : {kCdi, kCp}) {
        VGaugeRide ride(instruction);
        // GaugeRun(1000, 1005, ...) gives 21 points 0.25 m apart; index 10 is the middle point at
        // 1002.5.
        std::deque<VPoint> run = GaugeRun(1000, 1005, 1550);
        // The counter at index 3 is a decoy: the record must take its dpp from the middle point
        // (11) and its end dpp from the last (19).
        run[3].counter = 7;
        run[10].counter = 11;
        run[10].latitude = 0.5;
        run.back().counter = 19;
        // One point slightly below the rest sets the minimum 1549.6, while the value stays the
        // rounded maximum 1550.
        run[12].value = 1549.6;
        const auto r = MakeWidenOverstep(run, 4, ride.Context());
        EXPECT_EQ(r->GetType(), 1u);
        EXPECT_EQ(r->GetDegree(), 4);
        EXPECT_EQ(r->GetValue(), 1550);
        EXPECT_EQ(r->GetLength(), 5);
        EXPECT_EQ(r->GetData().begin, 1000);
        EXPECT_EQ(r->GetData().end, 1005);
        EXPECT_EQ(r->GetExactCoord(), 1002.5);
        EXPECT_EQ(r->GetDpp(), 11);
        EXPECT_EQ(r->GetLatitude(), 0.5);
        EXPECT_EQ(r->GetEndDpp(), 19);
        EXPECT_EQ(r->GetMinValue(), 1549.6);
        EXPECT_EQ(r->GetNorm(), 1520);
        EXPECT_EQ(r->GetBaseWidth(), 1520);
        EXPECT_EQ(r->GetRun().size(), 21u);
        // 30 mm is degree 4 at every speed: the search ends at 0/0.
        EXPECT_EQ(r->GetRestrictedSpeeds().GetSpeed(0), VSpeed(0));
        EXPECT_EQ(r->GetRestrictedSpeeds().GetSpeed(1), VSpeed(0));
        EXPECT_TRUE(r->RestrictsSpeed());
        // The record keeps the track speeds as they were, apart from the restricted ones.
        EXPECT_EQ(r->GetPrkSpeeds(), VSpeeds(120, 80));
        EXPECT_FALSE(r->IsExcluded());
    }
    // A single point: extent 1.
    VGaugeRide ride;
    // A single point still gives extent 1 for widenings and narrowings; the run-off record gives 0
    // in the same case.
    EXPECT_EQ(MakeWidenOverstep(GaugeRun(1000, 1000, 1539), 3, ride.Context())->GetLength(), 1);
    EXPECT_EQ(MakeNarrowOverstep(GaugeRun(1000, 1000, 1511), 4, ride.Context())->GetLength(), 1);
}

TEST(WidenRecord, StepDownStopsWhereTheWideningIsNoLongerDegreeFour)
{
    // 24 mm over 1520: degree 4 at 120 km/h ((22, top]) but not at 100 km/h
    // (61 to 100: degree 4 above 24).
    VGaugeRide ride;
    // The step-down lowers the passenger speed until 24 mm is no longer degree 4; the result must
    // lie strictly between 60 and 120.
    const auto r = MakeWidenOverstep(GaugeRun(1000, 1004, 1544), 4, ride.Context());
    EXPECT_LT(r->GetRestrictedSpeeds().GetSpeed(0).GetValue(), 120);
    EXPECT_GT(r->GetRestrictedSpeeds().GetSpeed(0).GetValue(), 60);
    const VGaugeContext c = ride.Context();
    // Re-checking 1544 at the restricted speeds (no curve, no wear norm) must no longer give
    // degree 4, which shows the search stopped at the first such speed.
    EXPECT_FALSE(VWidenCondition(c, 4, r->GetRestrictedSpeeds(), 1520, 1520, 50000, 0).Check(1544, 4));
}

TEST(WidenRecord, SwitchAboveFifteenFortySix)
{
    struct Case {
        double gauge;
        bool capped;
    };
    // At a switch, 1547 (above 1546) gets the mark and a speed of 0; 1546 keeps 120. Under kOther
    // the switch does not exclude either record.
    for (const Case& k : {Case{1547, true}, Case{1546, false}}) {
        VGaugeRide ride(kOther);
        ride.track.objects.push_back(FakeSwitch(VInterval(990, 1010, true, true)));
        const auto r = MakeWidenOverstep(GaugeRun(1000, 1003, k.gauge), 3, ride.Context());
        EXPECT_EQ(r->HasComment(L"ШК>1546", false), k.capped) << k.gauge;
        EXPECT_EQ(r->GetRestrictedSpeeds().GetMaxSpeed(), k.capped ? VSpeed(0) : VSpeed(120)) << k.gauge;
        EXPECT_FALSE(r->IsExcluded());
    }
    // Under "ЦП-617" a switch also excludes the record, "стр.".
    VGaugeRide cp(kCp);
    cp.track.objects.push_back(FakeSwitch(VInterval(990, 1010, true, true)));
    const auto r = MakeWidenOverstep(GaugeRun(1000, 1003, 1546), 3, cp.Context());
    EXPECT_TRUE(r->HasComment(L"стр.", false));
    EXPECT_EQ(r->GetExclusionReason(), kSwitchReason);
}

TEST(WidenRecord, DegreeZeroIsDoubtfulAndExcluded)
{
    // In a 600 m curve with wear norm 4, a degree-0 record is close to unsafe, marked, excluded
    // with that reason, and carries penalty 0.
    VGaugeRide ride;
    ride.track.Set(&VTrackSituation::GetCurveRadius, 600);
    ride.track.Set(&VTrackSituation::GetWearNorm, 4);
    const auto r = MakeWidenOverstep(GaugeRun(1000, 1004, 1541), 0, ride.Context());
    EXPECT_TRUE(r->IsCloseToUnsafe());
    EXPECT_TRUE(r->HasComment(L"?", false));
    EXPECT_EQ(r->GetExclusionReason(), L"Близкое к предельному");
    EXPECT_EQ(r->GetWearNorm(), 4);
    EXPECT_EQ(r->GetPenalty(), 0);
    // Up to 1200 m the wear norm is allowed for, above not.
    ride.track.Set(&VTrackSituation::GetCurveRadius, 1200);
    EXPECT_EQ(MakeWidenOverstep(GaugeRun(1000, 1004, 1541), 0, ride.Context())->GetWearNorm(), 4);
    ride.track.Set(&VTrackSituation::GetCurveRadius, 1201);
    EXPECT_EQ(MakeWidenOverstep(GaugeRun(1000, 1004, 1541), 0, ride.Context())->GetWearNorm(), 0);
    // "ЦП-617" sets the doubtful flag by its own test (degree 4 above 16 mm):
    // 1535 is no widening one millimetre short of degree 4, 1536 is.
    VGaugeRide cp(kCp);
    // Even when not close to unsafe, the record at 1535 is still marked "?" and excluded.
    const auto c = MakeWidenOverstep(GaugeRun(1000, 1004, 1535), 0, cp.Context());
    EXPECT_FALSE(c->IsCloseToUnsafe());
    EXPECT_TRUE(c->HasComment(L"?", false));
    EXPECT_TRUE(c->IsExcluded());
    EXPECT_TRUE(MakeWidenOverstep(GaugeRun(1000, 1004, 1536), 0, cp.Context())->IsCloseToUnsafe());
}

TEST(WidenRecord, Cp617NearLimitAndDoubtful)
{
    // 120/80 on 1520 under "ЦП-617": degree 2 (8, 14], 3 (14, 16], 4 above.
    VGaugeRide ride(kCp);
    const VGaugeContext c = ride.Context();
    struct Case {
        double gauge;
        int64_t degree;
        bool near;
        bool doubtful;
    };
    // Degree 2: near above ceil((3 * 14 + 8) / 4 - 0.5) = 12 mm. Degree 3:
    // near when one more millimetre is degree 4; the same test is doubtful.
    const Case cases[] = {{1533, 2, true, false}, {1532, 2, false, false}, {1536, 3, true, true},
                          {1535, 3, false, false}, {1540, 4, false, false}};
    // Degree 2: 1533 is 13 mm, above 12, so near; 1532 is 12 mm, so not. Degree 3: 1536 is 16 mm,
    // and one more gives 17, above 16, so near and doubtful; 1535 plus one is 16, not above. A
    // degree-4 record has no higher degree to be near.
    for (const Case& k : cases) {
        const auto r = MakeWidenOverstep(GaugeRun(1000, 1004, k.gauge), k.degree, c);
        EXPECT_EQ(r->IsCloseToUpper(), k.near) << k.gauge;
        EXPECT_EQ(r->IsCloseToUnsafe(), k.doubtful) << k.gauge;
    }
    // Other instructions set neither.
    VGaugeRide cdi;
    // Under "ЦДИ-436/р" even a value one millimetre from degree 4 sets neither flag.
    const auto r = MakeWidenOverstep(GaugeRun(1000, 1004, 1536), 1, cdi.Context());
    EXPECT_FALSE(r->IsCloseToUpper());
    EXPECT_FALSE(r->IsCloseToUnsafe());
}

TEST(GaugeRecords, MiddlePointExtentAndTemporarySpeeds)
{
    VGaugeRide ride;
    // Temporary speeds are copied into the records unchanged, including the transition record
    // below.
    ride.track.Set(&VTrackSituation::GetTempSpeeds, VSpeeds(60, 60));
    // Points at 1000 to 1003: 1001 and 1002 lie equally near the middle, the
    // earlier is taken.
    const auto r = MakeWidenOverstep(GaugeRun(1000, 1003, 1537, 1), 2, ride.Context());
    EXPECT_EQ(r->GetExactCoord(), 1001);
    EXPECT_EQ(r->GetTempSpeeds(), VSpeeds(60, 60));
    // The extent rounds halves up: 4.496 m is 4, 4.5 m is 5.
    std::deque<VPoint> run{VPoint(1000, 1537), VPoint(1004.496, 1537)};
    EXPECT_EQ(MakeWidenOverstep(run, 2, ride.Context())->GetLength(), 4);
    run.back().coord = 1004.5;
    // The narrowing maker rounds the extent the same way as the widening one.
    EXPECT_EQ(MakeNarrowOverstep(run, 2, ride.Context())->GetLength(), 5);
    EXPECT_EQ(MakeTransitionWidthOverstep(Excess(GaugeRun(1000, 1006, 1.2)), ride.Context())->GetTempSpeeds(),
              VSpeeds(60, 60));
}

TEST(GaugeRecords, MarksOfThePlace)
{
    struct Case {
        std::wstring instruction;
        bool sleepers;
        std::wstring narrowMarks;
        std::wstring widenMarks;
    };
    // The sleeper mark is added only to narrowings, and its text depends on the instruction. "дз"
    // from the kind-3 object appears under "ЦДИ-436/р" only. The expansion device at 1012 is 10 m
    // past the run end at 1002, so it is marked.
    const Case cases[] = {
        {kCdi, true, L"ур.пр. дз ЖБ96", L"ур.пр. дз"},
        {kCp, true, L"ур.пр. ЖБ2005", L"ур.пр."},
        {kCdi, false, L"ур.пр. дз", L"ур.пр. дз"},
    };
    for (const Case& k : cases) {
        VGaugeRide ride(k.instruction);
        ride.track.Set(&VTrackSituation::IsGauge1520OnSpala, k.sleepers);
        ride.Add(FakeObjectKind::ExpansionDevice, 1012, 1013);
        ride.Add(FakeObjectKind::Described, 900, 1100, 3);
        const VGaugeContext c = ride.Context();
        EXPECT_EQ(MakeNarrowOverstep(GaugeRun(1000, 1002, 1513), 2, c)->GetCommentText(), k.narrowMarks);
        EXPECT_EQ(MakeWidenOverstep(GaugeRun(1000, 1002, 1537), 2, c)->GetCommentText(), k.widenMarks);
        // The record's sleeper flag follows the track's IsGauge1520OnSpala.
        EXPECT_EQ(MakeNarrowOverstep(GaugeRun(1000, 1002, 1513), 2, c)->IsGauge1520OnSleepers(), k.sleepers);
    }
    // Object kind 1 is an object too.
    VGaugeRide kind1(kOther);
    // Under kOther, a described object of kind 1 marks both widenings and narrowings.
    kind1.Add(FakeObjectKind::Described, 900, 1100, 1);
    EXPECT_TRUE(MakeWidenOverstep(GaugeRun(1000, 1002, 1537), 2, kind1.Context())->HasComment(L"дз", false));
    EXPECT_TRUE(MakeNarrowOverstep(GaugeRun(1000, 1002, 1513), 2, kind1.Context())->HasComment(L"дз", false));
    // Under "ЦП-617" a narrowing at a switch is excluded, "стр.".
    VGaugeRide cpSwitch(kCp);
    cpSwitch.track.objects.push_back(FakeSwitch(VInterval(990, 1010, true, true)));
    const auto atSwitch = MakeNarrowOverstep(GaugeRun(1000, 1002, 1513), 2, cpSwitch.Context());
    EXPECT_TRUE(atSwitch->HasComment(L"стр.", false));
    EXPECT_EQ(atSwitch->GetExclusionReason(), kSwitchReason);
    // The expansion device 10 m away still counts, 11 m away not.
    VGaugeRide ride;
    // The device at 1013 is 10 m from a run ending at 1003, which still counts, and 11 m from one
    // ending at 1002, which does not.
    ride.Add(FakeObjectKind::ExpansionDevice, 1013, 1013);
    EXPECT_TRUE(MakeWidenOverstep(GaugeRun(1000, 1003, 1537), 2, ride.Context())->HasComment(L"ур.пр.", false));
    EXPECT_FALSE(MakeWidenOverstep(GaugeRun(1000, 1002, 1537), 2, ride.Context())->HasComment(L"ур.пр.", false));
}

TEST(NarrowRecord, ValueRestrictionAndNearLimit)
{
    VGaugeRide ride;
    std::deque<VPoint> run = GaugeRun(1000, 1004, 1512);
    run[5].value = 1510.6;
    // The value is the narrowest point rounded: 1510.6 gives 1511.
    const auto r = MakeNarrowOverstep(run, 4, ride.Context());
    EXPECT_EQ(r->GetType(), 2u);
    EXPECT_EQ(r->GetValue(), 1511);
    EXPECT_EQ(r->GetNorm(), 1520);
    // 9 mm is degree 4 at every speed: the search ends at 0.
    EXPECT_EQ(r->GetRestrictedSpeeds().GetMaxSpeed(), VSpeed(0));
    // With roundToLess, 1510.6 still gives 1511, but 1511.2 gives 1512, one millimetre less
    // narrowing than ordinary rounding would give.
    ride.tuning.roundToLess = true;
    EXPECT_EQ(MakeNarrowOverstep(run, 4, ride.Context())->GetValue(), 1511);
    run[5].value = 1511.2;
    EXPECT_EQ(MakeNarrowOverstep(run, 3, ride.Context())->GetValue(), 1512);
    // "ЦП-617", 1520: degree 3 (6, 8], degree 4 above 8: 1512 is one
    // millimetre short of degree 4; degree 2 (4, 6] is near above 5.
    VGaugeRide cp(kCp);
    const VGaugeContext c = cp.Context();
    // 1512 is 8 mm, and one more (9) is degree 4, so near; 1513 plus one is only 8. For degree 2,
    // 1514 is 6 mm, above 5, so near; 1515 is 5 mm, so not.
    EXPECT_TRUE(MakeNarrowOverstep(GaugeRun(1000, 1004, 1512), 3, c)->IsCloseToUpper());
    EXPECT_FALSE(MakeNarrowOverstep(GaugeRun(1000, 1004, 1513), 3, c)->IsCloseToUpper());
    EXPECT_TRUE(MakeNarrowOverstep(GaugeRun(1000, 1004, 1514), 2, c)->IsCloseToUpper());
    EXPECT_FALSE(MakeNarrowOverstep(GaugeRun(1000, 1004, 1515), 2, c)->IsCloseToUpper());
}

TEST(GaugeRecords, CountsAndCountTexts)
{
    struct Case {
        std::wstring instruction;
        bool widen;
        double length;
        int64_t degree;
        int64_t count;
        std::wstring text;
    };
    // Under "ЦДИ-436/р" the counts match extent / 4 with halves up: 10 m gives 3 and 9 m gives 2.
    // 1 m of degree 2 gives 0, but 1 m of degree 4 gives 1. At 0 the widening's text is empty
    // while the narrowing's is "0".
    const Case cases[] = {
        {kCdi, true, 10, 2, 3, L"3"},  {kCdi, true, 9, 2, 2, L"2"},  {kCdi, true, 1, 2, 0, L""},
        {kCdi, true, 1, 4, 1, L"1"},   {kCp, false, 9, 2, 3, L"3"},  {kCdi, false, 9, 2, 2, L"2"},
        {kCp, false, 10, 3, 3, L"3"},  {kCdi, false, 10, 3, 3, L"3"}, {kCdi, false, 1, 2, 0, L"0"},
    };
    for (const Case& k : cases) {
        VGaugeRide ride(k.instruction);
        const VGaugeContext c = ride.Context();
        const VOverstepPtr r = k.widen ? VOverstepPtr(MakeWidenOverstep(GaugeRun(1000, 1000 + k.length, 1537), k.degree, c))
                                       : VOverstepPtr(MakeNarrowOverstep(GaugeRun(1000, 1000 + k.length, 1513), k.degree, c));
        EXPECT_EQ(r->GetAmount(), k.count) << k.length;
        EXPECT_EQ(r->GetExtraText(), k.text) << k.length;
    }
}

TEST(GaugeRecords, W10Count)
{
    VGaugeRide cp(kCp);
    const VGaugeContext c = cp.Context();
    const VSpeeds speeds(120, 80);
    // Degree 3 is (14, 16] on 1520 under "ЦП-617": the points from 1002 to
    // 1007.25 are beyond degree 2 -> ceil(ceil(5.25) / 4) = 2.
    std::deque<VPoint> run = GaugeRun(1000, 1010, 1530);
    for (VPoint& p : run)
        if (p.coord >= 1002 && p.coord <= 1007.25)
            p.value = 1535;
    // The record is of degree 2, yet its W10 count comes from the degree-3 points inside it,
    // retested at the given speeds.
    const auto widen = MakeWidenOverstep(run, 2, c);
    EXPECT_EQ(GetW10Count(*widen, speeds, c), 2u);
    // With no point beyond degree 2 there are no pieces.
    EXPECT_EQ(GetW10Count(*MakeWidenOverstep(GaugeRun(1000, 1010, 1530), 2, c), speeds, c), 0u);
    EXPECT_EQ(GetW10Count(*MakeWidenOverstep(GaugeRun(1000, 1010, 1545), 4, c), speeds, c), 1u);
    // Narrowing, degree 3 (6, 8]: one point -> span 0 -> 0 pieces.
    std::deque<VPoint> narrow = GaugeRun(1000, 1010, 1515);
    narrow[4].value = 1512;
    EXPECT_EQ(GetW10Count(*MakeNarrowOverstep(narrow, 2, c), speeds, c), 0u);
    narrow[9].value = 1512;
    EXPECT_EQ(GetW10Count(*MakeNarrowOverstep(narrow, 2, c), speeds, c), 1u);
    // Spans of 5 and of 8 m: 2 pieces each.
    for (double last : {1004.75, 1007.75}) {
        std::deque<VPoint> span = GaugeRun(1000, 1010, 1530);
        for (VPoint& p : span)
            if (p.coord >= 1000 && p.coord <= last)
                p.value = 1535;
        EXPECT_EQ(GetW10Count(*MakeWidenOverstep(span, 2, c), speeds, c), 2u) << last;
    }
    // Other instructions: the extent / 4, rounded.
    VGaugeRide cdi;
    // 12 m / 4 is 3; 10 m / 4 is 2.5, which rounds half up to 3.
    EXPECT_EQ(GetW10Count(*MakeWidenOverstep(GaugeRun(1000, 1012, 1530), 2, cdi.Context()), speeds, cdi.Context()),
              3u);
    EXPECT_EQ(GetW10Count(*MakeWidenOverstep(GaugeRun(1000, 1010, 1530), 2, cdi.Context()), speeds, cdi.Context()),
              3u);
}

TEST(GaugeRecords, JoinedRunComputedAgainKeepsMarks)
{
    VGaugeRide ride;
    const VGaugeContext c = ride.Context();
    // The comment added before the recalculation must survive it.
    auto r = MakeWidenOverstep(GaugeRun(1000, 1004, 1537), 2, c);
    r->AddComment(L"отметка");
    // Appending 1006–1010 leaves a 2 m gap, which is still counted in the extent from 1000 to
    // 1010. The value becomes the larger gauge, 1538.
    r->AppendRun(GaugeRun(1006, 1010, 1538));
    CalculateWidenOverstep(*r, c, ride.track);
    EXPECT_EQ(r->GetValue(), 1538);
    EXPECT_EQ(r->GetLength(), 10);
    EXPECT_TRUE(r->HasComment(L"отметка", false));
    // The same through the process-wide makers.
    const VDetectorConditionMakers makers = Makers(ride);
    // CalculateGauge picks the narrowing calculation from the record's own type and judges it on
    // the ride's track.
    auto n = std::make_shared<VNarrowOverstep>(2, GaugeRun(1000, 1004, 1513));
    makers.CalculateGauge(*n, ride.track);
    EXPECT_EQ(n->GetValue(), 1513);
    EXPECT_EQ(n->GetLength(), 4);
    // A record without points (read back from a file) stays as it is.
    VWidenOverstep empty;
    makers.CalculateGauge(empty, ride.track);
    EXPECT_EQ(empty.GetValue(), 0);
    // The sleeper flag passed to the constructor (true) is not overwritten for a record with no
    // points.
    VNarrowOverstep emptyNarrow(VOverstepData{}, true);
    makers.CalculateGauge(emptyNarrow, ride.track);
    EXPECT_TRUE(emptyNarrow.IsGauge1520OnSleepers());
}

TEST(GaugeRecords, MakersAnswerTheGaugeConditions)
{
    VGaugeRide ride;
    const VDetectorConditionMakers makers = Makers(ride);
    const VSpeeds speeds(120, 80);
    // The wear norm counts in a curve of at most 1200 m, as in detection.
    EXPECT_FALSE(makers.MakeWidenCondition(3, speeds, 1200, 1520, 4, false)->Check(1540, 1));
    EXPECT_TRUE(makers.MakeWidenCondition(3, speeds, 1201, 1520, 4, false)->Check(1540, 1));
    // The degree-4 narrowing threshold is above 8 mm: 1511 passes, 1512 does not.
    EXPECT_TRUE(makers.MakeNarrowCondition(4, speeds, 50000, 1520, false)->Check(1511, 1));
    EXPECT_FALSE(makers.MakeNarrowCondition(4, speeds, 50000, 1520, false)->Check(1512, 1));
    const auto widen = MakeWidenOverstep(GaugeRun(1000, 1010, 1537), 2, ride.Context());
    // Same count as GetAmount gives for a 10 m degree-2 widening under this instruction.
    EXPECT_EQ(makers.CountHighDegreeUnits(*widen, speeds), 3);
}

TEST(GaugeRecords, KilometreGroupRetestsANarrowingOnItsSleepers)
{
    // At 150 km/h the narrowing of degree 3 begins above 7 mm on wooden
    // sleepers and above 8 mm on the concrete ones that keep 1520 mm: 8 mm
    // counts in the W10 group only on wood. The count of a member that
    // passes is its extent of 8 m / 4.
    struct Case {
        bool sleepers;
        double gauge;
        double count;
    };
    // 1513 is 7 mm and fails both tests. 1512 is 8 mm: above 7 on wood, not above 8 on concrete.
    // 1511 (9 mm) passes on concrete.
    const Case cases[] = {{false, 1513, 0}, {false, 1512, 2}, {true, 1512, 0}, {true, 1511, 2}};
    for (const Case& k : cases) {
        VGaugeRide ride(kCdi);
        ride.track.Set(&VTrackSituation::IsGauge1520OnSpala, k.sleepers);
        const VDetectorConditionMakers makers = Makers(ride);
        VOverstepData group;
        // The group's 150/80 speeds set the band used for the retest, and the makers pointer lets
        // the group redo the narrowing check with the track's sleeper flag.
        group.restrictedSpeeds = VSpeeds(150, 80);
        group.makers = &makers;
        const VW10Overstep w10(group, {MakeNarrowOverstep(GaugeRun(1000, 1008, k.gauge), 3, ride.Context())});
        EXPECT_EQ(w10.CountHighDegrees(ride.track), k.count) << k.sleepers << " " << k.gauge;
    }
}

// ------------------------------------------------------- run-off records

TEST(OtvodWidthRecord, ValueExtentAndRestrictionSteps)
{
    std::deque<VPoint> run = GaugeRun(1000, 1004, 3.2);
    // The value is the largest absolute slope rounded to hundredths: -3.456 gives 3.46, above the
    // 3.2 of the other points.
    run[2].value = -3.456;
    {
        VGaugeRide ride(kOther);
        const auto r = MakeOtvodWidthOverstep(Excess(run), ride.Context());
        EXPECT_EQ(r->GetType(), 3u);
        EXPECT_DOUBLE_EQ(r->GetValue(), 3.46);
        EXPECT_EQ(r->GetLength(), 4);
        EXPECT_EQ(r->GetKind(), VOverstepKind::VOtvodWidthOverstep);
        // 3.46 breaks 3.0 at 101 to 120 km/h, not 3.5 at 81 to 100.
        EXPECT_EQ(r->GetRestrictedSpeeds().GetMaxSpeed(), VSpeed(100));
        EXPECT_FALSE(r->HasComment(L"?", false));
    }
    // Hundredths, halves up.
    VGaugeRide other5(kOther);
    // Hundredths, rounded halves up: 3.4551 gives 3.46 and 3.45496 gives 3.45.
    EXPECT_DOUBLE_EQ(MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1004, 3.4551)), other5.Context())->GetValue(), 3.46);
    EXPECT_DOUBLE_EQ(MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1004, 3.45496)), other5.Context())->GetValue(), 3.45);
    // One point: extent 0, under "ЦДИ-436/р" 2.
    VGaugeRide other(kOther);
    EXPECT_EQ(MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1000, 10)), other.Context())->GetLength(), 0);
    VGaugeRide cdi;
    // Under "ЦДИ-436/р" the run-off extent differs: one point gives 2, and a 3.5 m run gives 5.
    EXPECT_EQ(MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1000, 10)), cdi.Context())->GetLength(), 2);
    EXPECT_EQ(MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1003.5, 10)), cdi.Context())->GetLength(), 5);
}

TEST(OtvodWidthRecord, FloorOfTheStepDownByInstructionAndClass)
{
    struct Case {
        std::wstring instruction;
        int32_t wayClass;
        int32_t top;
    };
    // 10 mm/m breaks every band: the speeds fall by 5 km/h (120, 115, ...)
    // down to the floor.
    const Case cases[] = {{kCp, 0, 25}, {kCdi, 3, 0}, {kCdi, 4, 25}, {kOther, 5, 0}};
    for (const Case& k : cases) {
        VGaugeRide ride(k.instruction);
        // From 121 km/h the steps pass the floor: 26 is above 25 and falls
        // to 21, 1 is above 0 and falls to 0.
        {
            VGaugeRide odd(k.instruction);
            odd.track.Set(&VTrackSituation::GetWayClass, k.wayClass);
            odd.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(121, 81));
            const auto r = MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1004, 10)), odd.Context());
            EXPECT_EQ(r->GetRestrictedSpeeds().GetSpeed(0), VSpeed(k.top == 25 ? 21 : 0)) << k.wayClass;
        }
        // From 120 the 5 km/h steps land exactly on 25 or go down to 0, so both categories end at
        // the floor.
        ride.track.Set(&VTrackSituation::GetWayClass, k.wayClass);
        const auto r = MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1004, 10)), ride.Context());
        EXPECT_EQ(r->GetRestrictedSpeeds().GetSpeed(0), VSpeed(k.top)) << k.wayClass;
        EXPECT_EQ(r->GetRestrictedSpeeds().GetSpeed(1), VSpeed(k.top)) << k.wayClass;
        // Only classes 4 and 5 get a class mark; class 3 never does.
        EXPECT_EQ(r->HasComment(L"класс 5", false), k.wayClass == 5);
        EXPECT_EQ(r->HasComment(L"класс 4", false), k.wayClass == 4);
        EXPECT_FALSE(r->HasComment(L"класс 3", false));
    }
}

TEST(OtvodWidthRecord, SwitchExpansionAndCloseToLimit)
{
    VGaugeRide ride(kCp);
    ride.track.objects.push_back(FakeSwitch(VInterval(1003, 1020, true, true)));
    // The switch overlaps the run's end at 1004, so the record is excluded with no "?" and no
    // restriction, though 10 mm/m breaks every band.
    const auto atSwitch = MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1004, 10)), ride.Context());
    EXPECT_TRUE(atSwitch->HasComment(L"стр.", false));
    EXPECT_EQ(atSwitch->GetExclusionReason(), kSwitchReason);
    EXPECT_FALSE(atSwitch->HasComment(L"?", false));
    EXPECT_FALSE(atSwitch->RestrictsSpeed());

    VGaugeRide expansion(kCdi);
    expansion.Add(FakeObjectKind::ExpansionDevice, 1014, 1014);
    expansion.Add(FakeObjectKind::Described, 900, 1100, 2);
    // The device at 1014 is 10 m past the run's end, so it marks and excludes the record. The
    // kind-2 object adds "дз".
    const auto near = MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1004, 10)), expansion.Context());
    EXPECT_TRUE(near->HasComment(L"ур.пр.", false));
    EXPECT_TRUE(near->HasComment(L"дз", false));
    EXPECT_EQ(near->GetExclusionReason(), kSwitchReason);
    EXPECT_FALSE(near->HasComment(L"?", false));
    // "дз" only under "ЦДИ-436/р".
    VGaugeRide cpKind(kCp);
    cpKind.Add(FakeObjectKind::Described, 900, 1100, 1);
    EXPECT_FALSE(MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1004, 10)), cpKind.Context())->HasComment(L"дз", false));
    EXPECT_FALSE(near->RestrictsSpeed());

    // Needing no restriction and not excluded: close to the limit.
    VGaugeRide plain(kCdi);
    // 2.7 mm/m under "ЦДИ-436/р" needs no restriction, yet it is marked close to the limit and
    // stays shown.
    const auto mild = MakeOtvodWidthOverstep(Excess(GaugeRun(1000, 1004, 2.7)), plain.Context());
    EXPECT_FALSE(mild->RestrictsSpeed());
    EXPECT_TRUE(mild->IsCloseToUnsafe());
    EXPECT_TRUE(mild->HasComment(L"?", false));
    EXPECT_EQ(mild->GetExclusionReason(), L"Близкое к предельному");
    EXPECT_TRUE(mild->IsShown());
}

TEST(TransitionAndDiffRecords, Fields)
{
    VGaugeRide ride;
    ride.Add(FakeObjectKind::Described, 900, 1100, 1);
    std::deque<VPoint> run = GaugeRun(1000, 1007.5, 1.2);
    // The point at -1.46 is the largest absolute value; rounded to tenths it gives 1.5.
    run[4].value = -1.46;
    const auto t = MakeTransitionWidthOverstep(Excess(run), ride.Context());
    EXPECT_EQ(t->GetType(), 93u);
    EXPECT_DOUBLE_EQ(t->GetValue(), 1.5);
    // This 7.5 m run gives extent 7.
    EXPECT_EQ(t->GetLength(), 7);
    EXPECT_TRUE(t->HasComment(L"дз", false));
    EXPECT_FALSE(t->RestrictsSpeed());
    VGaugeRide cp(kCp);
    // Under "ЦП-617" a switch inside the run excludes it, and the kind-1 object adds no "дз".
    cp.track.objects.push_back(FakeSwitch(VInterval(1005, 1006, true, true)));
    cp.Add(FakeObjectKind::Described, 900, 1100, 1);
    const auto ts = MakeTransitionWidthOverstep(Excess(run), cp.Context());
    EXPECT_FALSE(ts->HasComment(L"дз", false));
    EXPECT_TRUE(ts->HasComment(L"стр.", false));
    EXPECT_EQ(ts->GetExclusionReason(), kSwitchReason);
    VGaugeRide device;
    // The device at 1015 is 7.5 m from the run's end at 1007.5, so it marks and excludes the
    // record.
    device.Add(FakeObjectKind::ExpansionDevice, 1015, 1015);
    const auto te = MakeTransitionWidthOverstep(Excess(run), device.Context());
    EXPECT_TRUE(te->HasComment(L"ур.пр.", false));
    EXPECT_EQ(te->GetExclusionReason(), kSwitchReason);
    // Tenths, halves up.
    EXPECT_DOUBLE_EQ(MakeTransitionWidthOverstep(Excess(GaugeRun(1000, 1006, 1.4496)), ride.Context())->GetValue(), 1.4);
    EXPECT_DOUBLE_EQ(MakeTransitionWidthOverstep(Excess(GaugeRun(1000, 1006, 1.4501)), ride.Context())->GetValue(), 1.5);

    std::deque<VPoint> diff = GaugeRun(1000, 1006.5, 6);
    // The point at index 10 (1002.5) has the largest difference. The expected exact coordinate is
    // that point's, not the middle of the run.
    diff[10].value = 7.5;
    const auto d = MakeDiffWidthOverstep(Excess(diff), ride.Context());
    EXPECT_EQ(d->GetType(), 83u);
    EXPECT_EQ(d->GetExactCoord(), 1002.5);
    // 7.5 rounds half up to 8; 7.496 gives 7. The 6.5 m run gives extent 7.
    EXPECT_EQ(d->GetValue(), 8);
    EXPECT_EQ(MakeDiffWidthOverstep(Excess(GaugeRun(1000, 1006, 7.496)), ride.Context())->GetValue(), 7);
    EXPECT_EQ(d->GetLength(), 7);
    EXPECT_EQ(d->GetKind(), VOverstepKind::VDiffWidthOverstep);
    EXPECT_TRUE(d->GetCommentText().empty());
    // The move direction is copied from the track.
    EXPECT_EQ(d->GetMoveDirection(), ride.track.GetMoveDirection());
}

// ------------------------------------------------------- express records

TEST(ExpressRecords, CoordinatesBeforeAndAfterABinding)
{
    VGaugeRide ride;
    std::deque<VPoint> run = GaugeRun(3000, 3004, 1549.4);
    run[6].value = 1551.5;
    VGaugeContext c = ride.Context();
    // An empty correction access leaves the coordinates raw and adds the imprecise-coordinate
    // mark.
    c.ride.correction = VCoordCorrectionAccess{};
    auto r = MakeWidenExpress(Excess(run), c);
    EXPECT_EQ(r->GetKind(), VOverstepKind::VWidenExpress);
    EXPECT_TRUE(r->HasComment(L"неточная координата", false));
    EXPECT_EQ(r->GetData().begin, 3000);
    // 1551.5 rounds half up to 1552. Express records have degree 0 and a speed of 0 in all three
    // categories.
    EXPECT_EQ(r->GetValue(), 1552);
    EXPECT_EQ(r->GetLength(), 4);
    EXPECT_EQ(r->GetDegree(), 0);
    EXPECT_EQ(r->GetRestrictedSpeeds(), VSpeeds(VSpeed(0), VSpeed(0), VSpeed(0)));

    // A kilometre post measured 7 m late.
    VCoordCorrection correction;
    std::mutex mutex;
    {
        VMarkerList passport;
        // Passport kilometre posts every 1000 m, from km 1 to km 5.
        for (int km = 1; km <= 5; ++km)
            passport.markers.push_back(VMarker(-1, km * 1000.0, km, MARKER_KM, 0, 0, VTime::Zero(), L"паспорт"));
        correction.Init({passport}, 18, 30);
        VDetectOptions options;
        options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
        options.GetOption(L"NO_ALL_MARKERS").SetValue(L"Да");
        // The measured post for km 3 at 3007 is 7 m after the passport's 3000; this is what
        // creates the binding.
        correction.BindMarkers(VMarker(-1, 3007.0, 3, MARKER_KM, 0, 0, VTime::Zero(), L"измерения"), options);
        ASSERT_TRUE(correction.HasBindings());
    }
    // The access holds pointers, so correction and mutex must outlive every record made through
    // it.
    c.ride.correction = VCoordCorrectionAccess{&correction, &mutex};
    // Without a binding yet the record is the same.
    VCoordCorrection none;
    // A correction without bindings still leaves the record marked imprecise.
    c.ride.correction.correction = &none;
    EXPECT_TRUE(MakeNarrowExpress(Excess(GaugeRun(3000, 3004, 1509.6)), c)->HasComment(L"неточная координата", false));
    c.ride.correction.correction = &correction;
    std::deque<VPoint> narrow = GaugeRun(3000, 3004, 1509.6);
    narrow[3].value = 1508.5;
    r = MakeNarrowExpress(Excess(narrow), c);
    EXPECT_FALSE(r->HasComment(L"неточная координата", false));
    // With the binding, both ends are passed through Correct and differ from the raw 3000.
    EXPECT_EQ(r->GetData().begin, correction.Correct(3000));
    EXPECT_EQ(r->GetData().end, correction.Correct(3004));
    EXPECT_NE(r->GetData().begin, 3000);
    // 1508.5 rounds to 1509, and the exact coordinate is the middle point, 3002.
    EXPECT_EQ(r->GetValue(), 1509);
    EXPECT_EQ(r->GetType(), 2u);
    EXPECT_EQ(r->GetExactCoord(), 3002);
    EXPECT_EQ(r->GetRestrictedSpeeds(), VSpeeds(VSpeed(0), VSpeed(0), VSpeed(0)));
    EXPECT_TRUE(r->RestrictsSpeed());
    // The lock is free again.
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
}

}  // namespace gaugerecords_test
