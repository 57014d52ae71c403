#pragma once

#include <cstdint>

#include "baselib/interval.h"

// Band tests of the detectors.

// A band of 16-bit values whose ends are each included or not.
struct VUShortInterval {
    uint16_t lower = 0;
    bool lowerIncluded = false;
    uint16_t upper = 0;
    bool upperIncluded = false;

    bool Contains(uint16_t v) const
    {
        return ((lowerIncluded && v == lower) || lower < v) && ((upperIncluded && v == upper) || v < upper);
    }
};

// Remembers whether the last value lay in a band: state 0 before the first
// value, 1 inside, 2 outside. A value that is no number lies outside.
class VIntervalTracker {
public:
    VIntervalTracker() = default;
    explicit VIntervalTracker(const VInterval& interval) : interval_(interval) {}

    // Takes the value; true when it lies inside.
    bool Update(double x)
    {
        state_ = interval_.Contains(x) ? 1 : 2;
        return state_ == 1;
    }
    int32_t GetState() const { return state_; }
    const VInterval& GetInterval() const { return interval_; }

private:
    VInterval interval_;
    int32_t state_ = 0;
};
