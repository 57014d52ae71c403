#pragma once

#include <compare>

// An interval of the track coordinate whose ends are each open or closed.
// Nothing enforces begin <= end: an interval from 10 to 0 holds no value.
struct VInterval {
    double begin = 0;
    bool beginClosed = false;
    double end = 0;
    bool endClosed = false;

    constexpr VInterval() = default;
    constexpr VInterval(double begin_, double end_, bool beginClosed_, bool endClosed_)
        : begin(begin_), beginClosed(beginClosed_), end(end_), endClosed(endClosed_)
    {
    }

    // x above begin (or equal with begin closed) and below end (or equal with
    // end closed).
    constexpr bool Contains(double x) const
    {
        return ((beginClosed && x == begin) || x > begin) && ((endClosed && x == end) || x < end);
    }

    // An end of one interval lies in the other, tested with the flags of the
    // interval that does the containing.
    bool Intersects(const VInterval& other) const
    {
        return Contains(other.begin) || Contains(other.end) || other.Contains(begin) || other.Contains(end);
    }

    // Ordering of intervals along the track: equivalent when all four fields are
    // equal, less when this one ends at or before the other begins, greater in
    // the mirror case, unordered when they overlap. The end flags count only
    // for equivalence.
    std::partial_ordering Compare(const VInterval& other) const;
};
