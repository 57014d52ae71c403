#include <gtest/gtest.h>

#include <stdexcept>

#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/rich.h"
#include "calclib/detectors/testing/wavetesting.h"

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
        pit = makers.MakePitCondition(4, speeds);
        rich = makers.MakeRichCondition(4, speeds, 600, true);
        twist = makers.MakeDistortionCondition(4, speeds, 600, true);
        level = makers.MakeLevelCondition(2, speeds);
    }
    const VSpeeds speeds(120, 80);
    for (double value : {10.0, 27.0, 40.0, 60.0}) {
        EXPECT_EQ(pit->Check(value, 3), VPitCondition(context, 4, speeds).Check(value, 3)) << value;
        EXPECT_EQ(rich->Check(value, 20), VRichCondition(context, 4, speeds).Check(value, 20)) << value;
        EXPECT_EQ(twist->Check(value, 10), VDistortionCondition(context, 4, speeds).Check(value, 10)) << value;
    }
    EXPECT_TRUE(pit->Check(27, 3));
    for (double value : {12.0, 13.0, 20.0, 21.0})
        EXPECT_EQ(level->Check(value, 10), VLevelCondition(context, 2, speeds).Check(value, 10)) << value;
    EXPECT_TRUE(level->Check(-13, 10));
}

TEST(DetectorConditionMakers, FamiliesNotBuiltThrowNamingThem)
{
    VWaveRide ride;
    const VDetectorConditionMakers makers(ride.Context());
    const VSpeeds speeds(120, 80);
    try {
        makers.MakeJaggyProfileCondition(2, speeds);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("profile"), std::string::npos);
    }
    EXPECT_NE(makers.MakePsiCondition(0), nullptr);
}

}  // namespace conditionmakers_test
