#pragma once

// The gauge-ramp norms: per band of the greatest speed, the band of ramp
// values that are deviations ([limit, DBL_MAX]). OtvodWidthNormTable under
// every instruction but "ЦП-617", OtvodWidthNormTableCP617 under "ЦП-617";
// neither has a band for 0 km/h or above 250 km/h.

#include <array>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

class VDetectOptions;

struct VOtvodWidthNormRecord {
    VInterval OtvodWidth;
    VSpeedInterval Speeds;
};

extern const std::array<VOtvodWidthNormRecord, 7> OtvodWidthNormTable;
extern const std::array<VOtvodWidthNormRecord, 6> OtvodWidthNormTableCP617;

// The OtvodWidth band of the first row of the instruction's table whose
// Speeds hold the greatest speed; EmptyNormInterval when none.
const VInterval& FindOtvodWidthNorm(const VDetectOptions& options, const VSpeeds& speeds);
// The same under the instruction the caller resolved once (cp617: "ЦП-617").
const VInterval& FindOtvodWidthNorm(bool cp617, const VSpeeds& speeds);
