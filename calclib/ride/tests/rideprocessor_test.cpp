#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "baselib/testing/recordingnotifier.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/chainplan.h"
#include "calclib/ride/chainstages.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/testing/ridefakes.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/situation/ridestart.h"

namespace rideprocessor_test {

using namespace testing_support;

using Events = std::vector<std::string>;

// The program settings, initialised, for the life of the object.
class ScopedConfig {
public:
    ScopedConfig() { VSingleton<VMvConfig>::SetInitialized(); }

private:
    VSingleton<VMvConfig>::VScopedOverride config_;
};

// Passes the frames on; holds the newest back until a Flush.
class HoldingStage : public VHoldLastQueuedProcessor<VRideFramePtr, VRideFramePtr> {
public:
    void Put(const VRideFramePtr& frame) override { output_.push_back(frame); }
};

// A detector that notes the frames it gets, gives a deviation for every
// frame whose number is a multiple of `every`, holds its newest deviation
// back until a Flush and throws on the frame numbered `throwOn`.
class FakeDetector : public VHoldLastQueuedProcessor<VRideFramePtr, VOverstepPtr> {
public:
    FakeDetector(std::string name, Events& events, int every = 0, int throwOn = -1)
        : name_(std::move(name)), events_(events), every_(every), throwOn_(throwOn)
    {
    }

    void Put(const VRideFramePtr& frame) override
    {
        if (frame->frameNumber == throwOn_)
            throw std::runtime_error(name_ + " failed");
        frames.push_back(frame->frameNumber);
        if (every_ > 0 && frame->frameNumber % every_ == 0)
            output_.push_back(std::make_shared<VBasicOverstep>());
    }
    void Flush() override { events_.push_back(name_ + ":Flush"); }
    void Finish() override { events_.push_back(name_ + ":Finish"); }

    std::vector<int32_t> frames;

private:
    std::string name_;
    Events& events_;
    int every_;
    int throwOn_;
};

class RideProcessor : public ::testing::Test {
protected:
    RideProcessor() { processor.InstallSection(MakeStages()); }

    VRideSectionStages MakeStages(int throwOn = -1)
    {
        VRideSectionStages stages;
        stages.mainChain.push_back(std::make_shared<HoldingStage>());
        stages.processingChain.push_back(std::make_shared<HoldingStage>());
        writer = std::make_shared<VParameterWriter>(&recorder);
        stages.processingChain.push_back(writer);
        geometry = std::make_shared<FakeDetector>("geometry", events, 5, throwOn);
        extra = std::make_shared<FakeDetector>("extra", events, 7);
        service = std::make_shared<FakeDetector>("service", events);
        stages.geometry = geometry;
        stages.extra = extra;
        stages.service = service;
        stages.writer = writer;
        stages.kmAggregator = std::make_shared<VKmDataAggregator>();
        stages.railGaps = std::make_shared<VMvZazorExtractor>(MakeProcessRideContext());
        km = std::make_shared<FakeKmProcessor>(10);
        stages.kmProcessor = km;
        stages.kmRater = std::make_shared<VDummyProcessor<VRideKmPtr>>();
        sheets = std::make_shared<FakeSheets>();
        stages.sheets = sheets;
        return stages;
    }

    static VMvParameter Frame(int32_t number) { return *MakeFrame(number, 100.0 + number); }

    ScopedSituation situation_;
    ScopedConfig config_;
    Events events;
    RecordingRecorder recorder;
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<FakeDetector> express = std::make_shared<FakeDetector>("express", events, 3);
    VMvRideProcessor processor{express, notifier};
    std::shared_ptr<VParameterWriter> writer;
    std::shared_ptr<FakeDetector> geometry, extra, service;
    std::shared_ptr<FakeKmProcessor> km;
    std::shared_ptr<FakeSheets> sheets;
};

TEST_F(RideProcessor, ResultsAreTakenOnceAndDroppedByTheNextFrame)
{
    // Frame 1 stays held in the main chain: nothing comes out.
    processor.Put(Frame(1));
    EXPECT_TRUE(processor.TakeOversteps().empty());
    EXPECT_TRUE(processor.TakeExpressOversteps().empty());
    EXPECT_TRUE(processor.TakeKmData().empty());
    EXPECT_TRUE(processor.TakeRailGaps().empty());

    std::size_t deviations = 0;
    for (int32_t n = 2; n <= 16; ++n) {
        processor.Put(Frame(n));
        deviations += processor.TakeOversteps().size();
    }
    // Frames 1 to 14 reached the detectors (a frame waits in each chain).
    // Geometry gave 5 and 10, extra 7 and 14; each holds its newest back.
    EXPECT_EQ(deviations, 2u);
    const std::vector<VOverstepPtr> first = processor.TakeOversteps();
    EXPECT_EQ(processor.TakeOversteps(), first);

    // Frame 15 releases geometry's 10: taken but not cleared, it is gone
    // with the next frame.
    processor.Put(Frame(17));
    EXPECT_EQ(processor.TakeOversteps().size(), 1u);
    processor.Put(Frame(18));
    EXPECT_TRUE(processor.TakeOversteps().empty());
    EXPECT_EQ(processor.TakeKmData().size(), 1u);
    EXPECT_TRUE(processor.TakeKmData().size() == 1u);
    processor.ClearResults();
    EXPECT_TRUE(processor.TakeKmData().empty());
}

TEST_F(RideProcessor, AFailingFrameIsReportedAndTheRideGoesOn)
{
    VMvRideProcessor failing{std::make_shared<FakeDetector>("express", events), notifier};
    failing.InstallSection(MakeStages(4));
    LogCapture log;
    for (int32_t n = 1; n <= 20; ++n)
        failing.Put(Frame(n));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"geometry failed"), 1u);
    ASSERT_EQ(notifier->Messages().size(), 1u);
    EXPECT_EQ(notifier->Messages()[0].caption, L"Ошибка");
    // Frame 4 reached the detector before the geometry one and was dropped
    // there; the geometry detector saw every frame after it.
    std::vector<int32_t> expected;
    for (int32_t n = 1; n <= 18; ++n)
        if (n != 4)
            expected.push_back(n);
    EXPECT_EQ(geometry->frames, expected);
    EXPECT_EQ(extra->frames, std::vector<int32_t>({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    // The writer stands before the detectors: it recorded every frame once.
    failing.Finish();
    std::vector<int32_t> all;
    for (int32_t n = 1; n <= 20; ++n)
        all.push_back(n);
    EXPECT_EQ(recorder.frames, all);
}

// Notes the address and the level of every frame and passes it on.
class NotingStage : public VQueuedDataProcessor<VRideFramePtr, VRideFramePtr> {
public:
    void Put(const VRideFramePtr& frame) override
    {
        seen.emplace_back(frame.get(), frame->level.value);
        output_.push_back(frame);
    }

    std::vector<std::pair<const VMvParameter*, float>> seen;
};

// A record nobody else holds goes through as it is; one the caller still
// holds is copied, so that the caller's later changes do not reach the
// chain (nor the chain's the caller); a null one is reported and dropped.
TEST_F(RideProcessor, AHandedOverRecordGoesThroughWholeAndASharedOneIsCopied)
{
    VMvRideProcessor own{std::make_shared<FakeDetector>("express", events), notifier};
    VRideSectionStages stages = MakeStages();
    auto noting = std::make_shared<NotingStage>();
    stages.mainChain.insert(stages.mainChain.begin(), noting);
    own.InstallSection(std::move(stages));
    LogCapture log;

    VRideFramePtr alone = MakeFrame(1, 101.0);
    alone->level.value = 1.0f;
    const VMvParameter* aloneAddress = alone.get();
    own.Put(std::move(alone));
    VRideFramePtr shared = MakeFrame(2, 102.0);
    shared->level.value = 2.0f;
    own.Put(shared);
    shared->level.value = 20.0f;
    own.Put(VRideFramePtr());
    own.Put(Frame(3));

    ASSERT_EQ(noting->seen.size(), 3u);
    EXPECT_EQ(noting->seen[0].first, aloneAddress);
    EXPECT_NE(noting->seen[1].first, shared.get());
    EXPECT_EQ(noting->seen[1].second, 2.0f);
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Null pointer"), 1u);
    own.Finish();
    EXPECT_EQ(recorder.frames, std::vector<int32_t>({1, 2, 3}));
}

TEST_F(RideProcessor, FinishFlushesEverythingThroughInItsOrder)
{
    for (int32_t n = 1; n <= 25; ++n)
        processor.Put(Frame(n));
    std::size_t deviations = 0;
    processor.Finish();
    deviations += processor.TakeOversteps().size();
    // The detectors finish, geometry, extra, service, before their flush.
    // The express detector is flushed first in the final pump, and never
    // finished: it serves the next section too.
    EXPECT_EQ(events, Events({"geometry:Finish", "extra:Finish", "service:Finish", "express:Flush", "geometry:Flush",
                              "extra:Flush", "service:Flush"}));
    std::vector<int32_t> all;
    for (int32_t n = 1; n <= 25; ++n)
        all.push_back(n);
    EXPECT_EQ(geometry->frames, all);
    EXPECT_EQ(service->frames, all);
    EXPECT_EQ(km->frames, all);
    EXPECT_EQ(express->frames, all);
    EXPECT_EQ(recorder.frames, all);
    // Geometry at 5..25, extra at 7, 14, 21: the held ones come out too and
    // reach the kilometre processor as well.
    EXPECT_EQ(deviations, 8u);
    EXPECT_EQ(km->oversteps.size(), 8u);
    // Every express deviation of the section, 3, 6, ..., 24, the held one
    // too.
    EXPECT_EQ(processor.TakeExpressOversteps().size(), 8u);
    // Kilometres after 10 and 20 frames, and the open one.
    EXPECT_EQ(processor.TakeKmData().size(), 3u);
    EXPECT_EQ(sheets->kms.size(), 3u);

    EXPECT_EQ(processor.GetMainStageCount(), 0u);
    EXPECT_EQ(processor.GetProcessingStageCount(), 0u);
    EXPECT_EQ(geometry.use_count(), 1);

    // The next section gets a fresh set and runs as the first did.
    processor.InstallSection(MakeStages());
    EXPECT_EQ(processor.GetMainStageCount(), 1u);
    EXPECT_EQ(processor.GetProcessingStageCount(), 2u);
    for (int32_t n = 1; n <= 3; ++n)
        processor.Put(Frame(n));
    EXPECT_EQ(geometry->frames, std::vector<int32_t>({1}));
    // The express detector goes on with the ride's next section.
    all.insert(all.end(), {1, 2});
    EXPECT_EQ(express->frames, all);
}

TEST_F(RideProcessor, ASectionWithoutARequiredStageIsRefused)
{
    VMvRideProcessor other{std::make_shared<FakeDetector>("express", events), nullptr};
    VRideSectionStages stages = MakeStages();
    stages.kmRater.reset();
    EXPECT_THROW(other.InstallSection(std::move(stages)), std::runtime_error);
    EXPECT_EQ(other.GetProcessingStageCount(), 0u);
    // Switched-off detectors are simply left out.
    stages = MakeStages();
    stages.extra.reset();
    other.InstallSection(std::move(stages));
    for (int32_t n = 1; n <= 4; ++n)
        other.Put(Frame(n));
    EXPECT_EQ(geometry->frames, std::vector<int32_t>({1, 2}));
}

}  // namespace rideprocessor_test

namespace rideprocessor_test {

// The stages this program has, built from the plan of the default options
// with the frame checks off, inside the processor: every frame reaches the writer once and in order,
// whichever place the writer takes.
TEST(RideProcessorWithRealStages, EveryFrameIsRecordedOnceInOrder)
{
    for (const wchar_t* saveCorrected : {L"Да", L"Нет", L"иное"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(saveCorrected)));
        ScopedSituation situation;
        const VRideContext context = MakeProcessRideContext();
        VDetectOptions options = *context.detectOptions;
        SetOptionValue(options, L"SAVE_CORRECTED_COORDINATE", saveCorrected);
        SetOptionValue(options, L"SHOW_INVALID_COORD", L"Да");
        // The frame checks judge the measuring computer's clocks and values,
        // which these frames do not carry.
        for (const wchar_t* name : {L"USE_TRASH_FILTER", L"GPS_TIME_INTERPOLATION", L"VERIFY_TIME"})
            SetOptionValue(options, name, L"Нет");

        Events events;
        RecordingRecorder recorder;
        VMvRideProcessor processor{std::make_shared<FakeDetector>("express", events), nullptr};
        VRideSectionStages stages;
        stages.writer = std::make_shared<VParameterWriter>(&recorder);
        stages.mainChain = GetStages(MakeRideStages(PlanMainChain(options), context, stages.writer));
        const auto processing = MakeRideStages(PlanProcessingChain(options, {}), context, stages.writer);
        const std::vector<VRideStage> tags = GetTags(processing);
        ASSERT_EQ(std::count(tags.begin(), tags.end(), VRideStage::Writer), 1);
        stages.processingChain = GetStages(processing);
        auto geometry = std::make_shared<FakeDetector>("geometry", events);
        stages.geometry = geometry;
        stages.kmAggregator = std::make_shared<VKmDataAggregator>();
        stages.railGaps = std::make_shared<VMvZazorExtractor>(context);
        stages.kmProcessor = std::make_shared<FakeKmProcessor>(4000);
        stages.kmRater = std::make_shared<VDummyProcessor<VRideKmPtr>>();
        processor.InstallSection(std::move(stages));

        LogCapture errors(VLOG_ERROR);
        std::vector<int32_t> all;
        for (int32_t n = 1; n <= 2000; ++n) {
            processor.Put(*MakeFrame(n, 1000.0 + 0.25 * n));
            all.push_back(n);
        }
        processor.Finish();
        EXPECT_EQ(recorder.frames, all);
        EXPECT_EQ(geometry->frames, all);
        EXPECT_EQ(processor.TakeKmData().size(), 1u);
        EXPECT_TRUE(errors.TextsAtLevel(VLOG_ERROR).empty());
    }
}

}  // namespace rideprocessor_test
