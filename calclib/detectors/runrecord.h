#pragma once

// The fields a deviation record takes from a run of points (VExcess): begin
// and end at its first and last point with their counters and positions,
// the own counter, PPR codes, position and time of its middle point, the
// largest and smallest value as the two measured values. The coordinate is
// the family's choice and stays unset.

#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep.h"

void FillFromRun(VOverstepData& data, const VExcess& run);

struct VCoordCorrectionAccess;
// Under the correction's lock: when it has bindings, begin and end replaced
// by their corrected values, true; else nothing changes, false (also when
// the ride has no correction).
bool CorrectEnds(VOverstepData& data, const VCoordCorrectionAccess& access);

// Whether x can stand as a coordinate of a frame the detectors take.
bool IsUsablePointCoord(double x);

// The point with its corrupt flag set when its value is no finite number, so
// that a run holding it makes no record.
inline VPoint MarkNonFinite(VPoint point)
{
    if (!(point.value == point.value) || point.value - point.value != 0)
        point.corrupt = true;
    return point;
}
