/*
 * Computes the profile in three stages that Calculate runs in order. Integrate builds the raw
 * height from the gradient or the pitch. BindToReferences subtracts corrections fitted to the GPS
 * altitude, the GNSS labels and the reference labels. The optional lower-rail shift comes last.
 * Fit gathers least-squares sums over (x, difference) points, and SubtractFit removes the fitted
 * line, or the mean difference when every x is the same. comment_ names the last correction
 * applied, and only Calculate sets loaded_, so Integrate alone leaves the profile unloaded.
 */
#include "calclib/dataset/profile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/piecewise.h"
#include "baselib/statistics.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

namespace {

bool IsYes(const VCalcOptions& options, const wchar_t* key)
{
    // An option is on only when its value is exactly "Да"; any other or missing value counts as
    // off.
    return options.GetOption(key).IsValue(L"Да");
}

void ProfileLogDebug(const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, VLOG_DEBUG));
}

// The points a correction is fitted through.
struct Fit {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    double firstX = 0;
    // oneX stays true until an x different from the first one is added.
    bool oneX = true;

    void Add(double x, double y)
    {
        if (n == 0)
            firstX = x;
        else if (x != firstX)
            oneX = false;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
};

// Takes the fitted line off the profile. Points that all share one x (a
// single label above all) have no line: the profile is shifted by their
// mean, where a line would divide by the machine epsilon and leave rounding
// noise.
void SubtractFit(float* profile, uint64_t count, const std::vector<double>& x, const Fit& fit)
{
    // With no points there is nothing to fit, and the profile is left unchanged.
    if (fit.n == 0)
        return;
    if (fit.oneX) {
        // e.g. a single label with difference 3 lowers every point by 3.
        const double shift = fit.sy / fit.n;
        for (uint64_t i = 0; i < count; ++i)
            profile[i] = static_cast<float>(profile[i] - shift);
        return;
    }
    // The line comes from the accumulated sums and is evaluated at each point's coordinate.
    const line_t line = LeastSquaresLine(fit.n, fit.sx, fit.sy, fit.sxx, fit.sxy);
    for (uint64_t i = 0; i < count; ++i)
        profile[i] = static_cast<float>(profile[i] - line.GetY(x[i]));
}

}  // namespace

bool VProfile::Calculate(const VParameter& gradient, const VAbsCoordData& coord, const VAprinfo& aprinfo,
                         const VTemplateParameter<double>& gpsAltitude, const VParameter& pitch,
                         const VParameter& level, double directionFactor, const VCalcOptions& options)
{
    // A second call returns at once and recomputes nothing.
    if (IsLoaded())
        return true;
    if (!Integrate(gradient, pitch, coord, directionFactor, options))
        return false;
    BindToReferences(aprinfo, coord, gpsAltitude, options);
    // The lower-rail shift runs after binding: each point drops by half the absolute cross level
    // divided by 10; e.g. level 20 lowers it by 1.
    if (options.GetOption(L"PROFILE_TYPE").IsValue(L"по нижней нити") && level.IsLoaded()) {
        ProfileLogDebug(L"Профиль: по нижней нити");
        const std::vector<float>& l = level.GetData();
        // Only the points that both the profile and the cross level have are shifted.
        const uint64_t n = std::min<uint64_t>(GetCount(), l.size());
        for (uint64_t i = 0; i < n; ++i)
            GetItem(i) -= std::fabs(l[i] * 0.5f) / 10;
    }
    // The heights were changed in place, so the cached values are dropped.
    ResetCaches();
    loaded_ = true;
    status_ = VDataStatusText::Ok;
    return true;
}

bool VProfile::Integrate(const VParameter& gradient, const VParameter& pitch, const VAbsCoordData& coord,
                         double directionFactor, const VCalcOptions& options)
{
    if (IsLoaded())
        return true;
    const uint64_t n = coord.GetCount();
    // The pitch is used only when the option is on and the pitch is loaded; otherwise the gradient
    // is used even if a pitch exists.
    const bool usePitch = IsYes(options, L"USE_TANGAGE") && pitch.IsLoaded();
    // The path taken needs its own input whole: with only the pitch loaded
    // and USE_TANGAGE "Нет" there is no gradient to read.
    const VParameter& source = usePitch ? pitch : gradient;
    if (!coord.IsLoaded() || !source.IsLoaded() || source.GetCount() < n) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    ProfileLogDebug(usePitch ? L"Профиль: по тангажу" : L"Профиль: по уклону");
    // The profile starts as n zeros, so point 0 keeps height 0 as the integration start.
    Create(n, 0, 0.0f);
    float* out = n > 0 ? &GetItem(0) : nullptr;
    const std::vector<double>& x = coord.GetData();
    const std::vector<float>& s = source.GetData();
    double sum = 0;
    if (usePitch) {
        for (uint64_t i = 1; i < n; ++i) {
            const float mean = (s[i - 1] + s[i]) * 0.5f;
            // Each step adds the distance times the sine of the mean pitch times 100, then the
            // running sum is scaled by directionFactor; e.g. 2 m at 0.01 rad add about 2.
            sum += (x[i] - x[i - 1]) * std::sin(mean) * 100;
            out[i] = static_cast<float>(sum * directionFactor);
        }
    } else {
        for (uint64_t i = 1; i < n; ++i) {
            // Trapezoid rule: the mean gradient times the step, divided by 10; e.g. gradients 5
            // and 5 over 10 m add 5. The direction factor is not applied on this path.
            sum += ((static_cast<double>(s[i - 1]) + s[i]) * (x[i] - x[i - 1]) / 2) / 10;
            out[i] = static_cast<float>(sum);
        }
    }
    ResetCaches();
    status_ = VDataStatusText::Ok;
    // The comment starts as unbound; each correction BindToReferences applies overwrites it.
    comment_ = kNotBound;
    return true;
}

void VProfile::BindToReferences(const VAprinfo& aprinfo, const VAbsCoordData& coord,
                                const VTemplateParameter<double>& gpsAltitude, const VCalcOptions& options)
{
    // Only the points that both the coordinates and the profile have are corrected.
    const uint64_t n = std::min(coord.GetCount(), GetCount());
    if (n == 0)
        return;
    float* profile = &GetItem(0);
    const std::vector<double>& x = coord.GetData();
    const double first = x.front(), last = x[n - 1];
    std::vector<VAprinfoProfLabel> references = aprinfo.SelectProfLabels(first, last);
    std::vector<VAprinfoGNSSLabel> gnss = aprinfo.SelectGnssLabels(first, last);
    // Labels are ordered by coordinate; stable_sort keeps the a-priori order of labels that share
    // a coordinate.
    const auto byCoord = [](const auto& a, const auto& b) { return a.coord < b.coord; };
    std::stable_sort(references.begin(), references.end(), byCoord);
    std::stable_sort(gnss.begin(), gnss.end(), byCoord);

    // The GPS correction needs an altitude for every point; it fits the profile minus 100 times
    // the altitude over all n points.
    if (IsYes(options, L"USE_GPS_ALTITUDE") && gpsAltitude.IsLoaded() && gpsAltitude.GetCount() >= n) {
        const std::vector<double>& alt = gpsAltitude.GetData();
        Fit fit;
        for (uint64_t i = 0; i < n; ++i)
            fit.Add(x[i], profile[i] - alt[i] * 100);
        SubtractFit(profile, n, x, fit);
        comment_ = kBoundGps;
        ProfileLogDebug(L"Профиль: коррекция по GPS");
    }
    // The corrections apply in turn to the already corrected profile, so a later one works on the
    // result of the earlier one.
    if (IsYes(options, L"USE_GNSS_ALTITUDE") && !gnss.empty()) {
        Fit fit;
        for (const VAprinfoGNSSLabel& label : gnss) {
            const uint64_t k = coord.FindIndex(label.coord, false);
            // A label that falls on no ride point is dropped.
            if (k < n)
                fit.Add(x[k], profile[k] - label.altitude * 100);
        }
        SubtractFit(profile, n, x, fit);
        comment_ = kBoundGnss;
        ProfileLogDebug(L"Профиль: коррекция по ГНСС");
    }
    if (IsYes(options, L"USE_PROFILE_REFERENCE_POINTS") && !references.empty()) {
        std::vector<point_t> points;
        for (const VAprinfoProfLabel& label : references) {
            const uint64_t k = coord.FindIndex(label.coord, false);
            if (k < n)
                points.emplace_back(x[k], static_cast<float>(profile[k] - label.value));
        }
        // Without BIND_PROFILE the reference differences are fitted like the others; with it, a
        // VPiecewiseLinear through the sorted, distinct differences is evaluated and subtracted at
        // every point.
        if (!IsYes(options, L"BIND_PROFILE")) {
            Fit fit;
            for (const point_t& p : points)
                fit.Add(p.x, p.y);
            SubtractFit(profile, n, x, fit);
        } else if (!points.empty()) {
            std::stable_sort(points.begin(), points.end(), [](const point_t& a, const point_t& b) { return a.x < b.x; });
            // One binding point per measurement point: a second label on the
            // same point (whatever its difference) would make a segment of
            // zero length; the first one is kept.
            std::vector<point_t> unique;
            for (const point_t& p : points)
                if (unique.empty() || !IsNearlyEqual(unique.back().x, p.x))
                    unique.push_back(p);
            VPiecewiseLinear binding(unique, false);
            for (uint64_t i = 0; i < n; ++i)
                profile[i] = static_cast<float>(profile[i] - binding.GetValue(x[i]));
        }
        // The comment names the references even when no label fell on the ride and nothing
        // changed.
        comment_ = kBoundReferences;
        ProfileLogDebug(L"Профиль: коррекция по опорным отметкам");
    }
    ResetCaches();
}

bool LoadProfileOfDataSet(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
{
    auto& profile = static_cast<VProfile&>(ds.GetParameter(PROFILE));
    // The direction is the ride's sign factor times its movement direction; only the pitch path
    // applies it.
    const double direction = static_cast<double>(ds.GetSignFactor()) * ds.GetMovementDirection();
    const bool ok = profile.Calculate(ds.GetParameter(GRADIENT), ds.GetAbsCoord(), ds.GetAprinfo(),
                                      ds.GetDoubleParameter(GPS_ALTITUDE), ds.GetParameter(TANGAGE),
                                      ds.GetParameter(LEVEL), direction, ds.GetCalcOptions());
    status = profile.GetStatus();
    return ok;
}
