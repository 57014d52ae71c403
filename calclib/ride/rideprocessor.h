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
//
// Threads: the ride thread only, without locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/processing.h"
#include "calclib/chain/parameterwriter.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/detection/overstepaggregator.h"
#include "calclib/ride/frameerrors.h"

class VMvParameter;
class VMVKmData;
class VOperatorNotifier;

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
    std::shared_ptr<VDataIn<VRideKmPtr>> sheets;
    std::shared_ptr<VDataIn<VRideKmPtr>> report;
};

class VMvRideProcessor {
public:
    // The express detector lives as long as the processor; the notifier
    // (may be null) hears of frames whose processing failed.
    VMvRideProcessor(std::shared_ptr<VRideDetector> expressDetector, std::shared_ptr<VOperatorNotifier> notifier);
    ~VMvRideProcessor();
    VMvRideProcessor(const VMvRideProcessor&) = delete;
    VMvRideProcessor& operator=(const VMvRideProcessor&) = delete;

    // Appends the section's stages to the chains (empty after Finish) and
    // replaces the previous section's writer, aggregator, extractor, report
    // and kilometre stages. A required stage missing throws "Null pointer".
    void InstallSection(VRideSectionStages stages);

    // One frame through the network. The results not taken since the last
    // frame are dropped first. Nothing escapes: a failure is reported and the
    // frame dropped; the next frame goes on from where that one stopped.
    void Put(const VMvParameter& frame);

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
    // express detector stays for the next section). Failures pass to the
    // caller.
    void Finish();

    std::size_t GetMainStageCount() const { return mainChain_.GetStageCount(); }
    std::size_t GetProcessingStageCount() const { return processingChain_.GetStageCount(); }

private:
    void PutFrame(const VMvParameter& frame);
    void DrainFrames(bool flush);
    void Pump(bool flush);
    std::vector<VRideDetector*> Detectors() const;

    std::shared_ptr<VRideDetector> expressDetector_;
    VFrameErrorReporter errors_;
    VDataChain<VRideFramePtr> mainChain_;
    VDataChain<VRideFramePtr> processingChain_;
    VDataChain<VRideFramePtr> expressChain_;
    VOverstepAggregator oversteps_;
    VOverstepAggregator expressOversteps_;
    VRideSectionStages section_;

    std::vector<VOverstepPtr> overstepResults_;
    std::vector<VOverstepPtr> expressResults_;
    std::vector<VRideKmPtr> kmResults_;
    std::vector<VZazorRecord> railGapResults_;
};
