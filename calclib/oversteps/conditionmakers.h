#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/point.h"
#include "baselib/speeds.h"
#include "calclib/geometry/overstepcondition.h"
#include "calclib/oversteps/overstep.h"

class VTrackSituation;

// The threshold conditions of the deviation families, as the deviation
// classes ask them when they re-test their members or judge themselves, and
// the few detector bodies they call. The conditions belong to the detection
// processing, which lies above the deviation model and answers this
// interface.
//
// Lifetime: installed once for the process and never replaced; read from
// every thread without a lock.
class VConditionMakers {
public:
    virtual ~VConditionMakers() = default;

    using Condition = std::unique_ptr<VOverstepCondition>;

    // Alignment and distortion of a degree under speeds. The curve radius
    // and the project-curve rule are passed along; the tests do not use them.
    virtual Condition MakeRichCondition(int64_t degree, const VSpeeds& speeds, double radius,
                                        bool prjCurve) const = 0;
    virtual Condition MakeDistortionCondition(int64_t degree, const VSpeeds& speeds, double radius,
                                              bool prjCurve) const = 0;
    virtual Condition MakeLevelCondition(int64_t degree, const VSpeeds& speeds) const = 0;
    virtual Condition MakePitCondition(int64_t degree, const VSpeeds& speeds) const = 0;
    // Widening with the curve radius, the widening gauge norm, the side-wear
    // norm and whether the 1520 mm gauge on the sleepers holds; narrowing
    // with the curve radius, the narrowing gauge norm and the sleeper flag,
    // which shifts the narrowing bands.
    virtual Condition MakeWidenCondition(int64_t degree, const VSpeeds& speeds, double radius, double widenNorm,
                                         double wearNorm, bool gauge1520OnSleepers) const = 0;
    virtual Condition MakeNarrowCondition(int64_t degree, const VSpeeds& speeds, double radius, double narrowNorm,
                                          bool gauge1520OnSleepers) const = 0;
    // The longitudinal profile of a degree under speeds.
    virtual Condition MakeJaggyProfileCondition(int64_t degree, const VSpeeds& speeds) const = 0;
    // Unbalanced acceleration beyond the horizontal limit of the category on
    // a curve of the radius; its rate of change beyond the category's limit;
    // side wear of a degree under speeds on a curve of the radius and the
    // rail type (VAnpHorizontalCondition, VPsiCondition and VWearCondition of
    // curveconditions.h are the program's own).
    virtual Condition MakeAnpHorizontalCondition(VTrainCategory category, double radius) const = 0;
    virtual Condition MakePsiCondition(VTrainCategory category) const = 0;
    virtual Condition MakeWearCondition(int64_t degree, const VSpeeds& speeds, double radius,
                                        int32_t railType) const = 0;

    // The count of degree-3-and-4 units of a widening or a narrowing
    // deviation under a speed set.
    virtual double CountHighDegreeUnits(const VBasicOverstep& gaugeOverstep, const VSpeeds& speeds) const = 0;
    // The level deviation of the 150 m base computed afresh from its run of
    // points on the track situation: every member of the record.
    virtual VOverstepData CalculateLevel150(const std::deque<VPoint>& run, const VTrackSituation& situation) const = 0;
    // A widening or narrowing deviation computed afresh from its run on the
    // track situation (VWidenOverstep::SetCalculated and the narrowing's).
    virtual void CalculateGauge(VBasicOverstep& gaugeOverstep, const VTrackSituation& situation) const = 0;
};

// Installs the process-wide makers. The first installation holds for the
// life of the process: a later one changes nothing and answers false.
bool InstallConditionMakers(std::shared_ptr<const VConditionMakers> makers);
// The process-wide makers; std::runtime_error "Object class VConditionMakers
// is not initialaized." before any were installed.
const VConditionMakers& GetConditionMakers();
// The installed makers, null before any were installed: what a ride takes at
// its start.
const VConditionMakers* FindConditionMakers();
// The makers a ride holds; the not-initialised error of GetConditionMakers
// for a ride without them.
const VConditionMakers& RequireConditionMakers(const VConditionMakers* makers);

// For tests: the makers for the guard's life (null: none installed), then
// the ones before.
class VScopedConditionMakers {
public:
    explicit VScopedConditionMakers(std::shared_ptr<const VConditionMakers> makers);
    ~VScopedConditionMakers();
    VScopedConditionMakers(const VScopedConditionMakers&) = delete;
    VScopedConditionMakers& operator=(const VScopedConditionMakers&) = delete;

private:
    std::shared_ptr<const VConditionMakers> saved_;
};
