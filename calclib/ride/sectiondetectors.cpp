/*
 * Builds the stages of a route section and the ride's express detector. VRideKmProcessorStage
 * passes each call of the processor's kilometre slot to a VMVKmProcessor it owns. The two
 * MakeSectionStages overloads differ only in how the geometry detector is made: either from the
 * ride context, through situation roles built here and kept alive by the detector's own pointer,
 * or from a geometry context the caller already holds. Both overloads fill the other slots through
 * MakeOtherStages. FillSectionStages moves a freshly built set into the processor's slots.
 */
#include "calclib/ride/sectiondetectors.h"

#include <stdexcept>

#include "baselib/exception.h"
#include "calclib/chain/parameterwriter.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/detectors/geometrycontext.h"
#include "calclib/detectors/geometrydetector.h"
#include "calclib/detectors/geometrysituation.h"
#include "calclib/detectors/kmprocessor.h"
#include "calclib/detectors/levelsituation.h"
#include "calclib/detectors/topdetectors.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/oversteps/overstepreportxlsx.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/situation.h"

// km_ is set only here, so it stays non-null for the stage's whole life and every forwarding
// method reaches the same processor.
VRideKmProcessorStage::VRideKmProcessorStage(const VRideContext& context)
    : km_(std::make_unique<VMVKmProcessor>(context))
{
}

// The destructor is defined here, where VMVKmProcessor is complete, because the header only
// declares that class and unique_ptr needs the full type to destroy it.
VRideKmProcessorStage::~VRideKmProcessorStage() = default;

// The methods below add no state of their own, so the stage behaves exactly as the wrapped
// processor does.
void VRideKmProcessorStage::Put(const VRideFramePtr& frame) { km_->Put(frame); }
void VRideKmProcessorStage::Put(const VOverstepPtr& overstep) { km_->Put(overstep); }
bool VRideKmProcessorStage::Ready() const { return km_->Ready(); }
bool VRideKmProcessorStage::Empty() const { return km_->Empty(); }
const VRideKmPtr& VRideKmProcessorStage::Front() const { return km_->Front(); }
void VRideKmProcessorStage::Pop() { km_->Pop(); }
VRideKmPtr VRideKmProcessorStage::TakeFront() { return km_->TakeFront(); }
void VRideKmProcessorStage::Flush() { km_->Flush(); }
void VRideKmProcessorStage::Finish() { km_->Finish(); }

namespace {

// The geometry detector with the situation roles it reads, which live as
// long as it does.
struct VRoledGeometryDetector {
    // The roles are declared before the detector, so they are built first and the addresses passed
    // to MakeGeometryContext point at live objects. The same order destroys the detector before
    // the roles it reads.
    VRoledGeometryDetector(const VRideContext& context, const VSituation& situation)
        : waves(situation), levels(situation), geometry(situation),
          detector(MakeGeometryContext(context, &waves, &levels, &geometry))
    {
    }

    VSituationWaveQueries waves;
    VSituationLevelQueries levels;
    VSituationGeometryQueries geometry;
    VGeometryOverstepDetector detector;
};

// Every stage but the geometry detector.
VRideSectionStages MakeOtherStages(const VRideContext& context, const VDetectionTuning& tuning,
                                   const std::wstring& rideFolder, const std::wstring& rideFileName)
{
    // Both pointers are dereferenced below, by the report and the detectors, so a missing one
    // throws before any stage is made.
    if (!context.situation || !context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    VRideSectionStages stages;
    stages.extra = std::make_shared<VExtraOverstepDetector>(context);
    stages.service = std::make_shared<VServiceOverstepDetector>(context, tuning);
    stages.railGaps = std::make_shared<VMvZazorExtractor>(context);
    stages.kmAggregator = std::make_shared<VKmDataAggregator>();
    stages.kmProcessor = std::make_shared<VRideKmProcessorStage>(context);
    stages.kmRater = std::make_shared<VKmRater>(context);
    stages.report =
        std::make_shared<VOverstepReportXLSX>(rideFolder, rideFileName, context.detectOptions, *context.situation);
    return stages;
}

}  // namespace

VRideSectionStages MakeSectionStages(const VRideContext& context, const std::wstring& rideFolder,
                                     const std::wstring& rideFileName)
{
    // This check runs before the dynamic_cast because a null pointer would cast to null and be
    // reported as the wrong kind of situation rather than as a null pointer.
    if (!context.situation)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // The roles ask the situation more than the reading role answers.
    const auto* situation = dynamic_cast<const VSituation*>(context.situation);
    if (!situation)
        throw std::invalid_argument("The ride's situation is no VSituation");
    auto roled = std::make_shared<VRoledGeometryDetector>(context, *situation);
    // The tuning comes from ResolveDetectionTuning here, while the other overload takes it from
    // the geometry context. If this call throws, the roles made just above are released with
    // `roled`.
    VRideSectionStages stages = MakeOtherStages(context, ResolveDetectionTuning(), rideFolder, rideFileName);
    // The detector's pointer shares the ownership of the roles.
    stages.geometry = std::shared_ptr<VRideDetector>(roled, &roled->detector);
    return stages;
}

VRideSectionStages MakeSectionStages(const VGeometryContext& context, const std::wstring& rideFolder,
                                     const std::wstring& rideFileName)
{
    // The detector is made before the null checks in MakeOtherStages; if those throw, the detector
    // is freed when `geometry` goes out of scope.
    auto geometry = std::make_shared<VGeometryOverstepDetector>(context);
    VRideSectionStages stages = MakeOtherStages(context.Ride(), context.wave.tuning, rideFolder, rideFileName);
    stages.geometry = std::move(geometry);
    return stages;
}

void FillSectionStages(const VSectionStageStart& start, VRideSectionStages& stages)
{
    if (!start.context)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // The new set is built apart and moved in slot by slot. The writer, sheets and chains already
    // in `stages` are kept, and if building throws, `stages` is left as it was.
    VRideSectionStages made = MakeSectionStages(*start.context, start.rideFolder, start.rideFileName);
    stages.geometry = std::move(made.geometry);
    stages.extra = std::move(made.extra);
    stages.service = std::move(made.service);
    stages.railGaps = std::move(made.railGaps);
    stages.kmAggregator = std::move(made.kmAggregator);
    stages.kmProcessor = std::move(made.kmProcessor);
    stages.kmRater = std::move(made.kmRater);
    stages.report = std::move(made.report);
}

std::shared_ptr<VRideDetector> MakeExpressDetector(const VRideContext& context)
{
    return std::make_shared<VMVExpressDetector>(context);
}
