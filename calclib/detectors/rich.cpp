/*
 * Grades rich waves of one side and builds their records. MakeRichCorrector picks how the
 * zero-line value is rescaled before VRichCondition tests it. VCheckRich::Put filters waves, and
 * TestWave measures the full length and lets TestDegrees try each degree from 1. MakeRichOverstep
 * types the record by curve side, searches the degree-4 restriction, then applies either the
 * IsCp617 rules or the other rules; the other rules also return the switch-search flags.
 */
#include "calclib/detectors/rich.h"

#include <array>
#include <cmath>
#include <limits>

#include "baselib/mathlib.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/richnormtable.h"
#include "calclib/norms/speedlimittable.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/detectionhelpers.h"
#include "calclib/oversteps/tracksituation.h"

// ------------------------------------------------------------ correctors

double VRichCorrectorDefault::Correct(int64_t, const VSpeeds&, double value, double) const
{
    // Degree, speeds and length play no part; the value is only rounded.
    return RoundDeviationValue(value, roundToLess_);
}

namespace {

struct VFactorPoint {
    double length;
    double factor;
};

constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();

constexpr std::array<VFactorPoint, 12> kFactorTable{{
    {kLowest, 0.7692307692307692},
    {8, 0.7692307692307692},
    {10, 0.7874015748031495},
    {12, 0.8474576271186441},
    {15, 1.0638297872340425},
    {20, 1.3333333333333333},
    {25, 1.4084507042253522},
    {30, 1.4285714285714286},
    {35, 1.4285714285714286},
    {40, 1.4285714285714286},
    {60, 1.4285714285714286},
    {kHighest, 1.4285714285714286},
}};

}  // namespace

double VRichCorrectionTable::GetFactor(double length)
{
    // Interpolates linearly between neighbouring points of |length|: a length of 11 lies midway
    // between the points for 10 and 12 and gets the mean of their factors.
    const double len = std::fabs(length);
    for (std::size_t i = 0; i + 1 < kFactorTable.size(); ++i) {
        const VFactorPoint& a = kFactorTable[i];
        const VFactorPoint& b = kFactorTable[i + 1];
        if (len >= a.length && len <= b.length) {
            if (a.factor == b.factor)
                return a.factor;
            return a.factor + (b.factor - a.factor) * (len - a.length) / (b.length - a.length);
        }
    }
    // Only a NaN or infinite length fits no pair, and the factor is then NaN.
    return std::numeric_limits<double>::quiet_NaN();
}

double VRichCorrectionTable::Correct(int64_t, const VSpeeds&, double value, double length) const
{
    return RoundDeviationValue(GetFactor(length) * value, roundToLess_);
}

double VRichPaletCurve::GetValue(double length) const
{
    // There is no value for lengths at or below 0, above 40, or NaN. The curve is flat up to 10
    // and linear after that: with at10 of 15.6 and at20 of 11.8, a length of 15 gives 13.7.
    if (!(length > 0) || length > 40)
        return std::numeric_limits<double>::quiet_NaN();
    if (length <= 10)
        return at10;
    if (length <= 20)
        return at10 == at20 ? at10 : at10 + (at20 - at10) * (length - 10) / 10;
    return at20 == at40 ? at20 : at20 + (at40 - at20) * (length - 20) / 20;
}

VRichPalet::VRichPalet(std::vector<VRichPaletRow> rows, std::shared_ptr<const VDetectOptions> options,
                       bool roundToLess)
    : rows_(std::move(rows)), options_(std::move(options)), roundToLess_(roundToLess)
{
    if (!options_)
        throw std::invalid_argument("Null pointer");
}

double VRichPalet::Correct(int64_t degree, const VSpeeds& speeds, double value, double length) const
{
    const VSpeed& top = speeds.GetMaxSpeed();
    // An unset speed becomes -1, which lies below every band MakeRichPaletRows builds, so no row
    // matches and the value is only rounded.
    const int32_t s = top.IsSet() ? top.GetValue() : -1;
    const double len = std::fabs(length);
    for (const VRichPaletRow& row : rows_) {
        if (row.degree != degree)
            continue;
        const bool above = s > row.lowerSpeed || (row.lowerInclusive && s == row.lowerSpeed);
        const bool below = s < row.upperSpeed || (row.upperInclusive && s == row.upperSpeed);
        if (!above || !below)
            continue;
        const double lower = row.lower.GetValue(len);
        // A missing curve value or a zero denominator ends the search at the first matching row;
        // later rows are not tried.
        if (std::isnan(row.upper.GetValue(len)) || std::isnan(lower) || lower == 0)
            break;
        const double bound = FindRichNorm(*options_, degree, speeds, length).begin;
        // The value is scaled by the norm's begin over the row curve: a norm of 20, a curve value
        // of 16 and a wave of 12 give 15 before rounding.
        return RoundDeviationValue(bound / lower * value, roundToLess_);
    }
    // No row applies: the scale is undefined, the value is taken as it is.
    return RoundDeviationValue(value, roundToLess_);
}

std::vector<VRichPaletRow> MakeRichPaletRows()
{
    const VRichPaletCurve none{kHighest, kHighest, kHighest};
    struct Band {
        int32_t lower;
        int32_t upper;
        VRichPaletCurve a, b, c;
    };
    const Band bands[] = {
        {121, 250, {15.6, 11.8, 15.6}, {21.4, 13.4, 21.0}, {29.0, 18.2, 29.4}},
        {61, 120, {15.6, 11.8, 15.6}, {29.0, 18.2, 29.4}, {40.6, 25.4, 33.6}},
        {41, 60, {21.4, 13.6, 21.0}, {40.6, 25.4, 33.6}, {46.4, 29.0, 42.0}},
        {16, 40, {27.2, 15.6, 27.2}, {46.4, 28.4, 42.0}, {59.4, 36.4, 54.2}},
        {0, 15, {29.0, 18.2, 29.4}, {59.4, 36.4, 54.4}, {75.4, 47.0, 75.2}},
    };
    std::vector<VRichPaletRow> rows;
    for (const Band& band : bands) {
        // Neighbouring degrees share a curve: degree 2 uses a and b, degree 3 uses b and c, and
        // degree 4 uses c and none, whose points are all the largest double.
        rows.push_back({2, band.lower, true, band.upper, true, band.b, band.a});
        rows.push_back({3, band.lower, true, band.upper, true, band.c, band.b});
        rows.push_back({4, band.lower, true, band.upper, true, none, band.c});
    }
    return rows;
}

std::shared_ptr<const VRichCorrector> MakeRichCorrector(const VWaveContext& context)
{
    // symmetricRich takes precedence over IsCp617, and the length table is the fallback.
    const bool toLess = context.tuning.roundToLess;
    if (context.wave.symmetricRich)
        return std::make_shared<VRichCorrectorDefault>(toLess);
    if (context.IsCp617())
        return std::make_shared<VRichPalet>(MakeRichPaletRows(), context.options, toLess);
    return std::make_shared<VRichCorrectionTable>(toLess);
}

// ------------------------------------------------------------ the record

namespace {

const std::wstring kRichSwitchReason = L"Стрелка или уравнительный прибор";

bool IsOptionYes(const VDetectOptions& options, const wchar_t* name)
{
    return options.GetOptionByHash(HashName(name)).IsYes();
}

bool IsWeldedAtEnds(const VWaveRecordBuilder& r, const VWaveContext& context)
{
    const VOverstepData& d = r.GetData();
    return context.waves->IsWob(d.begin, r.GetSide()) || context.waves->IsWob(d.end, r.GetSide());
}

void ApplyRichRulesCp617(VWaveRecordBuilder& r, const VWaveContext& context)
{
    const double value = r.GetValue();
    const double length = r.GetLength();
    const int64_t degree = r.GetDegree();
    ApplyCp617TestRunAndBridgeRules(
        r,
        [&](const VSpeeds& s) { return VRichConditionTestRun(context, s, r.GetSectionClass()).Check(value, length); },
        [&](int64_t d, const VSpeeds& s) { return VRichCondition(context, d, s).Check(value, length); });
    // With ENABLE_TPLUS set to "авто", a ride from April to August counts, so month 8 qualifies
    // and month 9 does not. "656-ЦЗ" is added only when LimitTo returns true.
    if (IsWeldedAtEnds(r, context) && degree >= 3 && length <= 15) {
        const VOption& tplus = context.options->GetOption(L"ENABLE_TPLUS");
        bool summer = tplus.IsYes();
        if (!summer && tplus.IsValue(L"авто")) {
            const int month = context.waves->GetAprinfoRideDate().month;
            summer = month >= 4 && month <= 8;
        }
        if (summer && r.Restriction().LimitTo(VSpeed(60)))
            r.AddComment(L"656-ЦЗ");
    }
    if (degree == 3)
        r.SetCloseToUpper(VRichCondition(context, 4, r.Restriction()).Check(value + 1, length));
    if (degree == 2)
        r.SetCloseToUpper(IsNearLimitByNormRow(value, FindRichNorm(*context.options, 2, r.GetPrkSpeeds(), length)));
    if (r.IsPrjCurve() && r.Restriction().GetSpeed(2) > 60 && degree >= 3 && length <= 20) {
        r.Restriction().LowerSpeed(2, VSpeed(60));
        r.AddComment(L"прж");
    }
    const double rc = r.GetCoord();
    // The joint search spans 10 m on each side, inclusive: a coordinate of 500 checks 490 to 510.
    if (r.IsOnSwitch() || context.waves->HasChamJointNear(VInterval(rc - 10, rc + 10, true, true))) {
        r.AddComment(L"стр.");
        r.Exclude(kRichSwitchReason);
    }
    // Only degree 2 can be close to unsafe, so the degree-3 near-limit flag never reaches this
    // rule.
    r.SetCloseToUnsafe(r.IsCloseToUpper() && degree == 2 && r.IsOnBridgeOrTunnel());
}

void SetRichType(VWaveRecordBuilder& r, uint32_t code)
{
    // Only the low 16 bits change; the high 16 bits of the type survive.
    r.Data().type = (r.Data().type & 0xFFFF0000u) | code;
}

VRichSwitchFlags ApplyRichRulesOther(VWaveRecordBuilder& r, const VWaveContext& context)
{
    const double value = r.GetValue();
    const double length = r.GetLength();
    const int32_t side = r.GetSide();
    const VTrackSituation& situation = *context.situation;
    if (IsKindInRestrictionSet(r.GetSectionCode())) {
        LowerForTestRun(r.Restriction(), [&](const VSpeeds& s) {
            return VRichConditionTestRun(context, s, r.GetSectionClass()).Check(value, length);
        });
        r.AddComment(L"о");
    }
    const double b = Round(r.GetData().begin);
    const double e = Round(r.GetData().end);
    // The rounded ends are ordered either way: begin 207.6 and end 199.4 give the closed extent
    // 199 to 208.
    const VInterval extent(std::min(b, e), std::max(b, e), true, true);
    const VSwitchFound bySide = situation.FindSwitchBySide(extent, side, true);
    const VSwitchFound inExtent = situation.FindSwitchInRange(extent, side, true);
    // A switch inside the extent retypes the record to 92 whatever ENABLE_RST_BOTH_SIDES_DETECTION
    // says.
    if (inExtent.found)
        SetRichType(r, 92);
    const bool bothSides = IsOptionYes(*context.options, L"ENABLE_RST_BOTH_SIDES_DETECTION");
    auto switchBySide = [&] {
        if (bothSides) {
            SetRichType(r, 92);
        } else {
            r.AddComment(L"стр.");
            r.Exclude(kRichSwitchReason);
        }
    };
    if (bySide.found)
        switchBySide();
    // The extent is widened by 10 m on each side, so an extent of 199-208 searches 189-218; a hit
    // takes the same branch as a by-side switch.
    if (context.waves->HasSwitchPointInRange(VInterval(extent.begin - 10, extent.end + 10, true, true), side))
        switchBySide();
    const bool shortRich = length <= 20;
    if (r.GetDegree() == 2)
        r.SetCloseToUpper(IsNearLimitBySpeedBand(value, r.GetPrkSpeeds(),
                                                 shortRich ? &VCloseToLimitRecord::ShortRich
                                                           : &VCloseToLimitRecord::Rich));
    // This is read after the switch rules, so a retyping made there already counts here.
    const bool rst = r.GetType() == 92;
    if (!rst && r.IsOnBridgeOrTunnel())
        ApplyBridgeRule(r, shortRich ? GetShortRichSpeedLimit(value) : GetRichSpeedLimit(value));
    const double rc = r.GetCoord();
    // The season runs from May to August, or to September where GetRoadCodeText gives "51"; only
    // there does a September ride count.
    const int lastMonth = situation.GetRoadCodeText(rc) == L"51" ? 9 : 8;
    const int month = VTime(situation.GetRideTime()).month;
    const int64_t degree = r.GetDegree();
    if (month >= 5 && month <= lastMonth && IsWeldedAtEnds(r, context) && !rst &&
        (degree > 2 || (degree == 2 && r.IsCloseToUpper())))
        r.AddComment(L"t+");
    if (r.GetObjectKind() != 0)
        r.AddComment(L"дз");
    return {bySide.found, bySide.foundUncorrected, inExtent.found, inExtent.foundUncorrected};
}

}  // namespace

std::shared_ptr<VRichOverstep> MakeRichOverstep(const VWave& wave, double value, double length, int32_t side,
                                                int64_t degree, const VWaveContext& context)
{
    VWaveRecordBuilder r(wave, value, value, length, side, degree, context);
    // The type is 13 when the wave's side equals the curve side at the record's coordinate, and 14
    // otherwise.
    r.Data().type = side == context.situation->GetCurveSide(r.GetCoord()) ? 13 : 14;
    SearchDegree4Restriction(r, context, [&](const VSpeeds& s) {
        return VRichCondition(context, 4, s).Check(value, length);
    });
    // Under IsCp617 the switch flags stay default-constructed.
    VRichSwitchFlags switches;
    if (context.IsCp617())
        ApplyRichRulesCp617(r, context);
    else
        switches = ApplyRichRulesOther(r, context);
    const VWaveSituation& waves = *context.waves;
    const double slope = wave.GetRelativeSlope(waves.GetPlanZeroLineSegment(wave.GetSecond().coord),
                                               waves.GetPlanZeroLineSegment(wave.GetFirst().coord));
    return std::make_shared<VRichOverstep>(r.TakeData(), slope, switches);
}

// ------------------------------------------------------------ check, detector

VCheckRich::VCheckRich(int32_t side, const VWaveContext& context)
    : VWaveCheckBase(context), side_(side), corrector_(MakeRichCorrector(context))
{
}

void VCheckRich::Put(const VWavePtr& wave)
{
    // Dropped before grading: under IsCdi436, a wave flat at its middle by IsFlatAtMiddle(8, 3);
    // and any wave spanning more than one plan break point.
    if ((context_.IsCdi436() && wave->IsFlatAtMiddle(8, 3)) ||
        context_.waves->CountPlanBreakPoints(wave->GetRange()) > 1)
        return;
    GradeUpTo(*wave, 30, 30, 20, true);
}

void VCheckRich::TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const
{
    // The full length is twice the distance between the wave's first and second points, rounded,
    // with a minimum of 1: points at 100.0 and 107.3 give 14.6, recorded as 15. The cap is 60
    // under IsCdi436 and 40 elsewhere.
    const double full = std::max(Round(2 * std::fabs(wave.GetFirst().coord - wave.GetSecond().coord)), 1.0);
    if (full > (context_.IsCdi436() ? 60 : 40))
        return;
    // No number over two or more break points: no degree holds.
    const double value = GetZeroLineWaveValue(wave, VWaveFamily::Rich, context_);
    const VSpeeds& speeds = context_.situation->GetSpeeds(wave.GetMiddle());
    TestDegrees(
        wave, 1, findings, split,
        [&](int64_t degree) {
            // The value is corrected per degree because VRichPalet scales by the degree's norm;
            // the other correctors give the same value for every degree.
            const double corrected = corrector_->Correct(degree, speeds, value, full);
            return VRichCondition(context_, degree, speeds).Check(corrected, full);
        },
        [&](int64_t degree) -> VOverstepPtr {
            // The record carries the corrected value the condition accepted; a candidate that
            // AcceptRichCandidate rejects yields nullptr.
            auto record = MakeRichOverstep(wave, corrector_->Correct(degree, speeds, value, full), full, side_, degree,
                                           context_);
            if (!AcceptRichCandidate(*record, side_, *context_.situation, *context_.options))
                return nullptr;
            return record;
        });
}
