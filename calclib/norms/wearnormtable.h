#pragma once

// The side-wear limit (mm) of "ЦДИ-436/р" above which the wear of a rail is
// of degree 4, by greatest speed and curve radius (m): up to 350 m or above.

#include <array>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

struct VWearNormRecord {
    double Limit = 0;  // DBL_MAX where no limit applies
    VInterval Radius;
    VSpeedInterval FreightSpeeds;  // stored, never consulted
    VSpeedInterval Speeds;
};

extern const std::array<VWearNormRecord, 12> WearNormTable436;

// The Limit of the first row, walking from the last, whose Speeds hold the
// greatest speed and whose Radius holds the radius (NaN never); DBL_MAX when
// none. Asks no instruction: the callers call it under "ЦДИ-436/р" only.
double GetWearNorm436(const VSpeeds& speeds, double radius);
