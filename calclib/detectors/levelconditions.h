#pragma once

// The threshold conditions of the cross-level family. The conditions refer
// to the context and the speeds they are built with (both must outlive
// them); they are built afresh for each test, so the instruction and the
// speeds in force are those of that moment.
//
// Values in mm. Levels are rounded by RoundLevelValue under the ride's
// rounding switch where the norm tables judge them, to the nearest whole
// number (halves up) where a fixed limit does.

#include <cstdint>

#include "baselib/speeds.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/geometry/overstepcondition.h"

// A level deviation of the degree at the speeds: the rounded |value| lies in
// the level norm band of the degree (FindLevelNorm) and the run has not grown
// beyond 1000 m from its first point. No passenger or freight speed: false.
class VLevelCondition : public VOverstepCondition {
public:
    VLevelCondition(const VWaveContext& context, int64_t degree, const VSpeeds& speeds)
        : context_(context), degree_(degree), speeds_(speeds)
    {
    }
    bool Check(double value, double extent) const override;

private:
    const VWaveContext& context_;
    int64_t degree_;
    const VSpeeds& speeds_;
};

// A level on a test-run section: d = |rounded value - base| against the
// instruction's table (under "ЦДИ-436/р") or the section class's table
// (elsewhere; class 0 never holds). The extent plays no part.
class VLevelConditionTestRun : public VOverstepCondition {
public:
    VLevelConditionTestRun(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass, double base = 0)
        : context_(context), speeds_(speeds), sectionClass_(sectionClass), base_(base)
    {
    }
    bool Check(double value, double extent) const override;

private:
    const VWaveContext& context_;
    const VSpeeds& speeds_;
    int32_t sectionClass_;
    double base_;
};

// A level above 75 mm on a switch whose place was not measured: the flag
// set and |floor(value + 0.5)| above 75.
class VLevel75Condition : public VOverstepCondition {
public:
    explicit VLevel75Condition(bool onUncorrectedSwitch) : onSwitch_(onUncorrectedSwitch) {}
    bool Check(double value, double extent) const override;

private:
    bool onSwitch_;
};

// A zero line too far from where it should be: |floor(value + 0.5)| + base
// in the passport-level band of the speeds' largest speed
// (FindPassportLevelNorm). No passenger or freight speed: false.
class VPassportLevelCondition : public VOverstepCondition {
public:
    VPassportLevelCondition(const VSpeeds& speeds, double base) : speeds_(speeds), base_(base) {}
    bool Check(double value, double extent) const override;

private:
    const VSpeeds& speeds_;
    double base_;
};

// The absolute level limit: x = |floor(value + 0.5)|; near: 147 < x <= 150;
// else x above 150 (and finite).
class VLevel150Condition : public VOverstepCondition {
public:
    explicit VLevel150Condition(bool near) : near_(near) {}
    bool Check(double value, double extent) const override;

private:
    bool near_;
};

// A level against the curve on a switch: a = |floor(value + 0.5)| and the
// bound b = 40 below 15 km/h (or no speed at all), else 20; near:
// b - 5 < a <= b; else a above b (and finite).
class VReverseLevelCondition : public VOverstepCondition {
public:
    VReverseLevelCondition(const VSpeeds& speeds, bool near) : speeds_(speeds), near_(near) {}
    bool Check(double value, double extent) const override;

private:
    const VSpeeds& speeds_;
    bool near_;
};
