/*
 * Judges waves as pits and builds pit records. VCheckPit first rules out waves whose rounded
 * amplitude no pit band can hold, or whose length no band can hold at the middle speeds. It then
 * lets TestDegrees try each degree and build a record for the degree found. The record maker sets
 * the type from the side, searches for a degree-4 restriction and applies the rules of the
 * instruction in force. The non-"ЦП-617" rule set also marks insulated-joint pits near a point
 * object, and switch fronts or rears within 6 m.
 */
#include "calclib/detectors/pit.h"

#include <algorithm>
#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/jointpitnormtable.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/speedlimittable.h"
#include "calclib/oversteps/detectionhelpers.h"
#include "calclib/oversteps/tracksituation.h"

bool VInsulatedJointPitCondition::Check(double value, double) const
{
    // Without a passenger or freight speed no joint-pit band applies, so the check fails.
    if (!speeds_.HasPassOrFreight())
        return false;
    return FindJointPitNorm(degree_, speeds_).Contains(Round(value));
}

bool VPitConditionTestRun::Check(double value, double) const
{
    // This test-run condition ignores speeds and length: only a rounded depth over 30 counts.
    return Round(value) > 30;
}

namespace {

const VSpeed& CategorySpeed(const VSpeeds& speeds, VTrainCategory category)
{
    return speeds.GetSpeed(category);
}

void ApplyPitRulesCp617(VWaveRecordBuilder& r, const VWaveContext& context)
{
    const double value = r.GetValue();
    const double length = r.GetLength();
    const int64_t degree = r.GetDegree();
    ApplyCp617TestRunAndBridgeRules(
        r, [&](const VSpeeds&) { return VPitConditionTestRun().Check(value, length); },
        [&](int64_t d, const VSpeeds& s) { return VPitCondition(context, d, s).Check(value, length); });
    if (degree == 3)
        r.SetCloseToUpper(VPitCondition(context, 4, r.Restriction()).Check(value + 1, length));
    if (degree == 2)
        r.SetCloseToUpper(
            IsNearLimitByNormRow(value, FindPitNorm(*context.options, 2, r.GetPrkSpeeds(), length)));
    // At degree 3 or more on a curve of that kind, a category-2 speed over 60 is cut to 60 and the
    // record is marked.
    if (r.IsPrjCurve() && CategorySpeed(r.Restriction(), 2) > 60 && degree >= 3) {
        r.Restriction().LowerSpeed(2, VSpeed(60));
        r.AddComment(L"прж");
    }
    // The close-to-unsafe flag needs all three: degree 2, close to the upper grade, and a bridge
    // or tunnel.
    r.SetCloseToUnsafe(r.IsCloseToUpper() && degree == 2 && r.IsOnBridgeOrTunnel());
}

void ApplyPitRulesOther(VWaveRecordBuilder& r, const VWaveContext& context)
{
    const double value = r.GetValue();
    const bool cp617 = false;
    if (IsKindInRestrictionSet(r.GetSectionCode())) {
        // Uses the same over-30 threshold as VPitConditionTestRun.
        LowerForTestRun(r.Restriction(), [&](const VSpeeds&) { return Round(value) > 30; });
        r.AddComment(L"о");
    }
    if (r.GetDegree() == 2)
        r.SetCloseToUpper(IsNearLimitBySpeedBand(value, r.GetPrkSpeeds(), &VCloseToLimitRecord::Pit));
    if (r.IsOnBridgeOrTunnel())
        ApplyBridgeRule(r, GetPitSpeedLimit(value));
    if (r.HasPointObjectNear()) {
        // A degree-3 joint band at the permitted speeds makes this an insulated-joint pit that is
        // not near the limit. With the option set, degrees 0 and 1 are also raised to 2.
        if (VInsulatedJointPitCondition(3, r.GetPrkSpeeds()).Check(value, 0)) {
            r.SetTypeBits(kInsulatedJointBit);
            r.AddComment(L"ис");
            r.SetCloseToLimit(false);
            if (context.wave.adjustInsulatedJointPitDegree && (r.GetDegree() == 0 || r.GetDegree() == 1))
                r.SetDegree(2);
        } else if (VInsulatedJointPitCondition(4, r.GetPrkSpeeds()).Check(value, 0)) {
            r.SetTypeBits(kInsulatedJointBit);
            r.AddComment(L"ис");
            // Steps the restriction down until the degree-4 joint band no longer holds, the top
            // speed reaches 0, or a step changes nothing, which ends the loop.
            while (r.Restriction().GetMaxSpeed() > 0 &&
                   VInsulatedJointPitCondition(4, r.Restriction()).Check(value, 0)) {
                VSpeeds next = StepDownSpeeds(r.Restriction(), cp617);
                if (next == r.Restriction())
                    break;
                r.Restriction() = std::move(next);
            }
        }
    }
    const double rc = r.GetCoord();
    // Switches are looked for in a closed window of 6 m on either side, for example 94 to 106 for
    // a record at 100.
    const VInterval near(rc - 6, rc + 6, true, true);
    VOverstepData& d = r.Data();
    d.switchFrontNear = context.waves->HasSwitchFrontInRange(near);
    if (d.switchFrontNear && r.GetDegree() >= 2)
        r.AddComment(L"стр.р");
    // The rear is looked for on the pit's own side; the front search ignores the side.
    d.switchRearNear = context.waves->HasSwitchRearInRange(near, r.GetSide());
    if (d.switchRearNear && r.GetDegree() >= 2)
        r.AddComment(L"стр.к");
    if (r.GetObjectKind() != 0)
        r.AddComment(L"дз");
}

}  // namespace

std::shared_ptr<VPitOverstep> MakePitOverstep(const VWave& wave, double value, double length, int32_t side,
                                              int64_t degree, const VWaveContext& context)
{
    VWaveRecordBuilder r(wave, value, value, length, side, degree, context);
    // Side -1 gives type 5; any other side gives type 6.
    r.Data().type = side == -1 ? 5 : 6;
    // The degree-4 search runs before either rule set, so both start from its restriction.
    SearchDegree4Restriction(r, context, [&](const VSpeeds& s) {
        return VPitCondition(context, 4, s).Check(value, length);
    });
    if (context.IsCp617())
        ApplyPitRulesCp617(r, context);
    else
        ApplyPitRulesOther(r, context);
    return std::make_shared<VPitOverstep>(r.TakeData(), wave.GetSlope());
}

bool VCheckPit::MayFindInEnds(const VWave& wave) const
{
    // An end's value is the distance of one of the samples from one extreme:
    // when no sample lies as far as the least pit band from either extreme,
    // no end can make a pit.
    const double y1 = wave.GetFirst().value;
    const double y2 = wave.GetSecond().value;
    double farthest = 0;
    for (const VPoint& q : wave.GetPoints()) {
        const double d1 = std::fabs(q.value - y1);
        const double d2 = std::fabs(q.value - y2);
        // A value that is no number bounds nothing.
        if (std::isnan(d1) || std::isnan(d2))
            return true;
        // For example, extremes of 10 and -5 with a sample at 0 give distances 10 and 5, so
        // farthest becomes at least 10.
        farthest = std::max({farthest, d1, d2});
    }
    return MayHoldValue<VWaveFamily::Pit>(context_, farthest);
}

void VCheckPit::TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const
{
    // The amplitude is rounded by the context's rule before any band is compared.
    const double value = context_.RoundValue(wave.GetAmplitude());
    // Most waves are far too shallow (or too long) for any degree: they need
    // no look-up by degree.
    if (!MayHoldValue<VWaveFamily::Pit>(context_, value))
        return;
    // The speeds are read at the wave's middle and used both for the extent check and for every
    // degree band.
    const VSpeeds& speeds = context_.situation->GetSpeeds(wave.GetMiddle());
    const double length = GetRoundedWaveLength(wave);
    if (!MayHoldAtExtent<VWaveFamily::Pit>(speeds, length))
        return;
    const VWaveNormDegrees<VWaveFamily::Pit> degrees(context_, speeds);
    // TestDegrees gets a band test for each degree and a maker for the record of the degree found.
    TestDegrees(
        wave, 0, findings, split, [&](int64_t degree) { return degrees.Holds(degree, value, length); },
        [&](int64_t degree) { return MakePitOverstep(wave, value, length, side_, degree, context_); });
}
