#pragma once

// Errors: a look-up or an adjustment answers for any argument (0 where no
// row holds) and throws nothing.

#include <cstdint>
#include <utility>
#include <vector>

#include "baselib/interval.h"

// Penalty points of a geometry deviation: the rows of a table, the look-up
// of the first row that holds a deviation, and the raise of the points by
// the deviation's length.

// A band of whole numbers (a gauge norm in mm, a speed in km/h) whose ends
// are each open or closed.
struct VInt32Interval {
    int32_t begin = 0;
    bool beginClosed = false;
    int32_t end = 0;
    bool endClosed = false;

    VInt32Interval() = default;
    // Both ends closed.
    VInt32Interval(int32_t begin_, int32_t end_) : VInt32Interval(begin_, end_, true, true) {}
    VInt32Interval(int32_t begin_, int32_t end_, bool beginClosed_, bool endClosed_)
        : begin(begin_), beginClosed(beginClosed_), end(end_), endClosed(endClosed_)
    {
    }

    // The lower end first, then the upper one, each by its own flag.
    bool Contains(int32_t x) const
    {
        return (x > begin || (beginClosed && x == begin)) && (x < end || (endClosed && x == end));
    }
};

// One row of a penalty table: the points it gives to a deviation whose gauge
// norm, top speed, value, length and curve radius all lie in its bands.
struct VPenaltyRow {
    int32_t Points = 0;
    VInt32Interval Norm;  // gauge norm, mm; [0, 0] where the users pass 0
    VInt32Interval Speed;  // top speed, km/h
    VInterval Value;  // mm; for gauge deviations the measured gauge itself
    VInterval Length;  // m
    VInterval Radius;  // m

    VPenaltyRow() = default;
    // Norm [0, 0].
    VPenaltyRow(int32_t points, const VInt32Interval& speed, const VInterval& value, const VInterval& length,
                const VInterval& radius);
    // Norm [norm, norm].
    VPenaltyRow(int32_t points, int32_t norm, const VInt32Interval& speed, const VInterval& value,
                const VInterval& length, const VInterval& radius);
};

// The value bands of the rows, closed below and open above: one whole
// millimetre [v, v + 1), a run of them [min(a, b), max(a, b) + 1), and the
// open top of a group [v, DBL_MAX).
VInterval MakeBand(double v);
VInterval MakeBand(double a, double b);
VInterval MakeBandFrom(double v);

// The rows of one table in the order they were given; the first row that
// holds a deviation gives its points. Never changed once built.
class VPenaltyTable {
public:
    VPenaltyTable() = default;
    explicit VPenaltyTable(std::vector<VPenaltyRow> rows) : rows_(std::move(rows)) {}

    // The points of the first row whose bands hold every argument, 0 when
    // none does. A speed that is not set (-1) lies below every band, a value
    // that is not a number in none. No lock, no allocation.
    int32_t FindPenalty(int32_t norm, int32_t speed, double value, double length, double radius) const;

    const std::vector<VPenaltyRow>& GetRows() const { return rows_; }

private:
    std::vector<VPenaltyRow> rows_;
};

// The points of a cross-level deviation raised by its length: kept up to
// 30 m, then by steps at 40, 50, 60, 80 and 100 m. 0 for points that the
// level table never gives, and for 0 points.
int32_t AdjustLevelPenaltyByLength(double length, int32_t points);
// The points of a gauge deviation raised by its length: kept up to 4 m, then
// one step every 4 m up to 40 m and one beyond. 0 for points that the gauge
// tables never give, and for 0 points.
int32_t AdjustGaugePenaltyByLength(double length, int32_t points);
