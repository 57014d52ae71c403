#pragma once

// A small ride data set made in memory for the tests of the derived lists:
// points a fixed step apart from the absolute coordinate 0 on a plain way,
// and parameters filled from a list of values. Header only.

#include <cstdint>
#include <memory>
#include <vector>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "vztlib/paramtypes.h"

namespace testing_support {

// n points `step` metres apart from 0; APRINFO a way of one kilometre (101),
// DPP counting from 500; all three loaded.
inline std::unique_ptr<VDataSet> MakeMemoryRide(uint64_t n, double step = 1.0)
{
    auto ds = std::make_unique<VDataSet>();
    ds->GetAprinfo() = MakeWay(101, 1);
    ds->GetAprinfo().isLoaded = true;
    ds->MarkChanged(APRINFO);
    VAbsCoordData& abs = ds->GetAbsCoord();
    abs.Create(n, 0, 0.0);
    for (uint64_t i = 0; i < n; ++i)
        abs.GetItem(i) = step * static_cast<double>(i);
    ds->MarkChanged(ABS_COORD);
    VTemplateParameter<unsigned int>& dpp = ds->GetUlongParameter(DPP);
    dpp.Create(n, 0, 0u);
    for (uint64_t i = 0; i < n; ++i)
        dpp.GetItem(i) = 500 + static_cast<unsigned>(i);
    ds->MarkChanged(DPP);
    return ds;
}

// The float parameter of the code holds the values, loaded and changed.
inline VParameter& SetValues(VDataSet& ds, int32_t code, const std::vector<float>& values)
{
    VParameter& p = ds.GetParameter(code);
    p.Create(values.size(), 0, 0.0f);
    for (size_t i = 0; i < values.size(); ++i)
        p.GetItem(i) = values[i];
    p.ResetCaches();
    ds.MarkChanged(code);
    return p;
}

}  // namespace testing_support
