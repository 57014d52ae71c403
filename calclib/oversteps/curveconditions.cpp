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

bool VAccelerationHorizontalCondition::Check(double value, double) const
{
    return speeds_.GetMaxSpeed() > 140 && std::fabs(value) > 0.2;
}

bool VAccelerationVerticalCondition::Check(double value, double) const
{
    return speeds_.GetMaxSpeed() > 140 && std::fabs(value) > 0.2;
}

bool VAnpConditionOld::Check(double value, double extent) const
{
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

VAnpHorizontalCondition::VAnpHorizontalCondition(VTrainCategory category, double radius)
    : norm_(GetAnpHorizontalNorm(category, radius))
{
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

VWearCondition436p::VWearCondition436p(int64_t degree, const VSpeeds& speeds, double radius)
    : degree_(degree), speeds_(speeds), radius_(radius)
{
}

bool VWearCondition436p::Check(double value, double) const
{
    const double v = RoundWear(value);
    if (degree_ == 3) {
        const bool over15 = VSingleton<VDetectOptions>::Snapshot()
                                ->GetOptionByHash(HashName(L"SHOW_WEAR_OVER_15MM"))
                                .IsYes();
        return v > (over15 ? 15 : 17);
    }
    if (degree_ == 4)
        return v > GetWearNorm436(speeds_, radius_);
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
    if (v > upper)
        return top > 40;
    if (v > lower) {
        if (radius_ <= 350)
            return top > 70 || freight > 60;
        return top > 80 || freight > 70;
    }
    return false;
}

VWearCondition::VWearCondition(int64_t degree, const VSpeeds& speeds, double radius, int32_t railType)
    : degree_(degree), speeds_(speeds), radius_(radius), railType_(railType)
{
}

bool VWearCondition::Check(double value, double extent) const
{
    const auto options = VSingleton<VDetectOptions>::Snapshot();
    if (options->IsInstructionCDI436())
        return VWearCondition436p(degree_, speeds_, radius_).Check(value, extent);
    if (options->IsInstructionCP617())
        return VWearConditionKaz(speeds_, radius_, railType_).Check(value, extent);
    return false;
}
