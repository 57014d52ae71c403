/*
 * Supplies the deviation classes with the threshold conditions, counts and recomputations of the
 * detectors. Wave-family conditions are wrapped in VOwningCondition, which keeps copies of the
 * context and speeds. Each returned condition therefore stands alone, without relying on the
 * caller's speeds outliving it. Gauge conditions, high-degree counts and gauge recomputation all
 * go through one gauge context built at construction. Counting and recomputation pick the widening
 * or narrowing routine by the deviation's dynamic type.
 */
#include "calclib/detectors/conditionmakers.h"

#include <stdexcept>

#include "calclib/detectors/distortion.h"
#include "calclib/detectors/gaugeconditions.h"
#include "calclib/detectors/gaugerecords.h"
#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/levelrecord.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/profile.h"
#include "calclib/detectors/rich.h"
#include "calclib/oversteps/curveconditions.h"

namespace {

// A condition that owns what it refers to: the context and the speeds.
template <class C, class Context = VWaveContext>
class VOwningCondition : public VOverstepCondition {
public:
    // Arguments after the speeds are forwarded by value to the wrapped condition: the radius and
    // the curve flag for alignment and distortion, and the norms, radius and wear or flag for the
    // gauge conditions.
    template <class... Args>
    VOwningCondition(const Context& context, int64_t degree, const VSpeeds& speeds, Args... args)
        : context_(context), speeds_(speeds), condition_(context_, degree, speeds_, args...)
    {
    }
    // Copying is deleted because condition_ is built on this object's own members, not on anything
    // a copy would carry.
    VOwningCondition(const VOwningCondition&) = delete;
    VOwningCondition& operator=(const VOwningCondition&) = delete;

    // The wrapper adds no logic: value and extent go straight to the wrapped condition.
    bool Check(double value, double extent) const override { return condition_.Check(value, extent); }

private:
    // The declaration order is required: context_ and speeds_ come before condition_. They are
    // therefore initialised first, and condition_ is constructed on these copies rather than on
    // the constructor's arguments.
    Context context_;
    VSpeeds speeds_;
    C condition_;
};

// The gauge context of the makers: the wave context's ride and rounding, the
// gauge family's switches of the tuning file; no situation is asked.
VGaugeContext MakersGaugeContext(const VWaveContext& context)
{
    VGaugeContext gauge;
    gauge.ride = context.ride;
    gauge.options = context.options;
    gauge.situation = context.situation;
    // The gauge switches come from the resolved tuning. Only roundToLess is then overwritten with
    // the wave context's value, so gauge rounding follows the ride's rounding.
    gauge.tuning = ResolveGaugeTuning();
    gauge.tuning.roundToLess = context.tuning.roundToLess;
    return gauge;
}

}  // namespace

// The gauge context is resolved once here. Every gauge maker, count and recomputation of this
// object shares it.
VDetectorConditionMakers::VDetectorConditionMakers(const VWaveContext& context)
    : context_(context), gauge_(MakersGaugeContext(context))
{
}

VConditionMakers::Condition VDetectorConditionMakers::MakeRichCondition(int64_t degree, const VSpeeds& speeds,
                                                                        double radius, bool prjCurve) const
{
    return std::make_unique<VOwningCondition<VRichCondition>>(context_, degree, speeds, radius, prjCurve);
}

VConditionMakers::Condition VDetectorConditionMakers::MakeDistortionCondition(int64_t degree, const VSpeeds& speeds,
                                                                              double radius, bool prjCurve) const
{
    return std::make_unique<VOwningCondition<VDistortionCondition>>(context_, degree, speeds, radius, prjCurve);
}

VConditionMakers::Condition VDetectorConditionMakers::MakePitCondition(int64_t degree, const VSpeeds& speeds) const
{
    return std::make_unique<VOwningCondition<VPitCondition>>(context_, degree, speeds);
}

VConditionMakers::Condition VDetectorConditionMakers::MakeLevelCondition(int64_t degree, const VSpeeds& speeds) const
{
    return std::make_unique<VOwningCondition<VLevelCondition>>(context_, degree, speeds);
}

VConditionMakers::Condition VDetectorConditionMakers::MakeWidenCondition(int64_t degree, const VSpeeds& speeds,
                                                                         double radius, double widenNorm,
                                                                         double wearNorm, bool) const
{
    // The wear norm is counted only in curves of radius at most 1200. For example, a radius of
    // 1500 gives a wear of 0, and 1200 keeps wearNorm.
    const double wear = radius <= 1200 ? wearNorm : 0;
    return std::make_unique<VOwningCondition<VWidenCondition, VGaugeContext>>(gauge_, degree, speeds, widenNorm,
                                                                              widenNorm, radius, wear);
}

VConditionMakers::Condition VDetectorConditionMakers::MakeNarrowCondition(int64_t degree, const VSpeeds& speeds,
                                                                          double radius, double narrowNorm,
                                                                          bool gauge1520OnSleepers) const
{
    return std::make_unique<VOwningCondition<VNarrowCondition, VGaugeContext>>(gauge_, degree, speeds, narrowNorm,
                                                                               narrowNorm, radius, gauge1520OnSleepers);
}

VConditionMakers::Condition VDetectorConditionMakers::MakeJaggyProfileCondition(int64_t degree,
                                                                                const VSpeeds& speeds) const
{
    // Built directly, without the owning wrapper, from the degree and speeds alone.
    return std::make_unique<VJaggyProfileCondition>(degree, speeds);
}

VConditionMakers::Condition VDetectorConditionMakers::MakeAnpHorizontalCondition(VTrainCategory category,
                                                                                 double radius) const
{
    // Dereferences the context's options, so the context must carry them.
    return std::make_unique<VAnpHorizontalCondition>(*context_.options, category, radius);
}

VConditionMakers::Condition VDetectorConditionMakers::MakePsiCondition(VTrainCategory category) const
{
    return std::make_unique<VPsiCondition>(category);
}

VConditionMakers::Condition VDetectorConditionMakers::MakeWearCondition(int64_t degree, const VSpeeds& speeds,
                                                                        double radius, int32_t railType) const
{
    // Side wear takes the ride's settings, not the wave context itself.
    return std::make_unique<VWearCondition>(context_.ride.settings, degree, speeds, radius, railType);
}

double VDetectorConditionMakers::CountHighDegreeUnits(const VBasicOverstep& gaugeOverstep,
                                                     const VSpeeds& speeds) const
{
    // The widening branch is tried first. A deviation that is neither widening nor narrowing
    // counts 0.
    if (const auto* widen = dynamic_cast<const VWidenOverstep*>(&gaugeOverstep))
        return static_cast<double>(GetW10Count(*widen, speeds, gauge_));
    if (const auto* narrow = dynamic_cast<const VNarrowOverstep*>(&gaugeOverstep))
        return static_cast<double>(GetW10Count(*narrow, speeds, gauge_));
    return 0;
}

void VDetectorConditionMakers::CalculateGauge(VBasicOverstep& gaugeOverstep, const VTrackSituation& situation) const
{
    // Any other deviation type is left untouched.
    if (auto* widen = dynamic_cast<VWidenOverstep*>(&gaugeOverstep))
        CalculateWidenOverstep(*widen, gauge_, situation);
    else if (auto* narrow = dynamic_cast<VNarrowOverstep*>(&gaugeOverstep))
        CalculateNarrowOverstep(*narrow, gauge_, situation);
}

VOverstepData VDetectorConditionMakers::CalculateLevel150(const std::deque<VPoint>& run,
                                                          const VTrackSituation& situation) const
{
    // Delegates to the level-150 computation with this object's wave context, so the result
    // matches what the detector computes.
    return CalculateLevel150Data(run, situation, context_);
}
