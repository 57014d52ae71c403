#include "calclib/norms/normsearch.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

constinit const VInterval EmptyNormInterval{0.0, 0.0, false, false};

namespace {

// The double next to x towards +infinity (up) or -infinity, as std::nextafter
// gives it, by one step of the representation: the gauge look-ups take these
// at every frame, where the two library calls cost more than the search.
// Beyond zero the representations of doubles of one sign run in their
// order, the magnitude growing with the bits.
double Neighbour(double x, bool up)
{
    if (std::isnan(x))
        return x;
    if (x == 0) {
        const double tiny = std::numeric_limits<double>::denorm_min();
        return up ? tiny : -tiny;
    }
    const bool away = (x > 0) == up;
    if (away && std::isinf(x))
        return x;
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return std::bit_cast<double>(away ? bits + 1 : bits - 1);
}

}  // namespace

// IsNearlyEqual(v, x) asks prev(v) <= x <= next(v); as prev and next are
// inverse and keep the order of doubles, that is prev(x) <= v <= next(x).
VNearlyEqualTo::VNearlyEqualTo(double x) : low_(Neighbour(x, false)), high_(Neighbour(x, true)) {}
