#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/riderun.h"

namespace rideendtoend_test {

using namespace testing_support;

// Interim: kilometre stages that pass nothing on.
class NoKm : public VRideKmProcessor {
public:
    void Put(const VRideFramePtr&) override {}
    void Put(const VOverstepPtr&) override {}
    bool Ready() const override { return false; }
    bool Empty() const override { return true; }
    const VRideKmPtr& Front() const override { return none_; }
    void Pop() override {}

private:
    VRideKmPtr none_;
};

void Interim(const VRideContext& context, VRideSectionStages& stages)
{
    stages.kmAggregator = std::make_shared<VKmDataAggregator>();
    stages.railGaps = std::make_shared<VMvZazorExtractor>(context);
    stages.kmProcessor = std::make_shared<NoKm>();
    stages.kmRater = std::make_shared<VDummyProcessor<VRideKmPtr>>();
}

class NoExpress : public VQueuedDataProcessor<VRideFramePtr, VOverstepPtr> {
public:
    void Put(const VRideFramePtr&) override {}
};

std::shared_ptr<VRideDetector> Express(const VRideContext&)
{
    return std::make_shared<NoExpress>();
}

TEST(RideEndToEnd, EveryFrameReachesTheRecorderOnceAndInOrder)
{
    TempDir dir;
    const VGeneratedRide ride(MakeDefectRideSpec());
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(path));
    const auto frames = ReplayFrameFile(path, ride.FrameCount());
    ASSERT_EQ(frames.size(), ride.FrameCount());

    LogCapture log;
    VGeneratedRideScope scope(ride);
    VRideRunner runner(ride, Interim, Express);
    const VRideOutcome out = runner.Run(frames, {100});
    EXPECT_EQ(out.processed.size(), frames.size());
    std::vector<int32_t> all(frames.size());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(out.recorded, all);
    EXPECT_EQ(out.chainOut, all);
    for (const auto& t : log.Texts())
        std::printf("%s\n", WStringToUtf8(t).c_str());
}

}  // namespace rideendtoend_test
