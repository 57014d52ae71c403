#include "calclib/norms/normsearch.h"

#include <cmath>
#include <limits>


constinit const VInterval EmptyNormInterval{0.0, 0.0, false, false};

// IsNearlyEqual(v, x) asks prev(v) <= x <= next(v); as prev and next are
// inverse and keep the order of doubles, that is prev(x) <= v <= next(x).
VNearlyEqualTo::VNearlyEqualTo(double x)
    : low_(std::nextafter(x, -std::numeric_limits<double>::infinity())),
      high_(std::nextafter(x, std::numeric_limits<double>::infinity()))
{
}
