#pragma once

// The degree norms of gauge widening (the measured gauge minus the gauge
// norm, mm) by speeds, gauge norm and curve radius (m): WidenNormTable under
// every instruction but "ЦП-617", WidenNormTableCP617 under "ЦП-617" (no
// degree 1, nothing above 140 km/h). Rows are sorted by Speeds.Lower,
// descending. A radius of exactly 3000 m takes its degree from the
// [3000, DBL_MAX] rows. Every band lies above 0 mm (checked where the tables
// are built): a gauge within its norm is no widening of any degree.

#include <array>
#include <cstdint>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

class VDetectOptions;

struct VWidenNormRecord {
    VInterval Widen;
    VInterval Radius;
    double NormWidth = 0;
    VSpeedInterval FreightSpeeds;
    VSpeedInterval Speeds;
    int64_t Degree = 0;
};

extern const std::array<VWidenNormRecord, 101> WidenNormTable;
extern const std::array<VWidenNormRecord, 54> WidenNormTableCP617;

// The Widen band found by the common search in the instruction's table, of
// the first row whose NormWidth is nearly equal (IsNearlyEqual) to normWidth
// and whose Radius holds the radius (NaN never); EmptyNormInterval when none.
const VInterval& FindWidenNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds,
                               double normWidth, double radius);
// The same under the instruction the caller resolved once (cp617: "ЦП-617").
const VInterval& FindWidenNorm(bool cp617, int64_t degree, const VSpeeds& speeds, double normWidth, double radius);
