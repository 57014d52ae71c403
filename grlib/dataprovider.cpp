/*
 * Implements the default selection and visible range of every provider. For providers sorted by x
 * it adds binary search, extremes taken from the two end points, and linear or step lookup of y at
 * an x. FindLeft and FindRight share one search that differs only in which bound a tie moves.
 * GetYAt and GetVisibleRange are both built on that pair.
 */
#include "grlib/dataprovider.h"

#include <algorithm>

#include "baselib/mathlib.h"

void VDataProvider::SetSelectedRange(uint64_t from, uint64_t to)
{
    selectedRange_.clear();
    if (from > to)
        return;
    // Breaking on equality instead of testing i <= to keeps the loop finite when to is the largest
    // uint64_t.
    for (uint64_t i = from;; ++i) {
        selectedRange_.push_back(i);
        if (i == to)
            break;
    }
}

void VDataProvider::GetVisibleRange(std::vector<uint64_t>& range, double, double, double, double) const
{
    range.clear();
    if (const uint64_t n = GetCount(); n > 0) {
        range.push_back(0);
        range.push_back(n - 1);
    }
}

uint64_t VXOrderedDataProvider::FindLeft(double x) const
{
    return Find(x, false);
}

uint64_t VXOrderedDataProvider::FindRight(double x) const
{
    return Find(x, true);
}

uint64_t VXOrderedDataProvider::Find(double x, bool right) const
{
    const uint64_t n = GetCount();
    if (n == 0)
        return NoIndex;
    // An x outside the data clamps to the end index, so both searches give the same answer there.
    if (x <= GetX(0))
        return 0;
    if (x >= GetX(n - 1))
        return n - 1;
    // Left: lo moves while X(mid) < x, the answer is lo. Right: hi moves
    // while x < X(mid), the answer is hi.
    uint64_t lo = 0, hi = n - 1;
    // With x values 0, 10, 20, 30 and x = 15, left ends at 1 and right at 2; with x = 20 a tie
    // counts as neither below nor above, so left gives 1 and right gives 3.
    while (hi - lo > 1) {
        const uint64_t mid = lo + (hi - lo) / 2;
        const double xm = GetX(mid);
        if (right ? !(x < xm) : xm < x)
            lo = mid;
        else
            hi = mid;
    }
    return right ? hi : lo;
}

double VXOrderedDataProvider::GetMinX() const
{
    const uint64_t n = GetCount();
    return n == 0 ? 0.0 : std::min(GetX(0), GetX(n - 1));
}

double VXOrderedDataProvider::GetMaxX() const
{
    const uint64_t n = GetCount();
    return n == 0 ? 0.0 : std::max(GetX(0), GetX(n - 1));
}

double VXOrderedDataProvider::GetYAt(double x) const
{
    if (GetCount() == 0)
        return NoValue;
    // At the ends a and b coincide; between points they bracket x, so x = 15 between points (10,
    // 1) and (20, 3) gives 2.
    const uint64_t a = FindLeft(x), b = FindRight(x);
    const double sizeX = GetSizeX(a);
    if (sizeX != 0 || a == b)  // a size that is not a number steps too
        return GetY(a);
    return line_t(point_t(GetX(a), GetY(a)), point_t(GetX(b), GetY(b))).GetY(x);
}

void VXOrderedDataProvider::GetVisibleRange(std::vector<uint64_t>& range, double minX, double, double maxX,
                                            double) const
{
    range.clear();
    const uint64_t n = GetCount();
    if (n == 0)
        return;
    // Clamping to the x limits first keeps points past the limits out, and FindLeft and FindRight
    // then take one neighbour outside each edge.
    const uint64_t from = FindLeft(std::max(minX, GetXLimits().begin));
    const uint64_t to = FindRight(std::min(maxX, GetXLimits().end));
    if (from < n && to < n) {
        range.push_back(from);
        range.push_back(to);
    }
}
