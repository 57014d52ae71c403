/*
 * Derives car-body parameters from loaded accelerations, level and gauge, and finds deviation runs
 * on two of them. Each Compute returns at once when its parameter is loaded and checks its inputs.
 * It then fills one value per coordinate point. The two list loaders feed rounded points of a
 * derived parameter into run finders and drain finished runs after every point. They close the
 * last run at the ride's end and build each record through MakeRunData. The comfort indicator
 * moves a window forward with the points, using VWindowExtremes and the mean cache of
 * USK_INTEGRAL.
 */
#include "calclib/dataset/comfort.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <exception>

#include "baselib/encoding.h"
#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideend.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/geometry/paramprocessing.h"
#include "calclib/oversteps/overstep_classes.h"
#include "vztlib/paramtypes.h"

namespace {

// The record types that the two lists stamp on their oversteps.
constexpr uint32_t kSummaryAccelerationType = 20002;
constexpr uint32_t kComfortIndicatorType = 20001;
// Summary accelerations shorter than this are no deviation, m.
constexpr double kSummaryMinLength = 1.0;
// The comfort indicator starts a run above this value.
constexpr double kComfortThreshold = 10.0;
// The time over which the comfort indicator looks around a point, s.
constexpr double kComfortWindowSeconds = 2.0;
// The weights of the window's range and of its mean's magnitude in the comfort indicator.
constexpr double kComfortRangeWeight = 0.0846;
constexpr double kComfortMeanWeight = 0.1305;

// Runs an element-wise combination into the target; its error (inputs of
// another length than the ride) becomes the target's failure text.
template <class Calculate>
bool Combine(VParameter& target, uint64_t count, std::wstring& status, Calculate&& combine)
{
    // The target is created at the ride's length before the combination writes into it. On an
    // exception the target is unloaded and the message, converted from UTF-8, becomes the status.
    // Caches are reset only after a fill that succeeded.
    target.Create(count, 0, 0.0f);
    try {
        combine();
    } catch (const std::exception& e) {
        target.Unload();
        status = Utf8ToWString(e.what());
        return false;
    }
    target.ResetCaches();
    return true;
}

// The largest and smallest value of [a, b) of a window that moves forward
// through the ride, each value entering and leaving once; a window that
// moves back is gathered anew.
class VWindowExtremes {
public:
    // Holds only a reference, so the vector must outlive this object and must not be resized while
    // it is in use.
    explicit VWindowExtremes(const std::vector<float>& values) : values_(values) {}

    // max - min over [a, b); 0 for an empty window.
    double Range(uint64_t a, uint64_t b)
    {
        // A window whose start or end moved back cannot be updated from the deques, so both deques
        // are emptied and the window is rebuilt from a.
        if (a < from_ || b < to_) {
            maxima_.clear();
            minima_.clear();
            from_ = a;
            to_ = a;
        }
        // Each new value pops every back index whose value it equals or beats. The maxima thus
        // hold falling values and the minima rising ones, each front being the extreme. E.g.
        // values 3, 1, 2 leave maxima at indices 0 and 2 and minima at 1 and 2, so [0, 3) gives 3
        // − 1 = 2.
        for (; to_ < b; ++to_) {
            const float v = values_[to_];
            while (!maxima_.empty() && values_[maxima_.back()] <= v)
                maxima_.pop_back();
            maxima_.push_back(to_);
            while (!minima_.empty() && values_[minima_.back()] >= v)
                minima_.pop_back();
            minima_.push_back(to_);
        }
        from_ = a;
        // Indices before a are dropped from the fronts; what remains covers exactly [a, b).
        while (!maxima_.empty() && maxima_.front() < a)
            maxima_.pop_front();
        while (!minima_.empty() && minima_.front() < a)
            minima_.pop_front();
        // Both deques are empty only when the window holds no index, e.g. when a equals b.
        if (maxima_.empty())
            return 0;
        return static_cast<double>(values_[maxima_.front()]) - static_cast<double>(values_[minima_.front()]);
    }

private:
    const std::vector<float>& values_;
    std::deque<uint64_t> maxima_;
    std::deque<uint64_t> minima_;
    uint64_t from_ = 0;
    uint64_t to_ = 0;
};

// The fields both records take from their run.
VOverstepData MakeRunData(const VExcess& run, const VAprinfo& aprinfo, uint32_t type)
{
    // The value is the larger magnitude of the two extremes: max 0.8 and min −1.3 give 1.3. A run
    // whose rounded length is 0 still records 1 m.
    VOverstepData d;
    const VPoint& middle = run.GetMiddlePoint();
    const VPoint& first = run.GetPoints().front();
    const VPoint& last = run.GetPoints().back();
    d.begin = run.GetBegin();
    d.end = run.GetEnd();
    d.dpp = middle.GetCounter();
    d.startDpp = first.GetCounter();
    d.endDpp = last.GetCounter();
    d.pprFrameCode = middle.GetPprFrameCode();
    d.time = middle.GetTime();
    d.latitude = middle.GetLatitude();
    d.longitude = middle.GetLongitude();
    d.startLatitude = first.GetLatitude();
    d.startLongitude = first.GetLongitude();
    d.endLatitude = last.GetLatitude();
    d.endLongitude = last.GetLongitude();
    d.coord = run.GetMiddle();
    d.wayCoord = aprinfo.GetRealCoord(d.coord);
    d.maxValue = run.GetMaxValue();
    d.minValue = run.GetMinValue();
    d.value = std::max(std::fabs(d.maxValue), std::fabs(d.minValue));
    d.length = std::max(1.0, Round(std::fabs(d.end - d.begin)));
    // Both speed sets start as the speeds at the rounded middle coordinate.
    d.prkSpeeds = aprinfo.GetSpeeds(Round(d.coord));
    d.tempSpeeds = d.prkSpeeds;
    d.type = type;
    return d;
}

int32_t SummaryAccelerationDegree(double value)
{
    // The first of the bands 2, 3 and 4 that holds the value gives the degree, and a value in none
    // gets 1. E.g. for 2.5, band 2 fails on (1.1, 2.3] and band 3 holds on (2.3, 3], so the degree
    // is 3.
    for (const int32_t degree : {2, 3, 4})
        if (VSummaryAccelerationCondition(degree).Check(value, 0))
            return degree;
    return 1;
}

}  // namespace

// ------------------------------------------------------------ parameters

bool VTilt::Compute(VDataSet& ds)
{
    if (IsLoaded())
        return true;
    if (!ds.IsLoaded(LEVEL) || !ds.IsLoaded(WIDTH))
        return FailMissingInput();
    const VParameter& level = ds.GetParameter(LEVEL);
    const VParameter& width = ds.GetParameter(WIDTH);
    const uint64_t n = ds.GetAbsCoord().GetCount();
    CreateUnloaded(n);
    // Only points covered by the ride and both inputs get a tilt; the rest are marked corrupt. The
    // range test is written as a negated "<", so a NaN level or gauge is marked corrupt too. E.g.
    // level 76 with gauge 1520 gives asin(0.05) ≈ 0.05.
    const uint64_t m = std::min({n, level.GetCount(), width.GetCount()});
    for (uint64_t i = 0; i < n; ++i) {
        const float l = i < m ? level.GetItem(i) : 0.0f;
        const float w = i < m ? width.GetItem(i) : 0.0f;
        // Outside the sine's range (or without a gauge) the tilt is no
        // number: the point is marked instead of holding a NaN.
        if (i >= m || w == 0.0f || !(std::fabs(l) < std::fabs(w)))
            SetCorrupt(i, true);
        else
            data_[i] = std::asin(l / w);
    }
    MarkLoaded();
    return true;
}

bool VSummaryAcceleration::Compute(VDataSet& ds)
{
    if (IsLoaded())
        return true;
    if (!ds.IsLoaded(USK_VERT) || !ds.IsLoaded(USK_HOR))
        return FailMissingInput();
    return Combine(*this, ds.GetAbsCoord().GetCount(), status_, [&] {
        VParamProcessing::CalcMagnitude2(ds.GetParameter(USK_VERT), ds.GetParameter(USK_HOR), *this);
    });
}

bool VIntegralAcceleration::Compute(VDataSet& ds)
{
    if (IsLoaded())
        return true;
    if (!ds.IsLoaded(USK_VERT) || !ds.IsLoaded(USK_HOR) || !ds.IsLoaded(USK_LINEAR))
        return FailMissingInput();
    return Combine(*this, ds.GetAbsCoord().GetCount(), status_, [&] {
        VParamProcessing::CalcMagnitude3(ds.GetParameter(USK_VERT), ds.GetParameter(USK_HOR),
                                         ds.GetParameter(USK_LINEAR), *this);
    });
}

bool VComfortIndicatorDiscrete::Compute(VDataSet& ds)
{
    if (IsLoaded())
        return true;
    if (!ds.IsLoaded(ABS_COORD) || !ds.IsLoaded(USK_INTEGRAL) || !ds.IsLoaded(SPEED))
        return FailMissingInput();
    const VAbsCoordData& abs = ds.GetAbsCoord();
    VParameter& integral = ds.GetParameter(USK_INTEGRAL);
    const VParameter& speed = ds.GetParameter(SPEED);
    const uint64_t n = abs.GetCount();
    CreateUnloaded(n);
    const uint64_t m = std::min({n, integral.GetCount(), speed.GetCount()});
    // The windows move forward with the points: the running sum and the
    // running extremes take each value in and out once.
    integral.ResetCaches();
    // The mean cache is on only for this pass; it is turned off and cleared afterwards so that the
    // cache built for these windows is not left on USK_INTEGRAL.
    integral.SetMeanCache(true);
    VWindowExtremes extremes(integral.GetData());
    for (uint64_t i = 0; i < m; ++i) {
        const double x = abs.GetItem(i);
        // The window length is the speed × 2 × 1000 / 3600. E.g. a speed of 72 gives 40, so the
        // window runs from x − 20 to x + 20; a speed of 0 gives an empty window.
        const double w = std::fabs(speed.GetItem(i) * kComfortWindowSeconds * 1000.0 / 3600.0);
        const uint64_t a = abs.FindIndex(x - w / 2, false);
        const uint64_t b = abs.FindIndex(x + w / 2, false);
        const double mean = integral.GetMean(a, b);
        // The extremes are taken only when both ends index into the integral; otherwise the range
        // term is 0 and only the mean counts.
        const double range = a < integral.GetCount() && b < integral.GetCount() ? extremes.Range(a, b) : 0.0;
        // E.g. range 2 and mean −1 give (0.0846 · 2 + 0.1305 · 1) · 100 ≈ 29.97. Points past the
        // shorter input keep the value they were created with.
        data_[i] = static_cast<float>(std::max(0.0, kComfortRangeWeight * range + kComfortMeanWeight * std::fabs(mean)) * 100);
    }
    integral.SetMeanCache(false);
    integral.ResetCaches();
    MarkLoaded();
    return true;
}

// ------------------------------------------------------------ deviations

bool VSummaryAccelerationCondition::Check(double v, double) const
{
    switch (degree_) {
    case 2:
        return 1.1 < v && v <= 2.3;
    case 3:
        return 2.3 < v && v <= 3.0;
    case 4:
        return v > 3.0;
    default:
        return v <= 1.1;
    }
}

VOverstepData MakeSummaryAccelerationData(const VExcess& run, const VAprinfo& aprinfo)
{
    VOverstepData d = MakeRunData(run, aprinfo, kSummaryAccelerationType);
    // The degree is taken from the value already rounded to two decimals, so it matches the value
    // shown: 2.304 becomes 2.30 and falls in degree 2.
    d.value = RoundTo(d.value, 2);
    d.degree = SummaryAccelerationDegree(d.value);
    return d;
}

VOverstepData MakeComfortIndicatorData(const VExcess& run, const VAprinfo& aprinfo)
{
    VOverstepData d = MakeRunData(run, aprinfo, kComfortIndicatorType);
    d.value = Round(d.value);
    return d;
}

bool VSummaryAccelerationOverstepList::Load(VDataSet& ds)
{
    // The list lives in the data set; once marked loaded it is returned as it stands and no new
    // scan is made.
    VDerivedOverstepQueue& list = ds.GetDerivedOversteps(SUMMARY_ACCELERATION_OVERSTEPS);
    if (list.loaded)
        return true;
    list.oversteps.clear();
    const VAprinfo& aprinfo = ds.GetAprinfo();
    const VSummaryAccelerationCondition conditions[3] = {VSummaryAccelerationCondition(2),
                                                         VSummaryAccelerationCondition(3),
                                                         VSummaryAccelerationCondition(4)};
    // One finder per degree band; each finder is fed the same points and judged against its own
    // band.
    VFindExcess finders[3];
    // Drains every finished run of each finder, so records appear in the order the runs close.
    // Runs of 1 m or less are dropped.
    const auto judge = [&] {
        for (VFindExcess& finder : finders) {
            while (finder.Ready()) {
                const VExcessPtr run = finder.Front();
                finder.Pop();
                if (run->GetLength() > kSummaryMinLength)
                    list.oversteps.push_back(
                        std::make_shared<VSummaryAccelerationOverstep>(MakeSummaryAccelerationData(*run, aprinfo)));
            }
        }
    };
    if (ds.IsLoaded(USK_SUMMARY) && ds.IsLoaded(ABS_COORD)) {
        const uint64_t n = std::min(ds.GetAbsCoord().GetCount(), ds.GetParameter(USK_SUMMARY).GetCount());
        for (uint64_t i = 0; i < n; ++i) {
            VPoint point = ds.GetPoint(USK_SUMMARY, i);
            // Points are rounded as the records show them before the band test, and their corrupt
            // flag is cleared before they reach the finders.
            point.value = RoundTo(point.value, 2);
            point.corrupt = false;
            for (int k = 0; k < 3; ++k)
                finders[k].Put(point, conditions[k]);
            judge();
        }
        // Runs still open at the last point are closed here and then drained by the final judge.
        for (VFindExcess& finder : finders)
            CloseRunAtRideEnd(finder);
        judge();
    }
    // Marked loaded even when an input is missing; the list then stays empty and is not built
    // again.
    list.loaded = true;
    return true;
}

bool VComfortIndicatorOverstepList::Load(VDataSet& ds)
{
    VDerivedOverstepQueue& list = ds.GetDerivedOversteps(COMFORT_INDICATOR_DISCRETE_OVERSTEPS);
    if (list.loaded)
        return true;
    list.oversteps.clear();
    const VAprinfo& aprinfo = ds.GetAprinfo();
    // "Above 10" applies to the rounded value: 10.4 rounds to 10 and starts no run, while 10.6
    // rounds to 11 and does.
    const VRangeCondition above(VInterval(kComfortThreshold, DBL_MAX, false, false),
                                VInterval(0.0, DBL_MAX, true, true));
    VFindExcess finder;
    const auto judge = [&] {
        while (finder.Ready()) {
            const VExcessPtr run = finder.Front();
            finder.Pop();
            list.oversteps.push_back(
                std::make_shared<VComfortIndicatorDiscreteOverstep>(MakeComfortIndicatorData(*run, aprinfo)));
        }
    };
    if (ds.IsLoaded(COMFORT_INDICATOR_DISCRETE) && ds.IsLoaded(ABS_COORD)) {
        const uint64_t n = std::min(ds.GetAbsCoord().GetCount(), ds.GetParameter(COMFORT_INDICATOR_DISCRETE).GetCount());
        for (uint64_t i = 0; i < n; ++i) {
            VPoint point = ds.GetPoint(COMFORT_INDICATOR_DISCRETE, i);
            point.value = Round(point.value);
            point.corrupt = false;
            finder.Put(point, above);
            judge();
        }
        CloseRunAtRideEnd(finder);
        judge();
    }
    list.loaded = true;
    return true;
}
