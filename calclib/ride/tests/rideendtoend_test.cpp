#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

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

class NoExpress : public VQueuedDataProcessor<VRideFramePtr, VOverstepPtr> {
public:
    void Put(const VRideFramePtr&) override {}
};

void Interim(const VRideContext& context, VRideSectionStages& stages)
{
    stages.kmAggregator = std::make_shared<VKmDataAggregator>();
    stages.railGaps = std::make_shared<VMvZazorExtractor>(context);
    stages.kmProcessor = std::make_shared<NoKm>();
    stages.kmRater = std::make_shared<VDummyProcessor<VRideKmPtr>>();
}

std::shared_ptr<VRideDetector> Express(const VRideContext&)
{
    return std::make_shared<NoExpress>();
}

// The defect ride written once and replayed once through the file source;
// each test runs the replayed frames through a ride of its own.
class RideEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ride_ = new VGeneratedRide(MakeDefectRideSpec());
        TempDir dir;
        const std::string path = dir.file("ride.inm");
        ASSERT_TRUE(ride_->WriteFrameFile(path));
        frames_ = new std::vector<VMvImportedParameter>(ReplayFrameFile(path, ride_->FrameCount()));
    }
    static void TearDownTestSuite()
    {
        delete frames_;
        delete ride_;
        frames_ = nullptr;
        ride_ = nullptr;
    }

    VRideOutcome Run(const std::vector<std::size_t>& chunks = {100})
    {
        VRideRunner runner(*ride_, Interim, Express);
        return runner.Run(*frames_, chunks);
    }

    static VGeneratedRide* ride_;
    static std::vector<VMvImportedParameter>* frames_;
    LogCapture log_;
    VGeneratedRideScope scope_{*ride_};
};

VGeneratedRide* RideEndToEnd::ride_ = nullptr;
std::vector<VMvImportedParameter>* RideEndToEnd::frames_ = nullptr;

// The file source gives every frame of the file; every frame is bound, goes
// through the default chain to its end (none is taken for rubbish, out of
// the direction or out of time) and reaches the recorder once, in order.
TEST_F(RideEndToEnd, EveryFrameReachesTheRecorderOnceAndInOrder)
{
    ASSERT_EQ(frames_->size(), ride_->FrameCount());
    const VRideOutcome out = Run();
    std::vector<int32_t> all(frames_->size());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(out.processed, all);
    EXPECT_EQ(out.recorded, all);
    EXPECT_EQ(out.chainOut, all);
    // Every kilometre post the operator marked is bound.
    for (int km = 1; km <= 4; ++km)
        EXPECT_TRUE(log_.Contains(L"Привязка: [км столб 0x" + std::to_wstring(km) + L" с координатой " +
                                                 std::to_wstring((km - 1) * 1000) + L" м] к [км столб 0x" +
                                                 std::to_wstring(km) + L" с координатой " +
                                                 std::to_wstring((km - 1) * 1000) + L" м]. Поправка: 0.00 м [0.00]"))
            << km;
    EXPECT_FALSE(log_.Contains(VLOG_WARN, L"Ошибки отметок времени GPS"));
}

// A ride's result depends on its frames and settings only: the same frames
// twice in one process, and once handed to the collector in chunks of other
// sizes, give the same deviations, kilometres and recorded frames.
TEST_F(RideEndToEnd, ReplayIsDeterministic)
{
    const VRideOutcome first = Run({100});
    const VRideOutcome second = Run({100});
    const VRideOutcome chunked = Run({1, 7, 333, 4096, 50});
    for (const VRideOutcome* other : {&second, &chunked}) {
        EXPECT_EQ(DescribeDeviations(other->deviations), DescribeDeviations(first.deviations));
        EXPECT_EQ(DescribeDeviations(other->express), DescribeDeviations(first.express));
        EXPECT_EQ(DescribeKilometres(other->kilometres), DescribeKilometres(first.kilometres));
        EXPECT_EQ(other->recorded, first.recorded);
    }
    EXPECT_EQ(first.recorded.size(), frames_->size());
}

}  // namespace rideendtoend_test
