#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "calclib/acquisition/mvconfig.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/testing/ridefakes.h"
#include "calclib/situation/ridestart.h"

namespace rideprocessor_tsan_test {

using namespace testing_support;

// Writes into every frame it passes on, as the chain's calculators do.
class WritingStage : public VQueuedDataProcessor<VRideFramePtr, VRideFramePtr> {
public:
    void Put(const VRideFramePtr& frame) override
    {
        frame->level.value = 7.0f;
        written.push_back(frame.get());
        output_.push_back(frame);
    }

    std::vector<const VMvParameter*> written;
};

// A record that another thread read through its own copy and let go, with
// nothing but the record's reference count between the two threads, is
// handed to the processor as its only holder: the stages write into it in
// place, and those writes must come after the other thread's reads.
TEST(RideProcessorThreads, ARecordLetGoOnAnotherThreadIsWrittenOnlyAfterItsReads)
{
    ScopedSituation situation;
    VSingleton<VMvConfig>::VScopedOverride config;
    VSingleton<VMvConfig>::SetInitialized();
    RecordingRecorder recorder;
    VMvRideProcessor processor(std::make_shared<FakeExpressDetector>(), nullptr);
    VRideSectionStages stages;
    auto writing = std::make_shared<WritingStage>();
    stages.mainChain.push_back(writing);
    stages.writer = std::make_shared<VParameterWriter>(&recorder);
    stages.processingChain.push_back(stages.writer);
    stages.kmAggregator = std::make_shared<VKmDataAggregator>();
    stages.railGaps = std::make_shared<VMvZazorExtractor>(MakeProcessRideContext());
    stages.kmProcessor = std::make_shared<FakeKmProcessor>(10);
    stages.kmRater = std::make_shared<VDummyProcessor<VRideKmPtr>>();
    processor.InstallSection(std::move(stages));

    for (int32_t number = 1; number <= 20; ++number) {
        VRideFramePtr frame = MakeFrame(number, 100.0 + number);
        const VMvParameter* address = frame.get();
        std::atomic<bool> letGo{false};
        float seen = 0.0f;
        std::thread reader([copy = frame, &letGo, &seen]() mutable {
            seen = copy->level.value;
            copy.reset();
            // Relaxed on purpose: only the reference count may order the
            // processor's writes after the read above.
            letGo.store(true, std::memory_order_relaxed);
        });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!letGo.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_TRUE(letGo.load(std::memory_order_relaxed));
        processor.Put(std::move(frame));
        reader.join();
        EXPECT_EQ(seen, 0.0f);
        // Written in place: the processor held the record alone.
        ASSERT_EQ(writing->written.size(), static_cast<std::size_t>(number));
        EXPECT_EQ(writing->written.back(), address);
    }
    processor.Finish();
    EXPECT_EQ(recorder.frames.size(), 20u);
}

}  // namespace rideprocessor_tsan_test
