#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/rich.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/richnormtable.h"

namespace rich_test {

using namespace testing_support;

const std::wstring kCdi = L"ЦДИ-436/р";
const std::wstring kCp = L"ЦП-617";

VOptionsSpec Spec(const std::wstring& instruction, std::vector<std::pair<std::wstring, std::wstring>> values = {})
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    spec.values = std::move(values);
    return spec;
}

// A wave from (1000, 0) to (1010, -40) whose samples between 1001 and 1009
// (within 4 m of the middle) fall evenly by `span`, the rest of the drop
// taken in the first and the last metre.
VWavePtr MiddleSpanWave(double span)
{
    std::vector<VPoint> points;
    for (double x = 999; x <= 1011; x += 0.25) {
        double y;
        if (x <= 1000)
            y = 0;
        else if (x < 1001)
            y = -15 * (x - 1000);
        else if (x <= 1009)
            y = -15 - span * (x - 1001) / 8;
        else if (x < 1010)
            y = -15 - span - (25 - span) * (x - 1009);
        else
            y = -40;
        points.emplace_back(x, y);
    }
    return std::make_shared<VWave>(VPoint(1000, 0), VPoint(1010, -40), points);
}

std::vector<VOverstepPtr> Check(VWaveRide& ride, const VWavePtr& wave, int32_t side = -1)
{
    VCheckRich check(side, ride.Context());
    check.Put(wave);
    return TakeAll(check);
}

TEST(RichCheck, WhichWavesAreGraded)
{
    VWaveRide ride;
    // Flat at the middle under "ЦДИ-436/р": a span of 2.9 is, 3.0 is not.
    EXPECT_TRUE(Check(ride, MiddleSpanWave(2.9)).empty());
    ASSERT_EQ(Check(ride, MiddleSpanWave(3.0)).size(), 1u);
    VWaveRide cp(Spec(kCp));
    EXPECT_EQ(Check(cp, MiddleSpanWave(2.9)).size(), 1u);

    // Two break points of the plan line in the range: ignored; one: graded.
    ride.waves.planBreakPoints = {1002, 1008};
    EXPECT_TRUE(Check(ride, MiddleSpanWave(3.0)).empty());
    ride.waves.planBreakPoints = {1002};
    EXPECT_EQ(Check(ride, MiddleSpanWave(3.0)).size(), 1u);
    ride.waves.planBreakPoints.clear();

    // Extremes 20.4 m apart: rounded length 20, full length 41, graded under
    // "ЦДИ-436/р" only (at 150 km/h, which has norms up to 60 m); 30.6 m
    // apart: ignored.
    ride.SetSpeeds(VSpeeds(150, 80));
    cp.SetSpeeds(VSpeeds(150, 80));
    const VWavePtr long20 = MakeDipWave(1000, 1020.4, 60, 999, 1021.4);
    const auto graded = Check(ride, long20);
    ASSERT_EQ(graded.size(), 1u);
    EXPECT_EQ(graded.front()->GetLength(), 41);
    EXPECT_TRUE(Check(cp, long20).empty());
    EXPECT_TRUE(Check(ride, MakeDipWave(1000, 1030.6, 90, 999, 1031.6)).empty());
}

TEST(RichCheck, LongWavesSplitIntoTheirEnds)
{
    // Under "ЦДИ-436/р" a wave of 21 to 30 m with its extremes inside its
    // samples is graded as its two 20 m ends (full length 40), marked "*";
    // with the extremes outside it is graded whole (full length 50).
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(150, 80));
    const auto split = Check(ride, MakeDipWave(1000, 1025, 60, 999, 1026));
    ASSERT_EQ(split.size(), 1u);
    EXPECT_TRUE(split.front()->HasComment(L"*", false));
    EXPECT_EQ(split.front()->GetLength(), 40);
    const auto whole = Check(ride, MakeDipWave(1000, 1025, 60, 1001, 1024));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_FALSE(whole.front()->HasComment(L"*", false));
    EXPECT_EQ(whole.front()->GetLength(), 50);

    // Two break points of the plan line in the whole wave, one in each end:
    // ignored; one: its ends graded.
    ride.waves.planBreakPoints = {1001, 1024};
    EXPECT_TRUE(Check(ride, MakeDipWave(1000, 1025, 60, 999, 1026)).empty());
    ride.waves.planBreakPoints = {1001};
    EXPECT_EQ(Check(ride, MakeDipWave(1000, 1025, 60, 999, 1026)).size(), 1u);
    // 31 m: ignored.
    ride.waves.planBreakPoints.clear();
    EXPECT_TRUE(Check(ride, MakeDipWave(1000, 1031, 60, 999, 1032)).empty());
}

// A track that counts the alignment records asked whether they lie in a
// plan curve; with firstInCurve the first one does, every later one lies on
// a straight.
class CountingPlanCurve : public FakeRideSituation {
public:
    CountingPlanCurve(const FakeRideSituation& track, bool firstInCurve)
        : FakeRideSituation(track), firstInCurve_(firstInCurve)
    {
    }
    bool IsInPlanCurve(double) const override { return asked_++ == 0 && firstInCurve_; }
    int Asked() const { return asked_; }

private:
    bool firstInCurve_;
    mutable int asked_ = 0;
};

std::vector<VOverstepPtr> CheckOn(VWaveRide& ride, const FakeRideSituation& track, const VWavePtr& wave)
{
    VWaveContext context = ride.Context();
    context.situation = &track;
    VCheckRich check(-1, context);
    check.Put(wave);
    return TakeAll(check);
}

TEST(RichCheck, ARejectedDegreeIsGradedLower)
{
    // Under "ЦП-617" at 140/80 the palette makes a wave of 33 mm over a full
    // length of 10 m 28 at degree 4 and 23 at degree 3, each within its row.
    // On a bridge either restricts speed, so off the curve side either is
    // kept unless it lies in a plan curve.
    VWaveRide cp(Spec(kCp));
    cp.SetSpeeds(VSpeeds(140, 80));
    cp.AddEverywhere(FakeObjectKind::BridgeOrTunnel);
    const VWavePtr wave = MakeDipWave(1000, 1005, 33, 999, 1006);
    // Kept at degree 4, no lower degree tried.
    const CountingPlanCurve straight(cp.track, false);
    const auto kept = CheckOn(cp, straight, wave);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front()->GetDegree(), 4);
    EXPECT_EQ(kept.front()->GetValue(), 28);
    EXPECT_EQ(straight.Asked(), 1);

    // The degree-4 record rejected: the same wave is graded again at degree 3.
    const CountingPlanCurve curveFirst(cp.track, true);
    const auto lower = CheckOn(cp, curveFirst, wave);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower.front()->GetDegree(), 3);
    EXPECT_EQ(lower.front()->GetValue(), 23);
    EXPECT_EQ(curveFirst.Asked(), 2);
}

TEST(RichCheck, GradesDownToDegree1OnTheCurveSide)
{
    // Off the curve side a deviation that restricts nothing is dropped; on
    // it, the lowest degree is kept too.
    VWaveRide ride;
    ride.track.Set(&VTrackSituation::GetCurveSide, -1, -1e12);
    const VWaveContext context = ride.Context();
    const VSpeeds speeds(120, 80);
    const VRichCorrectionTable table(false);
    double depth = 0;
    for (int u = 1; u < 100 && depth == 0; ++u)
        if (VRichCondition(context, 1, speeds).Check(table.Correct(1, speeds, u, 10), 10))
            depth = u;
    ASSERT_GT(depth, 0);
    const auto out = Check(ride, MakeDipWave(1000, 1005, depth, 999, 1006));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetDegree(), 1);
}

TEST(RichCheck, TypeBySideOfTheCurve)
{
    VWaveRide ride;
    const auto off = Check(ride, MiddleSpanWave(3.0), -1);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off.front()->GetType(), 14u);
    EXPECT_EQ(off.front()->GetKind(), VOverstepKind::VRichOverstep);
    ride.track.Set(&VTrackSituation::GetCurveSide, -1, -1e12);
    const auto on = Check(ride, MiddleSpanWave(3.0), -1);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on.front()->GetType(), 13u);
}

TEST(RichCorrector, TableFactorByLength)
{
    EXPECT_DOUBLE_EQ(VRichCorrectionTable::GetFactor(9), (0.7692307692307692 + 0.7874015748031495) / 2);
    EXPECT_DOUBLE_EQ(VRichCorrectionTable::GetFactor(-9), VRichCorrectionTable::GetFactor(9));
    EXPECT_DOUBLE_EQ(VRichCorrectionTable::GetFactor(3), 0.7692307692307692);
    EXPECT_DOUBLE_EQ(VRichCorrectionTable::GetFactor(8), 0.7692307692307692);
    EXPECT_DOUBLE_EQ(VRichCorrectionTable::GetFactor(20), 1.3333333333333333);
    EXPECT_DOUBLE_EQ(VRichCorrectionTable::GetFactor(17.5), (1.0638297872340425 + 1.3333333333333333) / 2);
    EXPECT_DOUBLE_EQ(VRichCorrectionTable::GetFactor(61), 1.4285714285714286);
    EXPECT_DOUBLE_EQ(VRichCorrectionTable::GetFactor(1e300), 1.4285714285714286);
    EXPECT_TRUE(std::isnan(VRichCorrectionTable::GetFactor(NAN)));
    EXPECT_EQ(VRichCorrectionTable(false).Correct(2, VSpeeds(120, 80), 40, 20), 53);

    // Rounding of the default corrector: 20.9 counts as 20 towards the
    // smaller deviation, else as 21.
    EXPECT_EQ(VRichCorrectorDefault(true).Correct(2, VSpeeds(), 20.9, 10), 20);
    EXPECT_EQ(VRichCorrectorDefault(false).Correct(2, VSpeeds(), 20.9, 10), 21);
    EXPECT_EQ(VRichCorrectorDefault(false).Correct(2, VSpeeds(), 20.4, 10), 20);
}

TEST(RichCorrector, PaletteScalesByTheLowerCurve)
{
    VWaveRide cp(Spec(kCp));
    const VRichPalet palet(MakeRichPaletRows(), cp.options, false);
    ASSERT_EQ(palet.GetRows().size(), 15u);
    const VSpeeds speeds(120, 80);
    // Band 61-120, degree 2: lower curve a2, 15.6 up to 10 m, 13.7 at 15 m.
    const double bound10 = FindRichNorm(*cp.options, 2, speeds, 10).begin;
    EXPECT_EQ(palet.Correct(2, speeds, 20, 10), std::floor(bound10 / 15.6 * 20 + 0.5));
    const double bound15 = FindRichNorm(*cp.options, 2, speeds, 15).begin;
    EXPECT_EQ(palet.Correct(2, speeds, 20, 15), std::floor(bound15 / 13.7 * 20 + 0.5));
    // Band edges: 121 takes the row of 121-250 (a1 = 15.6 at 10 m too, b1
    // differs at degree 3).
    const VSpeeds fast(121, 80);
    const double bound3 = FindRichNorm(*cp.options, 3, fast, 10).begin;
    EXPECT_EQ(palet.Correct(3, fast, 20, 10), std::floor(bound3 / 21.4 * 20 + 0.5));
    const VSpeeds slower(120, 80);
    const double bound3s = FindRichNorm(*cp.options, 3, slower, 10).begin;
    EXPECT_EQ(palet.Correct(3, slower, 20, 10), std::floor(bound3s / 29.0 * 20 + 0.5));

    // No row (degree 1, above 250 km/h, no speeds) or a length outside the
    // curves: the rounded value, never a division by 0.
    EXPECT_EQ(palet.Correct(1, speeds, 20.6, 10), 21);
    EXPECT_EQ(palet.Correct(2, VSpeeds(251, 80), 20.6, 10), 21);
    EXPECT_EQ(palet.Correct(2, VSpeeds(), 20.6, 10), 21);
    EXPECT_EQ(palet.Correct(2, speeds, 20.6, 41), 21);
    EXPECT_EQ(palet.Correct(2, speeds, 20.6, 0), 21);
}

TEST(RichCorrector, ChoiceByInstructionAndTuning)
{
    VWaveRide cdi;
    EXPECT_NE(dynamic_cast<const VRichCorrectionTable*>(MakeRichCorrector(cdi.Context()).get()), nullptr);
    VWaveRide cp(Spec(kCp));
    EXPECT_NE(dynamic_cast<const VRichPalet*>(MakeRichCorrector(cp.Context()).get()), nullptr);
    cp.waveTuning.symmetricRich = true;
    EXPECT_NE(dynamic_cast<const VRichCorrectorDefault*>(MakeRichCorrector(cp.Context()).get()), nullptr);
}

// ------------------------------------------------------------------ records

std::shared_ptr<VRichOverstep> MakeRich(VWaveRide& ride, double value, int64_t degree, double length = 20,
                                        int32_t side = -1)
{
    const VWavePtr wave = MakeDipWave(1000, 1000 + length / 2, value, 999, 1001 + length / 2);
    return MakeRichOverstep(*wave, value, length, side, degree, ride.Context());
}

TEST(RichOverstep, SwitchesUnderOtherInstructions)
{
    // A switch of the other side in the extent: 92 whatever the option.
    VWaveRide inExtent;
    inExtent.track.objects.push_back(FakeSwitch(VInterval(1004, 1006, true, true), 1));
    const auto rstInExtent = MakeRich(inExtent, 30, 2);
    EXPECT_EQ(rstInExtent->GetType(), 92u);
    EXPECT_TRUE(rstInExtent->GetSwitches().inExtent);
    EXPECT_TRUE(rstInExtent->GetSwitches().inExtentUncorrected);
    EXPECT_FALSE(rstInExtent->GetSwitches().bySide);
    EXPECT_FALSE(rstInExtent->GetSwitches().bySideUncorrected);

    // A switch found by side: 92 with ENABLE_RST_BOTH_SIDES_DETECTION "Да",
    // else excluded with the mark "стр.".
    VWaveRide both(Spec(kCdi, {{L"ENABLE_RST_BOTH_SIDES_DETECTION", L"Да"}}));
    both.track.objects.push_back(FakeSwitch(VInterval(1004, 1006, true, true), -1));
    const auto rst = MakeRich(both, 30, 2);
    EXPECT_EQ(rst->GetType(), 92u);
    EXPECT_FALSE(rst->IsExcluded());
    VWaveRide one;
    one.track.objects.push_back(FakeSwitch(VInterval(1004, 1006, true, true), -1));
    const auto excluded = MakeRich(one, 30, 2);
    EXPECT_EQ(excluded->GetType(), 14u);
    EXPECT_TRUE(excluded->IsExcluded());
    EXPECT_EQ(excluded->GetExclusionReason(), L"Стрелка или уравнительный прибор");
    EXPECT_TRUE(excluded->HasComment(L"стр.", false));
    EXPECT_TRUE(excluded->GetSwitches().bySide);
    EXPECT_TRUE(excluded->GetSwitches().bySideUncorrected);
    EXPECT_FALSE(excluded->GetSwitches().inExtent);

    // Each companion flag says whether a switch found needed no measured
    // correction of its place.
    VWaveRide corrected;
    FakeObject measured = FakeSwitch(VInterval(1004, 1006, true, true), -1);
    measured.corrected = true;
    corrected.track.objects.push_back(measured);
    measured.side = 1;
    corrected.track.objects.push_back(measured);
    const VRichSwitchFlags measuredFlags = MakeRich(corrected, 30, 2)->GetSwitches();
    EXPECT_TRUE(measuredFlags.bySide);
    EXPECT_FALSE(measuredFlags.bySideUncorrected);
    EXPECT_TRUE(measuredFlags.inExtent);
    EXPECT_FALSE(measuredFlags.inExtentUncorrected);

    // Under "ЦП-617" no switch is looked for by side or in the extent.
    VWaveRide cp(Spec(kCp));
    cp.track.objects = corrected.track.objects;
    cp.track.objects.push_back(FakeSwitch(VInterval(1004, 1006, true, true), 1));
    const VRichSwitchFlags none = MakeRich(cp, 30, 2)->GetSwitches();
    EXPECT_FALSE(none.bySide || none.bySideUncorrected || none.inExtent || none.inExtentUncorrected);

    // A switch point within 10 m of the extent [1000, 1010]: the same.
    VWaveRide point;
    point.waves.switchPoints = {{1020, -1}};
    EXPECT_TRUE(MakeRich(point, 30, 2)->IsExcluded());
    point.waves.switchPoints = {{1020.5, -1}};
    EXPECT_FALSE(MakeRich(point, 30, 2)->IsExcluded());
    point.waves.switchPoints = {{990, -1}};
    EXPECT_TRUE(MakeRich(point, 30, 2)->IsExcluded());
    point.waves.switchPoints = {{989.5, -1}};
    EXPECT_FALSE(MakeRich(point, 30, 2)->IsExcluded());

    // A bridge marks and restricts only what is no switch deviation.
    VWaveRide bridge;
    bridge.AddEverywhere(FakeObjectKind::BridgeOrTunnel);
    const auto onBridge = MakeRich(bridge, 30, 2);
    EXPECT_TRUE(onBridge->HasComment(L"м", false));
    EXPECT_NE(onBridge->GetFlags() & kOnBridgeBit, 0u);
    bridge.track.objects.push_back(FakeSwitch(VInterval(1004, 1006, true, true), 1));
    const auto rstOnBridge = MakeRich(bridge, 30, 2);
    EXPECT_FALSE(rstOnBridge->HasComment(L"м", false));
    EXPECT_EQ(rstOnBridge->GetFlags() & kOnBridgeBit, 0u);
}

TEST(RichOverstep, WeldedRailInSummer)
{
    // "t+": May to August, to September on road "51"; degree 3 and above.
    struct Case {
        uint32_t rideTime;  // mid-month, local time
        std::wstring road;
        int64_t degree;
        bool mark;
    };
    const uint32_t may15 = 1715774400;        // 2024-05-15
    const uint32_t august15 = 1723723200;     // 2024-08-15
    const uint32_t september15 = 1726401600;  // 2024-09-15
    const uint32_t april15 = 1713182400;      // 2024-04-15
    const uint32_t october15 = 1728993600;    // 2024-10-15
    const Case cases[] = {
        {may15, L"17", 3, true},        {august15, L"17", 3, true}, {september15, L"17", 3, false},
        {september15, L"51", 3, true},  {april15, L"51", 3, false}, {may15, L"17", 1, false},
        {october15, L"51", 3, false},
    };
    for (const Case& c : cases) {
        VWaveRide ride;
        ride.track.Set(&VTrackSituation::GetRideTime, c.rideTime);
        ride.track.Set(&VTrackSituation::GetRoadCodeText, c.road);
        ride.waves.weldedRail = {{VInterval(995, 1001, true, true), -1}};
        SCOPED_TRACE(testing::Message() << c.rideTime << " " << c.degree);
        EXPECT_EQ(MakeRich(ride, 30, c.degree)->HasComment(L"t+", false), c.mark);
    }
    // Under "ЦП-617": "656-ЦЗ" caps the restriction at 60 with ENABLE_TPLUS.
    VWaveRide cp(Spec(kCp, {{L"ENABLE_TPLUS", L"Да"}}));
    cp.waves.weldedRail = {{VInterval(995, 1001, true, true), -1}};
    const auto capped = MakeRich(cp, 30, 3, 14);
    EXPECT_TRUE(capped->HasComment(L"656-ЦЗ", false));
    EXPECT_FALSE(capped->GetRestrictedSpeeds().GetMaxSpeed() > 60);
    EXPECT_FALSE(MakeRich(cp, 30, 3, 16)->HasComment(L"656-ЦЗ", false));
}

// A value near the limit of degree 2 at 120/80 by the band of the short
// alignments and not by that of the long ones, or the other way round (0
// when there is none).
double SplitsThePairs(const VCloseToLimitRecord& row)
{
    for (int v = 1; v < 100; ++v)
        if (row.ShortRich.Contains(v) != row.Rich.Contains(v))
            return v;
    return 0;
}

TEST(RichOverstep, NearLimitOfDegree2ByLength)
{
    VWaveRide ride;
    const VCloseToLimitRecord* row = FindCloseToLimitRecord(VSpeeds(120, 80));
    ASSERT_NE(row, nullptr);
    const double v = SplitsThePairs(*row);
    ASSERT_GT(v, 0);
    // 20 m takes the pair of the short alignments, 21 m the other.
    EXPECT_EQ(MakeRich(ride, v, 2, 20)->IsCloseToUpper(), row->ShortRich.Contains(v));
    EXPECT_EQ(MakeRich(ride, v, 2, 21)->IsCloseToUpper(), row->Rich.Contains(v));
    // Only degree 2 is near the limit by the table.
    const double length = row->ShortRich.Contains(v) ? 20 : 21;
    EXPECT_TRUE(MakeRich(ride, v, 2, length)->IsCloseToUpper());
    EXPECT_FALSE(MakeRich(ride, v, 1, length)->IsCloseToUpper());
    EXPECT_FALSE(MakeRich(ride, v, 3, length)->IsCloseToUpper());

    // On welded rail in May: "t+" from degree 3, at degree 2 only near the
    // limit.
    ride.track.Set(&VTrackSituation::GetRideTime, 1715774400u);  // 2024-05-15
    ride.waves.weldedRail = {{VInterval(995, 1001, true, true), -1}};
    const double other = length == 20 ? 21 : 20;
    EXPECT_TRUE(MakeRich(ride, v, 2, length)->HasComment(L"t+", false));
    EXPECT_FALSE(MakeRich(ride, v, 2, other)->HasComment(L"t+", false));
    EXPECT_TRUE(MakeRich(ride, v, 3, other)->HasComment(L"t+", false));
}

TEST(RichOverstep, ObjectKindMark)
{
    VWaveRide ride;
    EXPECT_FALSE(MakeRich(ride, 30, 2)->HasComment(L"дз", false));
    ride.AddEverywhere(FakeObjectKind::Described, 1);
    EXPECT_TRUE(MakeRich(ride, 30, 2)->HasComment(L"дз", false));
}

TEST(RichOverstep, SwitchOrExpansionDeviceUnderCp617)
{
    VWaveRide cp(Spec(kCp));
    cp.waves.expansionDevices = {1025};
    const auto near = MakeRich(cp, 30, 2);
    EXPECT_TRUE(near->IsExcluded());
    EXPECT_TRUE(near->HasComment(L"стр.", false));
    cp.waves.expansionDevices = {1026};
    EXPECT_FALSE(MakeRich(cp, 30, 2)->IsExcluded());
}

TEST(RichDetector, FindsAnSTurnOfTheRail)
{
    VWaveRide ride;
    VFrameStream stream({.startCoord = 1000, .frameStep = 0.25});
    stream.Slot(&VMvImportedParameter::richLeft, Sum({Trend(0.001), STurn(1100, 10, 20)}));
    VRichOverstepDetector detector(-1, ride.Context());
    for (const auto& frame : stream.Frames(1200))
        detector.Put(frame);
    const auto found = DrainAfterFinish(detector);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front()->GetKind(), VOverstepKind::VRichOverstep);
    EXPECT_EQ(found.front()->GetLength(), 20);
    EXPECT_EQ(found.front()->GetSide(), -1);
}

}  // namespace rich_test
