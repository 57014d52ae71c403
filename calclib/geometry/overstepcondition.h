#pragma once

// The root of the threshold conditions: whether a value, over a run of the
// given extent in metres, is accepted (for the norm conditions: is a
// deviation of the condition's degree). The extent is 0 where there is no
// run. Asking changes nothing.
class VOverstepCondition {
public:
    virtual ~VOverstepCondition() = default;
    virtual bool Check(double value, double extent) const = 0;
};
