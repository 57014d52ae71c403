#include "calclib/oversteps/curvecalc.h"

#include <algorithm>
#include <cmath>

#include "baselib/mathlib.h"
#include "baselib/quantile.h"
#include "baselib/singleton.h"
#include "calclib/norms/speed_bases.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/track_situation.h"

namespace {

double Round2(double x)
{
    return std::floor(x * 100 + 0.5) / 100;
}

const VPoint& Curvature(const VCurveSample& s, VTrainCategory k)
{
    return UsesAnpPairA(k) ? s.curvatureA : s.curvatureB;
}

const VPoint& Level(const VCurveSample& s, VTrainCategory k)
{
    return UsesAnpPairA(k) ? s.levelA : s.levelB;
}

}  // namespace

bool UsesAnpPairA(VTrainCategory category)
{
    return HIGH_SPEED_CATEGORIES.contains(category);
}

double GetSampleAnp(const VCurveSample& sample, VTrainCategory category, double speed)
{
    return CalcAnp(speed, Curvature(sample, category).value, Level(sample, category).value);
}

bool IsAnpSampleCorrupt(const VCurveSample& sample, VTrainCategory category)
{
    return Curvature(sample, category).corrupt || Level(sample, category).corrupt;
}

double VCurveCalc::GetLength() const
{
    return samples.empty() ? 0.0 : std::fabs(samples.front().GetCoord() - samples.back().GetCoord());
}

double VCurveCalc::GetFirstCoord() const
{
    return samples.at(0).GetCoord();
}

double VCurveCalc::GetLastCoord() const
{
    return samples.at(samples.size() - 1).GetCoord();
}

double VCurveCalc::GetMiddleCoord() const
{
    return samples.at(samples.size() / 2).GetCoord();
}

VSpeeds VCurveCalc::GetMaxSpeeds(const VTrackSituation& situation) const
{
    const double a = GetFirstCoord();
    const double b = GetLastCoord();
    return situation.GetMaxSpeeds(std::min(a, b), std::max(a, b));
}

VSpeeds VCurveCalc::GetMinSpeeds(const VTrackSituation& situation) const
{
    const double a = GetFirstCoord();
    const double b = GetLastCoord();
    return situation.GetMinSpeeds(std::min(a, b), std::max(a, b));
}

double VCurveCalc::GetRadius(const VTrackSituation& situation) const
{
    const double middle = samples.empty() ? 0.0 : (GetFirstCoord() + GetLastCoord()) / 2;
    const bool useCourse =
        VSingleton<VDetectOptions>::Snapshot()->GetOptionByHash(HashName(L"USE_COURSE")).IsYes();
    if (useCourse && GetLength() > 20) {
        const double turn = std::fabs(samples.front().course.value - samples.back().course.value);
        // A run whose course does not change has no radius of its own.
        if (turn > 0)
            return std::floor(GetLength() / turn + 0.5);
    }
    return situation.GetZeroLineRadius(middle);
}

uint64_t VCurveCalc::CountValid() const
{
    uint64_t count = 0;
    for (const VCurveSample& s : samples)
        if (!s.position.corrupt && !s.position.sideTrack && !s.check.corrupt)
            ++count;
    return count;
}

bool VCurveCalc::HasValidShare(double p) const
{
    if (samples.empty())
        return false;
    return p <= static_cast<double>(CountValid()) * 100.0 / static_cast<double>(samples.size());
}

double VCurveCalc::GetCurveInfoValue() const
{
    double n = 0;
    double mean = 0;
    double variance = 0;
    for (const VCurveSample& s : samples) {
        if (s.sideWear.corrupt)
            continue;
        const double x = s.sideWear.value;
        n += 1;
        mean += (x - mean) / n;
        if (n > 1)
            variance = (n - 1) / n * variance + (x - mean) * (x - mean) / (n - 1);
    }
    if (n == 0)
        return 0;
    return std::floor(mean + 1.5 * std::sqrt(variance) + 0.5);
}

bool VCurveCalc::IsNearSwitch(const VTrackSituation& situation) const
{
    if (!nearSwitch_) {
        bool near = false;
        if (!samples.empty()) {
            const double a = std::min(GetFirstCoord(), GetLastCoord());
            const double b = std::max(GetFirstCoord(), GetLastCoord());
            near = situation.HasSwitchInRange(VInterval(a - 10, b + 10, true, true)).found && GetLength() < 30;
        }
        nearSwitch_ = near;
    }
    return *nearSwitch_;
}

VSpeed VCurveCalc::GetCategorySpeed(double x, VTrainCategory category, const VTrackSituation& situation) const
{
    return situation.GetSpeeds(x).GetSpeed(category);
}

double VCurveCalc::GetOrientedAnp(const VCurveSample& sample, VTrainCategory category, double speed) const
{
    const double orientation = sign.GetMean() >= 0 ? 1.0 : -1.0;
    return Round2(GetSampleAnp(sample, category, speed) * orientation);
}

point_t VCurveCalc::MaxAnp(VTrainCategory category, const VTrackSituation* situation, VSpeed speed,
                           const VInterval* range) const
{
    point_t best(0, 0);
    for (const VCurveSample& s : samples) {
        if (IsAnpSampleCorrupt(s, category))
            continue;
        const double x = s.GetCoord();
        if (range != nullptr && !range->Contains(x))
            continue;
        const VSpeed v = situation != nullptr ? GetCategorySpeed(x, category, *situation) : speed;
        if (!v.IsSet())
            continue;
        const double value = GetOrientedAnp(s, category, v.GetValue());
        if (value > best.y)
            best = point_t(x, value);
    }
    return best;
}

point_t VCurveCalc::GetMaxAnpPoint(VTrainCategory category, const VTrackSituation& situation) const
{
    return MaxAnp(category, &situation, VSpeed(), nullptr);
}

point_t VCurveCalc::GetMaxAnpPointAtSpeed(VTrainCategory category, VSpeed speed) const
{
    return MaxAnp(category, nullptr, speed, nullptr);
}

point_t VCurveCalc::GetMaxAnpPointInRange(VTrainCategory category, VSpeed speed, const VInterval& range) const
{
    return MaxAnp(category, nullptr, speed, &range);
}

point_t VCurveCalc::MaxPsi(VTrainCategory category, const VTrackSituation* situation, VSpeed speed,
                           const VInterval* range) const
{
    point_t best(0, 0);
    if (situation == nullptr && !speed.IsSet())
        return best;
    const PSI_BASE base;
    std::deque<const VCurveSample*> window;
    for (const VCurveSample& s : samples) {
        window.push_back(&s);
        const double first = window.front()->GetCoord();
        const double last = window.back()->GetCoord();
        const double middle = (first + last) / 2;
        const VSpeed v = situation != nullptr ? GetCategorySpeed(middle, category, *situation) : speed;
        if (std::fabs(first - last) < base.GetValue(v))
            continue;
        // Without a speed there is no rate to report.
        if (v.IsSet() && (range == nullptr || range->Contains(middle))) {
            const double speedValue = v.GetValue();
            const double psi = CalcPsi(speedValue, GetSampleAnp(*window.front(), category, speedValue),
                                       GetSampleAnp(*window.back(), category, speedValue), first, last);
            const double value = Round2(std::fabs(psi));
            // The situation variant keeps the last of equal maxima.
            if (situation != nullptr ? value >= best.y : value > best.y)
                best = point_t(middle, value);
        }
        window.pop_front();
    }
    return best;
}

point_t VCurveCalc::GetMaxPsiPoint(VTrainCategory category, const VTrackSituation& situation) const
{
    return MaxPsi(category, &situation, VSpeed(), nullptr);
}

point_t VCurveCalc::GetMaxPsiPointAtSpeed(VTrainCategory category, VSpeed speed) const
{
    return MaxPsi(category, nullptr, speed, nullptr);
}

point_t VCurveCalc::GetMaxPsiPointInRange(VTrainCategory category, VSpeed speed, const VInterval& range) const
{
    return MaxPsi(category, nullptr, speed, &range);
}

point_t VCurveCalc::GetMaxTapPoint(VTrainCategory category) const
{
    point_t best(0, 0);
    const double base = std::min(GetLength(), LEVEL_OTVOD_BASE().GetFixedValue());
    std::deque<const VCurveSample*> window;
    for (const VCurveSample& s : samples) {
        window.push_back(&s);
        const double first = window.front()->GetCoord();
        const double last = window.back()->GetCoord();
        if (std::fabs(first - last) < base)
            continue;
        if (first != last) {
            const VPoint& h1 = category >= 4 ? window.front()->levelA : window.front()->levelB;
            const VPoint& h2 = category >= 4 ? window.back()->levelA : window.back()->levelB;
            const double slope = Round2(std::fabs(h1.value - h2.value) / std::fabs(first - last));
            if (slope > best.y)
                best = point_t((first + last) / 2, slope);
        }
        window.pop_front();
    }
    return best;
}

double VCurveCalc::GetMeanAnp(VTrainCategory category, VSpeed speed, const VTrackSituation& situation) const
{
    if (samples.empty() || !speed.IsSet())
        return 0;
    double sum = 0;
    int count = 0;
    for (const VCurveSample& s : samples) {
        if (IsAnpSampleCorrupt(s, category))
            continue;
        const VSpeed own = GetCategorySpeed(s.GetCoord(), category, situation);
        if (!own.IsSet())
            continue;
        const VSpeed v = speed < own ? speed : own;
        sum += GetOrientedAnp(s, category, v.GetValue());
        ++count;
    }
    return count > 0 ? Round2(sum / count) : 0.0;
}

double VCurveCalc::GetMedianCoord(VTrainCategory category, VSpeed speed, const VTrackSituation& situation) const
{
    VQuantileEstimator median;
    bool any = false;
    for (const VCurveSample& s : samples) {
        if (GetCategorySpeed(s.GetCoord(), category, situation) > speed) {
            median.Add(s.GetCoord());
            any = true;
        }
    }
    if (any)
        return median.GetEstimate();
    return (GetFirstCoord() + GetLastCoord()) / 2;
}
