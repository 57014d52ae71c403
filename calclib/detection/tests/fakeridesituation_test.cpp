/*
 * Checks that the fake ride situation, reached through a test ride context, logs every write as
 * one line of method name and arguments in call order. It also checks that each reading call
 * answers with the value written. The context's writer must be the fake itself, and the ЦП-617
 * instruction given to the context builder must appear both in the settings and in the detection
 * options.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/options/detectoptions.h"

namespace fakeridesituation_test {

using namespace testing_support;

// The writes are recorded in order, and what the ride writes of itself is
// what the reading roles answer afterwards.
TEST(FakeRideSituation, RecordsTheWritesInOrder)
{
    FakeRideSituation situation;
    const VRideContext context = MakeTestRideContext(situation, {.instruction = L"ЦП-617"});
    // ASSERT stops the test here, since every write below goes through this pointer.
    ASSERT_EQ(context.situationWriter, &situation);
    VSituationWriter& writer = *context.situationWriter;
    writer.SetMoveDirection(-1);
    writer.SetCarOrientation(1);
    writer.SetRideTime(1700000000);
    writer.SetStartGpsTime(12.5);
    writer.AddSwitchCorrection(VSwitchCorrectionEvent(1, 105.25, -1));
    writer.CorrectJoint(310.5, 1);
    EXPECT_EQ(situation.writes,
              (std::vector<std::wstring>{L"SetMoveDirection -1", L"SetCarOrientation 1", L"SetRideTime 1700000000",
                                         L"SetStartGpsTime 12.5", L"AddSwitchCorrection 1 105.25 -1",
                                         L"CorrectJoint 310.5 1"}));
    const VTrackSituation& reader = *context.situation;
    EXPECT_EQ(reader.GetMoveDirection(), -1);
    EXPECT_EQ(reader.GetCarOrientation(), 1);
    EXPECT_EQ(reader.GetRideTime(), 1700000000u);
    EXPECT_EQ(reader.GetStartGpsTime(), 12.5);
    EXPECT_TRUE(context.settings.cp617);
    EXPECT_TRUE(context.detectOptions->IsInstructionCP617());
}

}  // namespace fakeridesituation_test
