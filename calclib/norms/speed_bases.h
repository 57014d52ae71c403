#pragma once

#include "baselib/speeds.h"

// Lengths of the bases, in metres, over which speed-dependent quantities are
// measured. The objects hold nothing: callers make one on the stack, ask it
// and drop it.
class SPEED_DEPENDED_BASE {
public:
    virtual ~SPEED_DEPENDED_BASE() = default;
    virtual double GetValue(const VSpeed& speed) const = 0;
};

// The averaging base of unbalanced acceleration: 70 m above 140 km/h, 50 m
// above 60 km/h, else 30 m (also for a speed that is not set).
class ANP_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetValue(const VSpeed& speed) const override;
};
