#include "calclib/ride/chainstages.h"

#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/chain/parametersourceppr.h"
#include "calclib/chain/richcalculator.h"
#include "calclib/detection/framecheckstages.h"
#include "calclib/detection/levelweight.h"
#include "calclib/detection/meancalculator.h"
#include "calclib/oversteps/ridecontext.h"

std::shared_ptr<VRideFrameStage> MakeRideStage(VRideStage tag, const VRideContext& context,
                                               const std::shared_ptr<VParameterWriter>& writer)
{
    using S = VRideStage;
    switch (tag) {
    case S::ParameterSourcePpr: return std::make_shared<VParameterSourcePPR>();
    case S::Writer:
        if (!writer)
            throw MakeNullPointerError(__FILE__, __LINE__);
        return writer;
    case S::TrashFilter: return std::make_shared<VTrashFilter>(context);
    case S::GpsTimeInterpolation: return std::make_shared<VGPSTimeInterpolation>();
    case S::VerifyTime: return std::make_shared<VVerifyTime>();
    case S::RichCalculator: return std::make_shared<VRichCalculator>();
    case S::MeanCalculatorExperiment: return std::make_shared<VMeanCalculatorExperiment>(context);
    case S::MeanCalculator: return std::make_shared<VMeanCalculator>(context);
    case S::MarkerDetector: return std::make_shared<VMarkerDetector>(context);
    case S::CoordCorrector: return std::make_shared<VCoordCorrector>(context);
    case S::CorrectionVerificator: return std::make_shared<VCorrectionVerificator>(context);
    case S::LevelWeightLeft: return std::make_shared<VLevelWeightCalculator>(-1);
    case S::LevelWeightRight: return std::make_shared<VLevelWeightCalculator>(1);
    case S::InvalidCoordFilter: return std::make_shared<VInvalidCoordFilter>(context);
    default: return nullptr;
    }
}

std::vector<VRideStageEntry> MakeRideStages(const std::vector<VRideStage>& plan, const VRideContext& context,
                                            const std::shared_ptr<VParameterWriter>& writer)
{
    std::vector<VRideStageEntry> entries;
    for (VRideStage tag : plan) {
        if (auto stage = MakeRideStage(tag, context, writer))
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
    for (const auto& entry : entries)
        tags.push_back(entry.tag);
    return tags;
}

std::vector<std::shared_ptr<VRideFrameStage>> GetStages(const std::vector<VRideStageEntry>& entries)
{
    std::vector<std::shared_ptr<VRideFrameStage>> stages;
    for (const auto& entry : entries)
        stages.push_back(entry.stage);
    return stages;
}
