/*
 * Tests VDetectorConditionMakers, which builds each family's condition from a wave context. A
 * built wave condition must give the same verdicts as one constructed directly, even after the
 * speeds and the scope it was made in have ended. A maker must return a condition for every
 * family. Profile and wear conditions must follow the ride's own instruction, not the process-wide
 * option.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/profile.h"
#include "calclib/detectors/rich.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/options/testing/scopedoptions.h"

namespace conditionmakers_test {

using namespace testing_support;

TEST(DetectorConditionMakers, WaveConditionsOwnTheirSpeeds)
{
    VWaveRide ride;
    const VWaveContext context = ride.Context();
    const VDetectorConditionMakers makers(context);
    VConditionMakers::Condition pit;
    VConditionMakers::Condition rich;
    VConditionMakers::Condition twist;
    VConditionMakers::Condition level;
    {
        // The speeds and the context end before the conditions are asked.
        const VSpeeds speeds(120, 80);
        // Each condition is built from speeds that go out of scope at the closing brace. The
        // checks below use a new VSpeeds of equal value.
        pit = makers.MakePitCondition(4, speeds);
        rich = makers.MakeRichCondition(4, speeds, 600, true);
        twist = makers.MakeDistortionCondition(4, speeds, 600, true);
        level = makers.MakeLevelCondition(2, speeds);
    }
    const VSpeeds speeds(120, 80);
    for (double value : {10.0, 27.0, 40.0, 60.0}) {
        // Each value is compared with a condition constructed directly from the same arguments.
        EXPECT_EQ(pit->Check(value, 3), VPitCondition(context, 4, speeds).Check(value, 3)) << value;
        EXPECT_EQ(rich->Check(value, 20), VRichCondition(context, 4, speeds).Check(value, 20)) << value;
        EXPECT_EQ(twist->Check(value, 10), VDistortionCondition(context, 4, speeds).Check(value, 10)) << value;
    }
    EXPECT_TRUE(pit->Check(27, 3));
    for (double value : {12.0, 13.0, 20.0, 21.0})
        EXPECT_EQ(level->Check(value, 10), VLevelCondition(context, 2, speeds).Check(value, 10)) << value;
    EXPECT_TRUE(level->Check(-13, 10));
}

TEST(DetectorConditionMakers, EveryFamilyIsBuilt)
{
    // No maker is left to throw for a family not built yet.
    VWaveRide ride;
    const VDetectorConditionMakers makers(ride.Context());
    const VSpeeds speeds(120, 80);
    EXPECT_NE(makers.MakeWidenCondition(2, speeds, 600, 1520, 0, false), nullptr);
    EXPECT_NE(makers.MakeNarrowCondition(2, speeds, 50000, 1520, false), nullptr);
    EXPECT_NE(makers.MakeJaggyProfileCondition(2, speeds), nullptr);
    EXPECT_NE(makers.MakePsiCondition(0), nullptr);
}

TEST(DetectorConditionMakers, ProfileAndWearConditionsOfTheRide)
{
    // The process-wide instruction differs from the ride's: the ride's holds.
    ScopedOptions scoped;
    // The process-wide option names one instruction and the ride's options another. The boundaries
    // below belong to the ride's.
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    VWaveRide ride(VOptionsSpec{.instruction = L"ЦП-617"});
    const VDetectorConditionMakers makers(ride.Context());
    VConditionMakers::Condition wear;
    VConditionMakers::Condition profile;
    {
        const VSpeeds speeds(41, 30);
        wear = makers.MakeWearCondition(4, speeds, 300, 4);
        profile = makers.MakeJaggyProfileCondition(2, VSpeeds(61, 40));
    }
    // The wear condition is true at 19 and false at 18. The profile condition is true at 61 and
    // false at 60.
    EXPECT_TRUE(wear->Check(19, 0));
    EXPECT_FALSE(wear->Check(18, 0));
    EXPECT_TRUE(profile->Check(61, 10));
    EXPECT_FALSE(profile->Check(60, 10));
}

}  // namespace conditionmakers_test
