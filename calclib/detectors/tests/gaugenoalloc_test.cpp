#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/testing/allocationcounter.h"
#include "calclib/detectors/gaugedetectors.h"
#include "calclib/detectors/gaugeexpress.h"
#include "calclib/detectors/gaugerunoff.h"
#include "calclib/detectors/testing/gaugetesting.h"
#include "calclib/intake/mvparameter.h"

namespace gaugenoalloc_test {

using namespace testing_support;
using VStage = VDataProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr>;

// Under AddressSanitizer the recycling allocator passes every block to the
// heap (so that a use after free is still caught): there the window queues
// of the slope stages allocate a block now and then.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBlocksRecycled = false;
#else
constexpr bool kBlocksRecycled = true;
#endif

struct Member {
    std::unique_ptr<VStage> stage;
    // Fed through a window of the slope stages.
    bool windowed = false;
};

// Every gauge detector of the instruction's set.
std::vector<Member> DetectorSet(const VGaugeContext& c)
{
    std::vector<Member> set;
    if (c.IsCdi436()) {
        set.push_back({std::make_unique<VWidenOverstepDetector436>(c)});
        set.push_back({std::make_unique<VNarrowOverstepDetector436>(c)});
        set.push_back({std::make_unique<VOtvodWidthOverstepDetector436>(c), true});
    } else {
        set.push_back({std::make_unique<VWidenOverstepDetector>(c)});
        set.push_back({std::make_unique<VNarrowOverstepDetector>(c)});
        set.push_back({std::make_unique<VOtvodWidthOverstepDetector>(c), true});
    }
    set.push_back({std::make_unique<VTransitionWidthOverstepDetector>(c), true});
    set.push_back({std::make_unique<VDiffWidthOverstepDetector>(c)});
    set.push_back({std::make_unique<VWidenExpressDetector>(c, MakeWidenExpressCondition(*c.options))});
    set.push_back({std::make_unique<VNarrowExpressDetector>(c, MakeNarrowExpressCondition(*c.options))});
    return set;
}

struct Counted {
    long allocations = 0;
    std::size_t records = 0;
};

// The frames through the stages, every ready record taken; the allocations
// counted from the frame `from` on, until the last frame is in.
Counted PutFrames(const std::vector<VStage*>& stages, const VGaugeFrames& frames, std::size_t from)
{
    Counted counted;
    long before = CountAllocations();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i == from)
            before = CountAllocations();
        for (VStage* stage : stages) {
            stage->Put(frames[i]);
            while (stage->Ready()) {
                stage->Pop();
                ++counted.records;
            }
        }
    }
    counted.allocations = CountAllocations() - before;
    for (VStage* stage : stages) {
        stage->Flush();
        stage->Finish();
        while (!stage->Empty()) {
            stage->Pop();
            ++counted.records;
        }
    }
    return counted;
}

TEST(GaugeDetectorsNoAllocation, PlainGaugeThroughEitherSet)
{
    // 1 km of gauge wobbling within the norm: once the stages have grown,
    // no frame allocates (the slope stages' window blocks aside where they
    // are not recycled: fewer than one a frame).
    const VGaugeFrames frames =
        GaugeFrames([](double x) { return 1520 + 0.3 * std::sin(x / 7); }, 1000, 2000);
    const std::size_t from = frames.size() / 10;
    for (const std::wstring instruction : {L"ЦДИ-436/р", L"ЦП-617"}) {
        VGaugeRide ride(instruction);
        int index = 0;
        for (const Member& member : DetectorSet(ride.Context())) {
            ++index;
            const Counted counted = PutFrames({member.stage.get()}, frames, from);
            EXPECT_EQ(counted.records, 0u);
            if (member.windowed && !kBlocksRecycled)
                EXPECT_LT(counted.allocations, static_cast<long>(frames.size() - from) / 2);
            else
                EXPECT_EQ(counted.allocations, 0) << "member " << index;
        }
    }
}

TEST(GaugeDetectorsNoAllocation, ShortWideningsDroppedWithoutAllocating)
{
    // Under "ЦП-617" at 120 km/h a widening of 10 mm is of degree 2, and a
    // run of degree 2 shorter than 1 m is no record: 0.5 m of it every 10 m
    // is a run closed and dropped again and again, which costs nothing once
    // the finders have their storage.
    VGaugeRide ride(L"ЦП-617");
    const VGaugeFrames frames = GaugeFrames(
        [](double x) { return std::fmod(x, 10) <= 0.5 ? 1530.0 : 1520.0; }, 1000, 2000);
    VWidenOverstepDetector detector(ride.Context());
    const Counted counted = PutFrames({&detector}, frames, frames.size() / 10);
    EXPECT_EQ(counted.records, 0u);
    EXPECT_EQ(counted.allocations, 0) << frames.size() << " frames";
}

}  // namespace gaugenoalloc_test
