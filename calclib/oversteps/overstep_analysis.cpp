#include "calclib/oversteps/overstep_analysis.h"

#include "baselib/exception.h"

namespace {

const VBasicOverstep& Checked(const VOverstepPtr& overstep)
{
    if (!overstep)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *overstep;
}

}  // namespace

VOverstepAnalysis::VOverstepAnalysis(VOverstepData data, int group, int64_t amount, int penalty)
    : VBasicOverstep(std::move(data)), group_(group), amount_(amount), penalty_(penalty)
{
}

VOverstepAnalysis::VOverstepAnalysis(const VOverstepPtr& overstep)
    : VOverstepAnalysis(Checked(overstep))
{
}

VOverstepAnalysis::VOverstepAnalysis(const VBasicOverstep& overstep)
    : VOverstepAnalysis(overstep.GetData(), overstep.GetGroup(), overstep.GetAmount(), overstep.GetPenalty())
{
}
