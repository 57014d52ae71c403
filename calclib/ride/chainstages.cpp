/*
 * Builds the stage objects for a plan of tags, keeping each tag next to its stage so that the
 * order of a built chain can be read back. MakeRideStage maps one tag to its constructor, passing
 * the ride context, a side or the shared writer where the stage needs them. MakeRideStages applies
 * it over a plan, dropping and logging tags that yield no stage. GetTags and GetStages split the
 * entries into two parallel lists with matching indices.
 */
#include "calclib/ride/chainstages.h"

#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/chain/parametersourceppr.h"
#include "baselib/operatornotifier.h"
#include "calclib/chain/richcalculator.h"
#include "calclib/chain/sidewayhandler.h"
#include "calclib/detection/curvedetection.h"
#include "calclib/detection/framecheckstages.h"
#include "calclib/detection/jointfusion.h"
#include "calclib/detection/levelweight.h"
#include "calclib/detection/meancalculator.h"
#include "calclib/detection/trackregistration.h"
#include "calclib/detectors/extracontext.h"
#include "calclib/detectors/profile.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

std::shared_ptr<VRideFrameStage> MakeRideStage(VRideStage tag, const VRideContext& context,
                                               const std::shared_ptr<VParameterWriter>& writer,
                                               const std::shared_ptr<VOperatorNotifier>& notifier)
{
    using S = VRideStage;
    switch (tag) {
    // This stage dereferences context.calcOptions, so a plan containing this tag needs that
    // pointer set.
    case S::ParameterSourcePpr: return std::make_shared<VParameterSourcePPR>(*context.calcOptions);
    case S::JointCalculator: return std::make_shared<VJointCalculator>();
    case S::JointValidator: return std::make_shared<VJointValidator>();
    case S::ZazorCalculatorLeft: return std::make_shared<VZazorCalculatorLeft>();
    case S::ZazorCalculatorRight: return std::make_shared<VZazorCalculatorRight>();
    case S::RailCalculatorLeft: return std::make_shared<VRailCalculatorLeft>();
    case S::RailCalculatorRight: return std::make_shared<VRailCalculatorRight>();
    case S::ButtstrapCalculatorLeft: return std::make_shared<VButtstrapCalculatorLeft>();
    case S::ButtstrapCalculatorRight: return std::make_shared<VButtstrapCalculatorRight>();
    case S::ZazorValidatorLeft: return std::make_shared<VZazorValidator>(context, -1);
    case S::ZazorValidatorRight: return std::make_shared<VZazorValidator>(context, 1);
    case S::SidewayDetector: return std::make_shared<VSidewayDetector>();
    case S::SidewayHandler:
        return std::make_shared<VSidewayHandler<VDefaultSidewayHandler>>(
            VDefaultSidewayHandler(notifier ? notifier : std::make_shared<VLogNotifier>(), context.situation));
    case S::CurveDetectorLeft: return std::make_shared<VCurveDetector>(context, -1, false);
    case S::CurveDetectorRight: return std::make_shared<VCurveDetector>(context, 1, false);
    case S::CorrectedCurveDetectorLeft: return std::make_shared<VCurveDetector>(context, -1, true);
    case S::CorrectedCurveDetectorRight: return std::make_shared<VCurveDetector>(context, 1, true);
    case S::ZeroLineCreator: return std::make_shared<VZeroLineCreator>(context);
    case S::SwitchDetector: return std::make_shared<VSwitchDetector>(context);
    case S::JointDetector: return std::make_shared<VJointDetector>(context);
    case S::Writer:
        // The writer is the caller's own object, shared rather than created anew, so a plan
        // containing a Writer tag needs a non-null writer or this throws.
        if (!writer)
            throw MakeNullPointerError(__FILE__, __LINE__);
        // If a plan held two Writer tags, both entries would point to this same object.
        return writer;
    case S::TrashFilter: return std::make_shared<VTrashFilter>(context);
    case S::GpsTimeInterpolation: return std::make_shared<VGPSTimeInterpolation>();
    case S::VerifyTime: return std::make_shared<VVerifyTime>();
    case S::RichCalculator: return std::make_shared<VRichCalculator>();
    case S::ProfileCalculator: return std::make_shared<VProfileCalculator>(MakeExtraContext(context));
    case S::MeanCalculatorExperiment: return std::make_shared<VMeanCalculatorExperiment>(context);
    case S::MeanCalculator: return std::make_shared<VMeanCalculator>(context);
    case S::MarkerDetector: return std::make_shared<VMarkerDetector>(context);
    case S::CoordCorrector: return std::make_shared<VCoordCorrector>(context);
    case S::CorrectionVerificator: return std::make_shared<VCorrectionVerificator>(context);
    case S::LevelWeightLeft: return std::make_shared<VLevelWeightCalculator>(-1);
    case S::LevelWeightRight: return std::make_shared<VLevelWeightCalculator>(1);
    case S::InvalidCoordFilter: return std::make_shared<VInvalidCoordFilter>(context);
    // Every listed tag has a case above, so null comes back only for a value outside the
    // enumeration.
    default: return nullptr;
    }
}

std::vector<VRideStageEntry> MakeRideStages(const std::vector<VRideStage>& plan, const VRideContext& context,
                                            const std::shared_ptr<VParameterWriter>& writer,
                                            const std::shared_ptr<VOperatorNotifier>& notifier)
{
    std::vector<VRideStageEntry> entries;
    for (VRideStage tag : plan) {
        // A null stage is skipped, so the result can be shorter than the plan while keeping the
        // plan's order for the stages that were built.
        if (auto stage = MakeRideStage(tag, context, writer, notifier))
            entries.push_back({tag, std::move(stage)});
        else
            VLog::Instance().Write(
                VLogRecord(L"Звено цепочки " + GetRideStageName(tag) + L" не построено: его нет в программе", VLOG_WARN));
    }
    return entries;
}

std::vector<VRideStage> GetTags(const std::vector<VRideStageEntry>& entries)
{
    std::vector<VRideStage> tags;
    // Tags are copied in entry order, so index i here matches index i of GetStages.
    for (const auto& entry : entries)
        tags.push_back(entry.tag);
    return tags;
}

std::vector<std::shared_ptr<VRideFrameStage>> GetStages(const std::vector<VRideStageEntry>& entries)
{
    std::vector<std::shared_ptr<VRideFrameStage>> stages;
    // The same shared objects are copied into the list; no stage is rebuilt.
    for (const auto& entry : entries)
        stages.push_back(entry.stage);
    return stages;
}
