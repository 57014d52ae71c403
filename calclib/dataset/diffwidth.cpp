/*
 * Builds per-point parameters from the window means of several gauge channels, and a list of
 * gauge-difference oversteps. SlidingWindow keeps a running sum and a corrupt count, so moving a
 * window forward costs only the points that enter and leave it. ComputeFromMeans moves one window
 * per usable channel to [x - 5, x + 5] around each point. VDiffWidth reduces the means to their
 * spread and VNshabSDMI to their standard deviation. VZshpSDMI combines four sensor means over a
 * ±10 window and then centres the result, and VDiffWidthOverstepList feeds curve points to an
 * excess finder and checks the mean over straights.
 */
#include "calclib/dataset/diffwidth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "baselib/compensatedsum.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/textformat.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideend.h"
#include "calclib/detectors/gaugeconditions.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/detectors/gaugerecords.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace {

// Status that VZshpSDMI sets when one of its eight inputs is not loaded or has another point
// count.
const wchar_t* const kInputMissing = L"Необходимый параметр не загружен";

// The mean and the corrupt count of one parameter over an index window that
// only moves forward, by the rule of VParameter::GetMean (0 for a window of
// one point or one that leaves the parameter's defined range) and of
// VParameter::GetCorruptCount, without summing the window anew at every point.
class SlidingWindow {
public:
    // Caches the defined range once, for Mean's range check.
    explicit SlidingWindow(const VParameter& p)
        : p_(p), first_(p.GetFirstDefinedIndex()), last_(p.GetLastDefinedIndex())
    {
    }

    // [a, b], both ends inside the parameter.
    void Move(uint64_t a, uint64_t b)
    {
        // Rebuilds from scratch on first use, when the window moves back at either end, or when it
        // no longer overlaps the old one (a > hi_). Otherwise [10, 20] to [12, 23] pushes 21, 22
        // and 23, then pops 10 and 11.
        if (empty_ || a < lo_ || b < hi_ || a > hi_) {
            sum_ = VCompensatedSlidingSum();
            corrupt_ = 0;
            for (uint64_t i = a; i <= b; ++i)
                Push(i);
            lo_ = a;
            hi_ = b;
            empty_ = false;
            return;
        }
        while (hi_ < b)
            Push(++hi_);
        // PopFront is called once per dropped index, from lo_ upward, in the same order in which
        // Push fed the values.
        for (; lo_ < a; ++lo_) {
            sum_.PopFront();
            corrupt_ -= p_.GetCorrupt(lo_) ? 1 : 0;
        }
    }
    double Mean() const
    {
        // Gives 0 for a one-point window (lo_ == hi_), for a parameter with no defined points, or
        // for a window reaching outside the defined range. Otherwise [10, 20] divides by 11.
        if (!(lo_ < hi_) || first_ == VParameter::npos || lo_ < first_ || hi_ > last_)
            return 0;
        return sum_.GetTotal() / static_cast<double>(hi_ - lo_ + 1);
    }
    uint64_t Corrupt() const { return corrupt_; }

private:
    void Push(uint64_t i)
    {
        sum_.Push(p_.GetData()[i]);
        corrupt_ += p_.GetCorrupt(i) ? 1 : 0;
    }

    const VParameter& p_;
    uint64_t first_;
    uint64_t last_;
    VCompensatedSlidingSum sum_;
    uint64_t corrupt_ = 0;
    uint64_t lo_ = 0;
    uint64_t hi_ = 0;
    bool empty_ = true;
};

// The gauge channels in their order; null for one that takes no part.
struct Channels {
    // Holds windows only for the channels MakeChannels accepted, so positions here need not match
    // positions in the list given.
    std::vector<SlidingWindow> windows;
};

// Leaves out a null channel, one not loaded, and one whose point count differs from n.
Channels MakeChannels(std::initializer_list<const VParameter*> channels, uint64_t n)
{
    Channels c;
    c.windows.reserve(channels.size());
    for (const VParameter* p : channels)
        if (p && p->IsLoaded() && p->GetCount() == n)
            c.windows.emplace_back(*p);
    return c;
}

bool UsePpr(const VCalcOptions& options)
{
    // Only the exact option value Да brings the ppr channel in; any other value passes null for
    // it.
    return options.GetOption(L"DIFF_WIDTH_USE_PPR").IsValue(L"Да");
}

// The means of the usable channels over [a, b].
void CollectMeans(Channels& channels, uint64_t a, uint64_t b, std::vector<double>& means)
{
    means.clear();
    // Every window is moved even when its channel is left out, so each one keeps advancing with
    // the same [a, b]. A channel with any corrupt point in the window gives no mean.
    for (SlidingWindow& w : channels.windows) {
        w.Move(a, b);
        if (w.Corrupt() == 0)
            means.push_back(w.Mean());
    }
}

}  // namespace

namespace {

// The value of every point from the means of the usable channels over its
// window ([x - 5, x + 5], held at the ride's ends when nearest), by reduce;
// 0 and corrupt where the window has no place or fewer than two channels
// are usable.
template <class Reduce>
void ComputeFromMeans(VParameter& target, std::initializer_list<const VParameter*> channels, const VAbsCoordData& abs,
                      bool nearest, Reduce reduce)
{
    const uint64_t n = abs.GetCount();
    // Every point starts at 0 and stays 0 where it is marked corrupt.
    target.Create(n, 0, 0.0f);
    Channels usable = MakeChannels(channels, n);
    std::vector<double> means;
    for (uint64_t i = 0; i < n; ++i) {
        const double x = abs.GetItem(i);
        const uint64_t a = abs.FindIndex(x - 5, nearest);
        const uint64_t b = abs.FindIndex(x + 5, nearest);
        // An index of n or more means the window has no place here, which happens near the ride's
        // ends when nearest is false.
        if (a >= n || b >= n) {
            target.SetCorrupt(i, true);
            continue;
        }
        CollectMeans(usable, a, b, means);
        // A spread or a deviation needs at least two channel means.
        if (means.size() < 2) {
            target.SetCorrupt(i, true);
            continue;
        }
        target.GetItem(i) = static_cast<float>(reduce(means));
    }
    // Called after the direct writes through GetItem and SetCorrupt.
    target.ResetCaches();
}

}  // namespace

bool VDiffWidth::Compute(const VParameter& width, const VParameter& back, const VParameter& front,
                         const VParameter& ppr, const VAbsCoordData& abs, const VCalcOptions& options)
{
    // A parameter that is already loaded is kept as it is and counts as success.
    if (IsLoaded())
        return true;
    // The channel order does not matter to max minus min. With nearest set, windows at the ride's
    // ends are held at the ends instead of being dropped.
    ComputeFromMeans(*this, {&width, &front, &back, UsePpr(options) ? &ppr : nullptr}, abs, true,
                     [](const std::vector<double>& means) {
                         // Means {3, 5, 4} give 5 - 3 = 2.
                         const auto [lo, hi] = std::minmax_element(means.begin(), means.end());
                         return *hi - *lo;
                     });
    return true;
}

bool VNshabSDMI::Compute(const VParameter& width, const VParameter& front, const VParameter& back,
                         const VParameter& ppr, const VAbsCoordData& abs, const VCalcOptions& options)
{
    if (IsLoaded())
        return true;
    // Without nearest, points within 5 of the ride's ends whose window has no place are marked
    // corrupt.
    ComputeFromMeans(*this, {&width, &front, &back, UsePpr(options) ? &ppr : nullptr}, abs, false,
                     [](const std::vector<double>& means) {
                         // The running update of the population variance, mean by mean.
                         double mean = 0;
                         double variance = 0;
                         // Population variance updated one mean at a time. For {2, 4}: k = 1 gives
                         // mean 2 and variance 0; k = 2 gives mean 3 and variance 0 + (4 - 3)² / 1
                         // = 1, so the result is 1.
                         for (size_t k = 1; k <= means.size(); ++k) {
                             const double v = means[k - 1];
                             const double kd = static_cast<double>(k);
                             mean = (mean * (kd - 1) + v) / kd;
                             if (k > 1)
                                 variance = variance * (kd - 1) / kd + (v - mean) * (v - mean) / (kd - 1);
                         }
                         return std::sqrt(variance);
                     });
    return true;
}

bool VZshpSDMI::Compute(VDataSet& ds)
{
    if (IsLoaded())
        return true;
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const uint64_t n = abs.GetCount();
    const std::array<int32_t, 8> inputs{RKV_LEFT, RKV_RIGHT, BK_LEFT, BK_RIGHT, RICH_LEFT, RICH_RIGHT, PIT_LEFT, PIT_RIGHT};
    for (const int32_t code : inputs) {
        // All eight inputs must be loaded with exactly n points; otherwise the status is set and
        // nothing is created.
        if (!ds.IsLoaded(code) || ds.GetParameter(code).GetCount() != n) {
            status_ = kInputMissing;
            return false;
        }
    }
    const auto p = [&ds](int32_t code) -> const VParameter& { return ds.GetParameter(code); };
    // Whole-ride means of the four sensors, subtracted from every window mean below.
    const double mRL = p(RKV_LEFT).GetMeanOfDefined();
    const double mRR = p(RKV_RIGHT).GetMeanOfDefined();
    const double mBL = p(BK_LEFT).GetMeanOfDefined();
    const double mBR = p(BK_RIGHT).GetMeanOfDefined();
    Create(n, 0, 0.0f);
    std::vector<SlidingWindow> sensors;
    for (const int32_t code : {RKV_LEFT, RKV_RIGHT, BK_LEFT, BK_RIGHT})
        sensors.emplace_back(p(code));
    std::vector<SlidingWindow> geometry;
    for (const int32_t code : {RICH_LEFT, RICH_RIGHT, PIT_LEFT, PIT_RIGHT})
        geometry.emplace_back(p(code));
    for (uint64_t i = 0; i < n; ++i) {
        const VIndexRange r = abs.GetIndexRange(abs.GetItem(i), 10, true);
        // A point whose ±10 range is unusable keeps its 0 and is not marked corrupt.
        if (r.from >= n || r.to >= n || r.from > r.to)
            continue;
        std::array<double, 4> w{};
        for (size_t k = 0; k < 4; ++k) {
            sensors[k].Move(r.from, r.to);
            w[k] = sensors[k].Mean();
        }
        // As the formula stands: its constant part goes again with the mean below.
        data_[i] = static_cast<float>(((w[0] - mRL) - w[2] - mBL + (w[1] - mRR) - w[3] - mBR) * 0.5);
        bool corrupt = false;
        // Only the four geometry channels decide corruption, and any corrupt point in their window
        // marks the point; the sensors' own corrupt flags are not checked.
        for (SlidingWindow& g : geometry) {
            g.Move(r.from, r.to);
            corrupt = corrupt || g.Corrupt() > 0;
        }
        SetCorrupt(i, corrupt);
    }
    // The caches are reset before GetMeanOfDefined so that the mean is taken over the values just
    // written, and reset again after the shift.
    ResetCaches();
    const double mean = GetMeanOfDefined();
    for (float& v : data_)
        v = static_cast<float>(v - mean);
    ResetCaches();
    return true;
}

bool VDiffWidthOverstepList::Load(VDataSet& ds, int32_t code)
{
    if (loaded_)
        return true;
    oversteps_.clear();
    const VCalcOptions& options = ds.GetCalcOptions();
    const VOption& maxDiff = options.GetOption(L"MAX_DIFF_WIDTH");
    // The option value - or ЦДИ-436/р gives a radius limit of 650 and a minimum length of 5; any
    // other value gives 50000 and 0.
    const bool instruction = maxDiff.IsValue(L"-") || maxDiff.IsValue(L"ЦДИ-436/р");
    const double radiusLimit = instruction ? 650 : 50000;
    const double minLength = instruction ? 5 : 0;
    const VDiffWidthCondition condition(false, options);

    // The records are built as the ride's detector builds them, on what the
    // data set has: its options and its track situation.
    VRideContext ride = MakeRideContext(std::make_shared<VDetectOptions>(ds.GetDetectOptions()),
                                        std::make_shared<VCalcOptions>(options));
    ride.situation = &ds.GetSituation();
    const VGaugeContext context = MakeGaugeContext(ride);

    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VParameter& diff = ds.GetParameter(code);
    const VAprinfo& aprinfo = ds.GetAprinfo();
    const bool marked = ds.IsLoaded(CURVE_MARKS);
    const VCurveList& curves = ds.GetCurveList(CURVE_MARKS);
    const VSituation& situation = ds.GetSituation();
    // Walks only the points that both the coordinates and the parameter have.
    const uint64_t n = std::min(abs.GetCount(), diff.GetCount());
    VFindExcess finder;
    // Drains every excess the finder has finished, keeping only those longer than minLength; with
    // 0, only zero-length ones are dropped.
    const auto take = [&] {
        for (; !finder.Empty(); finder.Pop())
            if (finder.Front()->GetLength() > minLength)
                oversteps_.push_back(MakeDiffWidthOverstep(*finder.Front(), context));
    };
    double sum = 0;
    uint64_t count = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const double x = abs.GetItem(i);
        // The curve list's model gives the curvature of the curve (the
        // versine of the 20 m chord): its radius is 50000 over it; none
        // (0) gives no valid radius.
        const double r =
            marked ? RadiusToVersine(std::fabs(curves.GetModelPlan(i, abs))) : situation.GetPassportCurveRadius(x);
        const double value = diff.GetItem(i);
        // Only points inside the direction and on a curve with a valid radius under the limit
        // reach the finder.
        if (aprinfo.IsInDirection(x) && IsValidRadius(r) && std::fabs(r) < radiusLimit)
            finder.Put(VPoint(x, value), condition);
        take();
        // Points with no valid radius count as straight and enter the mean whether or not they are
        // in the direction.
        if (!IsValidRadius(r)) {
            sum += value;
            ++count;
        }
    }
    // Runs still open after the last point are closed here, then drained like the others.
    CloseRunAtRideEnd(finder);
    take();

    // With no straight point there is no mean to check, so straightsInNorm_ is false and the
    // warning explains why.
    if (count == 0) {
        straightsInNorm_ = false;
        message_ = L"Средние отжатия на прямых участках не проверены: на прямых нет ни одной точки";
        VLog::Instance().Write(VLogRecord(message_, VLOG_WARN));
    } else {
        const double mean = sum / static_cast<double>(count);
        // A mean over kDiffWidthStraightsLimit clears straightsInNorm_ and logs a warning with the
        // mean to 0.1 mm.
        if (mean > kDiffWidthStraightsLimit) {
            straightsInNorm_ = false;
            message_ = FormatText(
                L"Средние отжатия на прямых участках больше порога. Требуется проверка аппаратуры. [%0.1f мм]", {mean});
            VLog::Instance().Write(VLogRecord(message_, VLOG_WARN));
        } else {
            straightsInNorm_ = true;
            VLog::Instance().Write(
                VLogRecord(FormatText(L"Средние отжатия на прямых участках [%0.1f мм]", {mean}), VLOG_DEBUG));
        }
    }
    // Set on every path, so a later Load returns at once without rebuilding the list or rechecking
    // the straights.
    loaded_ = true;
    return true;
}
