/*
 * Implements the threshold checks of curve deviations. Each Check compares the magnitude of a
 * value either with a fixed limit or with a norm looked up once in the constructor. A few checks
 * also need the extent, the largest speed or the freight speed. VWearCondition picks one of the
 * two wear rules once, from the ride's settings, and forwards every check to it.
 */
#include "calclib/oversteps/curveconditions.h"

#include <cmath>

#include "calclib/norms/anpnormtable.h"
#include "calclib/norms/wearnormtable.h"
#include "calclib/options/detectoptions.h"

namespace {

double RoundWear(double value)
{
    // Rounds half up to whole millimetres. For example, 17.4 gives 17, which fails the degree-3
    // test "above 17", while 17.5 gives 18 and passes.
    return std::floor(value + 0.5);
}

}  // namespace

bool VBodyAccelerationCondition::Check(double value, double) const
{
    // Both tests are strict and the sign of the value is dropped, so -0.25 passes at a top speed
    // above 140.
    return speeds_.GetMaxSpeed() > 140 && std::fabs(value) > 0.2;
}

bool VAnpConditionOld::Check(double value, double extent) const
{
    // Both bounds are strict: value 0.7 fails at any extent, and 0.8 over exactly 20 m fails too.
    return std::fabs(value) > 0.7 && std::fabs(extent) > 20;
}

bool VAnpConditionTalgo::Check(double value, double extent) const
{
    return std::fabs(value) > 1 && std::fabs(extent) > 20;
}

bool VPsiConditionOld::Check(double value, double extent) const
{
    return std::fabs(value) > 0.6 && std::fabs(extent) > 20;
}

VAnpAverageCondition::VAnpAverageCondition(const VDetectOptions& options, VTrainCategory category, double radius)
    : norm_(GetAnpAverageNorm(options, category, radius))
{
}

bool VAnpAverageCondition::Check(double value, double) const
{
    // The norm is fixed when the object is built, so a different category or radius needs a new
    // condition.
    return std::fabs(value) > norm_;
}

VAnpCloseToUnsafeCondition::VAnpCloseToUnsafeCondition(const VDetectOptions& options, VTrainCategory category,
                                                       double radius)
    : norm_(GetAnpCloseToUnsafeNorm(options, category, radius))
{
}

bool VAnpCloseToUnsafeCondition::Check(double value, double) const
{
    return std::fabs(value) > norm_;
}

VAnpHorizontalCondition::VAnpHorizontalCondition(const VDetectOptions& options, VTrainCategory category,
                                                 double radius)
    : norm_(GetAnpHorizontalNorm(options, category, radius))
{
}

bool VAnpHorizontalCondition::Check(double value, double) const
{
    return std::fabs(value) > norm_;
}

VPsiCondition::VPsiCondition(VTrainCategory category) : norm_(GetPsiNorm(category)) {}

bool VPsiCondition::Check(double value, double) const
{
    return std::fabs(value) > norm_;
}

VWearCondition436p::VWearCondition436p(int64_t degree, const VSpeeds& speeds, double radius, bool showWearOver15mm)
    : degree_(degree), speeds_(speeds), radius_(radius), over15_(showWearOver15mm)
{
}

bool VWearCondition436p::Check(double value, double) const
{
    const double v = RoundWear(value);
    // The flag only lowers the degree-3 limit from 17 to 15: a rounded 16 passes only when over15_
    // is set.
    if (degree_ == 3)
        return v > (over15_ ? 15 : 17);
    if (degree_ == 4)
        return v > GetWearNorm436(speeds_, radius_);
    // Degrees 1, 2 and any other value land here. For example, 21 mm at a top speed of 50 passes,
    // but 21 mm at 40 does not.
    return v > 20 && speeds_.GetMaxSpeed() > 40;
}

VWearConditionKaz::VWearConditionKaz(const VSpeeds& speeds, double radius, int32_t railType)
    : speeds_(speeds), radius_(radius), railType_(railType)
{
}

bool VWearConditionKaz::Check(double value, double) const
{
    const double v = RoundWear(value);
    const double upper = railType_ == 4 ? 18 : 20;
    const double lower = railType_ == 4 ? 13 : 15;
    const VSpeed& top = speeds_.GetMaxSpeed();
    const VSpeed& freight = speeds_.GetSpeed(1);
    // Beyond the upper limit only the top speed matters. For example, 19 mm on rail type 4 (upper
    // 18) passes when the top speed is above 40.
    if (v > upper)
        return top > 40;
    if (v > lower) {
        // A radius of exactly 350 m still takes the tighter speed limits.
        if (radius_ <= 350)
            return top > 70 || freight > 60;
        return top > 80 || freight > 70;
    }
    // A rounded value at or below the lower limit never passes, whatever the speeds.
    return false;
}

VWearCondition::VWearCondition(const VRideSettings& settings, int64_t degree, const VSpeeds& speeds, double radius,
                               int32_t railType)
{
    // cdi436 wins when both flags are set. With neither flag, rule_ stays monostate and every
    // Check returns false.
    if (settings.cdi436)
        rule_.emplace<VWearCondition436p>(degree, speeds, radius, settings.showWearOver15mm);
    else if (settings.cp617)
        rule_.emplace<VWearConditionKaz>(speeds, radius, railType);
}

bool VWearCondition::Check(double value, double extent) const
{
    // get_if yields null for the other alternatives, so exactly one branch forwards the call.
    if (const auto* rule = std::get_if<VWearCondition436p>(&rule_))
        return rule->Check(value, extent);
    if (const auto* rule = std::get_if<VWearConditionKaz>(&rule_))
        return rule->Check(value, extent);
    return false;
}
