#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/detectors/waveconditions.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/jointpitnormtable.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/speedlimittable.h"

namespace pit_test {

using namespace testing_support;

const std::wstring kCdi = L"ЦДИ-436/р";
const std::wstring kCp = L"ЦП-617";

VOptionsSpec Spec(const std::wstring& instruction)
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    return spec;
}

// The degree the check gives a wave, -1 when it gives nothing.
int64_t GradeOf(VCheckPit& check, const VWavePtr& wave)
{
    check.Put(wave);
    const auto out = TakeAll(check);
    if (out.empty())
        return -1;
    EXPECT_EQ(out.size(), 1u);
    return out.front()->GetDegree();
}

TEST(PitCheck, GradesFromTheMostSevereDegreeDown)
{
    struct Case {
        std::wstring instruction;
        double depth;
        int64_t degree;
    };
    const Case cases[] = {
        {kCdi, 27, 4}, {kCdi, 22, 3}, {kCdi, 14, 2}, {kCdi, 11, 1}, {kCp, 11, 2},
    };
    for (const Case& c : cases) {
        VWaveRide ride(Spec(c.instruction));
        VCheckPit check(-1, ride.Context());
        SCOPED_TRACE(testing::Message() << c.depth);
        check.Put(MakeDipWave(1000, 1003, c.depth, 999, 1004));
        const auto out = TakeAll(check);
        ASSERT_EQ(out.size(), 1u);
        const auto& pit = *out.front();
        EXPECT_EQ(pit.GetDegree(), c.degree);
        EXPECT_EQ(pit.GetType(), 5u);
        EXPECT_EQ(pit.GetValue(), c.depth);
        EXPECT_EQ(pit.GetLength(), 3);
        EXPECT_EQ(pit.GetKind(), VOverstepKind::VPitOverstep);
    }
    VWaveRide ride;
    VCheckPit right(1, ride.Context());
    right.Put(MakeDipWave(1000, 1003, 27, 999, 1004));
    EXPECT_EQ(TakeAll(right).front()->GetType(), 6u);
}

TEST(PitCheck, LengthRulesSplitOrIgnoreLongWaves)
{
    // 7 m with its extremes inside the samples: two 6 m ends under
    // "ЦДИ-436/р", the worse with "*"; ignored under "ЦП-617".
    VWaveRide ride;
    VCheckPit check(-1, ride.Context());
    check.Put(MakeDipWave(1000, 1007, 27, 999, 1008));
    auto out = TakeAll(check);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out.front()->HasComment(L"*", false));
    EXPECT_EQ(out.front()->GetLength(), 6);

    // The same wave with the extremes outside its samples: tested whole, no
    // row for 7 m.
    check.Put(MakeDipWave(1000, 1007, 27, 1001, 1006));
    EXPECT_TRUE(TakeAll(check).empty());
    // 11 m: ignored.
    check.Put(MakeDipWave(1000, 1011, 40, 999, 1012));
    EXPECT_TRUE(TakeAll(check).empty());
    // 10 m inside: split.
    check.Put(MakeDipWave(1000, 1010, 40, 999, 1011));
    EXPECT_EQ(TakeAll(check).size(), 1u);

    VWaveRide cp(Spec(kCp));
    VCheckPit cpCheck(-1, cp.Context());
    EXPECT_EQ(GradeOf(cpCheck, MakeDipWave(1000, 1007, 27, 999, 1008)), -1);
    EXPECT_NE(GradeOf(cpCheck, MakeDipWave(1000, 1006, 27, 999, 1007)), -1);
}

// A 7 m wave from (1000, 0) to (1007, -27) with samples from 999 to 1008
// whose whole drop lies in its first metre (steepAtStart) or in its last.
VWavePtr SteepWave(bool steepAtStart, double firstValue = 0)
{
    std::vector<VPoint> points;
    for (double x = 999; x <= 1008; x += 0.25) {
        const double drop = steepAtStart ? std::clamp(x - 1000, 0.0, 1.0) : std::clamp(x - 1006, 0.0, 1.0);
        points.emplace_back(x, x <= 1000 ? firstValue : -27 * drop);
    }
    return std::make_shared<VWave>(VPoint(1000, firstValue), VPoint(1007, -27), points);
}

TEST(PitCheck, SplitWaveTestsBothEnds)
{
    // Only one end of each wave holds the drop: the first end (1000 to the
    // sample at 1006) of the one, the second end (the sample at 1001 to
    // 1007) of the other.
    VWaveRide ride;
    VCheckPit check(-1, ride.Context());
    check.Put(SteepWave(true));
    auto head = TakeAll(check);
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head.front()->GetData().begin, 1000);
    EXPECT_EQ(head.front()->GetData().end, 1006);
    EXPECT_EQ(head.front()->GetValue(), 27);
    EXPECT_TRUE(head.front()->HasComment(L"*", false));
    check.Put(SteepWave(false));
    auto tail = TakeAll(check);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail.front()->GetData().begin, 1001);
    EXPECT_EQ(tail.front()->GetData().end, 1007);

    // A wave whose first extreme is no finite number gives nothing, though
    // its second end alone would be a pit.
    check.Put(SteepWave(false, std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(TakeAll(check).empty());
}

// An 8 m wave between two extremes at 0 whose samples lie at 0 but for a
// notch of the given depth at 1006: its first end (1000 to the sample at
// 1006) has the depth as its value, its second end nothing.
VWavePtr NotchedWave(double depth)
{
    std::vector<VPoint> points;
    for (double x = 999; x <= 1009; x += 0.25)
        points.emplace_back(x, std::fabs(x - 1006) < 0.2 ? -depth : 0.0);
    return std::make_shared<VWave>(VPoint(1000, 0), VPoint(1008, 0), points);
}

TEST(PitCheck, SplitEndsOfAFlatWaveWithADeepSample)
{
    // The wave's own amplitude is 0, yet its first end is graded by the
    // notch; at 250 km/h degree 1 holds 8 alone, the least value of any
    // pit band, just reached by 7.5 rounded.
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(250, VSpeed()));
    VCheckPit check(-1, ride.Context());
    struct Case {
        double depth;
        int64_t degree;
    };
    for (const Case& c : {Case{7.4, -1}, Case{7.5, 1}, Case{8, 1}, Case{9, 2}, Case{20, 4}})
        EXPECT_EQ(GradeOf(check, NotchedWave(c.depth)), c.degree) << c.depth;
}

TEST(PitCheck, CorruptPointOrNoSpeedsGiveNothing)
{
    VWaveRide ride;
    VCheckPit check(-1, ride.Context());
    EXPECT_EQ(GradeOf(check, MakeDipWaveWithCorrupt(1000, 1003, 27, 1001.5)), -1);
    EXPECT_EQ(GradeOf(check, MakeDipWave(1000, 1003, 27, 999, 1004)), 4);
    ride.SetSpeeds(VSpeeds());
    VCheckPit noSpeeds(-1, ride.Context());
    EXPECT_EQ(GradeOf(noSpeeds, MakeDipWave(1000, 1003, 27, 999, 1004)), -1);
}

TEST(PitCondition, BoundsAndRounding)
{
    VWaveRide ride;
    const VSpeeds speeds(120, 80);
    {
        const VWaveContext context = ride.Context();
        // 20.9 rounds to 21 and 20.4 to 20.
        const VInterval& row3 = FindPitNorm(*ride.options, 3, speeds, 3);
        ASSERT_TRUE(row3.end > row3.begin);
        const double top = row3.endClosed ? row3.end : row3.end - 1;
        EXPECT_TRUE(VPitCondition(context, 3, speeds).Check(top, 3));
        EXPECT_FALSE(VPitCondition(context, 3, speeds).Check(top + 1, 3));
        EXPECT_TRUE(VPitCondition(context, 3, speeds).Check(top + 0.4, 3));
        EXPECT_FALSE(VPitCondition(context, 3, speeds).Check(top + 0.5, 3));
        // The extent is rounded and at least 1; NaN is no pit.
        EXPECT_TRUE(VPitCondition(context, 3, speeds).Check(top, 0));
        EXPECT_FALSE(VPitCondition(context, 3, speeds).Check(NAN, 3));
        EXPECT_FALSE(VPitCondition(context, 3, speeds).Check(top, 6.5));
    }
    ride.tuning.roundToLess = true;
    const VWaveContext context = ride.Context();
    const VInterval& row3 = FindPitNorm(*ride.options, 3, speeds, 3);
    const double top = row3.endClosed ? row3.end : row3.end - 1;
    EXPECT_TRUE(VPitCondition(context, 3, speeds).Check(top + 0.9, 3));

    EXPECT_TRUE(VPitConditionTestRun().Check(30.5, 0));
    EXPECT_FALSE(VPitConditionTestRun().Check(30.49, 0));
}

// ------------------------------------------------------------------ records

std::shared_ptr<VPitOverstep> MakePit(VWaveRide& ride, double value, int64_t degree, double length = 3,
                                      int32_t side = -1)
{
    const VWavePtr wave = MakeDipWave(1000, 1000 + length, value, 999, 1001 + length);
    return MakePitOverstep(*wave, value, length, side, degree, ride.Context());
}

TEST(PitOverstep, Degree4RestrictionUnderBothInstructions)
{
    for (const std::wstring& instruction : {kCdi, kCp}) {
        VWaveRide ride(Spec(instruction));
        const auto pit = MakePit(ride, 27, 4);
        EXPECT_EQ(pit->GetRestrictedSpeeds().GetSpeed(0).GetValue(), 60);
        EXPECT_EQ(pit->GetRestrictedSpeeds().GetSpeed(1).GetValue(), 60);
        EXPECT_TRUE(pit->RestrictsSpeed());
    }
}

TEST(PitOverstep, FieldsFromTheWaveAndThePlace)
{
    VWaveRide ride;
    const VWavePtr wave = MakeDipWave(1003, 1000, 14, 999, 1004);
    const auto pit = MakePitOverstep(*wave, 14, 3, 1, 2, ride.Context());
    EXPECT_EQ(pit->GetData().begin, 1003);
    EXPECT_EQ(pit->GetData().end, 1000);
    EXPECT_DOUBLE_EQ(pit->GetExactCoord(), 1001.5);
    EXPECT_EQ(pit->GetMaxValue(), 14);
    EXPECT_EQ(pit->GetType(), 6u);
    EXPECT_EQ(pit->GetSide(), 1);
    EXPECT_EQ(pit->GetPrkSpeeds(), VSpeeds(120, 80));
    EXPECT_DOUBLE_EQ(pit->GetWaveSlope(), wave->GetSlope());
    EXPECT_FALSE(pit->RestrictsSpeed());
}

TEST(PitOverstep, NearLimitByNormRowAndBySpeedBand)
{
    // The row (10, 20]: 18 is above ceil(17.0), 17 is not.
    const VInterval row(10, 20, false, true);
    EXPECT_TRUE(IsNearLimitByNormRow(18, row));
    EXPECT_FALSE(IsNearLimitByNormRow(17, row));

    VWaveRide cp(Spec(kCp));
    for (double value = 1; value < 40; ++value) {
        const auto pit = MakePit(cp, value, 2);
        const VInterval& norm = FindPitNorm(*cp.options, 2, VSpeeds(120, 80), 3);
        EXPECT_EQ(pit->IsCloseToUpper(), value > std::ceil((3 * norm.end + norm.begin) / 4 - 0.5)) << value;
    }
    VWaveRide cdi;
    const VCloseToLimitRecord* band = FindCloseToLimitRecord(VSpeeds(120, 80));
    ASSERT_NE(band, nullptr);
    for (double value = 1; value < 40; ++value)
        EXPECT_EQ(MakePit(cdi, value, 2)->IsCloseToUpper(), band->Pit.Contains(value)) << value;
}

TEST(PitOverstep, InsulatedJointRaisesDegreeAndMarksDoubtful)
{
    VWaveRide ride;
    ride.AddPointObject(1004);
    // Find a value in the joint row of degree 3.
    const VInterval& joint3 = FindJointPitNorm(3, VSpeeds(120, 80));
    ASSERT_TRUE(joint3.end > joint3.begin);
    const double value = joint3.endClosed ? joint3.end : joint3.end - 1;
    const auto pit = MakePit(ride, value, 1);
    EXPECT_EQ(pit->GetDegree(), 2);
    EXPECT_TRUE(pit->HasComment(L"ис", false));
    EXPECT_TRUE(pit->HasComment(L"?", false));
    EXPECT_TRUE(pit->IsCloseToUnsafe());
    EXPECT_NE(pit->GetFlags() & kInsulatedJointBit, 0u);

    ride.waveTuning.adjustInsulatedJointPitDegree = false;
    EXPECT_EQ(MakePit(ride, value, 1)->GetDegree(), 1);

    // Away from a joint nothing of it.
    VWaveRide plain;
    const auto away = MakePit(plain, value, 1);
    EXPECT_EQ(away->GetDegree(), 1);
    EXPECT_FALSE(away->HasComment(L"ис", false));
    EXPECT_EQ(away->GetFlags() & kInsulatedJointBit, 0u);
}

TEST(PitOverstep, TestRunSection)
{
    // Other instructions: a section code of the restriction set.
    VWaveRide ride;
    ride.AddEverywhere(FakeObjectKind::Section, 9);
    const auto high = MakePit(ride, 31, 1, 6);
    EXPECT_TRUE(high->HasComment(L"о", false));
    for (const auto& [category, speed] : high->GetRestrictedSpeeds())
        EXPECT_EQ(speed.GetValue(), 0) << category;
    const auto low = MakePit(ride, 30, 1, 6);
    EXPECT_TRUE(low->HasComment(L"о", false));
    EXPECT_EQ(low->GetRestrictedSpeeds(), low->GetPrkSpeeds());

    ride.Remove(FakeObjectKind::Section);
    ride.AddEverywhere(FakeObjectKind::Section, 2);
    EXPECT_FALSE(MakePit(ride, 31, 1, 6)->HasComment(L"о", false));

    // "ЦП-617": the mark with any value; the restriction follows the lowered
    // temporary speeds only when they changed.
    VWaveRide cp(Spec(kCp));
    cp.AddEverywhere(FakeObjectKind::Section, 10);
    cp.track.Set(&VTrackSituation::GetTempSpeeds, VSpeeds(100, 70), -1e12);
    const auto cpLow = MakePit(cp, 12, 1, 3);
    EXPECT_TRUE(cpLow->HasComment(L"о", false));
    EXPECT_EQ(cpLow->GetRestrictedSpeeds(), VSpeeds(120, 80));
    const auto cpHigh = MakePit(cp, 31, 4, 3);
    EXPECT_TRUE(cpHigh->HasComment(L"о", false));
    EXPECT_EQ(cpHigh->GetRestrictedSpeeds(), VSpeeds(0, 0));
    // Class 1 is a test-run class too; no section, no mark.
    cp.Remove(FakeObjectKind::Section);
    EXPECT_FALSE(MakePit(cp, 12, 1, 3)->HasComment(L"о", false));
    cp.AddEverywhere(FakeObjectKind::Section, 9);
    EXPECT_TRUE(MakePit(cp, 12, 1, 3)->HasComment(L"о", false));
}

// "ЦП-617" on a bridge: from degree 3 the restriction steps down until
// neither the degree-3 nor the degree-4 condition holds at it; degree 2
// keeps the restriction it has off the bridge.
TEST(PitOverstep, BridgeRestrictionSearchUnderCp617)
{
    VWaveRide plain(Spec(kCp));
    VWaveRide bridge(Spec(kCp));
    bridge.AddEverywhere(FakeObjectKind::BridgeOrTunnel);
    const double length = 3;
    const VInterval degree3 = FindPitNorm(*bridge.options, 3, VSpeeds(120, 80), length);
    const double value = std::floor(degree3.begin) + 1;
    ASSERT_TRUE(VPitCondition(bridge.Context(), 3, VSpeeds(120, 80)).Check(value, length));

    const auto off = MakePit(plain, value, 3, length);
    const auto on = MakePit(bridge, value, 3, length);
    EXPECT_TRUE(on->HasComment(L"м", false));
    const VSpeeds& restricted = on->GetRestrictedSpeeds();
    EXPECT_LT(restricted.GetMaxSpeed(), off->GetRestrictedSpeeds().GetMaxSpeed());
    EXPECT_FALSE(VPitCondition(bridge.Context(), 3, restricted).Check(value, length));
    EXPECT_FALSE(VPitCondition(bridge.Context(), 4, restricted).Check(value, length));

    EXPECT_EQ(MakePit(bridge, value, 2, length)->GetRestrictedSpeeds(),
              MakePit(plain, value, 2, length)->GetRestrictedSpeeds());
}

TEST(PitOverstep, BridgeSwitchPointsAndObjectMarks)
{
    VWaveRide ride;
    ride.AddEverywhere(FakeObjectKind::BridgeOrTunnel);
    ride.AddEverywhere(FakeObjectKind::Described, 3);
    ride.waves.switchFronts = {1008};
    ride.waves.switchRears = {{996, -1}};
    const auto pit = MakePit(ride, 22, 3);
    EXPECT_TRUE(pit->HasComment(L"м", false));
    EXPECT_NE(pit->GetFlags() & kOnBridgeBit, 0u);
    EXPECT_TRUE(pit->HasComment(L"стр.р", false));
    EXPECT_TRUE(pit->HasComment(L"стр.к", false));
    EXPECT_TRUE(pit->IsSwitchFrontNear());
    EXPECT_TRUE(pit->IsSwitchRearNear());
    EXPECT_TRUE(pit->HasComment(L"дз", false));
    // The bridge limit of the value caps the restriction.
    const VSpeed limit = GetPitSpeedLimit(22);
    if (limit.IsSet()) {
        EXPECT_FALSE(pit->GetRestrictedSpeeds().GetMaxSpeed() > limit.GetValue());
    }

    // The switch parts 6 m from the rounded coordinate count, 6.5 m not, nor
    // the rear of the other side; degree 1 takes no switch mark.
    ride.Remove(FakeObjectKind::BridgeOrTunnel);
    ride.waves.switchFronts = {1008.5};
    ride.waves.switchRears = {{995.5, -1}, {1002, 1}};
    const auto far = MakePit(ride, 22, 3);
    EXPECT_FALSE(far->HasComment(L"стр.р", false));
    EXPECT_FALSE(far->HasComment(L"стр.к", false));
    EXPECT_FALSE(far->IsSwitchFrontNear());
    EXPECT_FALSE(far->IsSwitchRearNear());
    EXPECT_EQ(far->GetFlags() & kOnBridgeBit, 0u);
    // Degree 2 takes the marks, degree 1 keeps the facts but takes none.
    ride.waves.switchFronts = {1002};
    ride.waves.switchRears = {{1004, -1}};
    const auto second = MakePit(ride, 14, 2);
    EXPECT_TRUE(second->HasComment(L"стр.р", false));
    EXPECT_TRUE(second->HasComment(L"стр.к", false));
    const auto low = MakePit(ride, 11, 1);
    EXPECT_FALSE(low->HasComment(L"стр.р", false));
    EXPECT_FALSE(low->HasComment(L"стр.к", false));
    EXPECT_TRUE(low->IsSwitchFrontNear());
    EXPECT_TRUE(low->IsSwitchRearNear());

    // Under "ЦП-617" the bridge takes the mark but no type bit.
    VWaveRide cp(Spec(kCp));
    cp.AddEverywhere(FakeObjectKind::BridgeOrTunnel);
    cp.waves.switchFronts = {1002};
    cp.waves.switchRears = {{1004, -1}};
    const auto cpPit = MakePit(cp, 22, 3);
    EXPECT_TRUE(cpPit->HasComment(L"м", false));
    EXPECT_EQ(cpPit->GetFlags() & kOnBridgeBit, 0u);
    // Nor does it look for the switch points.
    EXPECT_FALSE(cpPit->IsSwitchFrontNear());
    EXPECT_FALSE(cpPit->IsSwitchRearNear());
    EXPECT_FALSE(cpPit->HasComment(L"стр.р", false));
}

TEST(PitOverstep, ObjectKindMark)
{
    VWaveRide ride;
    EXPECT_FALSE(MakePit(ride, 22, 3)->HasComment(L"дз", false));
    ride.AddEverywhere(FakeObjectKind::Described, 1);
    EXPECT_TRUE(MakePit(ride, 22, 3)->HasComment(L"дз", false));
}

TEST(PitOverstep, Degree0IsKeptButNeverShown)
{
    VWaveRide ride;
    const auto pit = MakePit(ride, 5, 0);
    EXPECT_EQ(pit->GetDegree(), 0);
    EXPECT_FALSE(pit->IsShown());
    EXPECT_FALSE(pit->IsShownSecondary());
    EXPECT_TRUE(MakePit(ride, 14, 2)->IsShown());
}

// ---------------------------------------------------------------- detector

struct DetectorRun {
    std::vector<VOverstepPtr> during;  // what left during the data
    std::vector<VOverstepPtr> atFinish;
};

DetectorRun RunPits(VWaveRide& ride, VFrameStream& stream, std::size_t count, int32_t side = -1)
{
    VPitOverstepDetector detector(side, ride.Context());
    DetectorRun run;
    for (const auto& frame : stream.Frames(count)) {
        detector.Put(frame);
        for (auto& o : TakeReady(detector))
            run.during.push_back(o);
    }
    run.atFinish = DrainAfterFinish(detector);
    return run;
}

VFrameStream PitStream(std::vector<VShape> pits, VFloatSlotMember slot = &VMvImportedParameter::pitLeft)
{
    VFrameStream stream({.startCoord = 1000, .frameStep = 0.25});
    pits.push_back(Trend(0.001));
    stream.Slot(slot, Sum(pits));
    return stream;
}

TEST(PitDetector, FindsADipOfTheRail)
{
    VWaveRide ride;
    auto stream = PitStream({Dip(1100, 3, 27)});
    const auto run = RunPits(ride, stream, 1200);
    EXPECT_TRUE(run.during.empty());
    ASSERT_EQ(run.atFinish.size(), 1u);
    const auto& pit = *run.atFinish.front();
    EXPECT_EQ(pit.GetDegree(), 4);
    EXPECT_EQ(pit.GetType(), 5u);
    EXPECT_EQ(pit.GetValue(), 27);
    EXPECT_EQ(pit.GetLength(), 3);
    EXPECT_NEAR(pit.GetExactCoord(), 1101.5, 0.25);

    // The right detector does not read the left rail.
    EXPECT_TRUE(RunPits(ride, stream, 1200, 1).atFinish.empty());
}

TEST(PitDetector, SwitchedOffCorruptOrSideTrackGivesNothing)
{
    VOptionsSpec off;
    off.values = {{L"USE_PIT_LEFT", L"Нет"}};
    VWaveRide switchedOff(off);
    auto stream = PitStream({Dip(1100, 3, 27)});
    EXPECT_TRUE(RunPits(switchedOff, stream, 1200).atFinish.empty());

    VWaveRide ride;
    auto corrupt = PitStream({Dip(1100, 3, 27)});
    corrupt.Corrupt(&VMvImportedParameter::pitLeft, [](double x) { return std::fabs(x - 1102) < 0.1; });
    EXPECT_TRUE(RunPits(ride, corrupt, 1200).atFinish.empty());

    auto side = PitStream({Dip(1100, 3, 27)});
    side.Tweak([](std::size_t, VMvParameter& frame) {
        if (std::fabs(frame.correctedAbsCoord - 1102) < 0.1)
            frame.sideway = true;
    });
    EXPECT_TRUE(RunPits(ride, side, 1200).atFinish.empty());
}

TEST(PitDetector, NeighboursBecomeOneAndLeaveLater)
{
    VWaveRide ride;
    // Two pits 2 m apart (at 1103 and 1105): one record, the worse.
    auto pair = PitStream({Dip(1100, 2, 14), Dip(1104, 2, 27)});
    auto run = RunPits(ride, pair, 1200);
    EXPECT_TRUE(run.during.empty());
    ASSERT_EQ(run.atFinish.size(), 1u);
    EXPECT_EQ(run.atFinish.front()->GetDegree(), 4);

    // A later pit, once selected, lets the first out during the data; the
    // selector keeps the later one back (and the wave filter the last wave).
    auto later = PitStream({Dip(1100, 3, 27), Dip(1200, 3, 14)});
    run = RunPits(ride, later, 1200);
    EXPECT_TRUE(run.during.empty());
    EXPECT_EQ(run.atFinish.size(), 2u);
    auto more = PitStream({Dip(1100, 3, 27), Dip(1200, 3, 14), Dip(1250, 3, 14), Dip(1270, 3, 14)});
    run = RunPits(ride, more, 1200);
    ASSERT_EQ(run.during.size(), 1u);
    EXPECT_EQ(run.during.front()->GetDegree(), 4);
    ASSERT_EQ(run.atFinish.size(), 3u);
    EXPECT_EQ(run.atFinish.front()->GetDegree(), 2);

    // More than 300 m past it, the car releases the pit alone (a long wave
    // that grades as nothing pushes it past the wave filter): at 1401.5 the
    // pit at 1101.5 is held, at 1403.5 it is out.
    auto alone = PitStream({Dip(1100, 3, 27), Dip(1150, 12, 5)});
    run = RunPits(ride, alone, 1615);
    ASSERT_EQ(run.during.size(), 1u);
    EXPECT_TRUE(run.atFinish.empty());
    run = RunPits(ride, alone, 1606);
    EXPECT_TRUE(run.during.empty());
    EXPECT_EQ(run.atFinish.size(), 1u);
}

}  // namespace pit_test

namespace pit_test {

TEST(PitDetector, FramesWithoutAPlaceAndWavesWithoutAFiniteValue)
{
    VWaveRide ride;
    // Frames whose coordinate is no number are skipped: the pit is found as
    // without them.
    auto stream = PitStream({Dip(1100, 3, 27)});
    stream.Tweak([](std::size_t index, VMvParameter& frame) {
        if (index % 50 == 7)
            frame.correctedAbsCoord = frame.absCoord = NAN;
    });
    const auto run = RunPits(ride, stream, 1200);
    ASSERT_EQ(run.atFinish.size(), 1u);
    EXPECT_EQ(run.atFinish.front()->GetValue(), 27);

    // An infinite amplitude grades as nothing.
    VCheckPit check(-1, ride.Context());
    std::vector<VPoint> points;
    for (double x = 999; x <= 1004; x += 0.25)
        points.emplace_back(x, x == 1003 ? -INFINITY : 0.0);
    check.Put(std::make_shared<VWave>(VPoint(1000, 0), VPoint(1003, -INFINITY), points));
    EXPECT_TRUE(TakeAll(check).empty());
}

// The grading's conditions read once per wave answer as the condition of
// each degree, for every family, both instructions, speed sets with and
// without a passenger or freight speed, degrees beyond the tables, extents
// outside the pit's and the distortion's ranges, values across the bands.
TEST(WaveNormDegrees, AnswerAsTheConditionOfEachDegree)
{
    const VSpeeds speedSets[] = {VSpeeds(120, 80), VSpeeds(200, VSpeed()), VSpeeds(VSpeed(), 60), VSpeeds(),
                                 VSpeeds(140, 90, 60, 250)};
    const double extents[] = {0, 1, 3, 6.4, 6.6, 19, 21, NAN};
    for (const std::wstring& instruction : {kCdi, kCp}) {
        VWaveRide ride(Spec(instruction));
        const VWaveContext context = ride.Context();
        for (const VSpeeds& speeds : speedSets) {
            const VWaveNormDegrees<VWaveFamily::Pit> pit(context, speeds);
            const VWaveNormDegrees<VWaveFamily::Rich> rich(context, speeds);
            const VWaveNormDegrees<VWaveFamily::Distortion> distortion(context, speeds);
            for (int64_t degree = 0; degree <= 5; ++degree)
                for (const double extent : extents)
                    for (double value = 0; value <= 60; value += 0.5) {
                        const auto where = [&] {
                            return testing::Message() << speeds.ToString() << L" degree " << degree << " extent "
                                                      << extent << " value " << value;
                        };
                        EXPECT_EQ(pit.Holds(degree, value, extent),
                                  VPitCondition(context, degree, speeds).Check(value, extent))
                            << where();
                        EXPECT_EQ(rich.Holds(degree, value, extent),
                                  VRichCondition(context, degree, speeds).Check(value, extent))
                            << where();
                        EXPECT_EQ(distortion.Holds(degree, value, extent),
                                  VDistortionCondition(context, degree, speeds).Check(value, extent))
                            << where();
                    }
        }
    }
}

// The quick tests before a pit's or a distortion's grading never hide a
// degree: when one is false, no degree holds, over the same grid as above;
// and their edges, just inside and just outside.
TEST(WaveNormDegrees, QuickTestsNeverHideADegree)
{
    const VSpeeds speedSets[] = {VSpeeds(120, 80), VSpeeds(200, VSpeed()), VSpeeds(VSpeed(), 60), VSpeeds(),
                                 VSpeeds(250, VSpeed()), VSpeeds(10, 10)};
    const double extents[] = {0, 1, 3, 6.4, 6.6, 19, 20.4, 20.6, 21, NAN};
    for (const std::wstring& instruction : {kCdi, kCp}) {
        VWaveRide ride(Spec(instruction));
        const VWaveContext context = ride.Context();
        for (const VSpeeds& speeds : speedSets) {
            const VWaveNormDegrees<VWaveFamily::Pit> pit(context, speeds);
            const VWaveNormDegrees<VWaveFamily::Distortion> distortion(context, speeds);
            for (const double extent : extents)
                for (double value = 0; value <= 60; value += 0.25) {
                    const bool pitMay = MayHoldAtExtent<VWaveFamily::Pit>(speeds, extent) &&
                                        MayHoldValue<VWaveFamily::Pit>(context, value);
                    const bool distortionMay = MayHoldAtExtent<VWaveFamily::Distortion>(speeds, extent) &&
                                               MayHoldValue<VWaveFamily::Distortion>(context, value);
                    for (int64_t degree = 0; degree <= 5; ++degree) {
                        const auto where = [&] {
                            return testing::Message() << speeds.ToString() << L" degree " << degree << " extent "
                                                      << extent << " value " << value;
                        };
                        if (!pitMay) {
                            EXPECT_FALSE(pit.Holds(degree, value, extent)) << where();
                        }
                        if (!distortionMay) {
                            EXPECT_FALSE(distortion.Holds(degree, value, extent)) << where();
                        }
                    }
                }
        }
    }

    VWaveRide ride;
    const VWaveContext context = ride.Context();
    const VSpeeds speeds(120, 80);
    struct Case {
        double extent;
        bool pit;
        bool distortion;
    };
    for (const Case& c : {Case{0, true, true}, Case{6.4, true, true}, Case{6.6, false, true}, Case{20.4, false, true},
                          Case{20.6, false, false}, Case{NAN, false, false}}) {
        EXPECT_EQ(MayHoldAtExtent<VWaveFamily::Pit>(speeds, c.extent), c.pit) << c.extent;
        EXPECT_EQ(MayHoldAtExtent<VWaveFamily::Distortion>(speeds, c.extent), c.distortion) << c.extent;
    }
    EXPECT_FALSE(MayHoldAtExtent<VWaveFamily::Pit>(VSpeeds(), 3));
    EXPECT_FALSE(MayHoldAtExtent<VWaveFamily::Distortion>(VSpeeds(), 3));
    EXPECT_TRUE(MayHoldAtExtent<VWaveFamily::Pit>(VSpeeds(VSpeed(), 60), 3));
    struct ValueCase {
        double value;
        bool pit;
        bool distortion;
    };
    for (const ValueCase& c : {ValueCase{8, true, true}, ValueCase{7, false, true}, ValueCase{6, false, false},
                               ValueCase{NAN, true, true}}) {
        EXPECT_EQ(MayHoldValue<VWaveFamily::Pit>(context, c.value), c.pit) << c.value;
        EXPECT_EQ(MayHoldValue<VWaveFamily::Distortion>(context, c.value), c.distortion) << c.value;
    }
}

}  // namespace pit_test
