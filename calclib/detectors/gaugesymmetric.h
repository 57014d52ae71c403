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
// The points behind and ahead of the centre lie in one contiguous run that
// keeps its storage (the points let go are dropped in one move once they
// are half of it): a long ride holds no more than its longest windows, costs
// no allocation per point, and the policies walk plain memory.
//
// Errors: none. Threads: one stage belongs to one thread.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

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
        Append(point);
        const double window = std::max(base_, base2_);
        // The window ahead is [centre_, end), the one behind [first_, centre_]
        // once the centre has joined it.
        while (GetPointDistance(points_[centre_], points_.back()) > window) {
            if (GetPointDistance(points_[first_], points_[centre_]) > window) {
                const In* data = points_.data();
                using Back = std::reverse_iterator<const In*>;
                Calc::Calculate(base_, data + centre_, data + points_.size(), Back(data + centre_ + 1),
                                Back(data + first_), this->output_);
                while (GetPointDistance(points_[first_], points_[centre_]) > window)
                    ++first_;
            }
            ++centre_;
        }
    }

private:
    void Append(const In& point)
    {
        if (points_.size() == points_.capacity() && first_ > 0 && first_ * 2 >= points_.size()) {
            points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(first_));
            centre_ -= first_;
            first_ = 0;
        }
        points_.push_back(point);
    }

    double base_;
    double base2_;
    // The points from the oldest one behind the centre on.
    std::vector<In> points_;
    std::size_t first_ = 0;
    std::size_t centre_ = 0;
};
