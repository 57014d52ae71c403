#include "calclib/norms/penaltytables.h"

#include <algorithm>
#include <cfloat>
#include <limits>

VPenaltyRow::VPenaltyRow(int32_t points, const VInt32Interval& speed, const VInterval& value, const VInterval& length,
                         const VInterval& radius)
    : VPenaltyRow(points, 0, speed, value, length, radius)
{
}

VPenaltyRow::VPenaltyRow(int32_t points, int32_t norm, const VInt32Interval& speed, const VInterval& value,
                         const VInterval& length, const VInterval& radius)
    : Points(points), Norm(norm, norm, true, true), Speed(speed), Value(value), Length(length), Radius(radius)
{
}

VInterval MakeBand(double v)
{
    return VInterval(v, v + 1, true, false);
}

VInterval MakeBand(double a, double b)
{
    return VInterval(std::min(a, b), std::max(a, b) + 1, true, false);
}

VInterval MakeBandFrom(double v)
{
    return VInterval(v, DBL_MAX, true, false);
}

int32_t VPenaltyTable::FindPenalty(int32_t norm, int32_t speed, double value, double length, double radius) const
{
    // The norm and speed tests come first: they part the groups and cost the
    // least, so most rows are left after one or two comparisons.
    for (const VPenaltyRow& row : rows_)
        if (row.Norm.Contains(norm) && row.Speed.Contains(speed) && row.Value.Contains(value) &&
            row.Length.Contains(length) && row.Radius.Contains(radius))
            return row.Points;
    return 0;
}

namespace {

// The top of the last length class: the largest single-precision value. A
// longer length (or one that is not a number) falls in no class and keeps
// its points.
constexpr double kLengthTop = static_cast<double>(std::numeric_limits<float>::max());

// A length up to the first boundary gives column 0, one in the class
// (b[k-1], b[k]] column k - shift, one in no class column 0.
template <std::size_t N>
int Column(double length, const double (&bounds)[N], int shift)
{
    if (length <= bounds[0])
        return 0;
    for (std::size_t k = 1; k < N; ++k)
        if (length > bounds[k - 1] && length <= bounds[k])
            return static_cast<int>(k) - shift;
    return 0;
}

// Column 0 holds the points the tables give; a row is found by it.
template <std::size_t Rows, std::size_t Columns>
int32_t Lookup(const int32_t (&table)[Rows][Columns], int column, int32_t points)
{
    for (const auto& row : table)
        if (row[0] == points)
            return row[column];
    return 0;
}

const double kLevelBounds[] = {10, 30, 40, 50, 60, 80, 100, kLengthTop};

const int32_t kLevelPoints[][7] = {
    {1, 2, 3, 4, 5, 6, 8},
    {2, 3, 4, 5, 6, 7, 9},
    {3, 4, 5, 6, 7, 8, 11},
    {4, 5, 6, 7, 8, 9, 13},
    {6, 7, 8, 9, 10, 11, 15},
    {18, 20, 22, 24, 26, 28, 34},
    {20, 22, 24, 26, 28, 30, 40},
    {24, 26, 28, 30, 32, 34, 50},
    {32, 34, 36, 38, 40, 42, 58},
    {50, 54, 58, 62, 66, 70, 80},
    {100, 110, 120, 130, 140, 150, 150},
};

const double kGaugeBounds[] = {4, 8, 12, 16, 20, 24, 28, 32, 36, 40, kLengthTop};

const int32_t kGaugePoints[][11] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
    {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
    {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22},
    {18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38},
    {24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44},
    {32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52},
    {50, 53, 56, 60, 64, 68, 72, 76, 80, 85, 90},
    {100, 105, 110, 115, 120, 125, 130, 135, 140, 145, 150},
};

}  // namespace

int32_t AdjustLevelPenaltyByLength(double length, int32_t points)
{
    if (points == 0)
        return 0;
    // The class (10, 30] is column 0 as well: the level columns lag one
    // class behind the boundaries.
    return Lookup(kLevelPoints, Column(length, kLevelBounds, 1), points);
}

int32_t AdjustGaugePenaltyByLength(double length, int32_t points)
{
    if (points == 0)
        return 0;
    return Lookup(kGaugePoints, Column(length, kGaugeBounds, 0), points);
}
