#include "baselib/compensatedsum.h"

#include <cmath>

namespace {

// Neumaier's step: the low-order part that the addition loses goes into the
// compensation. When either magnitude is not a number the second branch is
// taken.
void AddCompensated(double& sum, double& compensation, double x)
{
    const double t = sum + x;
    if (std::fabs(sum) >= std::fabs(x))
        compensation += (sum - t) + x;
    else
        compensation += (x - t) + sum;
    sum = t;
}

}  // namespace

double VCompensatedSum::Add(double x)
{
    AddCompensated(sum, compensation, x);
    return GetTotal();
}

void VCompensatedSlidingSum::Add(double x)
{
    AddCompensated(sum, compensation, x);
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
