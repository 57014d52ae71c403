/*
 * Derives two parameters for a ride's data set: plan irregularities from the plan offset, and
 * horizontal acceleration from those irregularities. Each Load returns true at once after
 * MarkLoaded has run, and answers false while its inputs are unloaded. It fills only the indices
 * from the input's first defined index up to, not including, its last. VAccelerationHorizontal
 * reads JAGGY_PLAN, so that parameter must be loaded before it.
 */
#include "calclib/geometry/jaggyplan.h"

#include "baselib/debugoption.h"
#include "baselib/singleton.h"
#include "calclib/options/hashname.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/datasetaccess.h"
#include "calclib/geometry/planelements.h"
#include "calclib/norms/speedbases.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

double GetJaggyPlanBase(const VAprinfo& aprinfo, double x)
{
    const JAGGY_BASE base;
    double sum = 0;
    int count = 0;
    // count ends at 21, one sample for each step of k from -10 to +10, so the result is a plain
    // average of those bases.
    for (int k = -10; k <= 10; ++k, ++count)
        sum += base.GetValue(aprinfo.GetSpeeds(x + k).GetMaxSpeed());
    return sum / count;
}

bool VJaggyPlan::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    VParameter& offset = dataSet.GetParameter(PLAN_OFFSET);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    if (!offset.IsLoaded() || !abs.IsLoaded())
        return false;
    dataSet.Load(PLAN_ELEM_LIST);
    const VPlanElemList& elements = dataSet.GetPlanElemList(PLAN_ELEM_LIST);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    CreateUnloaded(abs.GetCount());
    offset.SetMeanCache(false);
    // Read from the current snapshot of the detection options once per Load, not once per point.
    const bool onCurves = VSingleton<VDetectOptions>::Snapshot()->GetOptionByHash(HashName(L"JAGGY_PLAN_ON_CURVES")).IsYes();

    const uint64_t first = offset.GetFirstDefinedIndex();
    const uint64_t last = offset.GetLastDefinedIndex();
    if (first != VParameter::npos && last != VParameter::npos) {
        for (uint64_t i = first; i < last && i < abs.GetCount(); ++i) {
            const double x = abs.GetItem(i);
            const double base = GetJaggyPlanBase(aprinfo, x);
            // A closed interval one base long, centred on x; any curve or side track touching it
            // excludes the point.
            const VInterval range(x - base / 2, x + base / 2, true, true);
            const bool excluded = (!onCurves && elements.HasCurveIn(range)) || elements.HasSidewayIn(range);
            if (excluded) {
                data_[i] = 0;
                SetCorrupt(i, true);
            } else {
                // centimetres to millimetres
                data_[i] = static_cast<float>(10.0 * CalcDeviationFromMean(offset, i, base, abs));
            }
        }
    }
    MarkLoaded();
    return true;
}

bool VAccelerationHorizontal::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    const VParameter& jaggy = dataSet.GetParameter(JAGGY_PLAN);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    if (!jaggy.IsLoaded() || !abs.IsLoaded())
        return false;
    dataSet.Load(PLAN_ELEM_LIST);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    CreateUnloaded(abs.GetCount());
    const double base = ACCELERATION_DERIVATE_BASE::Instance().value;

    const uint64_t first = jaggy.GetFirstDefinedIndex();
    const uint64_t last = jaggy.GetLastDefinedIndex();
    if (first != VParameter::npos && last != VParameter::npos) {
        for (uint64_t i = first; i < last && i < abs.GetCount(); ++i) {
            // Any corrupt irregularity within the base around i makes the second difference
            // unusable, so the point is zeroed and flagged.
            if (jaggy.GetCorruptCountAround(i, base, abs) > 0) {
                data_[i] = 0;
                SetCorrupt(i, true);
                continue;
            }
            // A place without a permitted speed has no acceleration.
            const VSpeed speed = aprinfo.GetSpeeds(abs.GetItem(i)).GetMaxSpeed();
            // Such points are neither written nor flagged: they keep what CreateUnloaded left
            // there.
            if (!speed.IsSet())
                continue;
            // km/h to m/s; the irregularities are in mm, hence the /1000. Example: 200 km/h gives
            // v ≈ 55.6 m/s and v² ≈ 3086, so a second difference of 0.01 yields about 0.031.
            const double v = speed.GetValue() / 3.6;
            data_[i] = static_cast<float>(CalcSecondDifference(jaggy, i, base, abs) * v * v / 1000.0);
        }
    }
    MarkLoaded();
    return true;
}
