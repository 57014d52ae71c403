#pragma once

// The ride processor: the per-ride owner of the frame chains, the detectors
// behind them and the kilometre stages, which runs every accepted frame
// through them and keeps the results until the ride thread takes them.
//
// The network one frame goes through:
//   main chain -> processing chain, express chain
//   processing chain -> geometry, extra, service detectors, rail-gap
//                       extractor, kilometre processor (frames)
//   express chain -> express detector -> express aggregator
//   the three detectors -> deviation aggregator, kilometre processor
//                          (deviations)
//   kilometre processor -> rater -> sheets, report, kilometre aggregator,
//                                   writer (kilometres)
//   sheets -> print queue
//
// BuildChain opens a route section: its ride folder and recording, the
// section's track situation of its a-priori data, the ride context every
// stage is made with, the stages the decoding modes ask for, and two logs.
// Finish closes it and leaves the section's end files.
//
// Threads: the ride thread only, without locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/processing.h"
#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/chain/parameterwriter.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/detection/overstepaggregator.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/chainplan.h"
#include "calclib/intake/framepool.h"
#include "calclib/options/detectoptions.h"
#include "calclib/ride/frameerrors.h"
#include "calclib/ride/sheetaccess.h"

class VHostInfo;
class VMvParameter;
class VMvRideDescr;
class VMVKmData;
class VOperatorNotifier;
class VRideRecorderControl;
class VSituation;

using VRideFramePtr = std::shared_ptr<VMvParameter>;
using VRideKmPtr = std::shared_ptr<VMVKmData>;
using VRideFrameStage = VDataProcessor<VRideFramePtr, VRideFramePtr>;
// A detector: frames in, deviations out.
using VRideDetector = VDataProcessor<VRideFramePtr, VOverstepPtr>;
using VRideKmStage = VDataProcessor<VRideKmPtr, VRideKmPtr>;

// The kilometre processor: frames and the detectors' deviations in, one
// record per finished kilometre out.
class VRideKmProcessor : public VDataIn<VRideFramePtr>, public VDataIn<VOverstepPtr>, public VDataOut<VRideKmPtr> {
public:
    using VDataIn<VRideFramePtr>::Put;
    using VDataIn<VOverstepPtr>::Put;
};

// The stages of one route section, made when the section starts; a stage
// the section has not got is null (a detector switched off) except where
// said.
struct VRideSectionStages {
    std::vector<std::shared_ptr<VRideFrameStage>> mainChain;
    std::vector<std::shared_ptr<VRideFrameStage>> processingChain;
    std::shared_ptr<VRideDetector> geometry;
    std::shared_ptr<VRideDetector> extra;
    std::shared_ptr<VRideDetector> service;
    // Required: the writer, the kilometre aggregator, the rail-gap
    // extractor, the kilometre processor and its rater.
    std::shared_ptr<VParameterWriter> writer;
    std::shared_ptr<VKmDataAggregator> kmAggregator;
    std::shared_ptr<VMvZazorExtractor> railGaps;
    std::shared_ptr<VRideKmProcessor> kmProcessor;
    std::shared_ptr<VRideKmStage> kmRater;
    // The kilometre sheets and the deviation report; either may be null.
    std::shared_ptr<VSheetProcessorAccess> sheets;
    std::shared_ptr<VDataIn<VRideKmPtr>> report;
    // The context the stages were made with, kept as long as they are (last,
    // so that a replaced section lets its stages go first).
    std::shared_ptr<const VRideContext> context;
};

// What a section's detectors and kilometre stages are made for.
struct VSectionStageStart {
    // The section's ride context; it lives as long as the section's stages.
    const VRideContext* context = nullptr;
    std::wstring rideFolder;
    std::wstring rideFileName;
};

// Fills the detectors, the kilometre processor, its rater and the deviation
// report of a section. The chains, the writer and the sheets are the
// processor's; the kilometre aggregator and the rail-gap extractor come made
// and may be replaced.
using VSectionStageMaker = std::function<void(const VSectionStageStart&, VRideSectionStages&)>;

// What a ride processor is made with.
struct VRideProcessorSetup {
    // The base folder of the ride folders and the name handed to every new
    // recording as its source text.
    std::wstring spoolerFolder;
    std::wstring sectionName;
    // Lives as long as the processor; null: the processor makes its own
    // with the options published when it is made.
    std::shared_ptr<VRideDetector> expressDetector;
    // Hears of frames whose processing failed and of side-track crossings;
    // null: the log only.
    std::shared_ptr<VOperatorNotifier> notifier;
    // Required by BuildChain and the recording members.
    std::shared_ptr<VRideRecorderControl> recorder;
    // Empty: the section's real detectors and kilometre stages
    // (FillSectionStages).
    VSectionStageMaker sectionStages;
    // Empty: the ride draws no sheets. Null queue: drawn pages are dropped.
    VSheetMaker sheets;
    std::shared_ptr<VPrintQueueAccess> printQueue;
    // The tuning switches DETECT_SIDEWAYS and SYMMETRIC_RICH; unset: those
    // of the ride context (the ".debug" file, read once per process).
    std::optional<VChainSwitches> switches;
    // The local time that names the ride folder; empty: the computer's clock.
    std::function<VTime()> clock;
    // The ride's own instruction and zero-line source, which the express
    // detector the processor makes runs by (each section takes its own from
    // the ride description).
    VRideOptionChoice detectChoice;
};

class VMvRideProcessor {
public:
    // The express detector lives as long as the processor; the notifier
    // (may be null) hears of frames whose processing failed.
    VMvRideProcessor(std::shared_ptr<VRideDetector> expressDetector, std::shared_ptr<VOperatorNotifier> notifier);
    // A null express detector throws "Null pointer".
    explicit VMvRideProcessor(VRideProcessorSetup setup);
    ~VMvRideProcessor();
    VMvRideProcessor(const VMvRideProcessor&) = delete;
    VMvRideProcessor& operator=(const VMvRideProcessor&) = delete;

    // Opens route section `sectionIndex` of the ride with its a-priori data
    // and returns the start time of the recording opened for it. An index
    // not below the number of the ride's sections throws std::out_of_range
    // "invalid vector subscript" before anything is made or counted; a
    // missing recorder throws "Null pointer" likewise. Other
    // failures pass to the caller with the steps done so far kept. The
    // chains must be empty (a new processor, or after Finish).
    VTime BuildChain(const VAprinfo& aprinfo, const VMvRideDescr& descr, std::uint64_t sectionIndex);

    // The base name of the ride's files for recording `number`, from the
    // section's a-priori data and the recording's start time; the recording
    // must exist.
    std::wstring GetRideFileName(std::int64_t number) const;
    // The recording's start time in seconds since 1970.
    time64_t GetRecordingStart(std::int64_t number) const;
    // Hands the ride's identifiers to every open recording.
    void SaveRideIds(const VHostInfo& ids);
    // Closes every open recording.
    void FinalizeRecording();

    // The section opened last: its ride folder, its recording number (-1
    // before the first) and the tags of its two chains in their order (empty
    // after Finish).
    const std::wstring& GetRideFolder() const { return rideFolder_; }
    std::int64_t GetRecordingNumber() const { return recordingNumber_; }
    const std::vector<VRideStage>& GetMainChainTags() const { return mainTags_; }
    const std::vector<VRideStage>& GetProcessingChainTags() const { return processingTags_; }
    // The track situation the ride's stages read: the processor's own, filled
    // anew by each section's BuildChain (empty before the first).
    const VSituation& GetSituation() const { return *situation_; }

    // Appends the section's stages to the chains (empty after Finish) and
    // replaces the previous section's writer, aggregator, extractor, report
    // and kilometre stages. A required stage missing throws "Null pointer".
    void InstallSection(VRideSectionStages stages);

    // One frame through the network. The results not taken since the last
    // frame are dropped first. Nothing escapes: a failure is reported and the
    // frame dropped; the next frame goes on from where that one stopped.
    void Put(const VMvParameter& frame);
    // The same with a record handed over: one that nobody else holds goes
    // through the network as it is, without a copy; a shared one is copied.
    void Put(VRideFramePtr frame);

    // Move the waiting items to the end of the result and return it.
    std::vector<VOverstepPtr>& TakeOversteps();
    std::vector<VOverstepPtr>& TakeExpressOversteps();
    std::vector<VRideKmPtr>& TakeKmData();
    std::vector<VZazorRecord>& TakeRailGaps();
    void ClearResults();

    // Ends the section: everything held is flushed through, the detectors
    // get their Finish (geometry, extra, service) before the final flush,
    // in which the express detector is flushed and drained too, so that every
    // express deviation of the section comes out with it; then the chains
    // lose their stages and the section's detectors are released (the
    // express detector stays for the next section). A section opened by
    // BuildChain then leaves the working zero lines "zeroLinePlan.tmp" and
    // "zeroLineLevel.tmp" in its recording's folder and "<ride>_switches.csv"
    // in the ride folder (a file that cannot be written is logged). Failures
    // pass to the caller.
    void Finish();

    // The context of the section opened last, with the option snapshots the
    // section runs by; null before the first BuildChain.
    std::shared_ptr<const VRideContext> GetRideContext() const { return context_; }

    std::size_t GetMainStageCount() const { return mainChain_.GetStageCount(); }
    std::size_t GetProcessingStageCount() const { return processingChain_.GetStageCount(); }

private:
    void PutFrame(VRideFramePtr frame);
    void DrainFrames(bool flush);
    void Pump(bool flush);
    void SetPrintSwitches();
    void MovePages(bool flush);
    VRideRecorderControl& Recorder() const;
    // Where the frames, deviations and kilometres go, made anew whenever the
    // section's stages change rather than at every frame.
    void Route();
    std::shared_ptr<VRideDetector> MakeOwnExpressDetector(const VRideOptionChoice& choice);

    VAprinfo aprinfo_;
    std::wstring spoolerFolder_;
    std::wstring sectionName_;
    std::int64_t recordingNumber_ = -1;
    std::wstring rideFolder_;
    std::shared_ptr<VRideDetector> expressDetector_;
    std::shared_ptr<VOperatorNotifier> notifier_;
    VFrameErrorReporter errors_;
    std::shared_ptr<VRideRecorderControl> recorder_;
    VSectionStageMaker sectionStageMaker_;
    VSheetMaker sheetMaker_;
    std::shared_ptr<VPrintQueueAccess> printQueue_;
    std::optional<VChainSwitches> switches_;
    std::function<VTime()> clock_;
    // The ride's situation: one object for the processor's life, so that the
    // express detector, which outlives the sections, reads each section's
    // situation through the same address.
    std::unique_ptr<VSituation> situation_;
    // The context of the section opened last, and the one the processor's
    // own express detector was made with (null when it was handed one).
    std::shared_ptr<const VRideContext> context_;
    std::shared_ptr<const VRideContext> expressContext_;
    std::vector<VRideStage> mainTags_;
    std::vector<VRideStage> processingTags_;
    // Where the section opened last leaves its end files; set when BuildChain
    // completes, used once by Finish.
    bool sectionOpen_ = false;
    std::wstring recordingFolder_;
    std::wstring rideFileName_;
    // The records of the frames put in: enough blocks kept for a long
    // kilometre's frames with those in the chains.
    VFramePool framePool_{8192};
    VDataChain<VRideFramePtr> mainChain_;
    VDataChain<VRideFramePtr> processingChain_;
    VDataChain<VRideFramePtr> expressChain_;
    VOverstepAggregator oversteps_;
    VOverstepAggregator expressOversteps_;
    VRideSectionStages section_;
    std::vector<VRideDetector*> detectors_;
    std::unique_ptr<VMultipleIn<VRideFramePtr>> afterMain_;
    std::unique_ptr<VMultipleIn<VRideFramePtr>> afterProcessing_;
    std::unique_ptr<VMultipleIn<VOverstepPtr>> deviations_;
    std::unique_ptr<VMultipleIn<VRideKmPtr>> kilometres_;

    std::vector<VOverstepPtr> overstepResults_;
    std::vector<VOverstepPtr> expressResults_;
    std::vector<VRideKmPtr> kmResults_;
    std::vector<VZazorRecord> railGapResults_;
};
