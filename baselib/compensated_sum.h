#pragma once

#include <deque>

// A window of doubles with a running sum kept by Neumaier's compensated
// summation, so that a sum updated over hundreds of thousands of pushes and
// pops stays as accurate as one computed afresh.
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
