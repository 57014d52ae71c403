/*
 * Builds distortion records for level-stream waves and decides which degrees a wave reaches.
 * TestWave screens a wave by its rounded length and by its zero-line value, then gives TestDegrees
 * a predicate for each degree and a factory. The factory, MakeDistortionOverstep, fills a record
 * builder, searches the degree-4 restriction, applies the rules of the instruction in force, and
 * adds the wave's slope against the level zero line. The restriction search runs before the
 * instruction rules because those rules can only lower the speeds it leaves.
 */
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

namespace {

// Rules under "ЦП-617". Value, length and degree are read once and captured by the condition
// lambdas, so every test sees the builder's figures.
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
    // A degree-3 wave counts as close to the upper degree when one more unit of value would
    // already meet degree 4 at the restriction speeds.
    if (degree == 3)
        r.SetCloseToUpper(VDistortionCondition(context, 4, r.Restriction()).Check(value + 1, length));
    if (degree == 2)
        r.SetCloseToUpper(
            IsNearLimitByNormRow(value, FindDistortionNorm(*context.options, 2, r.GetPrkSpeeds(), length)));
    // A short, high-degree wave in a curve of this kind caps speed 2 at 60 and marks the record.
    // For example, speed 2 at 80, degree 3 and length 8 gives 60.
    if (r.IsPrjCurve() && r.Restriction().GetSpeed(2) > 60 && degree >= 3 && length <= 10) {
        r.Restriction().LowerSpeed(2, VSpeed(60));
        r.AddComment(L"прж");
    }
    // Closeness to the unsafe state needs the close-to-upper flag set just above, so this line
    // must stay after both SetCloseToUpper calls.
    r.SetCloseToUnsafe(r.IsCloseToUpper() && degree == 2 && r.IsOnBridgeOrTunnel());
}

// Rules under any instruction other than "ЦП-617". waveLength is the rounded length of the whole
// wave, not the record's length.
void ApplyDistortionRulesOther(VWaveRecordBuilder& r, double waveLength, const VWaveContext& context)
{
    const double value = r.GetValue();
    const double length = r.GetLength();
    // The test-run lowering applies only to the listed section kinds and to waves up to 20 m.
    if (IsKindInRestrictionSet(r.GetSectionCode()) && waveLength <= 20) {
        LowerForTestRun(r.Restriction(), [&](const VSpeeds& s) {
            return VDistortionConditionTestRun(context, s, r.GetSectionClass()).Check(value, length);
        });
        r.AddComment(L"о");
    }
    if (r.GetDegree() == 2)
        r.SetCloseToUpper(IsNearLimitBySpeedBand(value, r.GetPrkSpeeds(), &VCloseToLimitRecord::Distortion));
    if (r.IsOnBridgeOrTunnel())
        ApplyBridgeRule(r, GetDistortionSpeedLimit(value));
    // Freight rule. For example, freight at 80, length 8 and value 19 lower freight to 60, add the
    // mark and set the freight bit. Length 10 or value 18 leaves it unchanged.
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
    // v and l are the builder's figures, so the degree-4 search tests the same numbers the
    // instruction rules test afterwards.
    SearchDegree4Restriction(r, context, [&](const VSpeeds& s) {
        return VDistortionCondition(context, 4, s).Check(v, l);
    });
    if (context.IsCp617())
        ApplyDistortionRulesCp617(r, context);
    else
        ApplyDistortionRulesOther(r, GetRoundedWaveLength(wave), context);
    const VWaveSituation& waves = *context.waves;
    // The zero-line segments are taken at the wave's second extreme and then at its first, in that
    // argument order.
    const double slope = wave.GetRelativeSlope(waves.GetLevelZeroLineSegment(wave.GetSecond().coord),
                                               waves.GetLevelZeroLineSegment(wave.GetFirst().coord));
    return std::make_shared<VDistortionOverstep>(r.TakeData(), slope);
}

void VCheckDistortion::TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const
{
    // The speeds in force at the wave's middle apply to the whole wave.
    const VSpeeds& speeds = context_.situation->GetSpeeds(wave.GetMiddle());
    const double length = GetRoundedWaveLength(wave);
    // Where no degree holds at this length, the zero line need not be read.
    if (!MayHoldAtExtent<VWaveFamily::Distortion>(speeds, length))
        return;
    // No number over two or more break points: no degree holds.
    const double value = GetZeroLineWaveValue(wave, VWaveFamily::Distortion, context_);
    if (!MayHoldValue<VWaveFamily::Distortion>(context_, value))
        return;
    // The degree norms are built once per wave. Each degree TestDegrees asks about then reuses
    // them with the same value and length.
    const VWaveNormDegrees<VWaveFamily::Distortion> degrees(context_, speeds);
    TestDegrees(
        wave, 1, findings, split, [&](int64_t degree) { return degrees.Holds(degree, value, length); },
        [&](int64_t degree) { return MakeDistortionOverstep(wave, value, length, degree, context_); });
}
