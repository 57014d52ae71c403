#include "calclib/detectors/conditionmakers.h"

#include <stdexcept>

#include "calclib/detectors/distortion.h"
#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/levelrecord.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/rich.h"
#include "calclib/oversteps/curveconditions.h"

namespace {

// A wave condition that owns what it refers to: the context and the speeds.
template <class C>
class VOwningCondition : public VOverstepCondition {
public:
    template <class... Args>
    VOwningCondition(const VWaveContext& context, int64_t degree, const VSpeeds& speeds, Args... args)
        : context_(context), speeds_(speeds), condition_(context_, degree, speeds_, args...)
    {
    }
    VOwningCondition(const VOwningCondition&) = delete;
    VOwningCondition& operator=(const VOwningCondition&) = delete;

    bool Check(double value, double extent) const override { return condition_.Check(value, extent); }

private:
    VWaveContext context_;
    VSpeeds speeds_;
    C condition_;
};

[[noreturn]] void NotBuilt(const char* family)
{
    throw std::logic_error(std::string("VConditionMakers: no conditions of the ") + family + " family yet");
}

}  // namespace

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

VConditionMakers::Condition VDetectorConditionMakers::MakeWidenCondition(int64_t, const VSpeeds&, double, double,
                                                                         double, bool) const
{
    NotBuilt("gauge widening");
}

VConditionMakers::Condition VDetectorConditionMakers::MakeNarrowCondition(int64_t, const VSpeeds&, double) const
{
    NotBuilt("gauge narrowing");
}

VConditionMakers::Condition VDetectorConditionMakers::MakeJaggyProfileCondition(int64_t, const VSpeeds&) const
{
    NotBuilt("profile");
}

VConditionMakers::Condition VDetectorConditionMakers::MakeAnpHorizontalCondition(VTrainCategory category,
                                                                                 double radius) const
{
    return std::make_unique<VAnpHorizontalCondition>(*context_.options, category, radius);
}

VConditionMakers::Condition VDetectorConditionMakers::MakePsiCondition(VTrainCategory category) const
{
    return std::make_unique<VPsiCondition>(category);
}

VConditionMakers::Condition VDetectorConditionMakers::MakeWearCondition(int64_t degree, const VSpeeds& speeds,
                                                                        double radius, int32_t railType) const
{
    return std::make_unique<VWearCondition>(context_.ride.settings, degree, speeds, radius, railType);
}

double VDetectorConditionMakers::CountHighDegreeUnits(const VBasicOverstep&, const VSpeeds&) const
{
    NotBuilt("gauge");
}

VOverstepData VDetectorConditionMakers::CalculateLevel150(const std::deque<VPoint>& run,
                                                          const VTrackSituation& situation) const
{
    return CalculateLevel150Data(run, situation, context_);
}
