/*
 * Tests VParameterWriter, which passes frames on unchanged and hands them to its recorder. It
 * records deviations, whether put alone or listed in a kilometre, but passes neither on. With a
 * null recorder it only passes frames. The last test checks that VKmDataAggregator releases
 * kilometres first in, first out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "calclib/chain/parameterwriter.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/geometry/testing/pointstreams.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"

namespace parameterwriter_test {

namespace {

using namespace testing_support;
using FramePtr = std::shared_ptr<VMvParameter>;
using testing_support::TakeReady;

std::shared_ptr<VMVKmData> Km(const std::vector<std::shared_ptr<VBasicOverstep>>& oversteps)
{
    // An empty VMVKmPlace is enough; the deviations are added in the order given, which is the
    // order the writer records them.
    auto km = std::make_shared<VMVKmData>(VMVKmPlace{});
    for (const auto& o : oversteps)
        km->AddOverstep(o);
    return km;
}

TEST(ParameterWriter, PassesFramesOnUnchangedAndRecordsThem)
{
    RecordingRecorder recorder;
    VParameterWriter writer(&recorder);
    std::vector<FramePtr> in = {MakeFrame(1, 10), MakeFrame(2, 11), MakeFrame(3, 12)};
    for (const auto& f : in)
        writer.Put(f);
    // Compared as pointers, so the frames passed on are the very objects put in.
    EXPECT_EQ(TakeReady<FramePtr>(writer), in);  // the same records, in order
    EXPECT_EQ(recorder.frames, (std::vector<int32_t>{1, 2, 3}));
    writer.Flush();
    EXPECT_TRUE(writer.Empty());
}

TEST(ParameterWriter, WithoutRecorderOnlyPassesFramesOn)
{
    VParameterWriter writer(nullptr);
    const FramePtr f = MakeFrame(7);
    writer.Put(f);
    writer.Put(std::make_shared<VBasicOverstep>());
    writer.Put(Km({std::make_shared<VBasicOverstep>()}));
    // Without a recorder, the deviation and the kilometre are both dropped.
    EXPECT_EQ(TakeReady<FramePtr>(writer), std::vector<FramePtr>{f});
}

TEST(ParameterWriter, RecordsDeviationsOneByOneAndThoseOfAKilometreInOrder)
{
    RecordingRecorder recorder;
    VParameterWriter writer(&recorder);
    auto a = std::make_shared<VBasicOverstep>();
    auto b = std::make_shared<VBasicOverstep>();
    auto c = std::make_shared<VBasicOverstep>();

    writer.Put(a);
    writer.Put(Km({}));  // a kilometre without deviations writes nothing
    // Recorded as raw pointers, so identity and order are checked rather than equal values.
    EXPECT_EQ(recorder.oversteps, (std::vector<const VBasicOverstep*>{a.get()}));

    writer.Put(Km({b, c}));
    EXPECT_EQ(recorder.oversteps, (std::vector<const VBasicOverstep*>{a.get(), b.get(), c.get()}));
    EXPECT_TRUE(recorder.frames.empty());
    EXPECT_TRUE(writer.Empty());  // deviations are not passed on
}

// A recorder that fails does not take the frame out of the chain.
TEST(ParameterWriter, AFailingRecorderLosesNoFrame)
{
    struct Failing : RecordingRecorder {
        void WriteFrame(const VMvParameter&) override { throw std::runtime_error("disk full"); }
    } recorder;
    VParameterWriter writer(&recorder);
    const FramePtr f = MakeFrame(1);
    // The recorder's error escapes Put, yet the frame is still queued and comes out below.
    EXPECT_THROW(writer.Put(f), std::runtime_error);
    EXPECT_EQ(TakeReady<FramePtr>(writer), std::vector<FramePtr>{f});
}

TEST(KmDataAggregator, QueuesKilometresInOrder)
{
    VKmDataAggregator aggregator;
    auto k1 = Km({});
    auto k2 = Km({});
    aggregator.Put(k1);
    aggregator.Put(k2);
    ASSERT_TRUE(aggregator.Ready());
    // Front shows the oldest kilometre without removing it; Pop moves to the next.
    EXPECT_EQ(aggregator.Front(), k1);
    aggregator.Pop();
    EXPECT_EQ(aggregator.Front(), k2);
    aggregator.Pop();
    EXPECT_TRUE(aggregator.Empty());
}

}  // namespace

}  // namespace parameterwriter_test
