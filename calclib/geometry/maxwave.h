#pragma once

// The largest wave of a stored parameter around one of its frames: the
// points within half a base of the frame's coordinate go through an extremum
// finder (the extremum threshold as its neighbourhood, half the base as its
// window) and a wave finder (the wave threshold as its maximum length, no
// minimum amplitude, the extremes between a pair checked), each finished at
// the end of the range. The joint assessment searches its waves with it too.

#include <cstdint>

#include "calclib/geometry/wave.h"

class VParameter;
class VAbsCoordData;

// The wave of greatest amplitude, the earliest of equal ones; null when no
// wave came out, or when the frame lies outside the parameter or its
// coordinates.
VWavePtr FindMaxWave(const VParameter& parameter, uint64_t i, double base, const VAbsCoordData& coordinates,
                     double extremumThreshold, double waveThreshold);
