#pragma once

// The condition makers of the detectors: the deviation classes ask them for
// the threshold condition of a family when they re-test their members or
// judge themselves. The pit, alignment, distortion and level conditions are
// those of the detectors, on a copy of the speeds and under the ride's modes
// and rounding, and the level-150 record is computed as its detector
// computes it; the profile condition is that of the profile detector; the
// curve conditions (unbalanced acceleration, its rate, side wear) are the
// deviation model's own, side wear under the ride's modes; the gauge
// conditions, counts and record computation are those of the gauge detectors
// (the widening's wear norm allowed for in curves of at most 1200 m, as
// detection does; a narrowing re-tested at degree 3 or 4 needs no radius and
// is asked without the sleeper flag, which the interface does not carry).

#include "calclib/detectors/gaugecontext.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/oversteps/conditionmakers.h"

class VDetectorConditionMakers : public VConditionMakers {
public:
    // The ride's modes and tuning values; the situation roles are not asked.
    explicit VDetectorConditionMakers(const VWaveContext& context);

    Condition MakeRichCondition(int64_t degree, const VSpeeds& speeds, double radius, bool prjCurve) const override;
    Condition MakeDistortionCondition(int64_t degree, const VSpeeds& speeds, double radius,
                                      bool prjCurve) const override;
    Condition MakeLevelCondition(int64_t degree, const VSpeeds& speeds) const override;
    Condition MakePitCondition(int64_t degree, const VSpeeds& speeds) const override;
    Condition MakeWidenCondition(int64_t degree, const VSpeeds& speeds, double radius, double widenNorm,
                                 double wearNorm, bool gauge1520OnSleepers) const override;
    Condition MakeNarrowCondition(int64_t degree, const VSpeeds& speeds, double radius, double narrowNorm,
                                  bool gauge1520OnSleepers) const override;
    Condition MakeJaggyProfileCondition(int64_t degree, const VSpeeds& speeds) const override;
    Condition MakeAnpHorizontalCondition(VTrainCategory category, double radius) const override;
    Condition MakePsiCondition(VTrainCategory category) const override;
    Condition MakeWearCondition(int64_t degree, const VSpeeds& speeds, double radius,
                                int32_t railType) const override;
    double CountHighDegreeUnits(const VBasicOverstep& gaugeOverstep, const VSpeeds& speeds) const override;
    VOverstepData CalculateLevel150(const std::deque<VPoint>& run, const VTrackSituation& situation) const override;
    void CalculateGauge(VBasicOverstep& gaugeOverstep, const VTrackSituation& situation) const override;

private:
    VWaveContext context_;
    VGaugeContext gauge_;
};
