/*
 * Answers per-coordinate queries about curves, levels and track norms for the situation. Values,
 * signs and segments of the plan and level come from the working zero lines fitted during the
 * ride, while passport values, radii, gauge and wear norms come from the a-priori data and its
 * passport and norm lines. Several norms that change near x are smoothed by sampling around it:
 * AnpNorm over 21 metres, GetLevelBase over 40 half-metre steps and GetPassportNormWidth over 11
 * metres. Some answers also depend on the resolved settings (cdi436, cp617, ENABLE_PRJ,
 * USE_P50_CORRECTION).
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/norms/speedbases.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/situation_internal.h"

namespace {

// Arms passed to VersineToChord20 when a passport radius is worked out.
constexpr double kBackArm = 17.4;
constexpr double kFrontArm = 4.1;
constexpr uint64_t kEnablePrj = HashName(L"ENABLE_PRJ");
constexpr uint64_t kUseP50Correction = HashName(L"USE_P50_CORRECTION");

double Rounded(double v)
{
    // Rounds half up: 2.5 gives 3 and −2.5 gives −2.
    return std::floor(v + 0.5);
}

// The passport plan line's largest versine at x as a radius.
double PassportRadius(const VSituation::Data& d, double x)
{
    // The passport plan line's largest absolute value at x is converted to a 20 m chord versine,
    // then by RadiusToVersine, and its absolute value is rounded.
    const double m = d.passportPlanLine.GetMaxAbsValue(x);
    return Rounded(std::fabs(RadiusToVersine(VersineToChord20(m, kBackArm, kFrontArm))));
}

int SignOf(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Half the unbalanced-acceleration base over 21 m around x, of the speed
// that pick chooses from the order speeds.
template <class Pick>
double AnpNorm(const VSituation& s, double x, Pick pick)
{
    const ANP_BASE base;
    auto at = [&](double p) { return base.GetValue(pick(s.GetSpeeds(p))); };
    // Equal bases 10 m either side are taken as no change near x, so only the base at x is halved.
    if (at(x - 10) == at(x + 10))
        return at(x) / 2;
    double sum = 0;
    // Otherwise 21 one-metre samples are averaged and halved: 11 at 0.7 and 10 at 0.6 give 13.7 /
    // 21 / 2, about 0.326. A change that reverts inside the span with equal ends is not averaged.
    for (int i = -10; i <= 10; ++i)
        sum += at(x + i);
    return sum / 21 / 2;
}

}  // namespace

// ------------------------------------------------------- values of the lines

double VSituation::GetPlanZeroLine(double x) const { return WorkingPlanLine().GetValue(x); }
// Converts the working plan line's asymmetric versine at x to a symmetric one.
double VSituation::GetSymmetricPlanZeroLine(double x) const
{
    return AsymmetricToSymmetricVersine(WorkingPlanLine().GetValue(x));
}
int VSituation::GetPlanSign(double x) const { return WorkingPlanLine().GetSign(x); }
int VSituation::GetPlanElementKind(double x) const { return WorkingPlanLine().GetElementKind(x); }
line_t VSituation::GetPlanZeroLineSegment(double x) const { return WorkingPlanLine().GetSegmentLine(x); }
VInterval VSituation::GetPlanSegmentRange(double x) const { return WorkingPlanLine().GetSegmentRange(x); }
// The element range is the segment range of the working plan line.
VInterval VSituation::GetPlanElementRange(double x) const { return GetPlanSegmentRange(x); }
int64_t VSituation::CountPlanBreakPoints(const VInterval& interval) const
{
    return WorkingPlanLine().CountBreakPoints(interval);
}

double VSituation::GetLevelZeroLine(double x) const { return WorkingLevelLine().GetValue(x); }
int VSituation::GetLevelSign(double x) const { return WorkingLevelLine().GetSign(x); }
int VSituation::GetLevelElementKind(double x) const { return WorkingLevelLine().GetElementKind(x); }
line_t VSituation::GetLevelZeroLineSegment(double x) const { return WorkingLevelLine().GetSegmentLine(x); }
double VSituation::GetLevelSegmentLength(double x) const { return WorkingLevelLine().GetSegmentLength(x); }
int64_t VSituation::CountLevelBreakPoints(const VInterval& interval) const
{
    return WorkingLevelLine().CountBreakPoints(interval);
}
// The largest absolute value of the working level line at x, rounded half up; GetZeroLineLevel
// answers the same.
double VSituation::GetRoundedLevel(double x) const { return Rounded(WorkingLevelLine().GetMaxAbsValue(x)); }
double VSituation::GetZeroLineLevel(double x) const { return GetRoundedLevel(x); }

double VSituation::GetPassportPlanZeroLine(double x) const { return Current().passportPlanLine.GetValue(x); }
int VSituation::GetPassportPlanSign(double x) const { return Current().passportPlanLine.GetSign(x); }
bool VSituation::HasPassportPlanBreakPoint(const VInterval& interval, int sign) const
{
    return Current().passportPlanLine.HasSignInRange(interval, sign);
}
int VSituation::GetPassportLevelElementKind(double x) const
{
    return Current().passportLevelLine.GetElementKind(x);
}
double VSituation::GetPassportLevelSegmentLength(double x) const
{
    return Current().passportLevelLine.GetSegmentLength(x);
}
double VSituation::GetPassportRoundedLevel(double x) const
{
    return Rounded(Current().passportLevelLine.GetMaxAbsValue(x));
}
// Curve level and both curve radii read the passport lines, not the working ones.
double VSituation::GetCurveLevel(double x) const { return GetPassportRoundedLevel(x); }
int VSituation::GetNormWidthElementKind(double x) const { return Current().gaugeNormLine.GetElementKind(x); }

bool VSituation::SaveLevelZeroLine(const std::wstring& path) const
{
    // Writes the working line installed at the time of the call; the result is SaveBinary's.
    return GetWorkingLevelLine()->SaveBinary(std::filesystem::path(path));
}

bool VSituation::SavePlanZeroLine(const std::wstring& path) const
{
    return GetWorkingPlanLine()->SaveBinary(std::filesystem::path(path));
}

// ------------------------------------------------------ curves and norms at x

double VSituation::GetLevelBase(double x, const VZeroLine& line) const
{
    const Data* const d = &Current();
    // The straight-track norm, unless the line stands against its sign there.
    // A norm of +0 is +0 whatever the line: the line is not looked up.
    auto norm = [&](double p) {
        // Any norm other than +0, −0 included, counts as positive when n >= 0, and becomes 0 where
        // the line has a nonzero value of the opposite sign: a norm of 30 with a line value of −5
        // gives 0.
        const double n = d->aprinfo.GetNormLevelStraight(p);
        if (n == 0 && !std::signbit(n))
            return n;
        const double v = line.GetValue(p);
        if (v != 0 && SignOf(v) != (n >= 0 ? 1 : -1))
            return 0.0;
        return n;
    };
    const double a = norm(x);
    double r = a;
    // Where the norms 10 m either side differ, the norm at x is scaled by the matching minus the
    // non-matching share of 40 half-metre samples: 30 matches give a × (30 − 10) / 40 = a/2, and
    // 20 give 0.
    if (norm(x - 10) != norm(x + 10)) {
        int equal = 0;
        for (int i = 1; i <= 20; ++i) {
            const double step = 0.5 * i;
            equal += norm(x - step) == a;
            equal += norm(x + step) == a;
        }
        r = a * (equal - (40 - equal)) / 40.0;
    }
    const double v = line.GetValue(x);
    // The smoothed norm is kept while the line lies between 0 and it; otherwise the line's value
    // wins. With r = 50, a line value of 30 gives 50, 70 gives 70 and −5 gives −5.
    if (std::min(r, 0.0) <= v && v <= std::max(r, 0.0))
        return r;
    return v;
}

double VSituation::GetLevelZero(double x) const { return GetLevelBase(x, WorkingLevelLine()); }

double VSituation::GetPassportLevelZero(double x) const
{
    const Data* const d = &Current();
    return GetLevelBase(x, d->passportLevelLine);
}

int32_t VSituation::GetCurveSide(double x) const
{
    const Data* const d = &Current();
    // Outside the a-priori direction the side is 0. A positive plan value gives side −1, a
    // negative one side 1, and at zero the straight thread from aprinfo decides.
    if (!d->aprinfo.IsInDirection(x))
        return 0;
    const double value = WorkingPlanLine().GetValue(x);
    if (value > 0)
        return -1;
    if (value < 0)
        return 1;
    return d->aprinfo.GetStraightThread(x);
}

bool VSituation::IsInPlanCurve(double x) const
{
    return WorkingPlanLine().GetSign(x) != 0;
}

double VSituation::GetCurveRadius(double x) const
{
    return PassportRadius(Current(), x);
}

double VSituation::GetPassportCurveRadius(double x) const
{
    return PassportRadius(Current(), x);
}

double VSituation::GetZeroLineRadius(double x) const
{
    // Uses the working plan line's largest absolute point converted to symmetric; unlike
    // PassportRadius, no absolute value is taken before rounding.
    const double m = WorkingPlanLine().GetMaxAbsPoint(x).y;
    return Rounded(RadiusToVersine(AsymmetricToSymmetricVersine(m)));
}

bool VSituation::IsPrjCurve(double x) const
{
    const Settings& settings = CurrentSettings();
    // The cdi436 mode or ENABLE_PRJ set to "Нет" rules every curve out.
    if (settings.cdi436 || settings.prjDisabled)
        return false;
    const Data* const d = &Current();
    const double radius = PassportRadius(*d, x);
    // Type −1 marks a place outside the a-priori direction; type 3 becomes 0 unless cp617 is set.
    int32_t type = -1;
    if (d->aprinfo.IsInDirection(x)) {
        type = d->aprinfo.GetSpalaType(x);
        if (type == 3 && !settings.cp617)
            type = 0;
    }
    // Only speed index 2 above 60 qualifies; then a radius of 700 passes under type 2 (limit 850)
    // but not under any other type (limit 650).
    if (!(GetSpeeds(x).GetSpeed(2) > 60))
        return false;
    return radius <= (type == 2 ? 850.0 : 650.0);
}

double VSituation::GetMaxNormWidth(double x) const
{
    const Data* const d = &Current();
    return std::max(static_cast<double>(d->aprinfo.GetNormWidthStraight(x)), d->gaugeNormLine.GetMaxAbsValue(x));
}

double VSituation::GetMinNormWidth(double x) const
{
    const Data* const d = &Current();
    // The larger of the straight-track norm and the norm line's smallest absolute value, so it
    // never falls below the straight-track norm.
    return std::max(static_cast<double>(d->aprinfo.GetNormWidthStraight(x)), d->gaugeNormLine.GetMinAbsValue(x));
}

double VSituation::GetPassportNormWidth(double x) const
{
    const Data* const d = &Current();
    // A norm that changes and changes back inside the span is averaged too,
    // not only one whose ends differ.
    std::array<double, 11> norms{};
    for (int i = -5; i <= 5; ++i)
        norms[static_cast<size_t>(i + 5)] = d->aprinfo.GetNormWidthStraight(x + i);
    // Six samples of 1520 and five of 1524 give 16740 / 11, about 1521.8; the gauge norm line's
    // value still wins when it is larger.
    double w = norms[5];
    if (std::any_of(norms.begin(), norms.end(), [&](double n) { return n != norms[0]; }))
        w = std::accumulate(norms.begin(), norms.end(), 0.0) / 11;
    return std::max(w, d->gaugeNormLine.GetValue(x));
}

double VSituation::GetWearNorm(double x) const
{
    const Data* const d = &Current();
    // The wear norm is read at the x of the passport plan line's largest absolute point for x, not
    // at x itself.
    const point_t at = d->passportPlanLine.GetMaxAbsPoint(x);
    return Rounded(d->wearNormLine.GetValue(at.x));
}

bool VSituation::IsGauge1520OnSpala(double x) const
{
    const Data* const d = &Current();
    // Only a gauge norm of exactly 1520 qualifies; spala type 3 counts only with cp617.
    if (d->gaugeNormLine.GetValue(x) != 1520.0)
        return false;
    const int32_t type = d->aprinfo.GetSpalaType(x);
    return type == 1 || (type == 3 && CurrentSettings().cp617);
}

double VSituation::GetAnpNorm(double x) const
{
    // The highest of the order speeds picks the base.
    return AnpNorm(*this, x, [](const VSpeeds& s) { return s.GetMaxSpeed(); });
}

double VSituation::GetAnpNormPassFreight(double x) const
{
    // The larger of speeds 0 and 1 picks the base.
    return AnpNorm(*this, x, [](const VSpeeds& s) { return VSpeed::Max(s.GetSpeed(0), s.GetSpeed(1)); });
}

double VSituation::GetP50WearCorrection(double x) const
{
    // Without the USE_P50_CORRECTION setting the correction is 0; otherwise it is the rail
    // correction from aprinfo.
    if (!CurrentSettings().useP50Correction)
        return 0;
    return GetRailWearCorrection(x);
}

double VSituation::GetRailWearCorrection(double x) const
{
    return Current().aprinfo.GetRailCorrection(x);
}
