#pragma once

#include <cstdint>

// The P-square running estimate of the median (Jain and Chlamtac, five
// markers): fed value by value, the third marker height q[2] is the estimate.
// Before five values the heights are the values in the order received.
class VQuantileEstimator {
public:
    VQuantileEstimator() = default;
    void Add(double x);
    double GetEstimate() const { return q[2]; }

    uint64_t count = 0;
    double p = 0.5;
    double q[5] = {0, 0, 0, 0, 0};
    double n[5] = {1, 2, 3, 4, 5};
    double desired[5] = {1, 2, 3, 4, 5};
    double increment[5] = {0, 0.25, 0.5, 0.75, 1};
};
