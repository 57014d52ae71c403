/*
 * Helpers for calculator tests. MakePointDataSet lays ABS_COORD at the given coordinates over a
 * plain way, with both directions +1, and MakeCoordinates makes evenly spaced coordinates for it.
 * FillByCoordinate sizes and samples by ABS_COORD, so the coordinates must be set first.
 * FillValues takes its size from the values alone.
 */
#include "calclib/dataset/testing/pointdataset.h"

#include <cmath>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

namespace testing_support {

std::unique_ptr<VDataSet> MakePointDataSet(const std::vector<double>& x, int kilometres)
{
    auto ds = std::make_unique<VDataSet>();
    ds->GetAprinfo() = MakeWay(1, kilometres);
    ds->GetAprinfo().isLoaded = true;
    ds->MarkChanged(APRINFO);
    VAbsCoordData& abs = ds->GetAbsCoord();
    abs.Create(x.size(), 0, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        abs.GetItem(i) = x[i];
    ds->MarkChanged(ABS_COORD);
    ds->SetMovementDirection(1);
    ds->SetCoordinateDirection(1);
    return ds;
}

std::vector<double> MakeCoordinates(double from, double to, double step)
{
    std::vector<double> x;
    // Rounded, not truncated, so a step that does not divide exactly still ends near to. For
    // example, 0 to 1 by 0.25 gives 5 points, and 0 to 10 by 0.3 gives 34 points ending at 9.9.
    const auto count = static_cast<uint64_t>(std::llround((to - from) / step)) + 1;
    x.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
        x.push_back(from + step * static_cast<double>(i));
    return x;
}

void FillByCoordinate(VDataSet& ds, int32_t code, const std::function<double(double)>& f)
{
    const VAbsCoordData& abs = ds.GetAbsCoord();
    VParameter& p = ds.GetParameter(code);
    p.Create(abs.GetCount(), 0, 0.0f);
    for (uint64_t i = 0; i < abs.GetCount(); ++i)
        p.GetItem(i) = static_cast<float>(f(abs.GetItem(i)));
    p.ResetCaches();
    ds.MarkChanged(code);
}

void FillValues(VDataSet& ds, int32_t code, const std::vector<float>& values)
{
    VParameter& p = ds.GetParameter(code);
    p.Create(values.size(), 0, 0.0f);
    for (size_t i = 0; i < values.size(); ++i)
        p.GetItem(i) = values[i];
    p.ResetCaches();
    ds.MarkChanged(code);
}

void SetCalcOptionOf(VDataSet& ds, const std::wstring& name, const std::wstring& value)
{
    // A new options object is built from the current ones, changed and installed, rather than
    // editing the one the data set holds.
    auto options = std::make_shared<VCalcOptions>(ds.GetCalcOptions());
    options->GetOption(name).SetValue(value);
    ds.SetCalcOptions(options);
}

}  // namespace testing_support
