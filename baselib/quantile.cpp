/*
 * Each value after the fifth widens an end height if it falls outside the range, adds one to the
 * positions of the markers above its cell, and moves each inner marker whose position lags its
 * desired one.
 */
#include "baselib/quantile.h"

#include <algorithm>

void VQuantileEstimator::Add(double x)
{
    ++count;
    if (count <= 5) {
        q[count - 1] = x;
        if (count == 5)
            std::sort(q, q + 5);
        return;
    }
    // Cell j (0-based) such that q[j] <= x < q[j + 1].
    int j;
    if (x < q[0]) {
        q[0] = x;
        j = 0;
    } else if (x >= q[4]) {
        q[4] = x;
        j = 3;
    } else {
        // With heights 1, 2, 3, 4, 5 and x = 2.5, the first greater height is at index 2, so the
        // cell is 1.
        j = static_cast<int>(std::upper_bound(q, q + 5, x) - q) - 1;
    }
    for (int i = j + 1; i < 5; ++i)
        n[i] += 1;
    for (int i = 0; i < 5; ++i)
        desired[i] += increment[i];
    for (int i = 1; i <= 3; ++i) {
        double d = desired[i] - n[i];
        if ((d >= 1 && n[i + 1] - n[i] > 1) || (d <= -1 && n[i - 1] - n[i] < -1)) {
            double s = d >= 0 ? 1.0 : -1.0;
            double parabolic = q[i] + s / (n[i + 1] - n[i - 1]) *
                                          ((n[i] - n[i - 1] + s) * (q[i + 1] - q[i]) / (n[i + 1] - n[i]) +
                                           (n[i + 1] - n[i] - s) * (q[i] - q[i - 1]) / (n[i] - n[i - 1]));
            // A parabolic height that is not between its neighbours falls back to a linear step,
            // so the heights stay ordered.
            if (q[i - 1] < parabolic && parabolic < q[i + 1])
                q[i] = parabolic;
            else if (s > 0)
                q[i] = q[i] + (q[i + 1] - q[i]) / (n[i + 1] - n[i]);
            else
                q[i] = q[i] - (q[i - 1] - q[i]) / (n[i - 1] - n[i]);
            n[i] += s;
        }
    }
}
