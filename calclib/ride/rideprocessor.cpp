#include "calclib/ride/rideprocessor.h"

#include <exception>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/speeds.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/ridefilename.h"
#include "calclib/chain/riderecordercontrol.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/chainstages.h"
#include "calclib/ride/ridesection.h"
#include "calclib/ride/sectiondetectors.h"
#include "calclib/ride/sectionfiles.h"
#include "calclib/situation/ridestart.h"
#include "calclib/situation/situation.h"

VMvRideProcessor::VMvRideProcessor(std::shared_ptr<VRideDetector> expressDetector,
                                   std::shared_ptr<VOperatorNotifier> notifier)
    : VMvRideProcessor([&] {
          VRideProcessorSetup setup;
          setup.expressDetector = std::move(expressDetector);
          setup.notifier = std::move(notifier);
          return setup;
      }())
{
}

VMvRideProcessor::VMvRideProcessor(VRideProcessorSetup setup)
    : aprinfo_(1),
      spoolerFolder_(std::move(setup.spoolerFolder)),
      sectionName_(std::move(setup.sectionName)),
      rideFolder_(spoolerFolder_),
      expressDetector_(std::move(setup.expressDetector)),
      notifier_(setup.notifier),
      errors_(std::move(setup.notifier)),
      recorder_(std::move(setup.recorder)),
      sectionStageMaker_(std::move(setup.sectionStages)),
      sheetMaker_(std::move(setup.sheets)),
      printQueue_(std::move(setup.printQueue)),
      switches_(setup.switches),
      clock_(std::move(setup.clock)),
      situation_(std::make_unique<VSituation>())
{
    if (!expressDetector_)
        expressDetector_ = MakeOwnExpressDetector(setup.detectChoice);
    Route();
}

// The express assessment runs whatever the section, so without one from the
// setup the processor makes its own, with the options published now and the
// ride's choice, over the processor's situation that each section's start
// fills in.
std::shared_ptr<VRideDetector> VMvRideProcessor::MakeOwnExpressDetector(const VRideOptionChoice& choice)
{
    auto context = std::make_shared<const VRideContext>(MakeProcessRideContext(situation_.get(), choice));
    expressContext_ = context;
    return MakeExpressDetector(*context);
}

VRideRecorderControl& VMvRideProcessor::Recorder() const
{
    if (!recorder_)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *recorder_;
}

VTime VMvRideProcessor::BuildChain(const VAprinfo& aprinfo, const VMvRideDescr& descr, std::uint64_t sectionIndex)
{
    // What the section cannot be opened without is checked before anything
    // is made: a refused section leaves no folder and skips no number.
    if (!recorder_)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const VTime now = clock_ ? clock_() : VTime();
    rideFolder_ = OpenRideSection(recordingNumber_, sectionIndex, descr.route.size(), spoolerFolder_, now,
                                  aprinfo.dirCode, aprinfo.wayName);
    aprinfo_ = aprinfo;

    const VRouteItem& item = descr.route[sectionIndex];
    VRecordingStart start;
    start.sourceText = sectionName_;
    start.chief = descr.chief;
    start.roadText = item.dirWay ? item.dirWay->siteCode : std::wstring();
    start.dfxPath = descr.dfxFileName;
    start.rideStart = descr.startTime;
    start.typeOfTrail = descr.typeOfTrail;
    start.rideId = item.host;
    const VTime recordingStart = recorder_->AddSegment(aprinfo_, start);
    const std::wstring recordingFolder = recorder_->GetLastSegmentFolder();
    VLog::Instance().Write(VLogRecord(L"Для временных файлов используется папка " + recordingFolder, VLOG_DEBUG));

    // The ride's options are taken once, with the ride's and the section's
    // own choice; the section's situation is built aside with them and then
    // takes the place of the previous section's.
    auto context =
        std::make_shared<VRideContext>(MakeProcessRideContext(nullptr, descr.GetSectionChoice(sectionIndex)));
    VSituation& situation = *situation_;
    situation = MakeSectionSituation(aprinfo_, context->detectOptions, descr.typeOfTrail);
    context->situation = &situation;
    context->situationWriter = &situation;
    context_ = context;
    const VDetectOptions& options = *context->detectOptions;
    const std::wstring rideFileName = GetRideFileName(recordingNumber_);

    VRideSectionStages stages;
    stages.writer = std::make_shared<VParameterWriter>(recorder_.get());
    if (sheetMaker_) {
        VSheetStart sheets;
        sheets.rideFolder = rideFolder_;
        sheets.recordingFolder = recordingFolder;
        sheets.rideFileName = rideFileName;
        sheets.rideStart = descr.startTime;
        sheets.sourceText = descr.GetSourceText(true);
        sheets.aprinfoVersion = situation.GetAprinfoVersionText();
        sheets.rideKind = GetRideKindShortName(descr.typeOfTrail);
        sheets.vps = situation.GetVps();
        sheets.vpsVendor = situation.GetVpsVendor();
        sheets.vpsModel = situation.GetVpsModel();
        sheets.context = context;
        sheets.situation = &situation;
        stages.sheets = sheetMaker_(sheets);
    }
    stages.context = context;
    const VSectionStageStart sectionStart{context.get(), rideFolder_, rideFileName};
    if (sectionStageMaker_) {
        stages.kmAggregator = std::make_shared<VKmDataAggregator>();
        stages.railGaps = std::make_shared<VMvZazorExtractor>(*context);
        sectionStageMaker_(sectionStart, stages);
    } else {
        FillSectionStages(sectionStart, stages);
    }

    WriteSectionStartLogs(situation, options, rideFolder_, rideFileName);

    const VChainSwitches switches =
        switches_ ? *switches_ : VChainSwitches{context->settings.detectSideways, context->settings.symmetricRich};
    const auto mainChain = MakeRideStages(PlanMainChain(options), *context, stages.writer, notifier_);
    const auto processingChain =
        MakeRideStages(PlanProcessingChain(options, switches), *context, stages.writer, notifier_);
    stages.mainChain = GetStages(mainChain);
    stages.processingChain = GetStages(processingChain);
    InstallSection(std::move(stages));
    mainTags_ = GetTags(mainChain);
    processingTags_ = GetTags(processingChain);
    recordingFolder_ = recordingFolder;
    rideFileName_ = rideFileName;
    sectionOpen_ = true;
    return recordingStart;
}

std::wstring VMvRideProcessor::GetRideFileName(std::int64_t number) const
{
    const time64_t start = GetRecordingStart(number);
    // The name follows the options of the section that made the recording;
    // before the first section this processor has made none.
    if (!context_)
        throw std::out_of_range("invalid vector subscript");
    return MakeRideFileName(aprinfo_, start, *context_->detectOptions);
}

time64_t VMvRideProcessor::GetRecordingStart(std::int64_t number) const
{
    if (number < 0)
        throw std::out_of_range("invalid vector subscript");
    return Recorder().GetStartTime(static_cast<std::size_t>(number)).ToTimeT();
}

void VMvRideProcessor::SaveRideIds(const VHostInfo& ids)
{
    Recorder().WriteRideId(ids);
}

void VMvRideProcessor::FinalizeRecording()
{
    Recorder().FinalizeAll();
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
    Route();
}

void VMvRideProcessor::Route()
{
    detectors_.clear();
    for (VRideDetector* detector : {section_.geometry.get(), section_.extra.get(), section_.service.get()})
        if (detector)
            detectors_.push_back(detector);

    afterMain_ = std::make_unique<VMultipleIn<VRideFramePtr>>(
        std::initializer_list<VDataIn<VRideFramePtr>*>{&processingChain_, &expressChain_});
    std::vector<VDataIn<VRideFramePtr>*> consumers(detectors_.begin(), detectors_.end());
    consumers.push_back(section_.railGaps.get());
    consumers.push_back(section_.kmProcessor.get());
    afterProcessing_ = std::make_unique<VMultipleIn<VRideFramePtr>>(std::move(consumers));

    deviations_ = std::make_unique<VMultipleIn<VOverstepPtr>>(std::initializer_list<VDataIn<VOverstepPtr>*>{
        &oversteps_, static_cast<VDataIn<VOverstepPtr>*>(section_.kmProcessor.get())});

    std::vector<VDataIn<VRideKmPtr>*> kmTargets;
    for (VDataIn<VRideKmPtr>* target : {static_cast<VDataIn<VRideKmPtr>*>(section_.sheets.get()), section_.report.get()})
        if (target)
            kmTargets.push_back(target);
    kmTargets.push_back(section_.kmAggregator.get());
    kmTargets.push_back(static_cast<VDataIn<VRideKmPtr>*>(section_.writer.get()));
    kilometres_ = std::make_unique<VMultipleIn<VRideKmPtr>>(std::move(kmTargets));
}

namespace {

// Runs one frame's step; nothing escapes, a failure is reported.
template <class Step>
void ReportFailure(VFrameErrorReporter& errors, Step&& step)
{
    try {
        step();
    } catch (const VException& e) {
        errors.Report(e.Format());
    } catch (const std::exception& e) {
        errors.Report(StringToWString(e.what()));
    } catch (...) {
        errors.Report(L"Неизвестная ошибка при обработке кадра");
    }
}

// During the data the items ready in the source go on to the target; at the
// end (`flush`) the source is flushed and emptied into it.
template <class T>
void PassOn(VDataOut<T>& source, std::type_identity_t<VDataIn<T>>& target, bool flush)
{
    if (flush)
        FlushInto<T>(source, target);
    else
        MoveReady<T>(source, target);
}

// The count that told the record is held by nobody else was read relaxed: a
// holder on another thread that let its copy go just before gave up its
// reads of the record with that release, and nothing orders the stages'
// writes after them. Taking a reference and dropping it again changes the
// count with acquire-release read-modify-writes, which read that release:
// two uncontended atomic operations a frame, where a fence would do the same
// (and ThreadSanitizer cannot follow a fence).
void OrderAfterLastRelease(const VRideFramePtr& frame)
{
    const VRideFramePtr hold = frame;
}

}  // namespace

void VMvRideProcessor::Put(const VMvParameter& frame)
{
    ClearResults();
    ReportFailure(errors_, [&] { PutFrame(framePool_.Make(frame)); });
}

void VMvRideProcessor::Put(VRideFramePtr frame)
{
    ClearResults();
    ReportFailure(errors_, [&] {
        if (!frame)
            throw MakeNullPointerError(__FILE__, __LINE__);
        // The chain's stages write into the record: one that someone else
        // holds must not change under them.
        if (frame.use_count() != 1)
            frame = framePool_.Make(*frame);
        else
            OrderAfterLastRelease(frame);
        PutFrame(std::move(frame));
    });
}

void VMvRideProcessor::PutFrame(VRideFramePtr frame)
{
    mainChain_.Put(frame);
    frame.reset();
    DrainFrames(false);
    Pump(false);
}

// Moves the frames of the main chain on to the processing and express
// chains, those of the processing chain to its consumers, and those of the
// express chain to the express detector; `flush` flushes each chain first
// and empties it.
void VMvRideProcessor::DrainFrames(bool flush)
{
    PassOn<VRideFramePtr>(mainChain_, *afterMain_, flush);
    PassOn<VRideFramePtr>(processingChain_, *afterProcessing_, flush);
    PassOn<VRideFramePtr>(expressChain_, *expressDetector_, flush);
}

void VMvRideProcessor::Pump(bool flush)
{
    // The express detector lives across sections, so its Flush (not Finish)
    // ends the section: what it holds back reaches this section's results.
    PassOn<VOverstepPtr>(*expressDetector_, expressOversteps_, flush);
    for (VRideDetector* detector : detectors_)
        PassOn<VOverstepPtr>(*detector, *deviations_, flush);

    VRideKmProcessor& km = *section_.kmProcessor;
    VRideKmStage& rater = *section_.kmRater;
    if (section_.sheets && (flush || km.Ready()))
        SetPrintSwitches();
    PassOn<VRideKmPtr>(km, rater, flush);
    PassOn<VRideKmPtr>(rater, *kilometres_, flush);
    MovePages(flush);
}

// The operator may switch the printing of a sheet during the ride: the
// switches as they stand decide for every kilometre.
void VMvRideProcessor::SetPrintSwitches()
{
    const VSheetPrinting printing = context_ && context_->sheetPrinting ? context_->sheetPrinting() : VSheetPrinting{};
    section_.sheets->SetPrintGeometry(printing.geometry);
    section_.sheets->SetPrintExtra(printing.extra);
    section_.sheets->SetPrintExtra2230(printing.extra2230);
}

void VMvRideProcessor::MovePages(bool flush)
{
    if (!section_.sheets)
        return;
    VSheetProcessorAccess& sheets = *section_.sheets;
    if (flush)
        sheets.Flush();
    while (flush ? !sheets.Empty() : sheets.Ready()) {
        if (printQueue_)
            printQueue_->Put(sheets.Front());
        sheets.Pop();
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
    // Asked after every frame, most often with nothing new: taking an empty
    // list would still make (allocate) a queue.
    if (section_.railGaps && section_.railGaps->GetCount() > 0)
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
    for (VRideDetector* detector : detectors_)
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
    Route();
    mainTags_.clear();
    processingTags_.clear();

    if (sectionOpen_)
        WriteSectionEndFiles(*situation_, recordingFolder_, rideFolder_, rideFileName_);
    sectionOpen_ = false;
}
