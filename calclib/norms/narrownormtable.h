#pragma once

// The degree norms of gauge narrowing (the gauge norm minus the measured
// gauge, mm) by gauge norm and speeds: NarrowNormTable under every
// instruction but "ЦП-617", NarrowNormTableCP617 under "ЦП-617". Rows are
// grouped by gauge norm, within one gauge norm by speed band from the highest
// down, so the tables are scanned from the top and the order of the groups
// decides between groups of one gauge norm.
//
// Kept as the data gives them: group 1's degree-1 band (3, 3] holds nothing;
// group 8's degree-2 band (10, 15] overlaps its degree 3 (14, 15]; groups 12
// and 13, and 17 and 18, share the freight band [81, 90], the first wins.

#include <array>
#include <cstdint>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

class VDetectOptions;

struct VNarrowNormRecord {
    VInterval Narrow;
    double NormWidth = 0;
    VSpeedInterval FreightSpeeds;
    VSpeedInterval Speeds;
    int64_t Degree = 0;
};

extern const std::array<VNarrowNormRecord, 84> NarrowNormTable;
extern const std::array<VNarrowNormRecord, 39> NarrowNormTableCP617;

// The Narrow band of the first row, from the top of the instruction's table,
// of the degree, whose Speeds hold the greatest speed or FreightSpeeds the
// freight speed, and whose NormWidth is nearly equal (IsNearlyEqual) to
// normWidth; EmptyNormInterval when none.
const VInterval& FindNarrowNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds,
                                double normWidth);
// The same under the instruction the caller resolved once (cp617: "ЦП-617").
const VInterval& FindNarrowNorm(bool cp617, int64_t degree, const VSpeeds& speeds, double normWidth);
