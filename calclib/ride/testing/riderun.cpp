/*
 * Runs a generated ride through the real processing path and collects what it produced.
 * VGeneratedRideScope installs the process-wide options, situation, coordinate correction and
 * penalty tables. VRideSession then builds a one-section ride processor and moves frames from the
 * collector through the coordinate binder into the processor, reading results after each frame.
 * Two taps watch the chain without altering it: TappedRecorder wraps the real recorder, and
 * TappedKmProcessor wraps the section's kilometre stage. Results are hashed into three running
 * digests and counted even when they are not kept, so long rides can be compared without holding
 * every deviation.
 */
#include "calclib/ride/testing/riderun.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/norms/detecttables.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/ride/sectiondetectors.h"
#include "calclib/ride/testing/ridefakes.h"
#include "calclib/situation/ridestart.h"

namespace testing_support {

// The ride's real recorder, noting the frame numbers the writer hands it
// (or only counting them) on the way.
class TappedRecorder : public VRideRecorderControl {
public:
    // Every frame is counted, but numbers and values are kept only while keepFrames is set. The
    // frame always reaches the real recorder afterwards.
    void WriteFrame(const VMvParameter& frame) override
    {
        ++frameCount;
        if (keepFrames) {
            frames.push_back(frame.frameNumber);
            values.push_back({frame.absCoord, frame.level.value, frame.width.value, frame.speed});
        }
        recorder.WriteFrame(frame);
    }
    void WriteOverstep(const VBasicOverstep& overstep) override
    {
        // Deviations are not counted, only copied while keepFrames is set, before the real
        // recorder receives them.
        if (keepFrames)
            oversteps.push_back({overstep.GetCoord(), overstep.GetType(), overstep.GetDegree(), overstep.GetValue()});
        recorder.WriteOverstep(overstep);
    }
    VTime AddSegment(const VAprinfo& aprinfo, const VRecordingStart& start) override
    {
        // Passed straight through, so the segment folders and start times are the ones the real
        // recorder chose.
        return recorder.AddSegment(aprinfo, start);
    }
    std::wstring GetLastSegmentFolder() const override { return recorder.GetLastSegmentFolder(); }
    VTime GetStartTime(std::size_t index) const override { return recorder.GetStartTime(index); }
    void WriteRideId(const VHostInfo& ids) override { recorder.WriteRideId(ids); }
    void FinalizeAll() override { recorder.FinalizeAll(); }

    VRideRecorder recorder;
    std::vector<int32_t> frames;
    std::vector<VRecordedFrame> values;
    std::vector<VRecordedDeviation> oversteps;
    std::size_t frameCount = 0;
    bool keepFrames = true;
};

namespace {

// The kilometre processor the frames leave the processing chain into,
// noting their numbers on the way.
class TappedKmProcessor : public VRideKmProcessor {
public:
    // Holds references to the outcome's chainOut list and to the session's keep flag. Both must
    // outlive this stage, and a later KeepResults change takes effect here at once.
    TappedKmProcessor(std::shared_ptr<VRideKmProcessor> km, std::vector<int32_t>& numbers, const bool& keep)
        : km_(std::move(km)), numbers_(numbers), keep_(keep)
    {
    }

    void Put(const VRideFramePtr& frame) override
    {
        // Only frames going in are noted; every other call is forwarded unchanged.
        if (keep_)
            numbers_.push_back(frame->frameNumber);
        km_->Put(frame);
    }
    void Put(const VOverstepPtr& overstep) override { km_->Put(overstep); }
    bool Ready() const override { return km_->Ready(); }
    bool Empty() const override { return km_->Empty(); }
    const VRideKmPtr& Front() const override { return km_->Front(); }
    void Pop() override { km_->Pop(); }
    VRideKmPtr TakeFront() override { return km_->TakeFront(); }
    void Flush() override { km_->Flush(); }
    void Finish() override { km_->Finish(); }

private:
    std::shared_ptr<VRideKmProcessor> km_;
    std::vector<int32_t>& numbers_;
    const bool& keep_;
};

// The local time the ride folder is named by.
VTime RideClock()
{
    // A fixed clock, so the ride folder and file names come out the same on every run.
    VTime t = VTime::Zero();
    t.year = 2026;
    t.month = 3;
    t.day = 13;
    t.hour = 8;
    t.minute = 30;
    return t;
}

}  // namespace

std::vector<std::wstring> DescribeDeviations(const std::vector<VOverstepPtr>& deviations)
{
    std::vector<std::wstring> lines;
    for (const VOverstepPtr& o : deviations) {
        std::wostringstream line;
        // A precision of 10 makes small numeric differences change the line, and so the digest.
        // Only the first two restricted speeds are written.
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
        // One space-separated line per kilometre; these lines feed the third digest.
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
    // The file source reads frames 0 to frames - 1.
    ride.inm.lastFrame = frames - 1;
    VMvReceiverASIO receiver(settings);
    std::vector<VMvImportedParameter> out;
    // Zero frames or a failed start gives an empty list.
    if (frames == 0 || !receiver.Start(ride, L""))
        return out;
    out.reserve(frames);
    // The file source holds back once about a thousand frames wait: take
    // them as they come until the end of the file has been queued.
    for (int idle = 0; idle < 10000;) {
        // The end flag is read before the queue is drained. If the file had already ended, every
        // frame was already queued, so an empty drain after that means nothing more will come.
        const bool ended = receiver.endOfFile.get();
        std::size_t taken = 0;
        {
            VReceivedFrameQueue& queue = receiver.GetQueue();
            // The queue is drained under its own mutex.
            std::lock_guard<std::mutex> lock(queue.mutex);
            for (; !queue.frames.empty(); queue.frames.pop_front(), ++taken)
                out.push_back(queue.frames.front());
        }
        if (ended && taken == 0)
            break;
        // Only empty polls count toward the limit of 10000, each followed by a 1 ms sleep; polls
        // that take frames never use up the limit.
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
    // A copy of the ride's way, marked loaded, becomes both the situation and the way the
    // coordinate correction is initialised with.
    way.isLoaded = true;
    VSingleton<VSituation>::Instance() = VSituation(way);
    VSingleton<VSituation>::SetInitialized();
    {
        std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
        VCoordCorrection::Instance().Init(way, 18, 30);
    }
    InstallDetectTables();
}

VGeneratedRideScope::~VGeneratedRideScope() = default;

struct VRideSession::Parts {
    // Members are built in declaration order. `makers` needs `start` and `waves`, and `binder`
    // needs bindStart, outputs, flags and start.correction, all declared before them. Reordering
    // the fields would hand in unbuilt objects.
    Parts(const VGeneratedRide& ride, const std::wstring& spooler, VRideOutcome& outcome, const bool& keep)
        : way(ride.Way()),
          start(MakeProcessRideContext()),
          waves(VSingleton<VSituation>::Instance()),
          makers(std::make_shared<VDetectorConditionMakers>(MakeWaveContext(start, &waves))),
          recorder(std::make_shared<TappedRecorder>()),
          binder(bindStart, outputs, flags, start.correction)
    {
        way.isLoaded = true;
        start.conditionMakers = FindConditionMakers();
        VRideProcessorSetup setup;
        setup.spoolerFolder = spooler;
        setup.sectionName = L"generated ride";
        setup.recorder = recorder;
        setup.switches = VChainSwitches{};
        setup.clock = RideClock;
        // The section's own detectors and kilometre stages, the frames into
        // the kilometre processor noted.
        setup.sectionStages = [&outcome, &keep](const VSectionStageStart& section, VRideSectionStages& stages) {
            FillSectionStages(section, stages);
            // The real kilometre stage is moved into the wrapper, so the chain's frames still
            // reach it and only their numbers are noted.
            stages.kmProcessor =
                std::make_shared<TappedKmProcessor>(std::move(stages.kmProcessor), outcome.chainOut, keep);
        };
        processor = std::make_unique<VMvRideProcessor>(std::move(setup));
    }

    VAprinfo way;
    // The ride's context before its section opens: the express detector's
    // and the condition makers'.
    VRideContext start;
    VSituationWaveQueries waves;
    VScopedConditionMakers makers;
    std::shared_ptr<TappedRecorder> recorder;
    std::unique_ptr<VMvRideProcessor> processor;
    VMeasureCollector collector{true, false};
    VBindStartOptions bindStart;
    VBindOutputs outputs;
    VBindConfirmFlags flags;
    VMvCoordBinder binder;
};

VRideSession::VRideSession(const VGeneratedRide& ride, const std::wstring& spooler)
    : parts_(std::make_unique<Parts>(ride, spooler, outcome_, keep_))
{
    Parts& p = *parts_;
    // Builds one section over the ride's way. The folder and file names are read afterwards, from
    // the processor and the recorder that BuildChain was run on.
    p.processor->BuildChain(p.way, MakeRideDescr(1, RideClock()), 0);
    outcome_.rideFolder = p.processor->GetRideFolder();
    outcome_.rideFileName = p.processor->GetRideFileName(p.processor->GetRecordingNumber());
    outcome_.recordingFolder = p.recorder->GetLastSegmentFolder();
    // The binder's section spans the way's whole absolute range, from absCoordBase to absCoordEnd.
    p.binder.SetSection(p.way, 0, p.way.absCoordBase, p.way.absCoordEnd, 1.0, false, false);
}

VRideSession::~VRideSession() = default;

VMvRideProcessor& VRideSession::Processor()
{
    return *parts_->processor;
}

namespace {

// FNV-1a over the lines' characters, a line end after each.
void AddLines(uint64_t& digest, const std::vector<std::wstring>& lines)
{
    // A zero digest means nothing has been added yet, so it starts from the FNV-1a offset basis.
    // Each character is xored and then multiplied by the FNV prime, and a newline (10) ends each
    // line, so lines "ab","c" and "a","bc" hash differently.
    if (digest == 0)
        digest = 14695981039346656037ull;
    for (const std::wstring& line : lines) {
        for (wchar_t c : line)
            digest = (digest ^ static_cast<uint32_t>(c)) * 1099511628211ull;
        digest = (digest ^ 10u) * 1099511628211ull;
    }
}

}  // namespace

void VRideSession::Take()
{
    VMvRideProcessor& processor = *parts_->processor;
    // Digests and counts are updated before, and regardless of, keep_. ResultDigest and the counts
    // therefore grow the same way whether results are kept or not. An empty list leaves its digest
    // untouched.
    if (!processor.TakeOversteps().empty())
        AddLines(digests_[0], DescribeDeviations(processor.TakeOversteps()));
    if (!processor.TakeExpressOversteps().empty())
        AddLines(digests_[1], DescribeDeviations(processor.TakeExpressOversteps()));
    if (!processor.TakeKmData().empty())
        AddLines(digests_[2], DescribeKilometres(processor.TakeKmData()));
    deviationCount_ += processor.TakeOversteps().size();
    kilometreCount_ += processor.TakeKmData().size();
    railGapCount_ += processor.TakeRailGaps().size();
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
    // Release(ending) decides whether held frames come out. The loop stops when nothing is held or
    // nothing is released.
    while (p.collector.GetHeldCount() > 0 && p.collector.Release(ending)) {
        for (; p.collector.Ready(); p.collector.Pop())
            p.binder.Process(p.collector.Front());
        // The binder hands its records over: the processor takes each one
        // as it is, without a copy.
        while (p.binder.HasReady()) {
            std::shared_ptr<VMvParameter> frame = p.binder.TakeReadyRecord();
            // The number is noted first, since `frame` is moved into Put.
            if (keep_)
                outcome_.processed.push_back(frame->frameNumber);
            p.processor->Put(std::move(frame));
            // Results are taken after each frame, so each frame's output is hashed and counted
            // before the next frame goes in.
            Take();
        }
    }
}

void VRideSession::Feed(const VMvImportedParameter* frames, std::size_t count, const std::vector<std::size_t>& chunks)
{
    std::size_t next = 0;
    for (std::size_t c = 0; next < count; ++c) {
        // Chunk sizes cycle through the list, and a zero entry counts as 1 so the loop always
        // advances. For example, count 10 with chunks {3, 0} goes 3, 1, 3, 1, 2.
        const std::size_t chunk = chunks.empty() ? count : std::max<std::size_t>(1, chunks[c % chunks.size()]);
        const std::size_t end = std::min(count, next + chunk);
        for (; next < end; ++next)
            parts_->collector.Put(frames[next]);
        // Each chunk is released and bound before the next one is added to the collector.
        Pass(false);
    }
}

void VRideSession::End()
{
    // Releases everything still held, then calls Finish; the last Take collects whatever that
    // produces.
    Pass(true);
    parts_->processor->Finish();
    Take();
}

void VRideSession::KeepResults(bool keep)
{
    keep_ = keep;
    // The recorder tap follows the same flag, and the kilometre tap follows it too through the
    // reference it holds.
    parts_->recorder->keepFrames = keep;
}

const VRideOutcome& VRideSession::Outcome()
{
    // `recorded` is copied from the recorder tap on each call, so it reflects every frame kept so
    // far.
    outcome_.recorded = parts_->recorder->frames;
    return outcome_;
}

uint64_t VRideSession::ResultDigest() const
{
    // Folds the three digests in a fixed order with the same FNV-1a step; a list that never had
    // results contributes 0.
    uint64_t digest = 14695981039346656037ull;
    for (uint64_t d : digests_)
        digest = (digest ^ d) * 1099511628211ull;
    return digest;
}

std::size_t VRideSession::RecordedCount() const
{
    // Counts every frame written, whether or not it was kept.
    return parts_->recorder->frameCount;
}

const std::vector<VRecordedFrame>& VRideSession::RecordedFrames() const
{
    return parts_->recorder->values;
}

const std::vector<VRecordedDeviation>& VRideSession::RecordedDeviations() const
{
    return parts_->recorder->oversteps;
}

VRideOutcome RunRide(const VGeneratedRide& ride, const std::vector<VMvImportedParameter>& frames,
                     const std::vector<std::size_t>& chunks, const std::wstring& spooler)
{
    VRideOutcome outcome;
    {
        VRideSession session(ride, spooler);
        session.Feed(frames.data(), frames.size(), chunks);
        session.End();
        outcome = session.Outcome();
    }
    return outcome;
}

}  // namespace testing_support
