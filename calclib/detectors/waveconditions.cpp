/*
 * Implements the degree and test-run conditions of the wave families and instantiates them
 * explicitly for the families used. A degree condition answers false without a passenger or
 * freight speed. Otherwise it rounds the value by the context's rule and tests it against the
 * family's norm band for the degree at the extent |extent| rounded, at least 1. VWaveNormDegrees
 * gives the same answer per degree, reading the speed check and instruction once at construction.
 */
#include "calclib/detectors/waveconditions.h"

#include <algorithm>
#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/richnormtable.h"
#include "calclib/options/detectoptions.h"

namespace {

template <VWaveFamily Family>
const VInterval& FindNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds, double extent)
{
    // if constexpr selects the family's table at compile time, so each instantiation calls only
    // one lookup.
    if constexpr (Family == VWaveFamily::Pit)
        return FindPitNorm(options, degree, speeds, extent);
    else if constexpr (Family == VWaveFamily::Rich)
        return FindRichNorm(options, degree, speeds, extent);
    else
        return FindDistortionNorm(options, degree, speeds, extent);
}

// The band test of a degree condition: the value rounded by the ride's rule
// in the band found for the degree's extent.
template <class Find>
bool InDegreeBand(const VWaveContext& context, double value, double extent, const Find& find)
{
    // An extent of 0 is looked up as 1, because GetDegreeExtent never goes below 1.
    return find(GetDegreeExtent(extent)).Contains(context.RoundValue(value));
}

}  // namespace

template <VWaveFamily Family>
bool VWaveNormCondition<Family>::Check(double value, double extent) const
{
    // Without a passenger or freight speed no band is looked up at all.
    if (!speeds_.HasPassOrFreight())
        return false;
    return InDegreeBand(context_, value, extent, [&](double e) -> const VInterval& {
        return FindNorm<Family>(*context_.options, degree_, speeds_, e);
    });
}

template <VWaveFamily Family>
VWaveNormDegrees<Family>::VWaveNormDegrees(const VWaveContext& context, const VSpeeds& speeds)
    : context_(context),
      speeds_(speeds),
      passOrFreight_(speeds.HasPassOrFreight()),
      cp617_(context.options->IsInstructionCP617()),
      normSpeeds_(speeds)
{
}

template <VWaveFamily Family>
bool VWaveNormDegrees<Family>::Holds(int64_t degree, double value, double extent) const
{
    if (!passOrFreight_)
        return false;
    return InDegreeBand(context_, value, extent, [&](double e) -> const VInterval& {
        // Pit and distortion use the cached instruction flag and the prebuilt VNormSpeeds;
        // alignment reads the options on each call, as VWaveNormCondition does.
        if constexpr (Family == VWaveFamily::Pit)
            return FindPitNorm(cp617_, degree, normSpeeds_, e);
        else if constexpr (Family == VWaveFamily::Distortion)
            return FindDistortionNorm(cp617_, degree, normSpeeds_, e);
        else
            return FindNorm<Family>(*context_.options, degree, speeds_, e);
    });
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
template class VWaveNormDegrees<VWaveFamily::Pit>;
template class VWaveNormDegrees<VWaveFamily::Rich>;
template class VWaveNormDegrees<VWaveFamily::Distortion>;
// The test-run condition is instantiated only for Rich and Distortion, the two branches its Check
// has.
template class VWaveConditionTestRun<VWaveFamily::Rich>;
template class VWaveConditionTestRun<VWaveFamily::Distortion>;
