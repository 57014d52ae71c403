/*
 * Holds the behaviour of several deviation classes. It picks a tolerance rule by type code for
 * control-section deviations, tests whether two wave deviations of one class are the same
 * deviation, and counts canting units per 4 m of length. It also builds express pits from a wave
 * or a single point, and corrupt-picket records from a ride. The wave classes share IsSameWaveOf,
 * which casts the other deviation to the caller's own class before comparing slopes and distance,
 * so deviations of different classes never merge. Both express-pit constructors start from
 * PitExpressAt for the common point fields.
 */
#include "calclib/oversteps/overstep_classes.h"

#include <cmath>
#include <cstdint>

#include "baselib/mathlib.h"
#include "calclib/geometry/wave.h"
#include "baselib/exception.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/controlconditions.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

enum class Rule { Always, Within1, Level, Percent15, Percent25, Within20, Within10 };

// Any code not listed falls to Always, for which IsWithinTolerance answers true.
Rule ToleranceRule(uint32_t code)
{
    switch (code) {
    case 29: case 10016: case 10017: case 10018: case 10036:
    case 10043: case 10044: case 10047: case 10048: case 10055: case 10056: case 10057: case 10058:
    case 10059: case 10060: case 10051: case 10052:
        return Rule::Within1;
    case 30:
        return Rule::Level;
    case 44: case 10019: case 10020: case 10021: case 10037: case 10049: case 10050: case 10061: case 10062:
    case 10068: case 10069: case 10053: case 10054:
        return Rule::Percent15;
    case 45:
        return Rule::Percent25;
    case 10066: case 10067:
        return Rule::Within20;
    case 10074:
        return Rule::Within10;
    default:
        return Rule::Always;
    }
}

// round(|norm - value| x 100 / norm) within the limit. The percentage of a
// norm of 0 means nothing: only a value of 0 agrees with it.
bool PercentWithin(double value, double norm, double limit)
{
    if (norm == 0)
        return value == 0;
    // Example: value 115 against norm 100 gives 15, within a limit of 15; value 116 gives 16,
    // outside it.
    return std::round(std::fabs(norm - value) * 100 / norm) <= limit;
}

// The rule of the wave deviations, once the other is of the same class.
bool IsSameWave(const VBasicOverstep& a, double aSlope, const VBasicOverstep& b, double bSlope, double distance)
{
    // A slope of 0 counts with the non-negative ones. Slopes 0.5 and -0.2 with distance 3 give a
    // limit of 3; slopes 0.5 and 0 give 1.
    const double limit = ((aSlope >= 0) == (bSlope >= 0)) ? 1.0 : distance;
    return a.Intersects(b) || a.GetMinEndDistance(b) <= limit;
}

template <class T>
bool IsSameWaveOf(const T& a, const VBasicOverstep& other, double distance)
{
    // The other deviation must be a T or derived from one; anything else is not the same
    // deviation.
    const T* b = dynamic_cast<const T*>(&other);
    return b != nullptr && IsSameWave(a, a.GetWaveSlope(), *b, b->GetWaveSlope(), distance);
}

}  // namespace

bool VPitOverstep::IsSameAs(const VBasicOverstep& other, double distance) const
{
    return IsSameWaveOf(*this, other, distance);
}

bool VRichOverstep::IsSameAs(const VBasicOverstep& other, double distance) const
{
    return IsSameWaveOf(*this, other, distance);
}

bool VDistortionOverstep::IsSameAs(const VBasicOverstep& other, double distance) const
{
    return IsSameWaveOf(*this, other, distance);
}

int VControlSectionOverstep::GetDisplayLevel() const
{
    return IsWithinTolerance() ? 3 : 4;
}

int64_t VCantingOverstep::GetAmount() const
{
    // Length 10 gives 2.5, which becomes 3 because std::round rounds half away from zero. A NaN
    // length fails the test below and gives 0.
    const double count = std::round(GetLength() * 0.25);
    if (!(count > 0))
        return 0;
    // 9e18 lies below INT64_MAX, so the cast stays in range; a longer length gives INT64_MAX.
    return count < 9e18 ? static_cast<int64_t>(count) : INT64_MAX;
}

bool VControlSectionOverstep::IsWithinTolerance() const
{
    const double value = GetValue();
    const double norm = GetNorm();
    const double diff = std::fabs(value - norm);
    // Within1 and Percent15 count as within tolerance when the condition's Check does not fire for
    // the value.
    switch (ToleranceRule(GetType())) {
    case Rule::Within1:
        return !VControlCantingMOCondition(norm).Check(value, 0);
    case Rule::Level:
        // Example: norm 50 allows 0.04 x 50 + 2 = 4, so value 53 (diff 3) is within tolerance and
        // 55 is not.
        return diff <= 0.04 * std::fabs(norm) + 2;
    case Rule::Percent15:
        return !VControlCantingSKOCondition(norm).Check(value, 0);
    case Rule::Percent25:
        return PercentWithin(value, norm, 25);
    case Rule::Within20:
        return diff <= 20;
    case Rule::Within10:
        return diff <= 10;
    case Rule::Always:
        break;
    }
    return true;
}

namespace {

VOverstepData PitExpressAt(double x, int32_t side, const VTrackSituation& situation)
{
    VOverstepData d;
    d.begin = d.end = d.coord = x;
    d.wayCoord = situation.GetRealCoord(Round(x));
    // Side -1 gives 5; any other side gives 6.
    d.type = side == -1 ? 5 : 6;
    d.side = side;
    d.degree = 0;
    return d;
}

}  // namespace

VPitExpressOverstep::VPitExpressOverstep(const VWave& wave, int32_t side, const VTrackSituation& situation)
{
    const VPoint& first = wave.GetFirst();
    const VPoint& second = wave.GetSecond();
    VOverstepData d = PitExpressAt((first.coord + second.coord) / 2, side, situation);
    d.begin = first.coord;
    d.end = second.coord;
    d.startDpp = first.counter;
    d.endDpp = second.counter;
    d.startLatitude = first.latitude;
    d.startLongitude = first.longitude;
    d.endLatitude = second.latitude;
    d.endLongitude = second.longitude;
    // Counter, frame codes, position and time come from the middle point only when the wave lies
    // within its points; otherwise they stay as PitExpressAt left them.
    if (wave.LiesWithinPoints()) {
        const VPoint& middle = wave.GetMiddlePoint();
        d.dpp = middle.counter;
        d.pprFrameCode = middle.pprFrameCode;
        d.pprFileCode = middle.pprFileCode;
        d.latitude = middle.latitude;
        d.longitude = middle.longitude;
        d.time = middle.time;
    }
    const double amplitude = std::fabs(first.value - second.value);
    d.maxValue = d.minValue = amplitude;
    d.value = Round(amplitude);
    // Example: extremes at 100.2 and 103.5 give a length of ceil(3.3) = 4.
    d.length = std::ceil(std::fabs(second.coord - first.coord));
    data_ = std::move(d);
}

VPitExpressOverstep::VPitExpressOverstep(double x, int32_t side, const VTrackSituation& situation)
    : VBasicOverstep(PitExpressAt(x, side, situation))
{
}

VPkCorruptOverstep<3>::VPkCorruptOverstep(double begin, double end, double value, uint32_t type, int32_t picket,
                                          const VRideContext& ride)
    : picket_(picket)
{
    // Checked before TakeRide or any member is touched.
    if (!ride.situation)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const VTrackSituation& situation = *ride.situation;
    // TakeRide runs first, so the begin, end, coordinate, value, length and type set below replace
    // whatever it set.
    TakeRide(data_, ride);
    data_.begin = begin;
    data_.end = end;
    data_.coord = (begin + end) / 2;
    data_.wayCoord = situation.GetRealCoord(GetCoord());
    // No situation texts, but the kilometre stage files the record with the
    // kilometre it lies on.
    data_.kmDivisionIndex = static_cast<int64_t>(situation.GetKmDivisionIndex(GetCoord()));
    data_.value = value;
    // fabs makes the length positive whichever of begin and end is larger.
    data_.length = std::fabs(begin - end);
    data_.type = type;
}
