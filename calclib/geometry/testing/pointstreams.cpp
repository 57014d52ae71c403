/*
 * Builds point series for the point-stream tests: a sine wave sampled at a fixed step, and
 * coordinates paired with values.
 */
#include "calclib/geometry/testing/pointstreams.h"

#include <cmath>
#include <numbers>

namespace testing_support {

std::vector<VPoint> SinePoints(double from, double to, double step, double amplitude, double wavelength)
{
    std::vector<VPoint> points;
    for (std::size_t i = 0;; ++i) {
        // x comes from the index, not from a running sum, so rounding does not pile up; the open
        // loop ends at the first x past to.
        const double x = from + step * static_cast<double>(i);
        if (x > to)
            break;
        points.emplace_back(x, amplitude * std::sin(2 * std::numbers::pi * x / wavelength));
    }
    return points;
}

std::vector<VPoint> MakePoints(const std::vector<double>& coords, const std::vector<double>& values)
{
    std::vector<VPoint> points;
    // Stops at the shorter list, so extra entries in the longer one are dropped.
    for (std::size_t i = 0; i < coords.size() && i < values.size(); ++i)
        points.emplace_back(coords[i], values[i]);
    return points;
}

}  // namespace testing_support
