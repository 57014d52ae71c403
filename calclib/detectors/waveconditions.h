#pragma once

// The degree conditions of the pit, alignment and distortion families, and
// the test-run conditions of alignment and distortion, one template each:
// the families differ only in the table they read.
//
// A degree condition holds when the speeds hold a passenger or freight
// speed and the value, rounded by the ride's rule, lies in the family's norm
// row of the degree for the extent Round(|extent|), at least 1. The curve
// radius and the project-curve rule are kept but play no part in the test.
// The speeds are referred to, not copied: they must outlive the condition.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "baselib/mathlib.h"
#include "baselib/speeds.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/geometry/overstepcondition.h"
#include "calclib/norms/normsearch.h"
#include "calclib/norms/normtable.h"

// The extent a degree condition looks its band up by: Round(|extent|), at
// least 1.
inline double GetDegreeExtent(double extent)
{
    return std::max(Round(std::fabs(extent)), 1.0);
}

template <VWaveFamily Family>
class VWaveNormCondition : public VOverstepCondition {
public:
    VWaveNormCondition(const VWaveContext& context, int64_t degree, const VSpeeds& speeds, double radius = 0,
                       bool prjCurve = false)
        : context_(context), degree_(degree), speeds_(speeds), radius_(radius), prjCurve_(prjCurve)
    {
    }
    bool Check(double value, double extent) const override;
    double GetRadius() const { return radius_; }
    bool IsPrjCurve() const { return prjCurve_; }

private:
    const VWaveContext& context_;
    int64_t degree_;
    const VSpeeds& speeds_;
    double radius_;
    bool prjCurve_;
};

// The degree conditions of one place tested degree after degree (a wave's
// grading): Holds(degree, value, extent) answers as
// VWaveNormCondition(context, degree, speeds).Check(value, extent), with the
// speeds and the instruction read once. The speeds are referred to, not
// copied.
template <VWaveFamily Family>
class VWaveNormDegrees {
public:
    VWaveNormDegrees(const VWaveContext& context, const VSpeeds& speeds);
    bool Holds(int64_t degree, double value, double extent) const;

private:
    const VWaveContext& context_;
    const VSpeeds& speeds_;
    bool passOrFreight_;
    bool cp617_;
    VNormSpeeds normSpeeds_;
};

// The quick tests of a pit or distortion wave before its grading degree by
// degree (alignment corrects its value per degree and has none): when one is
// false, VWaveNormDegrees::Holds is false at every degree. At the extent: the
// speeds hold a passenger or freight speed and the family's norms take the
// extent Round(|extent|), at least 1. The value: rounded by the ride's rule,
// it is not below every band of the family (of either instruction's table).
// Both rest on the tables: the least lower end is worked out from every row
// of both tables when they are built, so it follows a change of a row; a band
// holds nothing below its lower end, which a test asks of every band at
// every speed and degree; and the extents outside the look-ups' range find
// no row in them whatever the rows say.
template <VWaveFamily Family>
inline bool MayHoldAtExtent(const VSpeeds& speeds, double extent)
{
    static_assert(Family != VWaveFamily::Rich);
    if (!speeds.HasPassOrFreight())
        return false;
    const double e = GetDegreeExtent(extent);
    return Family == VWaveFamily::Pit ? IsPitNormExtent(e) : IsDistortionNormExtent(e);
}

template <VWaveFamily Family>
inline bool MayHoldValue(const VWaveContext& context, double value)
{
    static_assert(Family != VWaveFamily::Rich);
    const double least = Family == VWaveFamily::Pit ? LeastPitNorm : LeastDistortionNorm;
    // NaN passes: the look-ups answer it.
    return !(context.RoundValue(value) < least);
}

using VPitCondition = VWaveNormCondition<VWaveFamily::Pit>;
using VRichCondition = VWaveNormCondition<VWaveFamily::Rich>;
using VDistortionCondition = VWaveNormCondition<VWaveFamily::Distortion>;

// A deviation on a test-run section by the family's table (IsTestRunRich,
// IsTestRunDistortion); the extent plays no part.
template <VWaveFamily Family>
class VWaveConditionTestRun : public VOverstepCondition {
public:
    VWaveConditionTestRun(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass)
        : context_(context), speeds_(speeds), sectionClass_(sectionClass)
    {
    }
    bool Check(double value, double extent) const override;

private:
    const VWaveContext& context_;
    const VSpeeds& speeds_;
    int32_t sectionClass_;
};

using VRichConditionTestRun = VWaveConditionTestRun<VWaveFamily::Rich>;
using VDistortionConditionTestRun = VWaveConditionTestRun<VWaveFamily::Distortion>;
