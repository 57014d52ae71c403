#pragma once

// The symmetric window stage: every point of a stream gets a value computed
// from the points within half a base before and after it, by the policy Calc
// of calclib/geometry/symmetriccalculators.h (VOtvodCalculator: the run-off
// across the point; VAbsMinCalculator: the value of smallest magnitude near
// it). A point is answered once the stream reaches more than a window length
// (the larger of the two bases) beyond it and the points behind it span more
// than a window length as well, so the first and the last window length of
// the data get no answer; Flush and Finish do nothing. A point is answered
// once, however far the stream jumps. The queues are double-ended queues,
// which give back each block of storage as it empties (keeping one), so a
// long ride holds no more than its windows.
//
// Errors: none. Threads: one stage belongs to one thread.

#include <algorithm>
#include <deque>

#include "baselib/point.h"
#include "baselib/processing.h"
#include "calclib/geometry/symmetriccalculators.h"

template <class In, class Out, class Calc>
class VSymmetricBaseCalculator : public VQueuedDataProcessor<In, Out> {
public:
    // base: the base the calculation uses; base2: widens the window only.
    VSymmetricBaseCalculator(double base, double base2) : base_(base), base2_(base2) {}

    void Put(const In& point) override
    {
        forward_.push_back(point);
        const double window = std::max(base_, base2_);
        while (GetPointDistance(forward_.front(), forward_.back()) > window) {
            backward_.push_back(forward_.front());
            if (GetPointDistance(backward_.front(), backward_.back()) > window) {
                Calc::Calculate(base_, forward_.begin(), forward_.end(), backward_.rbegin(), backward_.rend(),
                                this->output_);
                while (GetPointDistance(backward_.front(), backward_.back()) > window)
                    backward_.pop_front();
            }
            forward_.pop_front();
        }
    }

private:
    double base_;
    double base2_;
    std::deque<In> forward_;
    std::deque<In> backward_;
};
