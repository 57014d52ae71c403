/*
 * Keeps a rolling window of stream points and, each time the newest point lies more than the
 * window length past the window's first point, emits the middle point with a slope that the
 * derived stage computes from the whole window. Counters of corrupt and side-track points are kept
 * as points enter and leave, so the flags need no rescan. The two destructors log when emitted
 * points were never taken from the output.
 */
#include "calclib/geometry/slopefinder.h"

#include <cmath>

#include "baselib/statistics.h"
#include "calclib/geometry/stagerecords.h"

void VWindowSlopeFinder::Put(const VPoint& point)
{
    // Each pass closes one window. Example: length 10, window at 0..9, new point at 11: 11 is more
    // than 10 from 0, so the point at index 10 / 2 = 5 is emitted and 0 is dropped; 11 is then
    // exactly 10 from 1, which is not more, so the loop stops.
    while (!window_.empty() && std::fabs(window_.front().coord - point.coord) > length_) {
        VPoint out = window_[window_.size() / 2];
        out.corrupt = corrupt_ > 0;
        out.sideTrack = sideTrack_ > 0;
        out.value = Slope(window_, out.corrupt);
        output_.push_back(out);
        // The counters drop the front point's flags before it leaves, so they always describe the
        // points still in the window.
        corrupt_ -= window_.front().corrupt ? 1 : 0;
        sideTrack_ -= window_.front().sideTrack ? 1 : 0;
        window_.pop_front();
    }
    window_.push_back(point);
    corrupt_ += point.corrupt ? 1 : 0;
    sideTrack_ += point.sideTrack ? 1 : 0;
}

VFindLSQ::~VFindLSQ()
{
    if (!output_.empty())
        WriteOutputNotEmpty(L"VFindLSQ");
}

// The corrupt flag is never set here; a window of one point still reaches the least-squares
// helper.
double VFindLSQ::Slope(const VSlopeWindow& window, bool&) const
{
    // Coordinates are taken from the window's first point: the slope does not
    // change, and the sums keep their precision at coordinates of thousands of
    // kilometres.
    // The sums of VLeastSquaresWindow, without keeping the points.
    const double origin = window.front().coord;
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const VPoint& p : window) {
        const double x = p.coord - origin;
        sumY += p.value;
        sumX += x;
        sumXX += x * x;
        sumXY += x * p.value;
    }
    return LeastSquaresLine(static_cast<double>(window.size()), sumX, sumY, sumXX, sumXY).GetSlope();
}

VFindOtvod::~VFindOtvod()
{
    if (!output_.empty())
        WriteOutputNotEmpty(L"VFindOtvod");
}

double VFindOtvod::Slope(const VSlopeWindow& window, bool& corrupt) const
{
    const VPoint& first = window.front();
    const VPoint& last = window.back();
    if (last.coord == first.coord) {
        corrupt = true;
        return 0;
    }
    return (last.value - first.value) / (last.coord - first.coord);
}
