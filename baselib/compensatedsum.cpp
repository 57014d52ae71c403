#include "baselib/compensatedsum.h"

// Each window update goes through the shared compensated step, and total is stored afterwards so
// that GetTotal reads it without adding.
void VCompensatedSlidingSum::Add(double x)
{
    compensated_detail::AddCompensated(sum, compensation, x);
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
