#include "calclib/detectors/waveconditions.h"

#include <algorithm>
#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/richnormtable.h"

namespace {

template <VWaveFamily Family>
const VInterval& FindNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds, double extent)
{
    if constexpr (Family == VWaveFamily::Pit)
        return FindPitNorm(options, degree, speeds, extent);
    else if constexpr (Family == VWaveFamily::Rich)
        return FindRichNorm(options, degree, speeds, extent);
    else
        return FindDistortionNorm(options, degree, speeds, extent);
}

}  // namespace

template <VWaveFamily Family>
bool VWaveNormCondition<Family>::Check(double value, double extent) const
{
    if (!speeds_.HasPassOrFreight())
        return false;
    const double e = std::max(Round(std::fabs(extent)), 1.0);
    const double v = context_.RoundValue(value);
    return FindNorm<Family>(*context_.options, degree_, speeds_, e).Contains(v);
}

template <VWaveFamily Family>
bool VWaveConditionTestRun<Family>::Check(double value, double) const
{
    if constexpr (Family == VWaveFamily::Rich)
        return IsTestRunRich(context_, speeds_, sectionClass_, value);
    else
        return IsTestRunDistortion(context_, speeds_, sectionClass_, value);
}

template class VWaveNormCondition<VWaveFamily::Pit>;
template class VWaveNormCondition<VWaveFamily::Rich>;
template class VWaveNormCondition<VWaveFamily::Distortion>;
template class VWaveConditionTestRun<VWaveFamily::Rich>;
template class VWaveConditionTestRun<VWaveFamily::Distortion>;
