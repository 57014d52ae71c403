/*
 * Builds small ride data sets. MakeSmallRide lays ABS_COORD, puts a way long enough for it under
 * the points with one track distance over the whole way, and rebuilds the situation from it.
 * FillParameter then writes float parameters over every point, with optional corrupt flags. Call
 * RefreshSituation after any later change of the a-priori data.
 */
#include "calclib/dataset/testing/smallride.h"

#include <algorithm>
#include <cmath>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

namespace testing_support {

std::unique_ptr<VDataSet> MakeSmallRide(uint64_t count, double step)
{
    auto ride = std::make_unique<VDataSet>();
    VDataSet& ds = *ride;
    VAbsCoordData& abs = ds.GetAbsCoord();
    abs.Create(count, 0, 0.0);
    for (uint64_t i = 0; i < count; ++i)
        abs.GetItem(i) = step * static_cast<double>(i);
    ds.MarkChanged(ABS_COORD);
    const double length = step * static_cast<double>(count);
    // Kilometres from the length plus one spare: 1500 points a metre apart give ceil(1.5) + 1 = 3,
    // and no points give 1.
    VAprinfo way = MakeWay(101, std::max(1, static_cast<int>(std::ceil(length / 1000.0)) + 1));
    // One track distance over the whole way: every point lies on the way.
    VAprinfoDistRecord distance;
    distance.base = way.absCoordBase;
    distance.end = way.absCoordEnd;
    // Added before the way is copied into the data set, so the copy carries it.
    way.pchList.Add(distance);
    ds.GetAprinfo() = way;
    ds.GetAprinfo().isLoaded = true;
    ds.MarkChanged(APRINFO);
    // Must come after APRINFO is assigned, since it reads the data set's own a-priori data.
    RefreshSituation(ds);
    return ride;
}

void FillParameter(VDataSet& ds, int32_t code, const std::function<double(uint64_t)>& value,
                   const std::function<bool(uint64_t)>& corrupt)
{
    const uint64_t n = ds.GetAbsCoord().GetCount();
    VParameter& p = ds.GetParameter(code);
    p.Create(n, 0, 0.0f);
    for (uint64_t i = 0; i < n; ++i) {
        p.GetItem(i) = static_cast<float>(value(i));
        // An empty corrupt function flags nothing.
        if (corrupt && corrupt(i))
            p.SetCorrupt(i, true);
    }
    p.ResetCaches();
    ds.MarkChanged(code);
}

void SetDataSetCalcOption(VDataSet& ds, const std::wstring& name, const std::wstring& value)
{
    auto options = std::make_shared<VCalcOptions>(ds.GetCalcOptions());
    options->GetOption(name).SetValue(value);
    ds.SetCalcOptions(options);
}

void RefreshSituation(VDataSet& ds)
{
    ds.GetSituation().SetAprinfo(ds.GetAprinfo());
    ds.MarkChanged(SITUATION);
}

}  // namespace testing_support
