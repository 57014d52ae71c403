#include "calclib/detectors/distortion.h"

#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/speedlimittable.h"
#include "calclib/oversteps/detectionhelpers.h"
#include "calclib/oversteps/tracksituation.h"

bool VDistortionCondition::Check(double value, double extent) const
{
    if (!speeds_.HasPassOrFreight())
        return false;
    const double e = std::max(Round(std::fabs(extent)), 1.0);
    const double v = context_.RoundValue(value);
    return FindDistortionNorm(*context_.options, degree_, speeds_, e).Contains(v);
}

bool VDistortionConditionTestRun::Check(double value, double) const
{
    return IsTestRunDistortion(context_, speeds_, sectionClass_, value);
}

namespace {

void ApplyDistortionRulesCp617(VWaveRecordBuilder& r, const VWaveContext& context)
{
    const double value = r.GetValue();
    const double length = r.GetLength();
    const int64_t degree = r.GetDegree();
    ApplyCp617TestRunAndBridgeRules(
        r,
        [&](const VSpeeds& s) {
            return VDistortionConditionTestRun(context, s, r.GetSectionClass()).Check(value, length);
        },
        [&](int64_t d, const VSpeeds& s) { return VDistortionCondition(context, d, s).Check(value, length); });
    if (degree == 3)
        r.SetCloseToUpper(VDistortionCondition(context, 4, r.Restriction()).Check(value + 1, length));
    if (degree == 2)
        r.SetCloseToUpper(
            IsNearLimitByNormRow(value, FindDistortionNorm(*context.options, 2, r.GetPrkSpeeds(), length)));
    if (r.IsPrjCurve() && r.Restriction().GetSpeed(2) > 60 && degree >= 3 && length <= 10) {
        r.Restriction().LowerSpeed(2, VSpeed(60));
        r.AddComment(L"прж");
    }
    r.SetCloseToUnsafe(r.IsCloseToUpper() && degree == 2 && r.IsOnBridgeOrTunnel());
}

void ApplyDistortionRulesOther(VWaveRecordBuilder& r, double waveLength, const VWaveContext& context)
{
    const double value = r.GetValue();
    const double length = r.GetLength();
    if (IsKindInRestrictionSet(r.GetSectionCode()) && waveLength <= 20) {
        LowerForTestRun(r.Restriction(), [&](const VSpeeds& s) {
            return VDistortionConditionTestRun(context, s, r.GetSectionClass()).Check(value, length);
        });
        r.AddComment(L"о");
    }
    if (r.GetDegree() == 2)
        r.SetCloseToUpper(IsNearLimitBySpeedBand(value, r.GetPrkSpeeds(), &VCloseToLimitRecord::Distortion));
    if (r.IsOnBridgeOrTunnel()) {
        r.AddComment(L"м");
        ApplyBridgeRestriction(r.Restriction(), GetDistortionSpeedLimit(value), false);
        r.SetTypeBits(kOnBridgeBit);
    }
    if (r.Restriction().GetSpeed(1) > 60 && length < 10 && value > 18) {
        r.Restriction().LowerSpeed(1, VSpeed(60));
        r.AddComment(L"гр");
        r.SetTypeBits(kFreightRuleBit);
    }
    if (r.GetObjectKind() != 0)
        r.AddComment(L"дз");
}

}  // namespace

std::shared_ptr<VDistortionOverstep> MakeDistortionOverstep(const VWave& wave, double value, double length,
                                                            int64_t degree, const VWaveContext& context)
{
    VWaveRecordBuilder r(wave, value, Round(value), std::ceil(length), 0, degree, context);
    r.Data().type = 11;
    const double v = r.GetValue();
    const double l = r.GetLength();
    SearchDegree4Restriction(r, context, [&](const VSpeeds& s) {
        return VDistortionCondition(context, 4, s).Check(v, l);
    });
    if (context.IsCp617())
        ApplyDistortionRulesCp617(r, context);
    else
        ApplyDistortionRulesOther(r, GetRoundedWaveLength(wave), context);
    const VWaveSituation& waves = *context.waves;
    const double slope = wave.GetRelativeSlope(waves.GetLevelZeroLineSegment(wave.GetSecond().coord),
                                               waves.GetLevelZeroLineSegment(wave.GetFirst().coord));
    return std::make_shared<VDistortionOverstep>(r.TakeData(), slope);
}

void VCheckDistortion::Put(const VWavePtr& wave)
{
    const double length = GetRoundedWaveLength(*wave);
    const bool cdi436 = context_.IsCdi436();
    if (length > (cdi436 ? 30 : 20))
        return;
    const bool split = length > 20 && cdi436 && wave->LiesWithinPoints();
    Grade(*wave, split ? 20.0 : 0.0);
}

void VCheckDistortion::TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const
{
    const VWaveSituation& waves = *context_.waves;
    const VInterval range = wave.GetRange();
    const double expand = context_.wave.distortionRangeExpand;
    const VInterval widened(range.begin - expand, range.end + expand, true, true);
    const int64_t breaks = waves.CountLevelBreakPoints(range);
    if (breaks >= 2)
        return;
    const VSpeeds& speeds = context_.situation->GetSpeeds(wave.GetMiddle());
    const double value = GetZeroLineWaveValue(wave, waves.GetLevelZeroLineSegment(wave.GetFirst().coord),
                                               waves.GetLevelZeroLineSegment(wave.GetSecond().coord), breaks,
                                               waves.CountLevelBreakPoints(widened), context_);
    const double length = GetRoundedWaveLength(wave);
    for (int64_t degree = 4; degree >= 1; --degree) {
        if (!VDistortionCondition(context_, degree, speeds).Check(value, length))
            continue;
        if (!wave.IsValid())
            return;
        auto record = MakeDistortionOverstep(wave, value, length, degree, context_);
        if (split)
            record->AddComment(L"*");
        findings.push_back(std::move(record));
        return;
    }
}

VDistortionOverstepDetector::VDistortionOverstepDetector(const VWaveContext& context)
    : VWaveOverstepDetector(L"VDistortionOverstepDetector",
                            VWaveChainParameters{.constantLength = context.wave.maxDistortionConstantLength,
                                                 .extremumNeighbourhood = 1,
                                                 .extremumWindow = 30,
                                                 .waveMaxLength = 30,
                                                 .waveMinAmplitude = 0,
                                                 .waveFlags = 1,
                                                 .filterMinAmplitude = 6,
                                                 .filterMinLength = 6,
                                                 .selectorDistance = 30},
                            &VPointExtractors::MakeLevelPoint, 0, std::make_unique<VCheckDistortion>(context), context)
{
}
