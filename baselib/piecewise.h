#pragma once

// A piecewise-linear function of x: segments, each a range of x with the
// straight line that holds on it. Callers evaluate it at many neighbouring x
// in turn, so a lookup remembers the segment it found and tries it first.
//
// Errors: building from no point at all throws std::runtime_error; lookups
// never throw.

#include <cstddef>
#include <deque>
#include <vector>

#include "baselib/interval.h"
#include "baselib/mathlib.h"

struct VPiecewiseSegment {
    VInterval range;
    line_t line;

    VPiecewiseSegment() = default;
    VPiecewiseSegment(const VInterval& range_, const line_t& line_) : range(range_), line(line_) {}

    // This segment precedes the other: the ranges differ (ends or flags) and
    // this one's upper end is not above the other's lower end, whatever the
    // flags. Overlapping segments precede neither one another.
    bool operator<(const VPiecewiseSegment& other) const;
};

class VPiecewiseLinear {
public:
    // No segment: every lookup finds none.
    VPiecewiseLinear() = default;
    // Straight pieces between points given in increasing x. One point gives a
    // constant function. Unless bounded, the first and last pieces extend
    // without limit. No point throws std::runtime_error
    // "Not enough data points. <file>:<line>".
    VPiecewiseLinear(const std::deque<point_t>& points, bool bounded);
    VPiecewiseLinear(const std::vector<point_t>& points, bool bounded);

    // Inserts a segment in segment order and forgets the remembered segment.
    void AddSegment(const VInterval& range, const line_t& line);

    // The remembered segment when its range holds x; otherwise the first
    // segment whose upper end is above x (or equal to it and closed), found
    // by binary search and remembered; nullptr when there is none.
    const VPiecewiseSegment* Find(double x);
    // Find yields a segment. x need not lie in it: below the first segment
    // the first one is found.
    bool HasSegmentAtOrAfter(double x) { return Find(x) != nullptr; }
    // The line of the found segment at x when its range holds x, else 0.
    double GetValue(double x);
    // The slope of the found segment's line; 0 when there is none.
    double GetSlope(double x);

    const std::vector<VPiecewiseSegment>& GetSegments() const { return segments_; }
    // Binary searches done so far; a scan over increasing x does one per
    // segment.
    size_t GetSearchCount() const { return searches_; }

private:
    template <class Points>
    void Build(const Points& points, bool bounded, int line);

    std::vector<VPiecewiseSegment> segments_;
    static constexpr size_t NONE = static_cast<size_t>(-1);
    size_t remembered_ = NONE;
    size_t searches_ = 0;
};
