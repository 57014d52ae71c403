#pragma once

// The tests of a measured mean or spread against the value a control
// section is known to have (its reference R): the control-section records
// judge themselves by them, and the canting and NPK control checks use them.
// The extent plays no part.

#include "calclib/geometry/overstepcondition.h"

// A mean off its reference: |a - R| > 1. VControlWearMOCondition is the same
// test for the side wear.
class VControlCantingMOCondition : public VOverstepCondition {
public:
    explicit VControlCantingMOCondition(double reference) : reference_(reference) {}
    bool Check(double value, double extent) const override;

private:
    double reference_;
};

class VControlWearMOCondition : public VControlCantingMOCondition {
public:
    using VControlCantingMOCondition::VControlCantingMOCondition;
};

// A spread off its reference by more than 15 whole per cent of it:
// floor(|R - a| x 100 / R + 0.5) > 15. A reference of 0 takes no percentage:
// every value but 0 is off it.
class VControlCantingSKOCondition : public VOverstepCondition {
public:
    explicit VControlCantingSKOCondition(double reference) : reference_(reference) {}
    bool Check(double value, double extent) const override;

private:
    double reference_;
};
