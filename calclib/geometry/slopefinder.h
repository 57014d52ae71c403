#pragma once

// Slopes of a point stream over a sliding window. For each window of points
// up to, but not including, the first point more than one window length
// ahead of its first point, a slope point is emitted at the window's middle
// point (index n / 2 of n): VFindLSQ gives the slope of the least-squares
// line through the window, VFindOtvod the slope of the chord between its first
// and last points. The slope point is corrupt (side-track) when a window point
// is, and carries the frame data of the middle point. Nothing is emitted for
// the last window: Flush and Finish do nothing.
//
// A chord over zero length (a window whose first and last points share one
// coordinate, as when the car stands) has no slope: VFindOtvod emits 0 with
// the corrupt flag set rather than an infinite or NaN value.
//
// Errors: none. Threads: one stage belongs to one thread.

#include <cstddef>
#include <deque>

#include "baselib/point.h"
#include "baselib/processing.h"
#include "baselib/recycling.h"

// The window's chunks come back from the recycling allocator: a plain deque
// would take a new block from the heap each time the window rolls over one.
using VSlopeWindow = std::deque<VPoint, VRecyclingAllocator<VPoint>>;

// The window and the emitting; the derived stage gives the slope.
class VWindowSlopeFinder : public VQueuedDataProcessor<VPoint, VPoint, VSlopeWindow> {
public:
    explicit VWindowSlopeFinder(double length) : length_(length) {}

    void Put(const VPoint& point) override;

protected:
    // The slope of the window; may set the corrupt flag of the slope point.
    virtual double Slope(const VSlopeWindow& window, bool& corrupt) const = 0;

private:
    double length_;
    VSlopeWindow window_;
    // The window's points with the corrupt and with the side-track flag.
    std::size_t corrupt_ = 0;
    std::size_t sideTrack_ = 0;
};

class VFindLSQ : public VWindowSlopeFinder {
public:
    explicit VFindLSQ(double length) : VWindowSlopeFinder(length) {}
    ~VFindLSQ() override;

protected:
    double Slope(const VSlopeWindow& window, bool& corrupt) const override;
};

class VFindOtvod : public VWindowSlopeFinder {
public:
    explicit VFindOtvod(double length) : VWindowSlopeFinder(length) {}
    ~VFindOtvod() override;

protected:
    double Slope(const VSlopeWindow& window, bool& corrupt) const override;
};
