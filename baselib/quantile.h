#pragma once

#include <cstdint>

// The P-square running estimate of the median (Jain and Chlamtac, five
// markers): a small value object fed value by value and read at the end,
// without keeping the values. It serves the median of the parameter
// statistics and the deviation records that need the median of a parameter
// over a stretch of track.
//
// Markers are numbered from 0 here: the third marker height q[2] is the
// estimate. Before five values the heights are the values in the order
// received (so the estimate is the third value, 0 before it); the fifth value
// sorts them. The desired positions and their increments start as those of
// the median, p = 0.5; p is kept for the record and not read again.
class VQuantileEstimator {
public:
    VQuantileEstimator() = default;
    void Add(double x);
    double GetEstimate() const { return q[2]; }

    uint64_t count = 0;                            // values fed
    double p = 0.5;                                // the quantile estimated
    double q[5] = {0, 0, 0, 0, 0};                 // marker heights
    double n[5] = {1, 2, 3, 4, 5};                 // marker positions
    double desired[5] = {1, 2, 3, 4, 5};           // desired marker positions
    double increment[5] = {0, 0.25, 0.5, 0.75, 1}; // increments of the desired positions
};
