#pragma once

// Plan irregularities of high-speed lines: the short-wave unevenness of the
// track in plan (from the offsets of the measured plan from the ideal plan)
// and the horizontal acceleration it causes at the permitted speed. Both are
// derived on demand from the ride's data set.

#include <string>

#include "calclib/geometry/plan.h"

class VDataSetAccess;

// Plan irregularities, mm: the plan offset less its mean over the speed's
// base. Points whose base touches a curve (unless irregularities on curves
// are asked for), a side track or an incomplete curve are 0 and corrupt.
class VJaggyPlan : public VDerivedParameter {
public:
    // False, without a status text, while PLAN_OFFSET or the coordinates are
    // not loaded.
    bool Load(VDataSetAccess& dataSet);
    std::wstring GetDescription() const override { return description_; }

private:
    std::wstring description_;
};

// Horizontal acceleration from the plan irregularities, m/s²: the second
// difference of the irregularities times the square of the permitted speed.
// 0 and corrupt where an irregularity point near by is corrupt.
class VAccelerationHorizontal : public VDerivedParameter {
public:
    // False, without a status text, while JAGGY_PLAN or the coordinates are
    // not loaded.
    bool Load(VDataSetAccess& dataSet);
};

// The speed-dependent quantities of the plan irregularities at x, m: the
// mean of the JAGGY_BASE lengths for the largest permitted speed at x - 10,
// x - 9, ..., x + 10.
class VAprinfo;
double GetJaggyPlanBase(const VAprinfo& aprinfo, double x);
