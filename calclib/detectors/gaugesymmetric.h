#pragma once

// The symmetric window stage: every point of a stream gets a value computed
// from the points within half a base before and after it, by the policy Calc
// of calclib/geometry/symmetriccalculators.h (VOtvodCalculator: the run-off
// across the point; VAbsMinCalculator: the value of smallest magnitude near
// it). A point is answered once the stream reaches more than a window length
// (the larger of the two bases) beyond it and the points behind it span more
// than a window length as well, so the first and the last window length of
// the data get no answer; Flush and Finish do nothing. A point is answered
// once, however far the stream jumps.
//
// The windows and the output are rings that keep their storage: a long ride
// holds no more than its longest windows and costs no allocation per point.
//
// Errors: none. Threads: one stage belongs to one thread.

#include <algorithm>
#include <deque>

#include <boost/circular_buffer.hpp>

#include "baselib/point.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/geometry/symmetriccalculators.h"

template <class In, class Out, class Calc>
class VSymmetricBaseCalculator : public VRingQueuedProcessor<In, Out> {
public:
    // base: the base the calculation uses; base2: widens the window only.
    VSymmetricBaseCalculator(double base, double base2) : base_(base), base2_(base2) {}

    void Put(const In& point) override
    {
        Append(forward_, point);
        const double window = std::max(base_, base2_);
        while (GetPointDistance(forward_.front(), forward_.back()) > window) {
            Append(backward_, forward_.front());
            if (GetPointDistance(backward_.front(), backward_.back()) > window) {
                Calc::Calculate(base_, forward_.begin(), forward_.end(), backward_.rbegin(), backward_.rend(),
                                answer_);
                for (const Out& out : answer_)
                    this->output_.push_back(out);
                answer_.clear();
                while (GetPointDistance(backward_.front(), backward_.back()) > window)
                    backward_.pop_front();
            }
            forward_.pop_front();
        }
    }

private:
    using Window = boost::circular_buffer<In>;

    static void Append(Window& window, const In& point)
    {
        if (window.full())
            window.set_capacity(std::max<std::size_t>(16, 2 * window.capacity()));
        window.push_back(point);
    }

    double base_;
    double base2_;
    Window forward_;
    Window backward_;
    // The policy's answer before it joins the output.
    std::deque<Out> answer_;
};
