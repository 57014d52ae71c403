#pragma once

// The limits of unbalanced acceleration (m/s²) per train category and curve
// radius (m), and the limit of its rate of change (m/s³). One table for every
// instruction. For category 6 on a curve above 400 m the limits come from the
// option LST_ANP_NORMA of the decoding modes instead (so row 10 of the table
// is never reached).

#include <array>

#include "baselib/interval.h"
#include "baselib/speeds.h"

class VDetectOptions;

struct VAnpNormRecord {
    double Psi = 0;  // read by no look-up: GetPsiNorm gives the same by rule
    double CloseToUnsafe = 0;
    double Horizontal = 0;
    double Average = 0;
    VInterval Radius;
    VTrainCategory Category = 0;
};

extern const std::array<VAnpNormRecord, 17> AnpNormTable;

// The column of the first row of the category whose Radius holds the radius
// (NaN none); 0.7, 0.65 and 0.9 when no row does. Category 6 above 400 m:
// v, v − 0.03 and v + 0.2 of the option's value v, read on every call (the
// option set's errors pass through).
double GetAnpAverageNorm(const VDetectOptions& options, VTrainCategory category, double radius);
double GetAnpCloseToUnsafeNorm(const VDetectOptions& options, VTrainCategory category, double radius);
double GetAnpHorizontalNorm(const VDetectOptions& options, VTrainCategory category, double radius);

// 0.9 for category 8, 0.6 for any other.
double GetPsiNorm(VTrainCategory category);
