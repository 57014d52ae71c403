#pragma once

// How the degree-norm tables are written down: each as the lines of its
// printed form (one line per speed band and further keys, holding the lower
// end of each degree's band), expanded once at compile time into rows, and
// the checks their rows must pass, run as static assertions where the table
// is defined. Only the sources that define tables include this.

#include <array>
#include <cstddef>
#include <limits>

#include "baselib/interval.h"

// The open top of the last degree's band.
inline constexpr double kNormTop = std::numeric_limits<double>::max();
// A dash in a line: that degree has no row, the degree before runs on to the
// next one present.
inline constexpr double kNoDegree = -1;

// The bands as the tables print them: [a, b], (a, b] and (a, DBL_MAX].
constexpr VInterval ClosedBand(double a, double b)
{
    return VInterval(a, b, true, true);
}

constexpr VInterval HalfOpenBand(double a, double b)
{
    return VInterval(a, b, false, true);
}

constexpr VInterval BandAbove(double a)
{
    return VInterval(a, kNormTop, false, true);
}

// The lower ends of degrees 1 to 4 of one line.
using VDegreeLine = std::array<double, 4>;

constexpr bool HasDegree(const VDegreeLine& line, int degree)
{
    return line[degree - 1] != kNoDegree;
}

constexpr std::size_t CountDegrees(const VDegreeLine& line)
{
    std::size_t n = 0;
    for (int d = 1; d <= 4; ++d)
        n += HasDegree(line, d);
    return n;
}

// The band of a degree present in the line: from its lower end (open; closed
// for degree 1 when degree1Closed) to the lower end of the next degree present
// (closed), the last degree up to kNormTop (closed).
constexpr VInterval DegreeBand(const VDegreeLine& line, int degree, bool degree1Closed)
{
    double end = kNormTop;
    for (int d = degree + 1; d <= 4; ++d) {
        if (HasDegree(line, d)) {
            end = line[d - 1];
            break;
        }
    }
    return VInterval(line[degree - 1], end, degree == 1 && degree1Closed, true);
}

// Speeds.Lower never rises from row to row: the halving of the common search
// depends on it.
template <class Row, std::size_t N>
constexpr bool IsSortedBySpeedsLowerDescending(const std::array<Row, N>& rows)
{
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (!rows[i].Speeds.Lower.IsSet() || rows[i + 1].Speeds.Lower.GetValue() > rows[i].Speeds.Lower.GetValue())
            return false;
    }
    return true;
}

// Within each group of consecutive rows (sameGroup of neighbours), degrees
// rise and each degree's band begins, open, where the one before ends; the
// last band of a group ends at kNormTop, closed. Every band ends closed.
template <class Row, std::size_t N, class Band, class SameGroup>
constexpr bool DegreeBandsJoin(const std::array<Row, N>& rows, const Band& band, const SameGroup& sameGroup)
{
    for (std::size_t i = 0; i < N; ++i) {
        const VInterval& b = band(rows[i]);
        if (!(b.begin <= b.end) || !b.endClosed || rows[i].Degree < 1 || rows[i].Degree > 4)
            return false;
        if (i + 1 == N || !sameGroup(rows[i], rows[i + 1])) {
            if (b.end != kNormTop)
                return false;
            continue;
        }
        const VInterval& next = band(rows[i + 1]);
        if (rows[i + 1].Degree <= rows[i].Degree || next.begin != b.end || next.beginClosed)
            return false;
    }
    return true;
}
