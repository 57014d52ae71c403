#pragma once

// Errors: a base answers for every speed and throws nothing.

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

// The window of the rate of change of unbalanced acceleration: 40 m above
// 140 km/h, 30 m above 60 km/h, else 20 m. Along a recorded ride a fixed
// window of 35 m is used.
class PSI_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetValue(const VSpeed& speed) const override;
    double GetFixedValue() const { return 35.0; }
};

// The base of the cross-level slope: 40 m above 140 km/h; else 20 m when the
// speed number is below 60 (also a speed that is not set), else 30 m. Runs of
// samples use the fixed 30 m.
class LEVEL_OTVOD_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetValue(const VSpeed& speed) const override;
    double GetFixedValue() const { return 30.0; }
};

// The base of plan irregularities, by speed band (ends included): 70 m at
// 121-140, 100 m at 141-160, 120 m at 161-200, 150 m at 201-250 km/h, else
// (and for a speed that is not set) 60 m.
class JAGGY_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetValue(const VSpeed& speed) const override;
};

// The base of the slope of plan irregularities: 30 m at 141-160, 40 m at
// 161-200, 50 m at 201-250 km/h, else 30 m.
class JAGGY_OTVOD_BASE : public SPEED_DEPENDED_BASE {
public:
    double GetValue(const VSpeed& speed) const override;
};
