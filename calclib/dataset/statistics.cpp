/*
 * Builds the ride statistics for each picket and kilometre from the track geometry parameters,
 * along with the helpers that judge a window alike for every reader. Load first derives three
 * series per point from the cross level, its zero line and its local mean. It then gives each
 * point a bit mask of the series that accept it, from the corrupt flags and, for the rail-profile
 * parameters, the switch zones. Next it steps 20 m at a time through each picket, taking two-pass
 * moments over a 100 m window at each step and summing them into picket and kilometre records. It
 * also measures zero-line deviations, the ballast shoulder and the cant class percentages. The
 * results stay until Clear.
 */
#include "calclib/dataset/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"

// With experiment off, a = 0.6, b = 1.0 and both pits 2.1 give level 0.2 and (0.5 + 0.2 + 1 + 1) /
// 4 = 0.675.
double GetSsspIndex(double a, double b, double pitLeft, double pitRight, bool experiment)
{
    const double level = experiment ? 0.5 * a : a / 3;
    return (0.5 * b + level + pitLeft / 2.1 + pitRight / 2.1) / 4;
}

double GetSsspAllowedSpeed(double index)
{
    struct Point {
        double index;
        double speed;
    };
    static constexpr Point kTable[] = {{0.4, 250},  {0.44, 220}, {0.51, 200}, {0.59, 180},
                                       {0.68, 160}, {0.8, 140},  {1.0, 120},  {1.28, 100},
                                       {1.55, 80},  {1.85, 60},  {2.25, 40},  {2.75, 15}};
    // NaN fails every comparison below and would fall through to the last entry, so it is caught
    // first.
    if (std::isnan(index))
        return 0;
    // Any index at or below the first point, including 0 and negatives, gets the table's top
    // speed.
    if (index <= kTable[0].index)
        return kTable[0].speed;
    // Interpolates in the first segment whose upper index reaches the value, which needs the
    // table's indices to rise. For example, 0.9 lies between 0.8 (140) and 1.0 (120) and gives 140
    // − 20 × 0.1 / 0.2 = 130 km/h.
    for (size_t k = 1; k < std::size(kTable); ++k) {
        if (index <= kTable[k].index) {
            const Point& p = kTable[k - 1];
            const Point& q = kTable[k];
            return p.speed + (q.speed - p.speed) * (index - p.index) / (q.index - p.index);
        }
    }
    return kTable[std::size(kTable) - 1].speed;
}

int GetRailCantClass(double value)
{
    // Classes 1 and 2 end below their bound, while 3 and 4 include theirs. A value exactly 100/15
    // is class 3, and a NaN value fails every test and lands in class 5.
    if (value < 100.0 / 61)
        return 1;
    if (value < 100.0 / 31)
        return 2;
    if (value <= 100.0 / 15)
        return 3;
    if (value <= 100.0 / 11)
        return 4;
    return 5;
}

std::vector<uint8_t> GetSwitchZones(const VAprinfo& aprinfo, const std::vector<double>& xs)
{
    std::vector<double> bounds;
    // Each record adds its begin and end as bounds.
    for (const VAprinfoSwitchRecord& r : aprinfo.switchList.records) {
        bounds.push_back(r.base);
        bounds.push_back(r.end);
    }
    std::vector<uint8_t> at(xs.size());
    // A NaN bound breaks the ordering std::sort needs, so in that case every point is asked
    // directly.
    if (std::any_of(bounds.begin(), bounds.end(), [](double v) { return std::isnan(v); })) {
        for (size_t i = 0; i < xs.size(); ++i)
            at[i] = aprinfo.IsSwitch(xs[i]);
        return at;
    }
    std::sort(bounds.begin(), bounds.end());
    // Bounds shared by two records collapse, so each cell number stands for one stretch or one
    // bound.
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    size_t k = 0;  // the bounds up to x
    // SIZE_MAX marks that no answer is cached.
    size_t cell = SIZE_MAX;
    bool value = false;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double x = xs[i];
        // A NaN coordinate is asked directly and clears the cache, so the next point asks afresh.
        if (std::isnan(x)) {
            at[i] = aprinfo.IsSwitch(x);
            cell = SIZE_MAX;
            continue;
        }
        // When a coordinate steps back below the last bound passed, k restarts by binary search.
        // upper_bound gives the count of bounds ≤ x, which is what k holds after the loop below.
        if (k > 0 && x < bounds[k - 1])
            k = static_cast<size_t>(std::upper_bound(bounds.begin(), bounds.end(), x) - bounds.begin());
        while (k < bounds.size() && bounds[k] <= x)
            ++k;
        // Cell 2k - 1 is the bound k - 1 itself, 2k the stretch after it.
        const size_t c = k > 0 && bounds[k - 1] == x ? 2 * k - 1 : 2 * k;
        // With bounds {10, 20}, x = 5 is cell 0, 10 is cell 1, 15 is cell 2, 20 is cell 3 and 25
        // is cell 4. IsSwitch is asked only when the cell changes, so points at 11..19 reuse the
        // answer given at the first of them.
        if (c != cell) {
            value = aprinfo.IsSwitch(x);
            cell = c;
        }
        at[i] = value;
    }
    return at;
}

// ------------------------------------------------------------ the ride statistics

#include <algorithm>
#include <vector>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/sideways.h"
#include "calclib/geometry/planelements.h"
#include "vztlib/parameters.h"

namespace {

// The status Load sets when a required input is missing.
const wchar_t* const kMissingInput = L"Необходимый параметр не загружен";

void LogDebug(const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, VLOG_DEBUG));
}

// The sums of a picket's full windows, divided by their count at the end.
struct VWindowSums {
    std::array<double, 14> geometry{};  // fields 9-22: mean and deviation of seven series
    std::array<double, 8> ppr{};        // fields 24-31
    double sssp = 0;
    double speed = 0;

    void Add(const VWindowSums& o)
    {
        for (size_t k = 0; k < geometry.size(); ++k)
            geometry[k] += o.geometry[k];
        for (size_t k = 0; k < ppr.size(); ++k)
            ppr[k] += o.ppr[k];
        sssp += o.sssp;
        speed += o.speed;
    }
    // Divides by windows, which both callers check is above 0. The geometry pairs follow the seven
    // window series in order (width, A, B, the pits, the riches), so series A lands in level and B
    // in levelLocal. Windows that accepted no point of a series added 0 but still count in the
    // divisor.
    void WriteTo(VStatData& d, uint64_t windows) const
    {
        const auto f = [&](double v) { return static_cast<float>(v / static_cast<double>(windows)); };
        float* g[] = {&d.widthMean,     &d.widthSko,     &d.levelMean,      &d.levelSko,      &d.levelLocalMean,
                      &d.levelLocalSko, &d.pitLeftMean,  &d.pitLeftSko,     &d.pitRightMean,  &d.pitRightSko,
                      &d.richLeftMean,  &d.richLeftSko,  &d.richRightMean,  &d.richRightSko};
        for (size_t k = 0; k < geometry.size(); ++k)
            *g[k] = f(geometry[k]);
        float* p[] = {&d.pprPodLeftMean, &d.pprPodLeftSko, &d.pprPodRightMean, &d.pprPodRightSko,
                      &d.pprNakLeftMean, &d.pprNakLeftSko, &d.pprNakRightMean, &d.pprNakRightSko};
        for (size_t k = 0; k < ppr.size(); ++k)
            *p[k] = f(ppr[k]);
        // The second copies are written alike. A kilometre's speed pair is overwritten after this
        // when it has more than one full picket.
        d.sssp = d.sssp2 = f(sssp);
        d.ssspSpeed = d.ssspSpeed2 = f(speed);
    }
};

// Mean and standard deviation of the points s..r whose flag is set; count 0
// leaves both 0.
struct VMoments {
    uint64_t count = 0;
    double mean = 0;
    double sko = 0;
};

// The points a series of the windows takes, one bit a series in one mask a
// point.
using VPointMask = uint16_t;

// The moments of the K series of bits First.. over one window at once: each
// series is summed point by point in the order of the plain two-pass
// computation (so its result is the same to the bit), the K independent
// sums running side by side. A point whose bit is clear adds an exact 0.
template <size_t First, size_t K>
std::array<VMoments, K> WindowMoments(const std::array<const float*, K>& values, const VPointMask* accepted,
                                      uint64_t s, uint64_t r)
{
    // The range s..r is inclusive, and s > r leaves every count at 0. The deviation divides by the
    // count, not count − 1.
    std::array<double, K> sum{};
    std::array<uint64_t, K> count{};
    // Unrolled, the sums stay in registers.
    for (uint64_t i = s; i <= r; ++i) {
        const unsigned mask = accepted[i];
#pragma GCC unroll 8
        for (size_t k = 0; k < K; ++k) {
            const bool ok = (mask >> (First + k)) & 1u;
            sum[k] += ok ? static_cast<double>(values[k][i]) : 0.0;
            count[k] += ok;
        }
    }
    std::array<VMoments, K> m{};
    std::array<double, K> sq{};
    for (size_t k = 0; k < K; ++k) {
        m[k].count = count[k];
        if (count[k] != 0)
            m[k].mean = sum[k] / static_cast<double>(count[k]);
    }
    for (uint64_t i = s; i <= r; ++i) {
        const unsigned mask = accepted[i];
#pragma GCC unroll 8
        for (size_t k = 0; k < K; ++k) {
            // Rejected points add an exact 0, as in the first pass, so their values never reach a
            // sum.
            const double d = static_cast<double>(values[k][i]) - m[k].mean;
            sq[k] += (mask >> (First + k)) & 1u ? d * d : 0.0;
        }
    }
    for (size_t k = 0; k < K; ++k)
        if (count[k] != 0)
            m[k].sko = std::sqrt(sq[k] / static_cast<double>(count[k]));
    return m;
}

// Sets the bit of every point that is not corrupt in the parameter.
void MarkAccepted(std::vector<VPointMask>& masks, const VParameter& p, unsigned bit)
{
    // The bit must be below 16 to fit the mask; Load uses bits 0 to 10.
    const auto value = static_cast<VPointMask>(1u << bit);
    for (uint64_t i = 0; i < masks.size(); ++i)
        if (!p.GetCorrupt(i))
            masks[i] |= value;
}

// The mean of a parameter over the windows [lo, hi] of rising points, with
// the rules of VParameter::GetMean (0 unless lo < hi and the window lies
// within the defined values), kept as a running sum: a window that moves
// forward costs the values it gains and loses, not its length. The sum is
// taken afresh now and then so that its rounding does not pile up.
class VRunningMean {
public:
    // Keeps a reference to the parameter's data, so the parameter must outlive this object.
    explicit VRunningMean(const VParameter& p)
        : data_(p.GetData()), first_(p.GetFirstDefinedIndex()), last_(p.GetLastDefinedIndex())
    {
    }

    double Get(uint64_t lo, uint64_t hi)
    {
        // hi is checked against the data size before the defined-range tests.
        if (!(lo < hi && hi < data_.size()) || first_ == VParameter::npos || lo < first_ || hi > last_)
            return 0;
        // The sum is updated only when the new window neither starts nor ends earlier than the
        // cached one and overlaps it (lo ≤ hi_), so the sum keeps covering lo_..hi_. For example,
        // going from [10, 20] to [12, 23] removes points 10 and 11 and adds 21..23, five moves.
        // Any other window, or reaching 4096 moves, sums afresh.
        if (valid_ && lo >= lo_ && hi >= hi_ && lo <= hi_ && moved_ < kRefresh) {
            for (; lo_ < lo; ++lo_, ++moved_)
                sum_ -= data_[lo_];
            while (hi_ < hi) {
                sum_ += data_[++hi_];
                ++moved_;
            }
        } else {
            sum_ = 0;
            for (uint64_t i = lo; i <= hi; ++i)
                sum_ += data_[i];
            lo_ = lo;
            hi_ = hi;
            moved_ = 0;
            valid_ = true;
        }
        return sum_ / static_cast<double>(hi - lo + 1);
    }

private:
    static constexpr uint64_t kRefresh = 4096;
    const std::vector<float>& data_;
    const uint64_t first_, last_;
    bool valid_ = false;
    uint64_t lo_ = 0, hi_ = 0, moved_ = 0;
    double sum_ = 0;
};

}  // namespace

// Emptying both lists makes the next Load compute everything again.
void VStatistics::Clear()
{
    pickets_.Clear();
    kilometres_.Clear();
    status_.clear();
}

bool VStatistics::Load(const VAprinfo& aprinfo, const VAbsCoordData& abs, const VParameter& level,
                       const VParameter& zline, const VParameter& pitLeft, const VParameter& pitRight,
                       const VParameter& width, const VParameter& richLeft, const VParameter& richRight,
                       const VParameter& podLeft, const VParameter& podRight, const VParameter& nakLeft,
                       const VParameter& nakRight, const VParameter& ballastLeft, const VParameter& ballastRight,
                       const VPlanElemList& elements, const VSidewayList& sideways)
{
    // A load that left the lists empty is redone in full on the next call.
    if (pickets_.GetCount() > 0 && kilometres_.GetCount() > 0)
        return true;
    const uint64_t n = abs.GetCount();
    const VParameter* required[] = {&level, &zline, &pitLeft, &pitRight, &width, &richLeft, &richRight};
    // The series and masks are indexed by abs points, so every required parameter needs at least n
    // values.
    bool ok = aprinfo.isLoaded && abs.IsLoaded() && elements.IsLoaded() && n > 0;
    for (const VParameter* p : required)
        ok = ok && p->IsLoaded() && p->GetCount() >= n;
    if (!ok) {
        status_ = kMissingInput;
        return false;
    }
    status_.clear();
    // Static locals are read once per process, so later changes of these options are not seen.
    static const double base = MEAN_PARAMETER_BASE::Instance().value;
    static const bool experiment = SSSP_LEVEL_EXPERIMENT::Instance().value;
    const auto loaded = [n](const VParameter& p) { return p.IsLoaded() && p.GetCount() >= n; };
    // Rail-profile moments need all four parameters, although the cant classes use whichever of
    // them is loaded.
    const bool hasPpr = loaded(podLeft) && loaded(podRight) && loaded(nakLeft) && loaded(nakRight);

    // Series A, B and G.
    // Every value is written below: no zeroing pass over the three.
    const std::unique_ptr<float[]> series(new float[3 * n]);
    float* const a = series.get();
    float* const b = a + n;
    float* const g = b + n;
    const std::vector<double>& xs = abs.GetData();
    const std::vector<float>& levels = level.GetData();
    const std::vector<float>& zlines = zline.GetData();
    VRunningMean localMean(level);
    // With l = 5, z = 1 and local mean 3, A = 4 (2 under experiment), B = 2 and G = 2. Without a
    // local window the mean stays 0, so B = l and G = −z.
    for (uint64_t i = 0; i < n; ++i) {
        const double x = xs[i];
        const uint64_t lo = abs.FindIndex(x - base / 2, false);
        const uint64_t hi = abs.FindIndex(x + base / 2, false);
        double mean = 0;
        if (lo != VAbsCoordData::npos && hi != VAbsCoordData::npos && lo < hi)
            mean = localMean.Get(lo, hi);
        const double l = levels[i], z = zlines[i];
        a[i] = static_cast<float>(experiment ? mean - z : l - z);
        b[i] = static_cast<float>(l - mean);
        g[i] = static_cast<float>(mean - z);
    }

    // The switch zones and the points each window series takes: A and B go
    // by the cross level's flags, the rail-profile parameters leave the
    // switch zones out too.
    const std::vector<uint8_t> atSwitch = GetSwitchZones(aprinfo, xs);
    enum : unsigned { kWidth, kA, kB, kPitLeft, kPitRight, kRichLeft, kRichRight, kPpr };
    // One bit per series in enum order, 11 bits in all.
    std::vector<VPointMask> accepted(n);
    MarkAccepted(accepted, width, kWidth);
    MarkAccepted(accepted, level, kA);
    // Series B is derived from the cross level alone, so it takes A's bit.
    for (VPointMask& m : accepted)
        m |= static_cast<VPointMask>(((m >> kA) & 1u) << kB);
    MarkAccepted(accepted, pitLeft, kPitLeft);
    MarkAccepted(accepted, pitRight, kPitRight);
    MarkAccepted(accepted, richLeft, kRichLeft);
    MarkAccepted(accepted, richRight, kRichRight);
    const VParameter* const pprs[] = {&podLeft, &podRight, &nakLeft, &nakRight};
    for (unsigned k = 0; k < 4; ++k)
        if (loaded(*pprs[k]))
            MarkAccepted(accepted, *pprs[k], kPpr + k);
    const auto pprBits = static_cast<VPointMask>(0xFu << kPpr);
    for (uint64_t i = 0; i < n; ++i)
        if (atSwitch[i])
            accepted[i] &= static_cast<VPointMask>(~pprBits);
    // The order must match the enum, because WindowMoments<kWidth> reads bit kWidth + k for series
    // k.
    const std::array<const float*, 7> seriesValues{width.GetData().data(),    a,
                                                   b,                         pitLeft.GetData().data(),
                                                   pitRight.GetData().data(), richLeft.GetData().data(),
                                                   richRight.GetData().data()};
    // These stay null without hasPpr; they are read only under hasPpr.
    std::array<const float*, 4> pprValues{};
    if (hasPpr)
        for (size_t k = 0; k < 4; ++k)
            pprValues[k] = pprs[k]->GetData().data();

    // The begin and end of plan elements of the incomplete-curve or side-track kind, tested
    // against each window.
    std::vector<std::pair<double, double>> sidewayElements;
    for (const VPlanElement& e : elements.GetItems())
        if (e.kind == PLAN_ELEM_INCOMPLETE_CURVE || e.kind == PLAN_ELEM_SIDEWAY)
            sidewayElements.emplace_back(e.begin, e.end);

    // The percentages of the cant classes over the points accepted.
    const auto classes = [&](const VParameter& p, unsigned bit, uint64_t from, uint64_t to, auto accept,
                             std::array<float, 5>& out, const std::wstring& where, const wchar_t* side) {
        // Leaves all five at 0 when the parameter is not loaded or no point in from..to
        // (inclusive, bounded by n) is accepted.
        out.fill(0);
        if (!loaded(p))
            return;
        const std::vector<float>& v = p.GetData();
        std::array<uint64_t, 5> counts{};
        uint64_t counted = 0;
        for (uint64_t i = from; i <= to && i < n; ++i)
            if ((accepted[i] >> bit) & 1u && accept(i)) {
                ++counts[static_cast<size_t>(GetRailCantClass(v[i]) - 1)];
                ++counted;
            }
        if (counted == 0)
            return;
        double sum = 0;
        for (size_t k = 0; k < 5; ++k) {
            // Three points of classes 1, 1 and 2 give about 66.67 and 33.33. Float rounding can
            // make the sum differ from 100, which is logged.
            out[k] = static_cast<float>(100.0 * static_cast<double>(counts[k]) / static_cast<double>(counted));
            sum += out[k];
        }
        if (sum > 0 && sum != 100)
            LogDebug(std::wstring(L"Потеря точности при расчете статистики подуклонки (") + side + L"): " + where +
                     L" [" + std::to_wstring(sum) + L"]");
    };

    const std::vector<VAprinfoKmRecord> kms = aprinfo.SelectKms(xs[0], xs[n - 1], 0);
    // About one picket every 100 m: the list grows without copying itself.
    const double span = xs[n - 1] - xs[0];
    // A span of 2350 m gives 23 pickets, capped by the point count. A non-finite or non-positive
    // span gives 0, and each kilometre reserves two more entries.
    const size_t pickets = std::isfinite(span) && span > 0 ? static_cast<size_t>(std::min(span / 100, double(n))) : 0;
    pickets_.GetItems().reserve(pickets + 2 * kms.size() + 1);
    for (const VAprinfoKmRecord& km : kms) {
        VStatData kmRecord;
        kmRecord.begin = km.base;
        kmRecord.end = km.end;
        kmRecord.section.start = aprinfo.GetRealCoord(km.base);
        kmRecord.section.end = aprinfo.GetRealCoord(km.end);
        kmRecord.km = static_cast<int16_t>(km.km);
        VWindowSums kmSums;
        std::vector<VStatData> kmPickets;
        kmPickets.reserve(16);
        for (const VPkInfo& pk : aprinfo.GetPkInfos(km.base, km.end, false)) {
            const double K = pk.absBegin, E = pk.absEnd;
            VStatData d;
            d.begin = K;
            d.end = E;
            d.section.start = aprinfo.GetRealCoord(K);
            d.section.end = aprinfo.GetRealCoord(E);
            d.km = static_cast<int16_t>(pk.km);
            d.pk = static_cast<int16_t>(pk.pk);
            VWindowSums sums;
            // Steps sit at K + 10, K + 30 and so on up to E, so a 100 m picket has 5 steps.
            for (double q = K + 10; q <= E; q += 20) {
                ++d.steps;
                uint64_t s = abs.FindIndex(q - 50, true);
                // The window starts one point past the index found at q − 50 when one exists.
                if (s + 1 < n)
                    ++s;
                const uint64_t r = abs.FindIndex(q + 50, true);
                const double xS = xs[s], xr = xs[r];
                // Side tracks are counted for every step, whether the window turns out full or
                // not.
                for (const auto& [eb, ee] : sidewayElements)
                    if (xr > eb && xS < ee) {
                        ++d.sidewaySteps;
                        break;
                    }
                // A window is full only when it reaches more than 49 m to each side of q. Other
                // steps add nothing but still count in steps.
                if (!(q - xS > 49 && xr - q > 49))
                    continue;
                std::array<double, 7> sko{};
                if (s < r) {
                    const std::array<VMoments, 7> m = WindowMoments<kWidth>(seriesValues, accepted.data(), s, r);
                    for (size_t k = 0; k < 7; ++k) {
                        sums.geometry[2 * k] += m[k].mean;
                        sums.geometry[2 * k + 1] += m[k].sko;
                        sko[k] = m[k].sko;
                    }
                }
                if (hasPpr) {
                    d.hasPpr = 1;
                    const std::array<VMoments, 4> m = WindowMoments<kPpr>(pprValues, accepted.data(), s, r);
                    for (size_t k = 0; k < 4; ++k)
                        if (m[k].count != 0) {
                            sums.ppr[2 * k] += m[k].mean;
                            sums.ppr[2 * k + 1] += m[k].sko;
                        }
                }
                // The index uses the deviations of A, B and the two pits, which are series 1 to 4.
                const double index = GetSsspIndex(sko[1], sko[2], sko[3], sko[4], experiment);
                sums.sssp += index;
                sums.speed += GetSsspAllowedSpeed(index);
                ++d.windows;
            }

            const uint64_t from = abs.FindIndex(K, true), to = abs.FindIndex(E, true);
            // The metres per point interval. For example, 100 m over 400 intervals gives 0.25 m,
            // so 40 points beyond 4 count as 10 m.
            const double perPoint = to > from ? (E - K) / static_cast<double>(to - from) : 0;
            LogDebug(L"Статистика: Отклонения от нулевой");
            uint64_t over4 = 0, over6 = 0;
            for (uint64_t i = from; i < to; ++i) {
                // The extremes start from the record's 0, so the maximum is never below 0 and the
                // minimum never above it.
                d.zlineMax = std::max(d.zlineMax, g[i]);
                d.zlineMin = std::min(d.zlineMin, g[i]);
                over4 += std::fabs(g[i]) > 4;
                over6 += std::fabs(g[i]) > 6;
            }
            d.zlineOver4 = static_cast<float>(static_cast<double>(over4) * perPoint);
            d.zlineOver6 = static_cast<float>(static_cast<double>(over6) * perPoint);
            LogDebug(L"Статистика: Плечо балластной призмы");
            // Takes the least value over from..to − 1, rounded, and the valid length: points that
            // are not corrupt and lie strictly within ±400, times perPoint. When the parameter is
            // not loaded, both fields stay 0.
            const auto ballast = [&](const VParameter& p, float& least, float& length) {
                if (!loaded(p))
                    return;
                const std::vector<float>& v = p.GetData();
                double m = from < to ? v[from] : 0;
                for (uint64_t i = from; i < to; ++i)
                    m = std::min(m, static_cast<double>(v[i]));
                least = static_cast<float>(std::round(m));
                uint64_t valid = 0;
                for (uint64_t i = from; i <= to; ++i)
                    valid += !p.GetCorrupt(i) && v[i] > -400 && v[i] < 400;
                length = static_cast<float>(std::round(static_cast<double>(valid) * perPoint));
            };
            ballast(ballastLeft, d.ballastLeftMin, d.ballastLeftLength);
            ballast(ballastRight, d.ballastRightMin, d.ballastRightLength);
            LogDebug(L"Статистика: Подуклонка");
            const std::wstring where = std::to_wstring(pk.km) + L" км" + std::to_wstring(pk.pk) + L" пк";
            const auto all = [](uint64_t) { return true; };
            classes(podLeft, kPpr, from, to, all, d.podLeftClasses, where, L"левая");
            classes(podRight, kPpr + 1, from, to, all, d.podRightClasses, where, L"правая");

            // Step counts add up from every picket, but the window sums only from pickets with a
            // full window. The kilometre's hasPpr comes from the last such picket.
            kmRecord.steps += d.steps;
            kmRecord.windows += d.windows;
            kmRecord.sidewaySteps += d.sidewaySteps;
            if (d.windows > 0) {
                kmSums.Add(sums);
                kmRecord.hasPpr = d.hasPpr;
                sums.WriteTo(d, d.windows);
            }
            kmPickets.push_back(d);
        }
        // A kilometre without any full window is dropped along with all its pickets.
        if (kmRecord.windows == 0)
            continue;

        kmSums.WriteTo(kmRecord, kmRecord.windows);
        std::vector<const VStatData*> full;
        for (const VStatData& d : kmPickets)
            if (d.windows > 0)
                full.push_back(&d);
        // The extremes are seeded from the first picket only when it is full; otherwise they start
        // from 0.
        if (!kmPickets.empty() && kmPickets.front().windows > 0) {
            const VStatData& f = kmPickets.front();
            kmRecord.zlineMax = f.zlineMax;
            kmRecord.zlineMin = f.zlineMin;
            kmRecord.ballastLeftMin = f.ballastLeftMin;
            kmRecord.ballastRightMin = f.ballastRightMin;
        }
        for (const VStatData* d : full) {
            kmRecord.zlineMax = std::max(kmRecord.zlineMax, d->zlineMax);
            kmRecord.zlineMin = std::min(kmRecord.zlineMin, d->zlineMin);
            kmRecord.ballastLeftMin = std::min(kmRecord.ballastLeftMin, d->ballastLeftMin);
            kmRecord.ballastRightMin = std::min(kmRecord.ballastRightMin, d->ballastRightMin);
            kmRecord.zlineOver4 += d->zlineOver4;
            kmRecord.zlineOver6 += d->zlineOver6;
            kmRecord.ballastLeftLength += d->ballastLeftLength;
            kmRecord.ballastRightLength += d->ballastRightLength;
        }
        // With two or more full pickets, the speed becomes the window-weighted mean less half the
        // sample deviation of the pickets' speeds about it. With equal windows, speeds of 120 and
        // 140 give 130 − √200 / 2 ≈ 122.9.
        if (full.size() > 1) {
            const double m = kmRecord.ssspSpeed;
            double sq = 0;
            for (const VStatData* d : full)
                sq += (d->ssspSpeed - m) * (d->ssspSpeed - m);
            const double spread = std::sqrt(sq / static_cast<double>(full.size() - 1));
            kmRecord.ssspSpeed = kmRecord.ssspSpeed2 = static_cast<float>(m - spread / 2);
        }
        const uint64_t from = abs.FindIndex(km.base, true), to = abs.FindIndex(km.end, true);
        const std::wstring where = std::to_wstring(km.km) + L" км";
        // Kilometre classes leave out the points inside declared side tracks; the picket classes
        // take every accepted point.
        const auto notDeclared = [&](uint64_t i) { return !sideways.IsInDeclared(i); };
        classes(podLeft, kPpr, from, to, notDeclared, kmRecord.podLeftClasses, where, L"левая");
        classes(podRight, kPpr + 1, from, to, notDeclared, kmRecord.podRightClasses, where, L"правая");

        // Each kilometre goes in before its full pickets, and pickets without a full window are
        // not kept.
        kilometres_.Add(kmRecord);
        for (const VStatData& d : kmPickets)
            if (d.windows > 0)
                pickets_.Add(d);
    }
    return true;
}
