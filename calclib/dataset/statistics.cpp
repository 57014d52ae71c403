#include "calclib/dataset/statistics.h"

#include <cmath>
#include <iterator>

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
    if (std::isnan(index))
        return 0;
    if (index <= kTable[0].index)
        return kTable[0].speed;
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

const wchar_t* const kMissingInput = L"Необходимый параметр не загружен";

void StatisticsLogDebug(const std::wstring& text)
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
        d.sssp = d.sssp2 = f(sssp);
        d.ssspSpeed = d.ssspSpeed2 = f(speed);
    }
};

// Mean and standard deviation of the points s..r that are not corrupt
// (and pass `accept`); count 0 leaves both 0.
struct VMoments {
    uint64_t count = 0;
    double mean = 0;
    double sko = 0;
};

template <class Value, class Accept>
VMoments MomentsOf(uint64_t s, uint64_t r, Value value, Accept accept)
{
    VMoments m;
    double sum = 0;
    for (uint64_t i = s; i <= r; ++i)
        if (accept(i)) {
            sum += value(i);
            ++m.count;
        }
    if (m.count == 0)
        return m;
    m.mean = sum / static_cast<double>(m.count);
    double sq = 0;
    for (uint64_t i = s; i <= r; ++i)
        if (accept(i)) {
            const double d = value(i) - m.mean;
            sq += d * d;
        }
    m.sko = std::sqrt(sq / static_cast<double>(m.count));
    return m;
}

}  // namespace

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
    if (pickets_.GetCount() > 0 && kilometres_.GetCount() > 0)
        return true;
    const uint64_t n = abs.GetCount();
    const VParameter* required[] = {&level, &zline, &pitLeft, &pitRight, &width, &richLeft, &richRight};
    bool ok = aprinfo.isLoaded && abs.IsLoaded() && elements.IsLoaded() && n > 0;
    for (const VParameter* p : required)
        ok = ok && p->IsLoaded() && p->GetCount() >= n;
    if (!ok) {
        status_ = kMissingInput;
        return false;
    }
    status_.clear();
    static const double base = MEAN_PARAMETER_BASE::Instance().value;
    static const bool experiment = SSSP_LEVEL_EXPERIMENT::Instance().value;
    const auto loaded = [n](const VParameter& p) { return p.IsLoaded() && p.GetCount() >= n; };
    const bool hasPpr = loaded(podLeft) && loaded(podRight) && loaded(nakLeft) && loaded(nakRight);

    // Series A, B and G.
    std::vector<float> a(n), b(n), g(n);
    for (uint64_t i = 0; i < n; ++i) {
        const double x = abs.GetItem(i);
        const uint64_t lo = abs.FindIndex(x - base / 2, false);
        const uint64_t hi = abs.FindIndex(x + base / 2, false);
        double mean = 0;
        if (lo != VAbsCoordData::npos && hi != VAbsCoordData::npos && lo < hi)
            mean = level.GetMean(lo, hi);
        const double l = level.GetItem(i), z = zline.GetItem(i);
        a[i] = static_cast<float>(experiment ? mean - z : l - z);
        b[i] = static_cast<float>(l - mean);
        g[i] = static_cast<float>(mean - z);
    }

    // The switch zones, looked up once per point: the windows overlap five
    // times and every rail parameter asks.
    std::vector<bool> atSwitch(n);
    for (uint64_t i = 0; i < n; ++i)
        atSwitch[i] = aprinfo.IsSwitch(abs.GetItem(i));

    std::vector<std::pair<double, double>> sidewayElements;
    for (const VPlanElement& e : elements.GetItems())
        if (e.kind == PLAN_ELEM_INCOMPLETE_CURVE || e.kind == PLAN_ELEM_SIDEWAY)
            sidewayElements.emplace_back(e.begin, e.end);

    // The percentages of the cant classes over the points accepted.
    const auto classes = [&](const VParameter& p, uint64_t from, uint64_t to, auto accept, std::array<float, 5>& out,
                             const std::wstring& where, const wchar_t* side) {
        out.fill(0);
        if (!loaded(p))
            return;
        std::array<uint64_t, 5> counts{};
        uint64_t counted = 0;
        for (uint64_t i = from; i <= to && i < n; ++i)
            if (!p.GetCorrupt(i) && !atSwitch[i] && accept(i)) {
                ++counts[static_cast<size_t>(GetRailCantClass(p.GetItem(i)) - 1)];
                ++counted;
            }
        if (counted == 0)
            return;
        double sum = 0;
        for (size_t k = 0; k < 5; ++k) {
            out[k] = static_cast<float>(100.0 * static_cast<double>(counts[k]) / static_cast<double>(counted));
            sum += out[k];
        }
        if (sum > 0 && sum != 100)
            StatisticsLogDebug(std::wstring(L"Потеря точности при расчете статистики подуклонки (") + side + L"): " + where +
                     L" [" + std::to_wstring(sum) + L"]");
    };

    const VParameter* series[] = {&width, nullptr, nullptr, &pitLeft, &pitRight, &richLeft, &richRight};
    const VParameter* pprs[] = {&podLeft, &podRight, &nakLeft, &nakRight};
    for (const VAprinfoKmRecord& km : aprinfo.SelectKms(abs.GetItem(0), abs.GetItem(n - 1), 0)) {
        VStatData kmRecord;
        kmRecord.begin = km.base;
        kmRecord.end = km.end;
        kmRecord.section.start = aprinfo.GetRealCoord(km.base);
        kmRecord.section.end = aprinfo.GetRealCoord(km.end);
        kmRecord.km = static_cast<int16_t>(km.km);
        VWindowSums kmSums;
        std::vector<VStatData> kmPickets;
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
            for (double q = K + 10; q <= E; q += 20) {
                ++d.steps;
                uint64_t s = abs.FindIndex(q - 50, true);
                if (s + 1 < n)
                    ++s;
                const uint64_t r = abs.FindIndex(q + 50, true);
                const double xs = abs.GetItem(s), xr = abs.GetItem(r);
                for (const auto& [eb, ee] : sidewayElements)
                    if (xr > eb && xs < ee) {
                        ++d.sidewaySteps;
                        break;
                    }
                if (!(q - xs > 49 && xr - q > 49))
                    continue;
                std::array<double, 7> sko{};
                for (size_t k = 0; k < 7; ++k) {
                    VMoments m;
                    if (s < r) {
                        const auto accept = [&](uint64_t i) {
                            return series[k] ? !series[k]->GetCorrupt(i) : !level.GetCorrupt(i);
                        };
                        if (k == 1)
                            m = MomentsOf(s, r, [&](uint64_t i) { return a[i]; }, accept);
                        else if (k == 2)
                            m = MomentsOf(s, r, [&](uint64_t i) { return b[i]; }, accept);
                        else
                            m = MomentsOf(s, r, [&](uint64_t i) { return series[k]->GetItem(i); }, accept);
                    }
                    sums.geometry[2 * k] += m.mean;
                    sums.geometry[2 * k + 1] += m.sko;
                    sko[k] = m.sko;
                }
                if (hasPpr) {
                    d.hasPpr = 1;
                    for (size_t k = 0; k < 4; ++k) {
                        const VParameter& p = *pprs[k];
                        const VMoments m = MomentsOf(
                            s, r, [&](uint64_t i) { return p.GetItem(i); },
                            [&](uint64_t i) { return !p.GetCorrupt(i) && !atSwitch[i]; });
                        if (m.count != 0) {
                            sums.ppr[2 * k] += m.mean;
                            sums.ppr[2 * k + 1] += m.sko;
                        }
                    }
                }
                const double index = GetSsspIndex(sko[1], sko[2], sko[3], sko[4], experiment);
                sums.sssp += index;
                sums.speed += GetSsspAllowedSpeed(index);
                ++d.windows;
            }

            const uint64_t from = abs.FindIndex(K, true), to = abs.FindIndex(E, true);
            const double perPoint = to > from ? (E - K) / static_cast<double>(to - from) : 0;
            StatisticsLogDebug(L"Статистика: Отклонения от нулевой");
            uint64_t over4 = 0, over6 = 0;
            for (uint64_t i = from; i < to; ++i) {
                d.zlineMax = std::max(d.zlineMax, g[i]);
                d.zlineMin = std::min(d.zlineMin, g[i]);
                over4 += std::fabs(g[i]) > 4;
                over6 += std::fabs(g[i]) > 6;
            }
            d.zlineOver4 = static_cast<float>(static_cast<double>(over4) * perPoint);
            d.zlineOver6 = static_cast<float>(static_cast<double>(over6) * perPoint);
            StatisticsLogDebug(L"Статистика: Плечо балластной призмы");
            const auto ballast = [&](const VParameter& p, float& least, float& length) {
                if (!loaded(p))
                    return;
                double m = from < to ? p.GetItem(from) : 0;
                for (uint64_t i = from; i < to; ++i)
                    m = std::min(m, static_cast<double>(p.GetItem(i)));
                least = static_cast<float>(std::round(m));
                uint64_t valid = 0;
                for (uint64_t i = from; i <= to; ++i)
                    valid += !p.GetCorrupt(i) && p.GetItem(i) > -400 && p.GetItem(i) < 400;
                length = static_cast<float>(std::round(static_cast<double>(valid) * perPoint));
            };
            ballast(ballastLeft, d.ballastLeftMin, d.ballastLeftLength);
            ballast(ballastRight, d.ballastRightMin, d.ballastRightLength);
            StatisticsLogDebug(L"Статистика: Подуклонка");
            const std::wstring where = std::to_wstring(pk.km) + L" км" + std::to_wstring(pk.pk) + L" пк";
            const auto all = [](uint64_t) { return true; };
            classes(podLeft, from, to, all, d.podLeftClasses, where, L"левая");
            classes(podRight, from, to, all, d.podRightClasses, where, L"правая");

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
        if (kmRecord.windows == 0)
            continue;

        kmSums.WriteTo(kmRecord, kmRecord.windows);
        std::vector<const VStatData*> full;
        for (const VStatData& d : kmPickets)
            if (d.windows > 0)
                full.push_back(&d);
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
        const auto notDeclared = [&](uint64_t i) { return !sideways.IsInDeclared(i); };
        classes(podLeft, from, to, notDeclared, kmRecord.podLeftClasses, where, L"левая");
        classes(podRight, from, to, notDeclared, kmRecord.podRightClasses, where, L"правая");

        kilometres_.Add(kmRecord);
        for (const VStatData& d : kmPickets)
            if (d.windows > 0)
                pickets_.Add(d);
    }
    return true;
}
