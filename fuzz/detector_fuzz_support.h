#pragma once

// What the detector fuzz targets share: a byte read as a measured value
// (half-millimetre steps, with NaN and both infinities among the byte
// values) and the check that a released record holds finite numbers.

#include <cmath>
#include <cstdint>
#include <limits>

#include "calclib/oversteps/overstep.h"
#include "fuzz_support.h"

namespace fuzz_support {

inline float ByteValue(uint8_t byte)
{
    const auto v = static_cast<int8_t>(byte);
    if (v == -128)
        return std::numeric_limits<float>::quiet_NaN();
    if (v == 127)
        return std::numeric_limits<float>::infinity();
    if (v == -127)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v) / 2;
}

inline void RequireFiniteRecord(const VOverstepPtr& o)
{
    const VOverstepData& d = o->GetData();
    Require(std::isfinite(d.value) && std::isfinite(d.length), "value and length finite");
    Require(std::isfinite(d.begin) && std::isfinite(d.end) && std::isfinite(d.coord), "coordinates finite");
}

}  // namespace fuzz_support
