#pragma once

#include <cmath>
#include <deque>

namespace compensated_detail {

// Neumaier's step: the low-order part that the addition loses goes into the
// compensation. When either magnitude is not a number the second branch is
// taken. Inline: running means take this step for every frame.
inline void AddCompensated(double& sum, double& compensation, double x)
{
    const double t = sum + x;
    if (std::fabs(sum) >= std::fabs(x))
        compensation += (sum - t) + x;
    else
        compensation += (x - t) + sum;
    sum = t;
}

}  // namespace compensated_detail

// Running sums kept by Neumaier's compensated summation, so that a sum
// updated over hundreds of thousands of additions stays as accurate as one
// computed afresh. Both forms share one compensated step.

// A running sum: the sum and the compensation, both starting at 0.
// Subtracting a value is adding its negation.
class VCompensatedSum {
public:
    // Adds x and returns the compensated total after the addition.
    double Add(double x)
    {
        compensated_detail::AddCompensated(sum, compensation, x);
        return GetTotal();
    }

    // sum + compensation
    double GetTotal() const { return sum + compensation; }

    double sum = 0.0;
    double compensation = 0.0;
};

// A window of doubles with its compensated running sum.
class VCompensatedSlidingSum {
public:
    // Appends x to the window and adds it to the sum.
    void Push(double x);
    // Removes the oldest value and subtracts it from the sum. The window must
    // not be empty.
    void PopFront();

    // sum + compensation
    double GetTotal() const { return total; }
    std::size_t GetCount() const { return window.size(); }

    std::deque<double> window;
    double sum = 0.0;
    double compensation = 0.0;
    double total = 0.0;

private:
    void Add(double x);
};
