#include "calclib/ride/rideprocessor.h"

#include <exception>

#include "baselib/exception.h"
#include "baselib/encoding.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"

VMvRideProcessor::VMvRideProcessor(std::shared_ptr<VRideDetector> expressDetector,
                                   std::shared_ptr<VOperatorNotifier> notifier)
    : expressDetector_(std::move(expressDetector)), errors_(std::move(notifier))
{
    if (!expressDetector_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

VMvRideProcessor::~VMvRideProcessor() = default;

void VMvRideProcessor::InstallSection(VRideSectionStages stages)
{
    if (!stages.writer || !stages.kmAggregator || !stages.railGaps || !stages.kmProcessor || !stages.kmRater)
        throw MakeNullPointerError(__FILE__, __LINE__);
    for (auto& stage : stages.mainChain)
        mainChain_.AddStage(stage);
    for (auto& stage : stages.processingChain)
        processingChain_.AddStage(stage);
    section_ = std::move(stages);
}

std::vector<VRideDetector*> VMvRideProcessor::Detectors() const
{
    std::vector<VRideDetector*> detectors;
    for (VRideDetector* detector : {section_.geometry.get(), section_.extra.get(), section_.service.get()})
        if (detector)
            detectors.push_back(detector);
    return detectors;
}

void VMvRideProcessor::Put(const VMvParameter& frame)
{
    ClearResults();
    try {
        PutFrame(frame);
    } catch (const VException& e) {
        errors_.Report(e.Format());
    } catch (const std::exception& e) {
        errors_.Report(StringToWString(e.what()));
    } catch (...) {
        errors_.Report(L"Неизвестная ошибка при обработке кадра");
    }
}

void VMvRideProcessor::PutFrame(const VMvParameter& frame)
{
    mainChain_.Put(std::make_shared<VMvParameter>(frame));
    DrainFrames(false);
    Pump(false);
}

// Moves the frames of the main chain on to the processing and express
// chains, those of the processing chain to its consumers, and those of the
// express chain to the express detector; `flush` flushes each chain first
// and empties it.
void VMvRideProcessor::DrainFrames(bool flush)
{
    auto move = [flush](VDataOut<VRideFramePtr>& source, VDataIn<VRideFramePtr>& target) {
        if (flush)
            FlushInto(source, target);
        else
            MoveReady(source, target);
    };
    VMultipleIn<VRideFramePtr> afterMain{&processingChain_, &expressChain_};
    move(mainChain_, afterMain);

    std::vector<VDataIn<VRideFramePtr>*> consumers;
    for (VRideDetector* detector : Detectors())
        consumers.push_back(detector);
    consumers.push_back(section_.railGaps.get());
    consumers.push_back(section_.kmProcessor.get());
    VMultipleIn<VRideFramePtr> afterProcessing(std::move(consumers));
    move(processingChain_, afterProcessing);

    move(expressChain_, *expressDetector_);
}

void VMvRideProcessor::Pump(bool flush)
{
    // The express detector lives across sections, so its Flush (not Finish)
    // ends the section: what it holds back reaches this section's results.
    if (flush)
        FlushInto<VOverstepPtr>(*expressDetector_, expressOversteps_);
    else
        MoveReady<VOverstepPtr>(*expressDetector_, expressOversteps_);

    VMultipleIn<VOverstepPtr> deviations{&oversteps_, static_cast<VDataIn<VOverstepPtr>*>(section_.kmProcessor.get())};
    for (VRideDetector* detector : Detectors()) {
        if (flush)
            FlushInto<VOverstepPtr>(*detector, deviations);
        else
            MoveReady<VOverstepPtr>(*detector, deviations);
    }

    std::vector<VDataIn<VRideKmPtr>*> kmTargets;
    for (VDataIn<VRideKmPtr>* target : {section_.sheets.get(), section_.report.get()})
        if (target)
            kmTargets.push_back(target);
    kmTargets.push_back(section_.kmAggregator.get());
    kmTargets.push_back(static_cast<VDataIn<VRideKmPtr>*>(section_.writer.get()));
    VMultipleIn<VRideKmPtr> kilometres(std::move(kmTargets));

    VRideKmProcessor& km = *section_.kmProcessor;
    VRideKmStage& rater = *section_.kmRater;
    if (flush) {
        FlushInto<VRideKmPtr>(km, rater);
        FlushInto<VRideKmPtr>(rater, kilometres);
    } else {
        MoveReady<VRideKmPtr>(km, rater);
        MoveReady<VRideKmPtr>(rater, kilometres);
    }
}

std::vector<VOverstepPtr>& VMvRideProcessor::TakeOversteps()
{
    while (!oversteps_.Empty())
        overstepResults_.push_back(oversteps_.TakeFront());
    return overstepResults_;
}

std::vector<VOverstepPtr>& VMvRideProcessor::TakeExpressOversteps()
{
    while (!expressOversteps_.Empty())
        expressResults_.push_back(expressOversteps_.TakeFront());
    return expressResults_;
}

std::vector<VRideKmPtr>& VMvRideProcessor::TakeKmData()
{
    if (section_.kmAggregator)
        while (!section_.kmAggregator->Empty())
            kmResults_.push_back(section_.kmAggregator->TakeFront());
    return kmResults_;
}

std::vector<VZazorRecord>& VMvRideProcessor::TakeRailGaps()
{
    if (section_.railGaps)
        for (VZazorRecord& record : section_.railGaps->TakeRecords())
            railGapResults_.push_back(std::move(record));
    return railGapResults_;
}

void VMvRideProcessor::ClearResults()
{
    overstepResults_.clear();
    expressResults_.clear();
    kmResults_.clear();
    railGapResults_.clear();
}

void VMvRideProcessor::Finish()
{
    if (!section_.kmProcessor)
        return;
    DrainFrames(true);
    for (VRideDetector* detector : Detectors())
        detector->Finish();
    Pump(true);
    section_.sheets.reset();
    mainChain_ = VDataChain<VRideFramePtr>();
    processingChain_ = VDataChain<VRideFramePtr>();
    expressChain_ = VDataChain<VRideFramePtr>();
    section_.mainChain.clear();
    section_.processingChain.clear();
    section_.geometry.reset();
    section_.extra.reset();
    section_.service.reset();
}
