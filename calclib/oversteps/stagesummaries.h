#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "baselib/statistics.h"

// The summaries some stages of the chain write to the program log when they
// are destroyed at the end of a ride. None throws: a destructor calls them.

// The coordinate steps a correction-verification stage collected: a step is
// the difference between a frame's coordinate and that of the frame before.
struct VCoordStepStats {
    double maxStep = std::numeric_limits<double>::lowest();
    double minStep = std::numeric_limits<double>::max();
    uint64_t count = 0;
    double sum = 0;
    VCorrelation correlation;

    void AddStep(double step);
};

// Five records at level debug, always: "Оценка качества привязки
// координат.", the correlation coefficient, the largest, the smallest and
// the mean step ("%f"; the mean of no step is not a number).
void WriteVerificationSummary(const VCoordStepStats& stats) noexcept;

// At level warn, only when frames were seen: "Ошибки отметок времени
// ПЭВМ-1: N%" when the measuring computer's stamps had errors, "Ошибки
// отметок времени GPS: N%" when the GNSS stamps had; N = errors × 100 /
// frames, truncated.
void WriteTimeStampSummary(uint64_t frames, uint64_t computerErrors, uint64_t gnssErrors) noexcept;

// At level debug: "Фазировка стыков:", then per channel in order the count,
// the mean and the square root of (variance / count), the last two with two
// decimals and 0 for an empty channel.
void WriteJointPhasingSummary(const std::array<VRunningStats, 12>& channels) noexcept;

// The writer of the three workbooks of a ride's report stage.
class VOverstepWorkbookWriter {
public:
    virtual ~VOverstepWorkbookWriter() = default;
    // "%s_oversteps.xlsx", "%s_control.xlsx", "%s_km.xlsx".
    virtual void WriteOverstepsWorkbook() = 0;
    virtual void WriteControlWorkbook() = 0;
    virtual void WriteKmWorkbook() = 0;
};

// Writes the deviations, the control-area and the kilometre workbook in that
// order. A workbook that fails is logged at level error and the next one is
// still written.
void WriteRideWorkbooks(VOverstepWorkbookWriter& writer) noexcept;
