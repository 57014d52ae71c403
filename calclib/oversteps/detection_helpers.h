#pragma once

#include <cstdint>
#include <deque>

#include "baselib/interval.h"
#include "baselib/point.h"
#include "calclib/oversteps/overstep.h"

// Small decisions that the detectors delegate to the deviation model.

// The kind codes that the pit, alignment and distortion constructors and the
// level core single out: 1, 3, 4, 5, 6, 7, 9, 10, 11, 12.
bool IsKindInRestrictionSet(int code);

// A control buffer holds enough valid points: more than 10 without the
// corrupt flag.
bool HasEnoughValidPoints(const std::deque<VPoint>& points);

// The place of the deviations a worst-deviation selector holds: from the
// smaller to the larger rounded coordinate of the first and the last, both
// ends closed; all zero with open ends when it holds none.
VInterval GetOverstepCoordRange(const std::deque<VOverstepPtr>& oversteps);
