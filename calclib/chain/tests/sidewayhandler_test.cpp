/*
 * Tests the default side-track handler: every frame passes through the stage at once and
 * unchanged, and each change of a frame's side-track mark sends one information message placed by
 * the ride's track situation. The fixture's Run helper builds a fresh stage, feeds marked frames
 * at 100 m steps and returns how many messages the shared notifier holds after each Put. Setup
 * tests cover a missing notifier and a missing situation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/testing/recordingnotifier.h"
#include "calclib/chain/sidewayhandler.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/situation/ridestart.h"

namespace sidewayhandler_test {

namespace {

using namespace testing_support;
using testing_support::RecordingNotifier;
using FramePtr = std::shared_ptr<VMvParameter>;

// Each message text starts with kOnto for the first marked frame of a stretch and kBack for the
// first unmarked frame after it, followed by the frame's place.
const std::wstring kOnto = L"Съезд с пути на переводную кривую ";
const std::wstring kBack = L"Съезд с переводной кривой на путь ";

class SidewayHandler : public ::testing::Test {
protected:
    // SetUp runs after the members are constructed, so situation_ is already alive when the
    // context is made.
    void SetUp() override { context = MakeProcessRideContext(); }

    ScopedSituation situation_;

    // Puts frames 0, 1, ... at 100 m steps from 1000 m with the given marks;
    // after each Put records how many messages there were, and checks that
    // every frame leaves at once, in order and unchanged.
    std::vector<size_t> Run(const std::vector<bool>& marks)
    {
        // The stage is new for every Run, so each run starts off the side track. The notifier
        // belongs to the fixture, so its messages add up over the test.
        VSidewayHandler<VDefaultSidewayHandler> stage{VDefaultSidewayHandler(notifier, context.situation)};
        std::vector<size_t> counts;
        for (size_t i = 0; i < marks.size(); ++i) {
            FramePtr f = MakeFrame(static_cast<int32_t>(i), 1000.0 + 100.0 * i);
            f->sideway = marks[i];
            stage.Put(f);
            // The entry is the running total of messages, not the number sent by this frame.
            counts.push_back(notifier->Messages().size());
            // The handler holds nothing back: each frame is ready right after its Put, and one Pop
            // empties the stage.
            EXPECT_TRUE(stage.Ready());
            EXPECT_EQ(stage.Front(), f);
            EXPECT_EQ(stage.Front()->sideway, marks[i]);
            stage.Pop();
            EXPECT_TRUE(stage.Empty());
        }
        return counts;
    }

    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    VRideContext context;
};

TEST_F(SidewayHandler, NoChangeNoMessage)
{
    EXPECT_EQ(Run({false, false, false, false}), (std::vector<size_t>{0, 0, 0, 0}));
}

TEST_F(SidewayHandler, OneSideTrackFrameGivesTwoMessagesAtTheRightFrames)
{
    // Frame 2 at 1200 m is the first marked frame and sends the first message; frame 3 at 1300 m
    // is unmarked again and sends the second. Under this situation 1200 m reads as 2 km 200 m.
    EXPECT_EQ(Run({false, false, true, false, false}), (std::vector<size_t>{0, 0, 1, 2, 2}));
    const std::vector<RecordingNotifier::Message> expected = {
        {L"Съезд", kOnto + L"2 км 200 м", VNotifyKind::Information},
        {L"Съезд", kBack + L"2 км 300 м", VNotifyKind::Information},
    };
    EXPECT_EQ(notifier->Messages(), expected);
}

TEST_F(SidewayHandler, FirstFrameOnASideTrackIsReportedAtOnce)
{
    // A fresh stage counts as off the side track, so a marked first frame is already a change. The
    // frames after it keep the mark and add nothing.
    EXPECT_EQ(Run({true, true, true}), (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(notifier->Messages().at(0).text, kOnto + L"2 км 0 м");
}

TEST(SidewayHandlerSetup, NeedsANotifier)
{
    // The constructor throws std::runtime_error for a null notifier, even when the situation is
    // null as well.
    EXPECT_THROW(VDefaultSidewayHandler(nullptr, nullptr), std::runtime_error);
}

// Without a situation the place cannot be told: an error line, no message.
TEST(SidewayHandlerSetup, WithoutASituationLogsInsteadOfTelling)
{
    auto notifier = std::make_shared<RecordingNotifier>();
    VDefaultSidewayHandler handler(notifier, nullptr);
    // The handler is called directly with the new state, bypassing the stage.
    handler.OnSidewayChange(*MakeFrame(0, 1000.0), true);
    EXPECT_TRUE(notifier->Messages().empty());
}

}  // namespace

}  // namespace sidewayhandler_test
