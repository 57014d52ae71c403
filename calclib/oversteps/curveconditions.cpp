#include "calclib/oversteps/curveconditions.h"

#include <cmath>

#include "baselib/singleton.h"
#include "calclib/norms/anpnormtable.h"
#include "calclib/norms/wearnormtable.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"

namespace {

double RoundWear(double value)
{
    return std::floor(value + 0.5);
}

}  // namespace

VAnpHorizontalCondition::VAnpHorizontalCondition(VTrainCategory category, double radius)
    : norm_(GetAnpHorizontalNorm(category, radius))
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

VWearModes ReadWearModes(const VDetectOptions& options)
{
    VWearModes modes;
    modes.cdi436 = options.IsInstructionCDI436();
    modes.cp617 = options.IsInstructionCP617();
    modes.showOver15 = options.GetOptionByHash(HashName(L"SHOW_WEAR_OVER_15MM")).IsYes();
    return modes;
}

namespace {

bool ReadShowOver15()
{
    return VSingleton<VDetectOptions>::Snapshot()->GetOptionByHash(HashName(L"SHOW_WEAR_OVER_15MM")).IsYes();
}

// The tests on the speeds in place, so that a condition of the instruction
// in force copies no speed set per test.
bool HoldsWear436(double value, int64_t degree, const VSpeeds& speeds, double radius, int showOver15)
{
    const double v = RoundWear(value);
    if (degree == 3) {
        const bool over15 = showOver15 >= 0 ? showOver15 == 1 : ReadShowOver15();
        return v > (over15 ? 15 : 17);
    }
    if (degree == 4)
        return v > GetWearNorm436(speeds, radius);
    return v > 20 && speeds.GetMaxSpeed() > 40;
}

bool HoldsWearKaz(double value, const VSpeeds& speeds, double radius, int32_t railType)
{
    const double v = RoundWear(value);
    const double upper = railType == 4 ? 18 : 20;
    const double lower = railType == 4 ? 13 : 15;
    const VSpeed& top = speeds.GetMaxSpeed();
    const VSpeed& freight = speeds.GetSpeed(1);
    if (v > upper)
        return top > 40;
    if (v > lower) {
        if (radius <= 350)
            return top > 70 || freight > 60;
        return top > 80 || freight > 70;
    }
    return false;
}

}  // namespace

VWearCondition436p::VWearCondition436p(int64_t degree, const VSpeeds& speeds, double radius)
    : degree_(degree), speeds_(speeds), radius_(radius)
{
}

VWearCondition436p::VWearCondition436p(int64_t degree, const VSpeeds& speeds, double radius, bool showOver15)
    : degree_(degree), speeds_(speeds), radius_(radius), showOver15_(showOver15 ? 1 : 0)
{
}

bool VWearCondition436p::Check(double value, double) const
{
    return HoldsWear436(value, degree_, speeds_, radius_, showOver15_);
}

VWearConditionKaz::VWearConditionKaz(const VSpeeds& speeds, double radius, int32_t railType)
    : speeds_(speeds), radius_(radius), railType_(railType)
{
}

bool VWearConditionKaz::Check(double value, double) const
{
    return HoldsWearKaz(value, speeds_, radius_, railType_);
}

VWearCondition::VWearCondition(int64_t degree, const VSpeeds& speeds, double radius, int32_t railType)
    : degree_(degree), speeds_(speeds), radius_(radius), railType_(railType)
{
}

VWearCondition::VWearCondition(int64_t degree, const VSpeeds& speeds, double radius, int32_t railType,
                               const VWearModes& modes)
    : degree_(degree), speeds_(speeds), radius_(radius), railType_(railType), hasModes_(true), modes_(modes)
{
}

bool VWearCondition::Check(double value, double) const
{
    VWearModes modes = modes_;
    if (!hasModes_) {
        const auto options = VSingleton<VDetectOptions>::Snapshot();
        modes.cdi436 = options->IsInstructionCDI436();
        modes.cp617 = options->IsInstructionCP617();
    }
    if (modes.cdi436)
        return HoldsWear436(value, degree_, speeds_, radius_, hasModes_ ? int(modes.showOver15) : -1);
    if (modes.cp617)
        return HoldsWearKaz(value, speeds_, radius_, railType_);
    return false;
}
