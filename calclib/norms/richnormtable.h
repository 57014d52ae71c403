#pragma once

// The degree norms of alignment (mm) by speeds and the length of the
// irregularity (m): RichNormTable under every instruction but "ЦП-617" (no
// freight band, lengths up to 60 m), RichNormTableCP617 under "ЦП-617" (no
// degree 1, lengths up to 40 m). Rows are sorted by Speeds.Lower, descending.

#include <array>
#include <cstdint>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

class VDetectOptions;

struct VRichNormRecord {
    VInterval Rich;
    VInterval Length;
    VSpeedInterval FreightSpeeds;
    VSpeedInterval Speeds;
    int64_t Degree = 0;
};

extern const std::array<VRichNormRecord, 72> RichNormTable;
extern const std::array<VRichNormRecord, 30> RichNormTableCP617;

// The Rich band found by the common search in the instruction's table (the
// freight band tested in the "ЦП-617" table only), of the first row whose
// Length holds the length; EmptyNormInterval when none.
const VInterval& FindRichNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds, double length);
