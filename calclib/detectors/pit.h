#pragma once

// Pits: dips of the longitudinal level of one rail (side -1 left, +1 right).
//
// A wave of the left or right pit stream is graded from degree 4 down to 0
// against the pit norms at the speeds in force at its middle; the first
// degree that holds makes a VPitOverstep (a degree-0 pit is kept but never
// shown or listed). Under "ЦДИ-436/р" a wave longer than 10 m, elsewhere one
// longer than 6 m, is ignored; under "ЦДИ-436/р" a wave of 7 to 10 m whose
// extremes lie within its samples is tested as its two 6 m ends, the worse
// surviving with the mark "*".
//
// The record then takes its restriction (the degree-4 search, the test-run
// rule, the bridge rules, the insulated-joint rule, the curve rule), its
// near-limit and doubtful flags and its marks, by the instruction in force.

#include <cstdint>
#include <memory>

#include "baselib/speeds.h"
#include "calclib/detectors/wavecheck.h"
#include "calclib/detectors/waveconditions.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/overstepcondition.h"
#include "calclib/oversteps/overstep_classes.h"

// A pit at an insulated joint: Round(value) (plain rounding) in the joint
// norm row of the degree; the extent plays no part.
class VInsulatedJointPitCondition : public VOverstepCondition {
public:
    VInsulatedJointPitCondition(int64_t degree, const VSpeeds& speeds) : degree_(degree), speeds_(speeds) {}
    bool Check(double value, double extent) const override;

private:
    int64_t degree_;
    const VSpeeds& speeds_;
};

// A pit on a test-run section: Round(value) above 30.
class VPitConditionTestRun : public VOverstepCondition {
public:
    bool Check(double value, double extent) const override;
};

// The pit record of a wave: value and length as graded (the rounded
// amplitude and the rounded length), the side, the degree.
std::shared_ptr<VPitOverstep> MakePitOverstep(const VWave& wave, double value, double length, int32_t side,
                                              int64_t degree, const VWaveContext& context);

class VCheckPit : public VWaveCheckBase {
public:
    VCheckPit(int32_t side, const VWaveContext& context) : VWaveCheckBase(context), side_(side) {}

    void Put(const VWavePtr& wave) override { GradeUpTo(*wave, 10, 6, 6); }
    void TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const override;

protected:
    bool MayFindInEnds(const VWave& wave) const override;

private:
    int32_t side_;
};

// The pit detector of one rail.
class VPitOverstepDetector : public VWaveOverstepDetector {
public:
    VPitOverstepDetector(int32_t side, const VWaveContext& context)
        : VWaveOverstepDetector(VWaveFamily::Pit, side, std::make_unique<VCheckPit>(side, context), context)
    {
    }
};
