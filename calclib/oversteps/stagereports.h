#pragma once

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "baselib/point.h"

class VBasicOverstep;

// The records a stage of the ride's chain leaves in the program log when it
// is destroyed while it still holds items: the only trace of what never
// reached the consumer behind it. Every record is at level error; writing
// one never throws, so the destructors call these freely. The stage's class
// name inside a text is a fixed literal, never taken from type information,
// and several classes write a name other than their own.

// What a stage's destructor tests before it reports.
enum class VStageCheck {
    Output,          // its output queue
    OutputOrInput,   // its output queue or its input buffer of held frames
    InnerOutput,     // the output of the last stage of its inner sub-chain, when built
    Silent,          // nothing: it only releases its members
    Special,         // a form of its own (below)
};

struct VStageReportRow {
    const wchar_t* stageClass;
    VStageCheck check;
    // The record's text; null for a silent stage and the special forms.
    const wchar_t* text;
};

// Every stage class of the chain with its check and its text, in one table.
std::span<const VStageReportRow> GetStageReportTable();
// The row of a stage class; null for a class the table does not know.
const VStageReportRow* FindStageReportRow(std::wstring_view stageClass);

// One record with the text of the stage class's row when held is true and
// the row has a text. A class without a row writes the standard text of its
// own name.
void ReportStageUnprocessed(std::wstring_view stageClass, bool held) noexcept;

// The worst-deviation selector: "VWorstOverstepSelector: input buffer is not
// empty" when its input buffer holds deviations, then "...: output buffer is
// not empty" when its output queue does.
void ReportSelectorBuffers(bool inputHeld, bool outputHeld) noexcept;

// A switch mark held by the side-track detector: its kind (0 "o_left", 1
// "x_left", 2 "o_right", 3 "x_right", any other "unknown") and the point of
// the frame where it was seen.
using VHeldSwitchMark = std::pair<int, VPoint>;
// The kind's text.
std::wstring GetSwitchMarkKindText(int kind);
// One record per held mark, in order: the kind text, ", ", the coordinate and
// ", " and the value, each with two decimals; then "VSwitchDetector:
// Необработанные данные..." when the output queue holds frames.
void ReportHeldSwitchMarks(const std::deque<VHeldSwitchMark>& marks, bool outputHeld) noexcept;

// The kilometre stage: one record "Не обработано отступление: " with the
// one-line description per deviation not placed in a kilometre.
void ReportUnplacedOversteps(const std::deque<std::shared_ptr<VBasicOverstep>>& oversteps) noexcept;

// The express detector: "VMVExpressDetector: Необработанные данные..." and
// its embedded aggregator's own "VOverstepAggregator: Необработанные
// данные..." when the aggregator's output holds deviations.
void ReportExpressDetector(bool aggregatorHeld) noexcept;
