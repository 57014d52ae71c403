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

VRideRunner::VRideRunner(const VGeneratedRide& ride, VSectionDetectorsMaker detectors, VExpressDetectorMaker express)
    : ride_(ride), detectors_(std::move(detectors)), express_(std::move(express))
{
}

VRideOutcome VRideRunner::Run(const std::vector<VMvImportedParameter>& frames, const std::vector<std::size_t>& chunks,
                              const std::function<void(std::size_t processed)>& onFrame)
{
    VRideContext context = MakeProcessRideContext();
    const VSituationWaveQueries waves(VSingleton<VSituation>::Instance());
    VScopedConditionMakers makers(std::make_shared<VDetectorConditionMakers>(MakeWaveContext(context, &waves)));
    context.conditionMakers = FindConditionMakers();

    RecordingRecorder recorder;
    auto writer = std::make_shared<VParameterWriter>(&recorder);
    VRideSectionStages stages;
    stages.writer = writer;
    stages.mainChain = GetStages(MakeRideStages(PlanMainChain(*context.detectOptions), context, writer));
    stages.processingChain =
        GetStages(MakeRideStages(PlanProcessingChain(*context.detectOptions, {}), context, writer, notifier));
    VRideOutcome outcome;
    stages.processingChain.push_back(std::make_shared<ChainTap>(outcome.chainOut));
    detectors_(context, stages);
    VMvRideProcessor processor(express_(context), notifier);
    processor.InstallSection(std::move(stages));

    auto take = [&] {
        for (auto& o : processor.TakeOversteps())
            outcome.deviations.push_back(o);
        for (auto& o : processor.TakeExpressOversteps())
            outcome.express.push_back(o);
        for (auto& k : processor.TakeKmData())
            outcome.kilometres.push_back(k);
        processor.ClearResults();
    };

    VMeasureCollector collector(true, false);
    VBindStartOptions start;
    VBindOutputs outputs;
    VBindConfirmFlags flags;
    VMvCoordBinder binder(start, outputs, flags, context.correction);
    const VAprinfo& way = ride_.Way();
    binder.SetSection(way, 0, way.absCoordBase, way.absCoordEnd, 1.0, false, false);

    VMvParameter frame;
    auto pass = [&](bool ending) {
        while (collector.GetHeldCount() > 0 && collector.Release(ending)) {
            for (; collector.Ready(); collector.Pop())
                binder.Process(collector.Front());
            while (binder.HasReady()) {
                binder.TakeReady(frame);
                outcome.processed.push_back(frame.frameNumber);
                processor.Put(frame);
                take();
                if (onFrame)
                    onFrame(outcome.processed.size());
            }
        }
    };
    std::size_t next = 0;
    for (std::size_t c = 0; next < frames.size(); ++c) {
        const std::size_t chunk = chunks.empty() ? frames.size() : std::max<std::size_t>(1, chunks[c % chunks.size()]);
        const std::size_t end = std::min(frames.size(), next + chunk);
        for (; next < end; ++next)
            collector.Put(frames[next]);
        pass(false);
    }
    pass(true);
    processor.Finish();
    take();
    outcome.recorded = recorder.frames;
    return outcome;
}

}  // namespace testing_support
