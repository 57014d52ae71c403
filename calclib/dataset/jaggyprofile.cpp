/*
 * Computes the vertical jaggedness of the profile (JAGGY_PROFILE), the vertical acceleration from
 * it (JAGGY_ACCELERATION_VERTICAL), the two overstep lists drawn from them, and the data set's
 * loaders for all four. The acceleration needs JAGGY_PROFILE already loaded, and both lists read
 * the parameters through the data set. A VMaxSpeedCursor gives each pass its speeds along rising
 * coordinates. Settings are read from tuning once, on each loader's first call, and kept for the
 * process.
 */
#include "calclib/dataset/jaggyprofile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "baselib/debugoption.h"
#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/profile.h"
#include "calclib/dataset/rideend.h"
#include "calclib/dataset/slopes.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/geometry/planelements.h"
#include "calclib/norms/speedbases.h"
#include "calclib/oversteps/curveconditions.h"
#include "calclib/oversteps/derivedoversteps.h"
#include "vztlib/paramtypes.h"

namespace {

// The largest permitted speed along rising coordinates. The order speeds
// are one record per stretch; while the records lie in order, the record of
// the last answer (or a neighbour) usually holds the next x, so most
// answers need no search. Answers are those of VAprinfo::GetSpeeds.
class VMaxSpeedCursor {
public:
    // The quick steps of Find are used only if each record has base <= end and starts no earlier
    // than the previous one ends; otherwise every answer comes from FindIndex.
    explicit VMaxSpeedCursor(const VAprinfo& aprinfo) : list_(aprinfo.speedList)
    {
        const auto& r = list_.records;
        ordered_ = true;
        for (size_t i = 0; i < r.size() && ordered_; ++i)
            ordered_ = r[i].base <= r[i].end && (i == 0 || r[i - 1].end <= r[i].base);
    }

    // The index of the record holding x (FindIndex's answer); -1 for none.
    size_t Find(double x)
    {
        const auto& r = list_.records;
        // A record holds x on the half-open span [base, end).
        const auto holds = [&](size_t i) { return i < r.size() && r[i].base <= x && x < r[i].end; };
        // Tries the last record, then its next and previous neighbour, then a search. at_ starts
        // at -1, so at_ + 1 wraps to 0 and the first call tests record 0.
        if (!(ordered_ && at_ < r.size() && holds(at_))) {
            if (ordered_ && holds(at_ + 1))
                ++at_;
            else if (ordered_ && at_ > 0 && at_ < r.size() && holds(at_ - 1))
                --at_;
            else
                at_ = list_.FindIndex(x);
        }
        return at_;
    }
    VSpeed At(double x)
    {
        const size_t k = Find(x);
        // A coordinate no record holds gives a speed not set.
        return k < list_.records.size() ? list_.records[k].spd.GetMaxSpeed() : VSpeed();
    }
    // The speeds of a record Find gave; none for -1.
    VSpeeds SpeedsOf(size_t k) const { return k < list_.records.size() ? list_.records[k].spd : VSpeeds(); }

private:
    const VAprinfoParameter<VAprinfoSpeedRecord>& list_;
    bool ordered_ = false;
    size_t at_ = static_cast<size_t>(-1);
};

// A closed span [begin, end].
struct Span {
    double begin, end;
    // Spans that share only an end point still touch.
    bool Touches(double a, double b) const { return begin <= b && a <= end; }
};

bool AnyTouches(const std::vector<Span>& spans, double a, double b)
{
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return s.Touches(a, b); });
}

// The degree bands of a profile half-wave: speeds lo..hi (km/h), lengths
// from minLength up to (not including) maxLength, amplitudes (mm) of degree
// 1 and 2.
struct JaggyBand {
    int32_t lo, hi;
    double minLength, maxLength;
    double degree1, degree2;
};
constexpr double kAnyLength = std::numeric_limits<double>::infinity();
// The first row matching speed and length decides; at 180 km/h a 120 m half-wave uses the third
// row, degree 1 from 40 mm and degree 2 from 90 mm. Speeds under 141 or over 250 match no row.
constexpr std::array<JaggyBand, 5> kJaggyBands{{
    {141, 160, 0, kAnyLength, 40, 70},
    {161, 200, 0, 100, 30, 60},
    {161, 200, 100, kAnyLength, 40, 90},
    {201, 250, 0, 150, 35, 70},
    {201, 250, 150, kAnyLength, 50, 100},
}};

}  // namespace

VJaggyProfileSettings VJaggyProfileSettings::FromTuning()
{
    VJaggyProfileSettings s;
    s.curves = JAGGY_PROFILE_CURVES::Instance().value;
    s.derivativeBase = ACCELERATION_DERIVATE_BASE::Instance().value;
    s.accelerationLength = ACCELERATION_LENGTH::Instance().value;
    return s;
}

// ------------------------------------------------------------ JAGGY_PROFILE

bool VJaggyProfile::Calculate(VDataSet& ds, const VJaggyProfileSettings& settings)
{
    // A parameter already loaded is kept as it is.
    if (IsLoaded())
        return true;
    for (const int32_t code : {MODEL_PLAN_ELEM_LIST, PROFILE_SLOPE_ELEMENT, GRADIENT, TANGAGE, SPEED})
        ds.Load(code);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    VProfile profile;
    const double direction = static_cast<double>(ds.GetSignFactor()) * ds.GetMovementDirection();
    // When the profile cannot be integrated nothing is created and the result is false.
    if (!profile.Integrate(ds.GetParameter(GRADIENT), ds.GetParameter(TANGAGE), abs, direction, ds.GetCalcOptions()))
        return false;
    profile.SetMeanCache(false);

    std::vector<Span> curves, sideways;
    // Vertical curves are left out only when the curves setting is off; with it on, the curve list
    // stays empty.
    if (!settings.curves)
        for (const VSlope& s : ds.GetSlopeList(PROFILE_SLOPE_ELEMENT).GetItems())
            if (s.verticalCurve)
                curves.push_back({s.x1, s.x2});
    // The side tracks and incomplete curves the plan element list holds, as
    // VPlanElemList::HasSidewayIn finds them, taken out once.
    const VPlanElemList& plan = ds.GetPlanElemList(MODEL_PLAN_ELEM_LIST);
    for (const VPlanElement& e : plan.GetItems())
        if (IsSidewayPlanElementKind(e.kind))
            sideways.push_back({e.begin, e.end});

    const uint64_t n = abs.GetCount();
    // Every point starts at 0; points marked corrupt below keep that value.
    Create(n, 0, 0.0f);
    const std::vector<double>& x = abs.GetData();
    VMaxSpeedCursor speeds(ds.GetAprinfo());
    const JAGGY_BASE bases;
    for (uint64_t i = 0; i < n; ++i) {
        double sum = 0;
        int samples = 0;
        // Averages the speed-dependent base over 21 samples, 1 m apart from x - 10 to x + 10; if
        // all give 30 m, base is 30 and half is 15.
        for (double s = x[i] - 10; s <= x[i] + 10; s = x[i] - 10 + ++samples)
            sum += bases.GetValue(speeds.At(s));
        const double base = sum / samples;
        const double half = base / 2;
        // A point whose base window touches a vertical curve or a side track is marked corrupt and
        // not computed.
        if (AnyTouches(curves, x[i] - half, x[i] + half) || AnyTouches(sideways, x[i] - half, x[i] + half)) {
            SetCorrupt(i, true);
            continue;
        }
        GetItem(i) = static_cast<float>(CalcDeviationFromMean(profile, i, base, abs) * 10);
    }
    ResetCaches();
    // The caches are reset after every value is written, before the status reports Ok.
    status_ = VDataStatusText::Ok;
    return true;
}

// ------------------------------------------------------------ JAGGY_ACCELERATION_VERTICAL

bool VAccelerationVertical::Calculate(VDataSet& ds, const VJaggyProfileSettings& settings)
{
    if (IsLoaded())
        return true;
    const VParameter& jaggy = ds.GetParameter(JAGGY_PROFILE);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    // JAGGY_PROFILE is not loaded here; the caller must load it first.
    if (!jaggy.IsLoaded() || !abs.IsLoaded())
        return false;
    const uint64_t n = abs.GetCount();
    Create(n, 0, 0.0f);
    // Only points from the first defined index up to but not including the last (or n) are
    // computed.
    const uint64_t first = jaggy.GetFirstDefinedIndex();
    const uint64_t last = jaggy.GetLastDefinedIndex();
    VMaxSpeedCursor speeds(ds.GetAprinfo());
    const double base = settings.derivativeBase;
    // The corrupt points around each point, as GetCorruptCountAround counts
    // them, from running counts: the same answer without a pass over the base
    // at every point. Without corrupt points there is nothing to count.
    const uint64_t m = jaggy.GetCount();
    std::vector<uint32_t> corruptBefore;
    // Running counts are built only when a corrupt point exists; corruptBefore[i] counts the
    // corrupt points among indices 0..i-1.
    if (m > 0 && jaggy.GetCorruptCount(0, m - 1) != 0) {
        corruptBefore.assign(m + 1, 0);
        for (uint64_t i = 0; i < m; ++i)
            corruptBefore[i + 1] = corruptBefore[i] + (jaggy.GetCorrupt(i) ? 1 : 0);
    }
    const auto corruptAround = [&](uint64_t i) -> uint64_t {
        if (corruptBefore.empty() || i >= n)
            return 0;
        const double x = abs.GetItem(i);
        const uint64_t from = abs.FindIndex(x - base / 2, true), to = abs.FindIndex(x + base / 2, true);
        // Indices outside the parameter give a count of 0.
        if (!(from < m && to < m && from <= to))
            return 0;
        // Corrupt points from index from to index to inclusive; with corrupt points at 3 and 5 and
        // the window 2..4, corruptBefore[5] - corruptBefore[2] = 1.
        return corruptBefore[to + 1] - corruptBefore[from];
    };
    if (first != VParameter::npos && last != VParameter::npos)
        for (uint64_t i = first; i < std::min(last, n); ++i) {
            if (corruptAround(i) != 0) {
                SetCorrupt(i, true);
                continue;
            }
            // The speed is turned from km/h to m/s; the value is the second difference times v
            // squared over 1000.
            const double v = KmhToMs(speeds.At(abs.GetItem(i)).GetValue());
            GetItem(i) = static_cast<float>(CalcSecondDifference(jaggy, i, base, abs) * v * v / 1000);
        }
    ResetCaches();
    status_ = VDataStatusText::Ok;
    return true;
}

// ------------------------------------------------------------ the deviation lists

bool CalcAccelerationVerticalOversteps(VDerivedOverstepQueue& list, VDataSet& ds,
                                       const VJaggyProfileSettings& settings)
{
    // The model plan list is preferred; the recorded one is used when the model does not load.
    const bool model = ds.Load(MODEL_PLAN_ELEM_LIST);
    if (!model)
        ds.Load(PLAN_ELEM_LIST);
    const VPlanElemList& elements = ds.GetPlanElemList(model ? MODEL_PLAN_ELEM_LIST : PLAN_ELEM_LIST);
    const VParameter& acceleration = ds.GetParameter(JAGGY_ACCELERATION_VERTICAL);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VAprinfo& aprinfo = ds.GetAprinfo();
    VFindExcess finder;
    const auto take = [&] {
        while (finder.Ready()) {
            const VExcessPtr run = finder.Front();
            finder.Pop();
            // Only runs strictly longer than the acceleration length are kept.
            if (settings.accelerationLength < run->GetLength())
                list.oversteps.push_back(
                    std::make_shared<VAccelerationVerticalOverstep>(MakeAccelerationVerticalData(*run, aprinfo)));
        }
    };
    const uint64_t n = std::min(abs.GetCount(), acceleration.GetCount());
    // The condition of the speed record at hand, made anew only where the
    // record changes.
    VMaxSpeedCursor speeds(aprinfo);
    // Starts at -2, a value Find never gives (an index or -1), so the first point always builds
    // the condition.
    size_t record = static_cast<size_t>(-2);
    VAccelerationVerticalCondition condition{VSpeeds()};
    for (uint64_t i = 0; i < n; ++i) {
        const double x = abs.GetItem(i);
        // Points on an element of the list are not put; the finder is flushed there instead.
        if (elements.HasElementAt(x)) {
            finder.Flush();
        } else {
            const size_t k = speeds.Find(x);
            if (k != record) {
                record = k;
                condition = VAccelerationVerticalCondition(speeds.SpeedsOf(k));
            }
            finder.Put(VPoint(x, acceleration.GetItem(i)), condition);
        }
        take();
    }
    CloseRunAtRideEnd(finder);
    take();
    list.loaded = true;
    return true;
}

int32_t GetJaggyProfileDegree(int32_t speed, double length, double amplitude)
{
    for (const JaggyBand& band : kJaggyBands) {
        if (speed < band.lo || speed > band.hi || length < band.minLength || length >= band.maxLength)
            continue;
        // Degree 2 is tested first; an amplitude below degree 1 of the matching row gives 0.
        if (amplitude >= band.degree2)
            return 2;
        return amplitude >= band.degree1 ? 1 : 0;
    }
    return 0;
}

void CheckJaggyProfileWave(double begin, double end, double coord, double amplitude, double slope,
                           const VAprinfo& aprinfo, VDerivedOverstepQueue& list)
{
    const double length = std::fabs(end - begin);
    const double a = std::fabs(amplitude);
    // A half-wave with a non-finite length or amplitude is dropped.
    if (!std::isfinite(length) || !std::isfinite(a))
        return;
    // The degree uses the greatest speed at the middle of the half-wave.
    const int32_t speed = aprinfo.GetSpeeds((begin + end) / 2).GetMaxSpeed().GetValue();
    const int32_t degree = GetJaggyProfileDegree(speed, length, a);
    if (degree != 0)
        list.oversteps.push_back(
            std::make_shared<VJaggyProfileOverstep>(begin, end, coord, amplitude, slope, degree, aprinfo));
}

void CalcJaggyProfileOversteps(VDerivedOverstepQueue& list, VDataSet& ds)
{
    const VParameter& jaggy = ds.GetParameter(JAGGY_PROFILE);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VAprinfo& aprinfo = ds.GetAprinfo();
    const uint64_t n = std::min(abs.GetCount(), jaggy.GetCount());
    struct Extreme {
        bool set = false;
        double value = 0, coord = 0;
    };
    Extreme lowest, highest;
    bool sloped = false, open = false;
    double steepest = 0;
    double begin = n > 0 ? abs.GetItem(0) : 0;
    double x = begin;
    int previous = 0;
    VMaxSpeedCursor speeds(aprinfo);
    const JAGGY_OTVOD_BASE slopeBases;
    // Reports the extreme of larger magnitude, the highest on a tie. The point where the sign
    // flips has already entered the closing half-wave's extremes and slope, and the next half-wave
    // begins at that point with none of them.
    const auto close = [&] {
        const Extreme& e = std::fabs(lowest.value) > std::fabs(highest.value) ? lowest : highest;
        CheckJaggyProfileWave(begin, x, e.coord, e.value, steepest, aprinfo, list);
        lowest = highest = Extreme();
        sloped = open = false;
        steepest = 0;
        begin = x;
    };
    for (uint64_t i = 0; i < n; ++i) {
        const double p = jaggy.GetItem(i);
        x = abs.GetItem(i);
        open = true;
        if (!lowest.set || p < lowest.value)
            lowest = {true, p, x};
        if (!highest.set || p > highest.value)
            highest = {true, p, x};
        const double slope = std::fabs(CalcSlope(jaggy, i, slopeBases.GetValue(speeds.At(x)), abs));
        if (!sloped || slope > steepest)
            steepest = slope;
        sloped = true;
        // Zero counts as positive.
        const int sign = p >= 0 ? 1 : -1;
        // The first point only sets the sign; a close happens at each later change.
        if (i > 0 && sign != previous)
            close();
        previous = sign;
    }
    // The half-wave after the last sign change reaches the end of the ride.
    if (open)
        CloseAtRideEnd(close);
    // Loaded even for a ride without points, with an empty list.
    list.loaded = true;
}

// ------------------------------------------------------------ the data set's loaders

bool LoadJaggyProfileOfDataSet(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
{
    // Static: the tuning is read on the first call, and later changes to it are not seen.
    static const VJaggyProfileSettings settings = VJaggyProfileSettings::FromTuning();
    auto& jaggy = static_cast<VJaggyProfile&>(ds.GetParameter(JAGGY_PROFILE));
    const bool ok = jaggy.Calculate(ds, settings);
    status = jaggy.GetStatus();
    return ok;
}

bool LoadAccelerationVerticalOfDataSet(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
{
    static const VJaggyProfileSettings settings = VJaggyProfileSettings::FromTuning();
    auto& acceleration = static_cast<VAccelerationVertical&>(ds.GetParameter(JAGGY_ACCELERATION_VERTICAL));
    const bool ok = acceleration.Calculate(ds, settings);
    status = acceleration.GetStatus();
    return ok;
}

bool LoadJaggyProfileOverstepsOfDataSet(VDataSet& ds, int32_t code, uint16_t, std::wstring&)
{
    VDerivedOverstepQueue& list = ds.GetDerivedOversteps(code);
    // Computed only once; the loader reports success either way.
    if (!list.loaded)
        CalcJaggyProfileOversteps(list, ds);
    list.loaded = true;
    return true;
}

bool LoadAccelerationVerticalOverstepsOfDataSet(VDataSet& ds, int32_t code, uint16_t, std::wstring&)
{
    static const VJaggyProfileSettings settings = VJaggyProfileSettings::FromTuning();
    VDerivedOverstepQueue& list = ds.GetDerivedOversteps(code);
    if (list.loaded)
        return true;
    // The list's own result is returned, so the call after a success returns true without work.
    return CalcAccelerationVerticalOversteps(list, ds, settings);
}
