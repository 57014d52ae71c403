#include "calclib/ride/testing/riderun.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/chain/parameterwriter.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/norms/detecttables.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/ride/chainplan.h"
#include "calclib/ride/chainstages.h"
#include "calclib/ride/sectiondetectors.h"
#include "calclib/situation/ridestart.h"

namespace testing_support {

namespace {

// Passes the frames on unchanged, noting their numbers.
class ChainTap : public VQueuedDataProcessor<VRideFramePtr, VRideFramePtr> {
public:
    explicit ChainTap(std::vector<int32_t>& numbers) : numbers_(numbers) {}
    void Put(const VRideFramePtr& frame) override
    {
        numbers_.push_back(frame->frameNumber);
        output_.push_back(frame);
    }

private:
    std::vector<int32_t>& numbers_;
};

// The recorder fake: the frame numbers in the order handed (only counted
// for a long ride), and the deviations counted.
class SessionRecorder : public VRideRecorderAccess {
public:
    void WriteFrame(const VMvParameter& frame) override
    {
        ++frameCount;
        if (keep)
            frames.push_back(frame.frameNumber);
    }
    void WriteOverstep(const VBasicOverstep&) override { ++overstepCount; }

    bool keep = true;
    std::vector<int32_t> frames;
    std::size_t frameCount = 0;
    std::size_t overstepCount = 0;
};

}  // namespace

std::vector<std::wstring> DescribeDeviations(const std::vector<VOverstepPtr>& deviations)
{
    std::vector<std::wstring> lines;
    for (const VOverstepPtr& o : deviations) {
        std::wostringstream line;
        line.precision(10);
        line << static_cast<int>(o->GetKind()) << L' ' << o->GetDegree() << L' ' << o->GetWayCoord().km << L' '
             << o->GetWayCoord().m << L' ' << o->GetCoord() << L' ' << o->GetValue() << L' ' << o->GetLength() << L' '
             << o->GetSide() << L' ' << o->GetRestrictedSpeeds().GetSpeed(0).GetValue() << L' '
             << o->GetRestrictedSpeeds().GetSpeed(1).GetValue() << L' ' << o->GetCommentText();
        lines.push_back(line.str());
    }
    return lines;
}

std::vector<std::wstring> DescribeKilometres(const std::vector<VRideKmPtr>& kilometres)
{
    std::vector<std::wstring> lines;
    for (const VRideKmPtr& k : kilometres) {
        std::wostringstream line;
        line << k->GetKmNum() << L' ' << k->GetFrameCount() << L' ' << k->GetOverstepCount() << L' '
             << k->GetTotalScore() << L' ' << k->GetMark();
        lines.push_back(line.str());
    }
    return lines;
}

std::vector<VMvImportedParameter> ReplayFrameFile(const std::string& path, std::size_t frames)
{
    VReceiverSettings settings;
    settings.hasDecodeContext = true;
    settings.clock = std::make_shared<VRecordingClock>();
    VMvRideDescr ride;
    ride.dataSource = kDataSourceInmFast;
    ride.inm.fileName = VFileName(std::wstring(path.begin(), path.end()));
    ride.inm.firstFrame = 0;
    ride.inm.lastFrame = frames - 1;
    VMvReceiverASIO receiver(settings);
    std::vector<VMvImportedParameter> out;
    if (frames == 0 || !receiver.Start(ride, L""))
        return out;
    out.reserve(frames);
    // The file source holds back once about a thousand frames wait: take
    // them as they come until the end of the file has been queued.
    for (int idle = 0; idle < 10000;) {
        const bool ended = receiver.endOfFile.get();
        std::size_t taken = 0;
        {
            VReceivedFrameQueue& queue = receiver.GetQueue();
            std::lock_guard<std::mutex> lock(queue.mutex);
            for (; !queue.frames.empty(); queue.frames.pop_front(), ++taken)
                out.push_back(queue.frames.front());
        }
        if (ended && taken == 0)
            break;
        if (taken == 0) {
            ++idle;
            SleepMs(1);
        }
    }
    receiver.Stop();
    return out;
}

VGeneratedRideScope::VGeneratedRideScope(const VGeneratedRide& ride,
                                         const std::vector<std::pair<std::wstring, std::wstring>>& detectOptions)
{
    VSingleton<VDetectOptions>::SetInitialized();
    for (const auto& [name, value] : detectOptions)
        SetDetectOption(name, value);
    VAprinfo way = ride.Way();
    way.isLoaded = true;
    VSituation situation(way);
    situation.SetMoveDirection(1);
    situation.SetCarOrientation(1);
    VSingleton<VSituation>::Instance() = std::move(situation);
    VSingleton<VSituation>::SetInitialized();
    {
        std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
        VCoordCorrection::Instance().Init(way, 18, 30);
    }
    InstallDetectTables();
}

VGeneratedRideScope::~VGeneratedRideScope() = default;

VSectionDetectorsMaker SectionDetectors(const std::wstring& rideFolder, const std::wstring& rideFileName)
{
    return [rideFolder, rideFileName](const VRideContext& context, VRideSectionStages& stages) {
        VRideSectionStages made = MakeSectionStages(context, rideFolder, rideFileName);
        made.mainChain = std::move(stages.mainChain);
        made.processingChain = std::move(stages.processingChain);
        made.writer = std::move(stages.writer);
        stages = std::move(made);
    };
}

struct VRideSession::Parts {
    explicit Parts(const VRideContext& rideContext)
        : context(rideContext),
          waves(VSingleton<VSituation>::Instance()),
          makers(std::make_shared<VDetectorConditionMakers>(MakeWaveContext(context, &waves))),
          binder(start, outputs, flags, context.correction)
    {
        context.conditionMakers = FindConditionMakers();
    }

    VRideContext context;
    VSituationWaveQueries waves;
    VScopedConditionMakers makers;
    SessionRecorder recorder;
    std::unique_ptr<VMvRideProcessor> processor;
    VMeasureCollector collector{true, false};
    VBindStartOptions start;
    VBindOutputs outputs;
    VBindConfirmFlags flags;
    VMvCoordBinder binder;
    VMvParameter frame;
};

VRideSession::VRideSession(const VGeneratedRide& ride, const VSectionDetectorsMaker& detectors,
                           const VExpressDetectorMaker& express, std::shared_ptr<VOperatorNotifier> notifier,
                           bool tapChain)
    : parts_(std::make_unique<Parts>(MakeProcessRideContext()))
{
    const VRideContext& context = parts_->context;
    auto writer = std::make_shared<VParameterWriter>(&parts_->recorder);
    VRideSectionStages stages;
    stages.writer = writer;
    stages.mainChain = GetStages(MakeRideStages(PlanMainChain(*context.detectOptions), context, writer));
    stages.processingChain =
        GetStages(MakeRideStages(PlanProcessingChain(*context.detectOptions, {}), context, writer, notifier));
    if (tapChain)
        stages.processingChain.push_back(std::make_shared<ChainTap>(outcome_.chainOut));
    detectors(context, stages);
    parts_->processor = std::make_unique<VMvRideProcessor>(express(context), notifier);
    parts_->processor->InstallSection(std::move(stages));

    const VAprinfo& way = ride.Way();
    parts_->binder.SetSection(way, 0, way.absCoordBase, way.absCoordEnd, 1.0, false, false);
}

VRideSession::~VRideSession() = default;

VMvRideProcessor& VRideSession::Processor()
{
    return *parts_->processor;
}

void VRideSession::Take()
{
    VMvRideProcessor& processor = *parts_->processor;
    deviationCount_ += processor.TakeOversteps().size();
    kilometreCount_ += processor.TakeKmData().size();
    railGapCount_ += processor.TakeRailGaps().size();
    processor.TakeExpressOversteps();
    if (keep_) {
        for (auto& o : processor.TakeOversteps())
            outcome_.deviations.push_back(o);
        for (auto& o : processor.TakeExpressOversteps())
            outcome_.express.push_back(o);
        for (auto& k : processor.TakeKmData())
            outcome_.kilometres.push_back(k);
    }
    processor.ClearResults();
}

void VRideSession::Pass(bool ending)
{
    Parts& p = *parts_;
    while (p.collector.GetHeldCount() > 0 && p.collector.Release(ending)) {
        for (; p.collector.Ready(); p.collector.Pop())
            p.binder.Process(p.collector.Front());
        while (p.binder.HasReady()) {
            p.binder.TakeReady(p.frame);
            if (keep_)
                outcome_.processed.push_back(p.frame.frameNumber);
            p.processor->Put(p.frame);
            Take();
        }
    }
}

void VRideSession::Feed(const VMvImportedParameter* frames, std::size_t count, const std::vector<std::size_t>& chunks)
{
    std::size_t next = 0;
    for (std::size_t c = 0; next < count; ++c) {
        const std::size_t chunk = chunks.empty() ? count : std::max<std::size_t>(1, chunks[c % chunks.size()]);
        const std::size_t end = std::min(count, next + chunk);
        for (; next < end; ++next)
            parts_->collector.Put(frames[next]);
        Pass(false);
    }
}

void VRideSession::End()
{
    Pass(true);
    parts_->processor->Finish();
    Take();
    outcome_.recorded = parts_->recorder.frames;
}

void VRideSession::KeepResults(bool keep)
{
    keep_ = keep;
    parts_->recorder.keep = keep;
}

std::size_t VRideSession::RecordedCount() const
{
    return parts_->recorder.frameCount;
}

VRideOutcome RunRide(const VGeneratedRide& ride, const std::vector<VMvImportedParameter>& frames,
                     const std::vector<std::size_t>& chunks, const VSectionDetectorsMaker& detectors,
                     const VExpressDetectorMaker& express)
{
    VRideSession session(ride, detectors, express);
    session.Feed(frames.data(), frames.size(), chunks);
    session.End();
    return session.Outcome();
}

}  // namespace testing_support
