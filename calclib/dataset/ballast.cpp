/*
 * Derives ballast data for a loaded ride data set: a per-point box filling percentage from the two
 * sleeper box depths, a coordinate-sorted list of sleeper records, and deviation lists for the
 * left and right shoulder and for filling below 75 per cent. Both deviation lists share
 * FindRunsBelow, which feeds the points to VFindExcess and turns each finished run into a
 * deviation through a caller's lambda, and MakeBallastData, which fills the fields every deviation
 * has. The percentage and the deviation lists are computed once, then served from their loaded
 * state. Build clears and rebuilds its list on each call.
 */
#include "calclib/dataset/ballast.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideend.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep_classes.h"
#include "vztlib/paramtypes.h"

namespace {

// Type codes given to the deviations: the first for the left shoulder (negative side), the second
// for the right, the third for filling depth.
constexpr uint32_t kBallastArmLeftType = 10063;
constexpr uint32_t kBallastArmRightType = 10064;
constexpr uint32_t kBallastDepthType = 10065;
// A box filling below this is a deviation, per cent.
constexpr double kBallastDepthNorm = 75.0;
// Runs must be longer than this, m.
constexpr double kBallastMinLength = 1.0;
// The box before (after) a sleeper reaches this far, m.
constexpr double kSleeperBoxLength = 1.0;

// The common fields of a ballast deviation from its run.
VOverstepData MakeBallastData(const VExcess& run, const VAprinfo& aprinfo, uint32_t type)
{
    VOverstepData d;
    d.begin = run.GetBegin();
    d.end = run.GetEnd();
    d.coord = run.GetMiddle();
    const double rounded = Round(d.coord);
    d.wayCoord = aprinfo.GetRealCoord(rounded);
    d.maxValue = run.GetMaxValue();
    d.minValue = run.GetMinValue();
    // fabs makes the length independent of whether the run's begin lies before or after its end.
    d.length = std::fabs(Round(d.end) - Round(d.begin));
    d.prkSpeeds = aprinfo.GetSpeeds(rounded);
    d.passportRadius = aprinfo.GetPassportRadius(rounded);
    d.type = type;
    return d;
}

// Hands every point of the input to a finder: a corrupt point or one on a
// declared side track closes the run. Runs longer than 1 m are made into
// deviations, also a run that reaches the last point.
template <class Make>
void FindRunsBelow(VDataSet& ds, int32_t input, double threshold, std::deque<VOverstepPtr>& out, Make&& make)
{
    if (!ds.IsLoaded(input) || !ds.IsLoaded(ABS_COORD))
        return;
    // The first interval covers values from 0 up to the threshold. The finder groups consecutive
    // points that meet the condition into runs.
    const VRangeCondition below(VInterval(0.0, threshold, true, false), VInterval(0.0, DBL_MAX, true, true));
    VDeclaredSidewayCursor declared(ds.GetSideways());
    // Taking the shorter count keeps GetPoint inside both the coordinates and the parameter.
    const uint64_t n = std::min(ds.GetAbsCoord().GetCount(), ds.GetParameter(input).GetCount());
    VFindExcess finder;
    // Drains every run the finder has finished. Runs of 1 m or less are dropped.
    const auto judge = [&] {
        while (finder.Ready()) {
            const VExcessPtr run = finder.Front();
            finder.Pop();
            if (run->GetLength() > kBallastMinLength)
                out.push_back(make(*run));
        }
    };
    for (uint64_t i = 0; i < n; ++i) {
        VPoint point = ds.GetPoint(input, i);
        // The side-track mark is set before IsValid is checked, so a point on a declared side
        // track takes the invalid branch.
        point.sideTrack = declared.At(i);
        if (point.IsValid())
            finder.Put(point, below);
        else
            finder.Flush();
        judge();
    }
    // Closes the run still open at the last point, so the following judge can keep it.
    CloseRunAtRideEnd(finder);
    judge();
}

}  // namespace

bool VBallastDepthPercent::Compute(VDataSet& ds)
{
    // Computed once; later calls return true without recomputing.
    if (IsLoaded())
        return true;
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VAprinfo& aprinfo = ds.GetAprinfo();
    const uint64_t n = abs.GetCount();
    CreateUnloaded(n);
    // depths holds only the sides that are loaded, packed at the front; k is how many (0 to 2).
    const VParameter* depths[2] = {nullptr, nullptr};
    int k = 0;
    for (const int32_t code : {SLEEPER_BOX_DEPTH_LEFT, SLEEPER_BOX_DEPTH_RIGHT})
        if (ds.IsLoaded(code))
            depths[k++] = &ds.GetParameter(code);
    for (uint64_t i = 0; i < n; ++i) {
        double sum = 0;
        int count = 0;
        for (int j = 0; j < k; ++j) {
            // A side whose data stops short of i, or is corrupt at i, is left out of this point's
            // mean.
            if (i < depths[j]->GetCount() && !depths[j]->GetCorrupt(i)) {
                sum += depths[j]->GetItem(i);
                ++count;
            }
        }
        const double mean = count > 0 ? sum / count : 0.0;
        // The percentage is nominal height times 100 over the mean depth. For example, a nominal
        // 350 over a mean of 500 gives 70, which is below the 75 norm and so a deviation.
        if (mean > 0) {
            const double x = abs.GetItem(i);
            const double nominal = aprinfo.GetRailHeight(x) + aprinfo.GetSpalaHeight(x);
            data_[i] = static_cast<float>(Round(nominal * 100 / mean));
        } else {
            // No usable depth, or a mean of 0 or less, marks the point corrupt, and such a point
            // closes a run in FindRunsBelow.
            SetCorrupt(i, true);
        }
    }
    MarkLoaded();
    return true;
}

bool VSleeperList::Build(VDataSet& ds)
{
    // Every request starts anew: a second one must not add every sleeper again.
    items_.clear();
    // If any required input is missing, the result is false and the list stays empty.
    for (const int32_t code : {DPP, ABS_COORD, APRINFO, SLEEPERS})
        if (!ds.IsLoaded(code))
            return false;
    // Because of short-circuit evaluation, the percentage is loaded only when both depth sides are
    // present.
    const bool depths = ds.IsLoaded(SLEEPER_BOX_DEPTH_LEFT) && ds.IsLoaded(SLEEPER_BOX_DEPTH_RIGHT) &&
                        ds.Load(BALLAST_DEPTH_PERCENT);
    const bool gaugeDifference = ds.Load(ZSHP_SDMI);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VAprinfo& aprinfo = ds.GetAprinfo();
    const VTemplateParameter<unsigned int>& dpp = ds.GetUlongParameter(DPP);
    const auto& sleepers = ds.GetUgonList(SLEEPERS).GetItems();
    const uint64_t n = abs.GetCount();
    // Gives the fallback when the parameter is not loaded or has no value at i.
    const auto valueAt = [&](int32_t code, uint64_t i, double fallback) {
        if (!ds.IsLoaded(code))
            return fallback;
        const VParameter& p = ds.GetParameter(code);
        return i < p.GetCount() ? static_cast<double>(p.GetItem(i)) : fallback;
    };
    // The first and last sleepers of the list are skipped; with fewer than three sleepers, no
    // record is made.
    for (size_t s = 1; s + 1 < sleepers.size(); ++s) {
        const uint64_t b = sleepers[s].index;
        // A sleeper the ride's points do not reach has no place in the list.
        if (b >= n)
            continue;
        VSleeperRecord r;
        r.coord = abs.GetItem(b);
        r.dpp = b < dpp.GetCount() ? static_cast<int32_t>(dpp.GetItem(b)) : 0;
        r.wayCoord = aprinfo.GetRealCoord(r.coord);
        r.sleeperType = aprinfo.GetSpalaType(r.coord);
        r.railType = aprinfo.GetRailType(r.coord);
        if (depths) {
            const VParameter& percent = ds.GetParameter(BALLAST_DEPTH_PERCENT);
            // These are the indices 1 m before and after the sleeper. An index of n or more leaves
            // that filling at its default.
            const uint64_t p = abs.FindIndex(r.coord - kSleeperBoxLength, true);
            const uint64_t q = abs.FindIndex(r.coord + kSleeperBoxLength, true);
            if (p < n)
                r.fillingBefore = percent.GetMean(p, b);
            if (q < n)
                r.fillingAfter = percent.GetMean(b, q);
        }
        // Passing the record's current value as the fallback keeps the default when the shoulder
        // data is missing.
        r.shoulderLeft = valueAt(BALLAST_ARM_LEFT, b, r.shoulderLeft);
        r.shoulderRight = valueAt(BALLAST_ARM_RIGHT, b, r.shoulderRight);
        if (gaugeDifference)
            r.gaugeDifference = std::fabs(valueAt(ZSHP_SDMI, b, 0.0));
        items_.push_back(r);
    }
    // The list ends up in coordinate order, whatever order the sleepers came in.
    std::sort(items_.begin(), items_.end(),
              [](const VSleeperRecord& a, const VSleeperRecord& b) { return a.coord < b.coord; });
    status_.clear();
    return true;
}

bool VBallastArmOverstepList::Load(VDataSet& ds, int32_t code)
{
    // Each code has its own derived list, built once and then returned while its loaded flag stays
    // set.
    VDerivedOverstepQueue& list = ds.GetDerivedOversteps(code);
    if (list.loaded)
        return true;
    list.oversteps.clear();
    const int32_t side = list.side;
    // A negative side reads the left shoulder; any other side reads the right.
    const int32_t input = side < 0 ? BALLAST_ARM_LEFT : BALLAST_ARM_RIGHT;
    // Read once for the whole list.
    const double threshold = ds.GetCalcOptions().GetOption(L"BALLAST_ARM_THRESHOLD").GetDouble();
    const VAprinfo& aprinfo = ds.GetAprinfo();
    FindRunsBelow(ds, input, threshold, list.oversteps, [&](const VExcess& run) {
        VOverstepData d = MakeBallastData(run, aprinfo, side < 0 ? kBallastArmLeftType : kBallastArmRightType);
        // A shoulder deviation reports the run's lowest value, rounded.
        d.value = Round(d.minValue);
        d.side = side;
        const double rounded = Round(d.coord);
        return std::make_shared<VBallastArmOverstep>(std::move(d), aprinfo.GetSpalaType(rounded),
                                                     aprinfo.GetThread(rounded));
    });
    list.loaded = true;
    return true;
}

bool VBallastDepthOverstepList::Load(VDataSet& ds, int32_t code)
{
    VDerivedOverstepQueue& list = ds.GetDerivedOversteps(code);
    if (list.loaded)
        return true;
    list.oversteps.clear();
    const VAprinfo& aprinfo = ds.GetAprinfo();
    FindRunsBelow(ds, BALLAST_DEPTH_PERCENT, kBallastDepthNorm, list.oversteps, [&](const VExcess& run) {
        VOverstepData d = MakeBallastData(run, aprinfo, kBallastDepthType);
        // A depth deviation reports the run's mean filling, rounded, against the 75 per cent norm.
        d.value = Round(run.GetMeanValue());
        d.norm = kBallastDepthNorm;
        const double sleeperType = aprinfo.GetSpalaType(Round(d.coord));
        return std::make_shared<VBallastDepthOverstep>(std::move(d), sleeperType);
    });
    list.loaded = true;
    return true;
}
