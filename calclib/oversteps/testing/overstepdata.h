#pragma once

#include "calclib/oversteps/overstep.h"

namespace testing_support {

// The members of a deviation over [begin, end] with its own point in the
// middle; everything else as a fresh record has it.
inline VOverstepData OverstepSpan(double begin, double end)
{
    VOverstepData data;
    data.begin = begin;
    data.end = end;
    data.coord = (begin + end) / 2;
    return data;
}

}  // namespace testing_support
