/*
 * Keeps one static table that maps each stage class name to what its destructor checks and the
 * error text it writes, and offers the calls those destructors make to log the items they still
 * hold. A destructor passes its class name and whether it holds anything; ReportStageUnprocessed
 * finds the row by exact name and writes that row's text. The stages with a form of their own call
 * the dedicated reporters further down instead. The records written here go through WriteError or
 * a local catch, so a logging failure stays inside these functions.
 */
#include "calclib/oversteps/stagereports.h"

#include <algorithm>
#include <array>

#include "baselib/log.h"
#include "baselib/processing.h"
#include "calclib/oversteps/overstep.h"

namespace {

using enum VStageCheck;

#define MV_WIDE2(s) L##s
#define MV_WIDE(s) MV_WIDE2(s)
// Builds a row whose class name and text both come from the one stringized argument, so the two
// cannot drift apart. MV_STANDARD(VCheckPit) gives L"VCheckPit" with check Output, and a text of
// L"VCheckPit" followed by the shared suffix, joined by adjacent-literal concatenation.
#define MV_STANDARD(NAME) {MV_WIDE(#NAME), Output, MV_WIDE(#NAME) L": Необработанные данные..."}

// Searched by a linear scan on the exact class spelling, so the first row with a given name wins
// and a template name must match character for character, spaces included. Rows with a null text
// (Special and Silent) make ReportStageUnprocessed write nothing. Several rows carry a text that
// names a different class, and that text is what appears in the log.
constexpr VStageReportRow kStageReports[] = {
    // Their own name, their output queue.
    MV_STANDARD(VCantingOverstepDetector),
    MV_STANDARD(VCheckDistortion),
    MV_STANDARD(VCheckPit),
    MV_STANDARD(VCheckRich),
    MV_STANDARD(VControlSectionDetector),
    MV_STANDARD(VCoordCorrector),
    MV_STANDARD(VCorrectionVerificator),
    MV_STANDARD(VCurveDetector),
    MV_STANDARD(VD3OverstepDetector),
    MV_STANDARD(VDistortionGroupDetector),
    MV_STANDARD(VDistortionOverstepDetector),
    MV_STANDARD(VGPSTimeInterpolation),
    MV_STANDARD(VInvalidCoordFilter),
    MV_STANDARD(VJointValidator),
    MV_STANDARD(VK100OverstepDetector),
    MV_STANDARD(VK60OverstepDetector),
    MV_STANDARD(VLevel150OverstepDetector),
    MV_STANDARD(VLevel75OverstepDetector),
    MV_STANDARD(VLevelOnStraightOverstepDetector),
    MV_STANDARD(VLevelOverstepDetector),
    MV_STANDARD(VMarkerDetector),
    MV_STANDARD(VNPKOverstepDetector),
    MV_STANDARD(VNarrowExpressDetector),
    MV_STANDARD(VNarrowOverstepDetector),
    MV_STANDARD(VNarrowOverstepDetector436),
    MV_STANDARD(VOtvodWidthOverstepDetector),
    MV_STANDARD(VOtvodWidthOverstepDetector436),
    MV_STANDARD(VOverstepAggregator),
    MV_STANDARD(VPassportLevelOverstepDetector),
    MV_STANDARD(VPitGroupDetector),
    MV_STANDARD(VPitOverstepDetector),
    MV_STANDARD(VProfileCalculator),
    MV_STANDARD(VProfileOverstepDetector),
    MV_STANDARD(VReverseLevelOverstepDetector),
    MV_STANDARD(VRichOverstepDetector),
    MV_STANDARD(VSummaryCantingOverstepDetector),
    MV_STANDARD(VSummaryNPKOverstepDetector),
    MV_STANDARD(VSwitchDetector),
    MV_STANDARD(VTransitionWidthOverstepDetector),
    MV_STANDARD(VTrashFilter),
    MV_STANDARD(VW10OverstepDetector),
    MV_STANDARD(VWearExpressDetector),
    MV_STANDARD(VWearOverstepDetector),
    MV_STANDARD(VWheelDiameterDetector),
    MV_STANDARD(VWidenExpressDetector),
    MV_STANDARD(VWidenOverstepDetector),
    MV_STANDARD(VWidenOverstepDetector436),
    MV_STANDARD(VWidthZeroDetector),
    MV_STANDARD(VZazorExpressDetector),
    MV_STANDARD(VZazorOverstepDetector),
    MV_STANDARD(VZazorValidator),
    MV_STANDARD(VZeroLineCreator),
    MV_STANDARD(VZeroZazorOverstepDetector),

    // Their own name, the output queue or the input buffer of held frames.
    {L"VJointCalculator", OutputOrInput, L"VJointCalculator: Необработанные данные..."},
    {L"VButtstrapCalculatorLeft", OutputOrInput, L"VButtstrapCalculatorLeft: Необработанные данные..."},
    {L"VButtstrapCalculatorRight", OutputOrInput, L"VButtstrapCalculatorRight: Необработанные данные..."},
    {L"VRailCalculatorLeft", OutputOrInput, L"VRailCalculatorLeft: Необработанные данные..."},
    {L"VRailCalculatorRight", OutputOrInput, L"VRailCalculatorRight: Необработанные данные..."},
    {L"VZazorCalculatorLeft", OutputOrInput, L"VZazorCalculatorLeft: Необработанные данные..."},
    {L"VZazorCalculatorRight", OutputOrInput, L"VZazorCalculatorRight: Необработанные данные..."},

    // Their own name, the output of their inner sub-chain when it was built.
    {L"VExtraOverstepDetector", InnerOutput, L"VExtraOverstepDetector: Необработанные данные..."},
    {L"VGeometryOverstepDetector", InnerOutput, L"VGeometryOverstepDetector: Необработанные данные..."},
    {L"VServiceOverstepDetector", InnerOutput, L"VServiceOverstepDetector: Необработанные данные..."},

    // A name other than their own.
    {L"VOverstepArrangerImpl<std::less<boost::shared_ptr<VBasicOverstep>>>", Output,
     L"VOverstepArrangerImpl: Необработанные данные..."},
    {L"VOverstepArrangerImpl<std::greater<boost::shared_ptr<VBasicOverstep>>>", Output,
     L"VOverstepArrangerImpl: Необработанные данные..."},
    {L"VOverstepCombinationDetector<VRichAndDistortionCombination, VRichAndDistortionCondition>", Output,
     L"VOverstepCombinationDetector: Необработанные данные..."},
    {L"VOverstepCombinationDetector<VRichAndPitCombination, VRichAndPitCondition>", Output,
     L"VOverstepCombinationDetector: Необработанные данные..."},
    {L"VOverstepGroupDetector<V8PitGroupOverstep, V8PitGroupCondition>", Output,
     L"VGroupDetector: Необработанные данные..."},
    {L"VOverstepGroupDetector<VDistortionGroupOverstep, VDistortionGroupCondition>", Output,
     L"VGroupDetector: Необработанные данные..."},
    {L"VOverstepGroupDetector<VPitGroupOverstep, VPitGroupCondition>", Output,
     L"VGroupDetector: Необработанные данные..."},
    {L"VOverstepGroupDetector<VRichGroupOverstep, VRichGroupCondition>", Output,
     L"VGroupDetector: Необработанные данные..."},
    {L"VOverstepGroupDetector<VRichOrDistortionGroupOverstep, VRichOrDistortionGroupCondition>", Output,
     L"VGroupDetector: Необработанные данные..."},
    {L"VPkCorruptDetector<VLevelExtractor, 3>", Output, L"VPkCorruptDetector: Необработанные данные..."},
    {L"VPkCorruptDetector<VPitExtractor, 3>", Output, L"VPkCorruptDetector: Необработанные данные..."},
    {L"VPkCorruptDetector<VRichExtractor, 3>", Output, L"VPkCorruptDetector: Необработанные данные..."},
    {L"VPkCorruptDetector<VWidthExtractor, 3>", Output, L"VPkCorruptDetector: Необработанные данные..."},
    {L"VAnpOverstepDetectorOld", Output, L"VAnpOverstepDetectorOld: Необработанные данные на выходе"},
    {L"VCorrelationVerificator", Output, L"VCorrectionVerificator: Необработанные данные..."},
    {L"VJointDetector", Output, L"VSwitchDetector: Необработанные данные..."},
    {L"VLevelOverstepDetector436", Output, L"VLevelOverstepDetector: Необработанные данные..."},

    // Forms of their own.
    {L"VMVExpressDetector", Special, nullptr},
    {L"VWorstOverstepSelector", Special, nullptr},
    {L"VSidewayDetector", Special, nullptr},
    {L"VMVKmProcessor", Special, nullptr},

    // They only release their members.
    {L"VAccelerationOverstepDetector", Silent, nullptr},
    {L"VDiffWidthOverstepDetector", Silent, nullptr},
    {L"VFallbackOverstepDetector", Silent, nullptr},
    {L"VLevelAnalyser", Silent, nullptr},
    {L"VLevelWeightCalculator", Silent, nullptr},
    {L"VMvParameterCurveDelay", Silent, nullptr},
    {L"VMvParameterDelay", Silent, nullptr},
    {L"VSummaryCurveOverstepDetector", Silent, nullptr},
    {L"VSymmetricBaseCalculator<VPoint, VPoint, VAbsMinCalculator>", Silent, nullptr},
    {L"VSymmetricBaseCalculator<VPoint, VPoint, VOtvodCalculator>", Silent, nullptr},
    {L"VDataParallel<boost::shared_ptr<VBasicOverstep>, boost::shared_ptr<VBasicOverstep>>", Silent, nullptr},
    {L"VVerifyTime", Silent, nullptr},
    {L"VOverstepReportXLSX", Silent, nullptr},
};

#undef MV_STANDARD
#undef MV_WIDE
#undef MV_WIDE2

// Takes the text by value so it can be moved into the record. Any exception from building or
// writing the record is dropped, which lets the noexcept reporters below call it from destructors.
void WriteError(std::wstring text) noexcept
{
    try {
        VLog::Instance().Write(VLogRecord(std::move(text), VLOG_ERROR));
    } catch (...) {
        // The log is the last resort: nothing is left to tell.
    }
}

}  // namespace

std::span<const VStageReportRow> GetStageReportTable()
{
    // The span views the namespace-scope array, so it stays valid for the whole run.
    return kStageReports;
}

const VStageReportRow* FindStageReportRow(std::wstring_view stageClass)
{
    // Each row's null-terminated name is compared as a wide string view. An unknown or differently
    // spelled name reaches the end iterator and yields null.
    const auto found = std::find_if(std::begin(kStageReports), std::end(kStageReports),
                                    [&](const VStageReportRow& row) { return stageClass == row.stageClass; });
    return found == std::end(kStageReports) ? nullptr : found;
}

void ReportStageUnprocessed(std::wstring_view stageClass, bool held) noexcept
{
    // A stage that holds nothing writes no record and costs no table scan.
    if (!held)
        return;
    const VStageReportRow* row = FindStageReportRow(stageClass);
    if (!row) {
        // A class absent from the table still gets a record, from the shared unprocessed-data
        // reporter, under the name it passed.
        ReportUnprocessedData(stageClass);
        return;
    }
    // A known row with a null text is a Special or Silent stage, so held items produce no record
    // here; the Special stages report through their own functions below.
    if (row->text)
        WriteError(row->text);
}

void ReportSelectorBuffers(bool inputHeld, bool outputHeld) noexcept
{
    // The two checks are independent: when both are held, two records are written, input first.
    if (inputHeld)
        WriteError(L"VWorstOverstepSelector: input buffer is not empty");
    if (outputHeld)
        WriteError(L"VWorstOverstepSelector: output buffer is not empty");
}

std::wstring GetSwitchMarkKindText(int kind)
{
    // Kinds 0 to 3 each have a text. Any other value, negative ones included, gives "unknown", so
    // a bad kind still produces a readable record.
    switch (kind) {
    case 0:
        return L"o_left";
    case 1:
        return L"x_left";
    case 2:
        return L"o_right";
    case 3:
        return L"x_right";
    default:
        return L"unknown";
    }
}

void ReportHeldSwitchMarks(const std::deque<VHeldSwitchMark>& marks, bool outputHeld) noexcept
{
    // One try covers the whole loop. If writing the third of five marks throws, the fourth and
    // fifth are skipped and a single fallback record replaces them.
    try {
        for (const auto& [kind, point] : marks)
            VLogStream(VLOG_ERROR) << GetSwitchMarkKindText(kind) << L", " << point.coord << L", " << point.value;
    } catch (...) {
        WriteError(L"VSidewayDetector: the held switch marks could not be written");
    }
    // This check sits outside the try, so the output-queue record is written even when writing the
    // marks failed.
    if (outputHeld)
        WriteError(L"VSwitchDetector: Необработанные данные...");
}

void ReportUnplacedOversteps(const std::deque<std::shared_ptr<VBasicOverstep>>& oversteps) noexcept
{
    // Unlike the switch marks, each deviation has its own try, so a failing description loses only
    // its own record. The fallback record keeps the prefix without the description.
    for (const auto& o : oversteps) {
        try {
            // A null pointer in the queue still yields a record, with an empty description.
            VLogStream(VLOG_ERROR) << L"Не обработано отступление: " << (o ? o->GetDebugString() : std::wstring());
        } catch (...) {
            WriteError(L"Не обработано отступление: ");
        }
    }
}

void ReportExpressDetector(bool aggregatorHeld) noexcept
{
    // Both records depend only on the aggregator: when it is empty, neither is written.
    if (!aggregatorHeld)
        return;
    WriteError(L"VMVExpressDetector: Необработанные данные...");
    WriteError(L"VOverstepAggregator: Необработанные данные...");
}
