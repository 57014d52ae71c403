#include "baselib/compensated_sum.h"

#include <cmath>

// Keeps a sliding window's sum with Neumaier's step. Push and PopFront change the window and pass
// the value, or its negation, to Add, which also refreshes total.
void VCompensatedSlidingSum::Add(double x)
{
    const double t = sum + x;
    if (std::fabs(sum) >= std::fabs(x))
        compensation += (sum - t) + x;
    else
        compensation += (x - t) + sum;
    sum = t;
    total = sum + compensation;
}

void VCompensatedSlidingSum::Push(double x)
{
    window.push_back(x);
    Add(x);
}

void VCompensatedSlidingSum::PopFront()
{
    const double x = window.front();
    window.pop_front();
    Add(-x);
}
