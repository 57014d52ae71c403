#include "calclib/dataset/railprofilelists.h"

#include <cfloat>
#include <cmath>
#include <iterator>
#include <memory>

#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/quantile.h"
#include "baselib/speeds.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideend.h"
#include "calclib/detectors/canting.h"
#include "calclib/detectors/extracontext.h"
#include "calclib/detectors/profile.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace {

// The records are built as the ride's detectors build them, on what the
// data set has: its options and its track situation.
VExtraContext MakeContextOf(VDataSet& ds)
{
    VRideContext ride = MakeRideContext(std::make_shared<VDetectOptions>(ds.GetDetectOptions()),
                                        std::make_shared<VCalcOptions>(ds.GetCalcOptions()));
    ride.situation = &ds.GetSituation();
    return MakeExtraContext(ride);
}

// The rail cant beyond which a switch's cant needs a check (1/100).
constexpr double kSwitchCantLimit = 0.01;

}  // namespace

uint32_t GetExtWearType(int32_t side)
{
    return side < 0 ? 10014 : 10015;
}

bool VCantingOverstepList::Load(VDataSet& ds)
{
    if (loaded_)
        return true;
    oversteps_.clear();
    switchSample_.clear();
    const VExtraContext context = MakeContextOf(ds);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VParameter& cant = ds.GetParameter(side_ < 0 ? PPR_POD_LEFT : PPR_POD_RIGHT);
    const VAprinfo& aprinfo = ds.GetAprinfo();
    VDeclaredSidewayCursor declared(ds.GetSideways());
    const VSituation& situation = ds.GetSituation();
    const uint64_t n = std::min(abs.GetCount(), cant.GetCount());
    VFindExcess finder;
    // Each run is judged as it closes, so that the finder carries the next
    // run in the storage of the last.
    const auto judge = [&] {
        while (finder.Ready()) {
            const VExcess& run = *finder.Front();
            if (!(run.GetLength() > 4)) {
                finder.Pop();
            } else if (situation.HasSwitchInRange(run.GetRange()).found) {
                // The run's points move into the sample; a long run is not
                // copied point by point.
                finder.PopPoints([&](std::deque<VPoint>&& points) {
                    if (switchSample_.empty())
                        switchSample_ = std::move(points);
                    else
                        switchSample_.insert(switchSample_.end(), std::make_move_iterator(points.begin()),
                                             std::make_move_iterator(points.end()));
                });
            } else {
                oversteps_.push_back(MakeCantingOverstep(run, side_, context));
                finder.Pop();
            }
        }
    };
    // A run with a corrupt point is left out as a whole, not even sampled:
    // from that point on its points are not gathered, only its end is
    // looked for.
    bool unreliable = false;
    for (uint64_t i = 0; i < n; ++i) {
        if (declared.At(i))
            continue;
        const double x = abs.GetItem(i);
        const double value = cant.GetItem(i);
        // Most values are well inside or well outside tolerance: the place
        // is looked up only for those whose verdict it decides.
        const bool placed = VCantingCondition::DependsOnPlace(value);
        const VCantingCondition condition(placed ? std::fabs(aprinfo.GetZLValue(x)) : 0.0,
                                          placed && aprinfo.GetOppositeCurveOrientation(x) == side_);
        if (!condition.Check(value, 0)) {
            unreliable = false;
            finder.Flush();
            judge();
        } else if (unreliable) {
            continue;
        } else if (cant.GetCorrupt(i)) {
            unreliable = true;
            finder.Flush();
            while (finder.Ready())
                finder.Pop();
        } else {
            finder.Put(VPoint(x, value), condition);
        }
    }
    if (!unreliable)
        CloseRunAtRideEnd(finder);
    judge();

    // The estimator's default quantile is the median.
    VQuantileEstimator median;
    for (const VPoint& p : switchSample_)
        median.Add(p.value);
    const double k = switchSample_.empty() ? 0.0 : median.GetEstimate() / 100;
    const bool inNorm = std::fabs(k) <= kSwitchCantLimit;
    VLog::Instance().Write(VLogRecord(L"Подуклонка на стрелках [" + GetSideName(side_) + FormatSlope(k) +
                                          (inNorm ? L"] в норме" : L"] требуется проверка"),
                                      inNorm ? VLOG_DEBUG : VLOG_WARN));
    loaded_ = true;
    return true;
}

bool VEquivalentConicityOverstepList::Load(VDataSet& ds)
{
    if (loaded_)
        return true;
    oversteps_.clear();
    const VExtraContext context = MakeContextOf(ds);
    const VCalcOptions& options = ds.GetCalcOptions();
    const VEquivalentConicityCondition condition(options);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VParameter& conicity = ds.GetParameter(EQUIVALENT_CONICITY);
    const VAprinfo& aprinfo = ds.GetAprinfo();
    const uint64_t n = std::min(abs.GetCount(), conicity.GetCount());
    VFindExcess finder;
    const auto take = [&] {
        for (; !finder.Empty(); finder.Pop()) {
            const VExcess& run = *finder.Front();
            if (!run.HasCorrupt() && run.GetLength() > options.GetOption(L"EQUIVALENT_CONICITY_LENGTH").GetDouble())
                oversteps_.push_back(MakeEquivalentConicityOverstep(run, context));
        }
    };
    for (uint64_t i = 0; i < n; ++i) {
        const double x = abs.GetItem(i);
        if (aprinfo.IsInDirection(x))
            finder.Put(VPoint(x, conicity.GetItem(i)), condition);
        take();
    }
    CloseRunAtRideEnd(finder);
    take();
    loaded_ = true;
    return true;
}

bool VExtWearOverstepList::Load(VDataSet& ds)
{
    if (loaded_)
        return true;
    oversteps_.clear();
    const double threshold = ds.GetCalcOptions().GetOption(L"EXT_WEAR_THRESHOLD").GetDouble();
    const VRangeCondition condition(VInterval(threshold, DBL_MAX, true, false), VInterval(0, DBL_MAX, true, true));
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VParameter& wear = ds.GetParameter(side_ < 0 ? PPR_IZN_EXT_LEFT : PPR_IZN_EXT_RIGHT);
    const uint64_t n = std::min(abs.GetCount(), wear.GetCount());
    VFindExcess finder;
    const auto take = [&] {
        for (; !finder.Empty(); finder.Pop()) {
            const VExcess& run = *finder.Front();
            VOverstepData d;
            d.begin = run.GetBegin();
            d.end = run.GetEnd();
            d.maxValue = run.GetMaxValue();
            d.minValue = threshold;
            d.value = run.GetMaxValue();
            d.length = std::fabs(d.end - d.begin);
            d.type = GetExtWearType(side_);
            oversteps_.push_back(std::make_shared<VExtWearOverstep>(std::move(d), run.GetMeanValue()));
        }
    };
    for (uint64_t i = 0; i < n; ++i) {
        if (wear.GetCorrupt(i))
            continue;
        finder.Put(VPoint(abs.GetItem(i), wear.GetItem(i)), condition);
        take();
    }
    CloseRunAtRideEnd(finder);
    take();
    loaded_ = true;
    return true;
}
