#pragma once

// The car-body accelerations of a recorded ride for the comfort assessment:
// the bogie tilt, the modulus of the summary (vertical and horizontal) and
// of the full body acceleration, the comfort indicator of discrete events,
// and the two deviation lists found on them. The data set computes each of
// them on the first request of its code; its inputs are loaded first.
//
// Errors: a Compute returns false with "Необходимый параметр не загружен"
// when an input is not loaded, and with the error text of the element-wise
// combination when the inputs and the ride differ in length; nothing throws
// out of them. The lists always succeed.
// Threads: the data set's thread only.

#include <cstdint>

#include "calclib/geometry/overstepcondition.h"
#include "calclib/geometry/plan.h"
#include "calclib/oversteps/overstep.h"

class VAprinfo;
class VDataSet;
class VExcess;

// TILT: asin(LEVEL / WIDTH) in radians, single precision. A point whose level
// reaches the gauge in size, or whose gauge is 0, has no tilt: 0, corrupt.
class VTilt : public VDerivedParameter {
public:
    bool Compute(VDataSet& ds);
};

// USK_SUMMARY: sqrt(vert² + hor²), corrupt where an input is.
class VSummaryAcceleration : public VDerivedParameter {
public:
    bool Compute(VDataSet& ds);
};

// USK_INTEGRAL: sqrt((hor² + lin²) + vert²), corrupt where an input is.
class VIntegralAcceleration : public VDerivedParameter {
public:
    bool Compute(VDataSet& ds);
};

// COMFORT_INDICATOR_DISCRETE: over the 2 s the car covers at the point's
// speed, centred on the point, max(0, 0.0846 · range + 0.1305 · |mean|) · 100
// of USK_INTEGRAL. A standing car gives 0.
class VComfortIndicatorDiscrete : public VDerivedParameter {
public:
    bool Compute(VDataSet& ds);
};

// The degree bands of the summary acceleration: 2 for (1.1, 2.3], 3 for
// (2.3, 3], 4 above 3, any other degree up to 1.1. The extent is not looked at.
class VSummaryAccelerationCondition : public VOverstepCondition {
public:
    explicit VSummaryAccelerationCondition(int32_t degree) : degree_(degree) {}
    bool Check(double value, double extent) const override;

private:
    int32_t degree_;
};

// The records of the two lists from a run: ends, middle coordinate, the
// counters, frame code and positions of the middle, first and last point,
// extremes, value = the larger magnitude (two decimals for the summary
// acceleration, whole units for the comfort indicator), length rounded (at
// least 1 m), both speed sets at the rounded coordinate; the summary
// acceleration's degree from its value, type 20002 (20001 for comfort).
VOverstepData MakeSummaryAccelerationData(const VExcess& run, const VAprinfo& aprinfo);
VOverstepData MakeComfortIndicatorData(const VExcess& run, const VAprinfo& aprinfo);

// SUMMARY_ACCELERATION_OVERSTEPS: runs of degree 2, 3 and 4 longer than 1 m.
// Computed once; always true.
class VSummaryAccelerationOverstepList {
public:
    static bool Load(VDataSet& ds);
};

// COMFORT_INDICATOR_DISCRETE_OVERSTEPS: runs of the indicator, rounded to
// whole units, above 10. Computed once; always true.
class VComfortIndicatorOverstepList {
public:
    static bool Load(VDataSet& ds);
};
