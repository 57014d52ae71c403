#pragma once

// The root of the threshold conditions that decide, point by point, whether
// a value belongs to a run that may become a deviation. The excess finder asks
// its condition about every point; the curve finder and the detectors' own
// conditions derive from this root.

class VOverstepCondition {
public:
    virtual ~VOverstepCondition() = default;
    // True when the value, over a run of that extent in metres, is accepted.
    virtual bool Check(double value, double extent) const = 0;
};
