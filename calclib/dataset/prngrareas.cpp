/*
 * Builds the PR_NGR areas of a ride by cutting it at the rail-type and fastening boundaries of the
 * a-priori data. Load puts all boundaries into one sorted set and takes each pair of neighbours as
 * an area. An area is kept only when its rail type and fastening each come back as a single named
 * record. Summarise then reduces each of the four rail parameters over the area's points, leaving
 * out switch points and declared side-track points. LoadPrNgrAreasOfDataSet takes the inputs from
 * the data set, runs Load and copies back its status.
 */
#include "calclib/dataset/prngrareas.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/sideways.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

namespace {

// The begin of the first record and the end of every one.
template <class Records>
void AddBoundaries(std::set<double>& boundaries, const Records& records)
{
    // No records add no boundaries, so a missing rail-type or fastening table adds nothing.
    if (records.empty())
        return;
    boundaries.insert(records.front().base);
    for (const auto& r : records)
        boundaries.insert(r.end);
}

VPrNgrValues Summarise(const VParameter& p, const VAbsCoordData& abs, uint64_t i1, uint64_t i2,
                       const std::vector<bool>& excluded)
{
    VPrNgrValues v;
    // An area with fewer than two points, or whose last point lies past the parameter or the
    // coordinates, keeps all zeros.
    if (!p.IsLoaded() || i1 >= i2 || i2 >= p.GetCount() || i2 >= abs.GetCount())
        return v;
    const std::vector<float>& values = p.GetData();
    // The values are floats: a value at a bound is the float nearest to it,
    // which must count in neither length.
    const auto upper = static_cast<float>(VPrNgrAreas::kUpperBound);
    const auto lower = static_cast<float>(VPrNgrAreas::kLowerBound);
    uint64_t counted = 0, corrupt = 0, above = 0, below = 0;
    double sum = 0;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (uint64_t i = i1; i <= i2; ++i) {
        const bool bad = p.GetCorrupt(i);
        corrupt += bad ? 1 : 0;
        // A corrupt point counts in the corrupt share even when it is excluded; an excluded point
        // counts nowhere else.
        if (bad || excluded[i - i1])
            continue;
        const float stored = values[i];
        const double value = stored;
        ++counted;
        sum += value;
        lo = std::min(lo, value);
        hi = std::max(hi, value);
        above += stored > upper ? 1 : 0;
        below += stored < lower ? 1 : 0;
    }
    const uint64_t points = i2 - i1 + 1;
    v.corruptPercent = 100.0 * static_cast<double>(corrupt) / static_cast<double>(points);
    // The length per point is the mean spacing over the area; e.g. coordinates 100 to 110 with i1
    // = 0 and i2 = 5 give 2 m, so 3 points above make 6 m.
    const double step = (abs.GetItem(i2) - abs.GetItem(i1)) / static_cast<double>(i2 - i1);
    v.aboveLength = step * static_cast<double>(above);
    v.belowLength = step * static_cast<double>(below);
    // With no counted points, min, mean and max stay 0 instead of the infinities.
    if (counted > 0) {
        v.min = lo;
        v.max = hi;
        v.mean = sum / static_cast<double>(counted);
    }
    return v;
}

}  // namespace

bool VPrNgrAreas::Load(const VAprinfo& aprinfo, const VAbsCoordData& abs, const VParameter& podLeft,
                       const VParameter& podRight, const VParameter& nakLeft, const VParameter& nakRight,
                       const VSituation&, const VSidewayList& sideways)
{
    // Built once: appending again would count every area twice.
    if (!items_.empty())
        return true;
    // Any missing input fails the whole load before any area is built.
    if (!aprinfo.isLoaded || !abs.IsLoaded() || !podLeft.IsLoaded() || !podRight.IsLoaded() || !nakLeft.IsLoaded() ||
        !nakRight.IsLoaded()) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    const uint64_t n = abs.GetCount();
    if (n > 0) {
        const double first = abs.GetItem(0), last = abs.GetItem(n - 1);
        std::set<double> boundaries;
        // The set sorts the boundaries and drops duplicates; e.g. rail types ending at 500 and 900
        // and fastenings ending at 700, all starting at 0, give 0, 500, 700, 900.
        AddBoundaries(boundaries, aprinfo.SelectRailTypes(first, last, 1));
        AddBoundaries(boundaries, aprinfo.SelectRailBraces(first, last, 1));
        const std::array<const VParameter*, 4> parameters{&podLeft, &podRight, &nakLeft, &nakRight};
        // The loop stops before the last boundary, so k boundaries give k - 1 areas: [0,500],
        // [500,700] and [700,900] in the example.
        for (auto b = boundaries.begin(); b != boundaries.end() && std::next(b) != boundaries.end(); ++b) {
            const double b1 = *b, b2 = *std::next(b);
            const auto rails = aprinfo.SelectRailTypes(b1, b2, 1);
            // An area spanning two rail types, or one without a name, is skipped.
            if (rails.size() != 1 || rails.front().descr.empty())
                continue;
            const auto braces = aprinfo.SelectRailBraces(b1, b2, 1);
            if (braces.size() != 1 || braces.front().descr.empty())
                continue;
            VPrNgrAreaDescr area;
            area.begin = b1;
            area.end = b2;
            area.section.start = aprinfo.GetRealCoord(b1);
            area.section.end = aprinfo.GetRealCoord(b2);
            area.topSpeed = aprinfo.GetMaxSpeeds(b1, b2).GetTopSpeed(true).GetValue();
            area.railType = rails.front().value;
            area.railTypeName = rails.front().descr;
            area.fastening = braces.front().value;
            area.fasteningName = braces.front().descr;
            const uint64_t i1 = abs.FindIndex(b1, true), i2 = abs.FindIndex(b2, true);
            // An area that covers fewer than two points, or runs past the ride, is still added,
            // with zero values.
            if (i1 < i2 && i2 < n) {
                std::vector<bool> excluded(i2 - i1 + 1);
                for (uint64_t i = i1; i <= i2; ++i)
                    excluded[i - i1] = aprinfo.IsSwitch(abs.GetItem(i)) || sideways.IsInDeclared(i);
                for (size_t k = 0; k < parameters.size(); ++k)
                    area.values[k] = Summarise(*parameters[k], abs, i1, i2, excluded);
            }
            items_.push_back(std::move(area));
            // loaded_ is set only when an area is added; a ride with no areas returns true and Ok
            // but leaves loaded_ as it was.
            loaded_ = true;
        }
    }
    kadrCount_ = n;
    status_ = VDataStatusText::Ok;
    return true;
}

bool LoadPrNgrAreasOfDataSet(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
{
    VPrNgrAreas& areas = ds.GetPrNgrAreas();
    // A shortcut for looking up each of the four rail parameters by code.
    const auto p = [&](int32_t code) -> const VParameter& { return ds.GetParameter(code); };
    const bool ok = areas.Load(ds.GetAprinfo(), ds.GetAbsCoord(), p(PPR_POD_LEFT), p(PPR_POD_RIGHT), p(PPR_NAK_LEFT),
                               p(PPR_NAK_RIGHT), ds.GetSituation(), ds.GetSideways());
    status = areas.GetStatus();
    return ok;
}
