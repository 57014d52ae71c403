/*
 * Implements Check for each level condition. Conditions judged by norm tables round with
 * RoundLevelValue, and the fixed limits round with RoundedMagnitude. Only VLevelCondition looks at
 * the extent argument.
 */
#include "calclib/detectors/levelconditions.h"

#include <cmath>
#include <limits>

#include "calclib/detection/speedstepdown.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/passportlevelnormtable.h"

namespace {

// floor(x + 0.5) in magnitude: the whole-number level of a fixed limit.
double RoundedMagnitude(double value)
{
    // Halves go toward plus infinity before the sign is dropped: 75.5 gives 76, but -75.5 gives
    // floor(-75.0) = 75.
    return std::fabs(std::floor(value + 0.5));
}

bool IsFinite(double x)
{
    // NaN and plus infinity both compare false here, so both fail; the magnitudes passed in are
    // never negative, so no lower bound is needed.
    return x <= std::numeric_limits<double>::max();
}

}  // namespace

bool VLevelCondition::Check(double value, double extent) const
{
    if (!speeds_.HasPassOrFreight())
        return false;
    // A run whose extent from its first point passes 1000 m fails here, which closes it.
    if (extent > 1000)
        return false;
    const double a = std::fabs(RoundLevelValue(value, context_.tuning.roundToLess));
    return FindLevelNorm(context_.IsCp617(), degree_, speeds_).Contains(a);
}

bool VLevelConditionTestRun::Check(double value, double) const
{
    if (!speeds_.HasPassOrFreight())
        return false;
    const double d = std::fabs(RoundLevelValue(value, context_.tuning.roundToLess) - base_);
    return IsTestRunLevel(context_, speeds_, sectionClass_, d);
}

bool VLevel75Condition::Check(double value, double) const
{
    return onSwitch_ && RoundedMagnitude(value) > 75;
}

bool VPassportLevelCondition::Check(double value, double) const
{
    if (!speeds_.HasPassOrFreight())
        return false;
    return FindPassportLevelNorm(speeds_).Contains(RoundedMagnitude(value) + base_);
}

bool VLevel150Condition::Check(double value, double) const
{
    const double x = RoundedMagnitude(value);
    // After rounding, near holds for 148, 149 and 150: 147.5 rounds to 148 and counts, while 147.4
    // rounds to 147 and does not.
    if (near_)
        return x > 147 && x <= 150;
    return x > 150 && IsFinite(x);
}

bool VReverseLevelCondition::Check(double value, double) const
{
    const double a = RoundedMagnitude(value);
    // A speed that is not set counts as -1, so below 15.
    const double b = speeds_.GetMaxSpeed().GetValue() < 15 ? 40 : 20;
    // With b = 40, near holds for 36 to 40 after rounding and high from 41 up; with b = 20, near
    // holds for 16 to 20 and high from 21 up.
    if (near_)
        return a > b - 5 && a <= b;
    return a > b && IsFinite(a);
}
