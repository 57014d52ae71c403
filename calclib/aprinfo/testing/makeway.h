#pragma once

#include "calclib/aprinfo/aprinfo.h"

namespace testing_support {

// A way of `count` kilometres with nothing else on it: |length| metres each,
// numbered from firstKm, the first starting at the absolute coordinate base,
// pickets built. A negative length runs the kilometres against the
// coordinate: their numbers fall (firstKm, firstKm - 1, ...) and each carries
// the negative length, as a load of such a way gives them.
VAprinfo MakeWay(int firstKm, int count, double base = 0.0, float length = 1000.0f);

}  // namespace testing_support
