#pragma once

// The ranges of the way-coordinate dialog (waycoordinatedialog.h): the
// kilometres a ride covers and the metres of a kilometre as the ride's
// a-priori data gives it, or 0 to 10000 for both without a ride. Plain
// code: the dialog sets what these give.

#include <cstdint>

class VAprinfo;
class VDataSet;

// A spin control's range, min never above max.
struct VSpinRange {
    int min = 0;
    int max = 0;
    bool operator==(const VSpinRange&) const = default;
};

inline constexpr VSpinRange kFreeWayCoordinateRange{0, 10000};

// From two bounds in any order, each cut to an integer toward zero.
VSpinRange MakeSpinRange(double a, double b);

// The a-priori data the ride converts its coordinates by: its working data
// when loaded, else the data stored in its file; null when it has neither.
const VAprinfo* GetRideAprinfo(VDataSet& ride);

struct VWayCoordinateRanges {
    VSpinRange km = kFreeWayCoordinateRange;
    VSpinRange metre = kFreeWayCoordinateRange;
};

// The kilometres from the ride's first to its last point, and the metres
// of the first of them.
VWayCoordinateRanges GetRideCoordinateRanges(VDataSet& ride);
// The metres of a kilometre: from its start metre to the start metre plus
// its length (a kilometre outside the list, or of a ride without a-priori
// data, is one of 1000 m).
VSpinRange GetKmMetreRange(VDataSet& ride, int32_t km);
