#pragma once

// The records only the summary curve assessment makes: the cant-ramp
// steepness of a level transition (tap, type 59 "Укл"), the ANP change over
// a stretch where the plan and level transitions do not match (type 10083),
// the summary of a curve's restricting deviations on one kilometre (type 94
// "кривая") and the curve information with radius, cant and wear (type 95
// "кривая факт."). All of degree 0 and side 0. The run-based records lie at
// the run's middle sample; a run without samples throws std::out_of_range.

#include <cstdint>
#include <deque>

#include "baselib/speeds.h"
#include "calclib/detectors/geometrycontext.h"
#include "calclib/geometry/overstepcondition.h"
#include "calclib/oversteps/curvecalc.h"
#include "calclib/oversteps/overstep.h"

// The steepness |value| above the ramp norm of the category at the speed
// (km/h); the extent plays no part.
class VTapCondition : public VOverstepCondition {
public:
    VTapCondition(VTrainCategory category, int32_t speed) : category_(category), speed_(speed) {}
    bool Check(double value, double extent) const override;

private:
    VTrainCategory category_;
    int32_t speed_;
};

// |value| above 0.2 over an extent above 20 m.
class VTapMismatchCondition : public VOverstepCondition {
public:
    bool Check(double value, double extent) const override;
};

// The steepest window of the run for the category, at the speeds the tuning
// value SPEED_CHANGE_ALGORITHM chooses at it; the category's restriction
// lowered by 5 km/h while the steepness breaks its norm; the category's name
// when it restricts nothing, "дз" at an object under "ЦДИ-436/р", excluded
// for faulty data ("Сбой аппаратуры", "сбой") below 50 % valid samples.
VOverstepPtr MakeTapOverstep(const VCurveCalc& run, VTrainCategory category, const VGeometryContext& context);
// The ANP spread of the run for the category at its smallest speeds; it
// restricts nothing; the category's name, "дз", faulty data as the tap;
// against a switch excluded with "Стрелка или уравнительный прибор" (that
// reason winning) and the comment "стр.".
VOverstepPtr MakeTapMismatchOverstep(const VCurveCalc& run, VTrainCategory category,
                                     const VGeometryContext& context);
// The summary of a curve's deviations on one kilometre (never empty): from
// the first's rounded begin to the last's rounded end, at the member of the
// greatest rounded coordinate, the smallest speeds over its range, no
// restriction.
VOverstepPtr MakeSummaryCurveOverstep(std::deque<VOverstepPtr> members, const VGeometryContext& context);
// The curve information of a circular plan run: with a level run, at the
// middle of their common stretch (of the plan run when they share none) and
// the level run's cant; alone, over the plan run with its own cant. A
// VCurveInfoOverstep keeping radius, cant and wear, which its comment
// "R:<radius> H:<cant> И:<wear>" writes.
VOverstepPtr MakeCurveInfoOverstep(const VCurveCalc& plan, const VCurveCalc& level,
                                   const VGeometryContext& context);
VOverstepPtr MakeCurveInfoOverstep(const VCurveCalc& plan, const VGeometryContext& context);
