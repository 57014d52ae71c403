#include "grlib/scaleset.h"

#include <algorithm>
#include <cmath>

VScaleSet::VScaleSet()
{
    // Five runs of addition; each sum is inserted as computed.
    const struct {
        double start, step, limit;
        bool limitIncluded;
    } runs[] = {
        {0.01, 0.01, 0.1, false}, {0.1, 0.1, 1.0, false}, {2, 1, 10, false},
        {15, 5, 100, false},      {150, 50, 1000, true},
    };
    for (const auto& run : runs)
        for (double v = run.start; run.limitIncluded ? v <= run.limit : v < run.limit; v += run.step)
            Select(v);
    current_ = 0;
}

void VScaleSet::Select(double value)
{
    // A scale that is not a number (a damaged description) would break the
    // order of the list for good; it is not taken.
    if (std::isnan(value))
        return;
    auto it = std::lower_bound(values_.begin(), values_.end(), value);
    if (it == values_.end() || *it != value)
        it = values_.insert(it, value);
    current_ = static_cast<size_t>(it - values_.begin());
}
