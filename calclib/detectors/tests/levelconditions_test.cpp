/*
 * Tests the level condition classes, each asked through Check(value, extent): degree bands by
 * instruction, test-run limits by section class and speed, fixed 75 and 150 limits, reverse level
 * bounds by speed, and passport level bands. VLevelRide builds a context from an options spec and
 * its tuning flags, and each test takes the context only after the flags are set. The table cases
 * also expect NaN, infinity and missing speeds never to satisfy a condition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calclib/detection/speedstepdown.h"
#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/testing/leveltesting.h"

namespace levelconditions_test {

using namespace testing_support;

// Used to check that values that are not finite never satisfy a condition.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An options spec in which only the instruction is set.
VOptionsSpec Spec(const std::wstring& instruction)
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    return spec;
}

// The degree whose condition holds (0: none), asked from 4 down.
int64_t DegreeOf(const VWaveContext& context, double value, const VSpeeds& speeds, double extent = 10)
{
    // The first degree that holds, counting down, is returned, so a value that meets several bands
    // reports the highest of them.
    for (int64_t d = 4; d >= 1; --d)
        if (VLevelCondition(context, d, speeds).Check(value, extent))
            return d;
    return 0;
}

TEST(LevelCondition, RoundingTowardsZeroOrHalvesUp)
{
    struct Case {
        double x;
        bool toLess;
        double rounded;
    };
    // Truncation toward zero maps ±14.7 to ±14; the other mode maps 14.7 to 15 and -14.7 to -15,
    // but -14.5 goes up to -14.
    for (const Case& c : {Case{14.7, true, 14}, Case{-14.7, true, -14}, Case{14.7, false, 15},
                          Case{-14.7, false, -15}, Case{-14.5, false, -14}})
        EXPECT_EQ(RoundLevelValue(c.x, c.toLess), c.rounded) << c.x << " " << c.toLess;

    // At 120/80 12 mm is degree 1 and 13 mm degree 2 (other instructions):
    // 12.7 on each side of that edge by the switch.
    VLevelRide ride(Spec(L"ЦП-515"));
    for (bool toLess : {true, false}) {
        ride.tuning.roundToLess = toLess;
        // The context is taken after the flag is set in each pass.
        const VWaveContext context = ride.Context();
        EXPECT_EQ(DegreeOf(context, 12.7, VSpeeds(120, 80)), toLess ? 1 : 2);
        EXPECT_EQ(DegreeOf(context, -12.7, VSpeeds(120, 80)), toLess ? 1 : 2);
    }
}

TEST(LevelCondition, DegreeBandsByInstruction)
{
    struct Case {
        std::wstring instruction;
        double value;
        int64_t degree;
    };
    // At 120/80, "ЦП-617" jumps from nothing at 8 straight to degree 2 at 9, with no degree 1;
    // "ЦП-515" puts degree 1 at 9 to 12, degree 2 at 13 to 20, degree 3 at 21 to 25 and degree 4
    // from 26.
    const Case cases[] = {
        {L"ЦП-617", 8, 0},    {L"ЦП-617", 9, 2},    {L"ЦП-617", 20, 2},   {L"ЦП-617", 21, 3},
        {L"ЦП-617", -21, 3},  {L"ЦП-515", 8, 0},    {L"ЦП-515", 9, 1},    {L"ЦП-515", 12, 1},
        {L"ЦП-515", 13, 2},   {L"ЦП-515", 20, 2},   {L"ЦП-515", 21, 3},   {L"ЦП-515", 25, 3},
        {L"ЦП-515", 26, 4},   {L"ЦДИ-436/р", 13, 2}, {L"ЦП-515", kNaN, 0}, {L"ЦП-515", kInf, 0},
    };
    for (const Case& c : cases) {
        VLevelRide ride(Spec(c.instruction));
        EXPECT_EQ(DegreeOf(ride.Context(), c.value, VSpeeds(120, 80)), c.degree) << c.value;
    }
}

TEST(LevelCondition, ExtentAndSpeeds)
{
    VLevelRide ride(Spec(L"ЦП-515"));
    const VWaveContext context = ride.Context();
    const VSpeeds speeds(120, 80);
    // An extent of exactly 1000 still holds, and 0.25 more does not.
    EXPECT_TRUE(VLevelCondition(context, 2, speeds).Check(15, 1000));
    EXPECT_FALSE(VLevelCondition(context, 2, speeds).Check(15, 1000.25));
    // Without a passenger or freight speed no level is a deviation.
    VSpeeds emptyOnly;
    emptyOnly.SetSpeed(2, VSpeed(120));
    EXPECT_FALSE(VLevelCondition(context, 2, emptyOnly).Check(15, 10));
    EXPECT_FALSE(VLevelCondition(context, 2, VSpeeds()).Check(15, 10));
}

TEST(LevelConditionTestRun, TablesByInstructionAndSectionClass)
{
    struct Case {
        std::wstring instruction;
        int32_t sectionClass;
        int32_t speed;  // the largest
        double value;
        bool total;  // TEST_RUN_TOTAL_RESTRICT
        bool holds;
    };
    const Case cases[] = {
        // "ЦДИ-436/р": the first line admits 18, the others need more than
        // their bound; the section class plays no part.
        {L"ЦДИ-436/р", 0, 80, 18, false, true},
        {L"ЦДИ-436/р", 0, 80, 17, false, false},
        {L"ЦДИ-436/р", 0, 61, -18, false, true},
        {L"ЦДИ-436/р", 0, 60, 18, false, false},
        {L"ЦДИ-436/р", 0, 45, 20, false, false},
        {L"ЦДИ-436/р", 0, 45, 21, false, true},
        {L"ЦДИ-436/р", 0, 30, 25, false, false},
        {L"ЦДИ-436/р", 0, 30, 26, false, true},
        {L"ЦДИ-436/р", 0, 20, 31, false, true},
        {L"ЦДИ-436/р", 0, 15, 40, false, false},
        {L"ЦДИ-436/р", 0, 15, 41, false, true},
        // Other instructions by class.
        {L"ЦП-515", 1, 61, 0, true, true},
        {L"ЦП-515", 1, 60, 0, true, false},
        {L"ЦП-515", 1, 61, 19, false, false},
        {L"ЦП-515", 3, 41, 21, false, true},
        {L"ЦП-515", 3, 40, 21, false, false},
        {L"ЦП-515", 1, 26, 31, false, true},
        {L"ЦП-515", 1, 25, 31, false, false},
        {L"ЦП-515", 1, 10, 41, false, true},
        {L"ЦП-515", 2, 51, 0, true, true},
        {L"ЦП-515", 2, 50, 0, true, false},
        {L"ЦП-515", 2, 26, 21, false, true},
        {L"ЦП-515", 2, 25, 21, false, false},
        {L"ЦП-515", 2, 16, 31, false, true},
        {L"ЦП-515", 2, 15, 31, false, false},
        {L"ЦП-515", 4, 71, 0, true, true},
        {L"ЦП-515", 4, 70, 0, true, false},
        {L"ЦП-515", 4, 51, 21, false, true},
        {L"ЦП-515", 4, 50, 21, false, false},
        {L"ЦП-515", 4, 26, 31, false, true},
        {L"ЦП-515", 4, 25, 31, false, false},
        {L"ЦП-515", 4, 10, 40, false, false},
        {L"ЦП-515", 0, 100, 60, true, false},
        {L"ЦП-515", 5, 100, 60, true, false},
    };
    for (const Case& c : cases) {
        VLevelRide ride(Spec(c.instruction));
        // With this flag, a value of 0 holds above a class speed: above 60 for class 1, above 50
        // for class 2 and above 70 for class 4; classes 0 and 5 never hold, even at 100.
        ride.tuning.testRunTotalRestrict = c.total;
        const VWaveContext context = ride.Context();
        const VSpeeds speeds(c.speed, c.speed);
        EXPECT_EQ(VLevelConditionTestRun(context, speeds, c.sectionClass).Check(c.value, 0), c.holds)
            << c.sectionClass << " " << c.speed << " " << c.value;
    }
    // The base is taken from the rounded value; no speed: never.
    VLevelRide ride;
    const VWaveContext context = ride.Context();
    // At 80 km/h and class 0, a value of 20 holds with base 2 but not with base 3.
    EXPECT_TRUE(VLevelConditionTestRun(context, VSpeeds(80, 80), 0, 2).Check(20, 0));
    EXPECT_FALSE(VLevelConditionTestRun(context, VSpeeds(80, 80), 0, 3).Check(20, 0));
    EXPECT_FALSE(VLevelConditionTestRun(context, VSpeeds(), 0).Check(100, 0));
}

TEST(FixedLevelLimits, Level75AndLevel150)
{
    // The true variant holds only past 75 after rounding to whole millimetres: 75 and -75.4 do
    // not, 75.5 and -75.6 do; the false variant stays off at 75.5.
    EXPECT_FALSE(VLevel75Condition(true).Check(75, 0));
    EXPECT_FALSE(VLevel75Condition(true).Check(-75.4, 0));
    EXPECT_TRUE(VLevel75Condition(true).Check(75.5, 0));
    EXPECT_TRUE(VLevel75Condition(true).Check(-75.6, 0));
    EXPECT_FALSE(VLevel75Condition(false).Check(75.5, 0));
    EXPECT_FALSE(VLevel75Condition(true).Check(kNaN, 0));

    struct Case {
        double value;
        bool near;
        bool high;
    };
    // The cases match rounding to whole millimetres: 147.497 stays out while 147.5 is near, 150.4
    // is still near and 150.5 is high; the sign is ignored, and infinity and NaN are neither.
    const Case cases[] = {{147, false, false}, {147.49, false, false}, {147.497, false, false}, {147.5, true, false}, {149, true, false},
                          {150, true, false},  {150.4, true, false},   {150.5, false, true}, {151, false, true},
                          {-151, false, true}, {kInf, false, false},   {kNaN, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(VLevel150Condition(true).Check(c.value, 0), c.near) << c.value;
        EXPECT_EQ(VLevel150Condition(false).Check(c.value, 0), c.high) << c.value;
    }
}

TEST(FixedLevelLimits, ReverseLevelBoundsBySpeed)
{
    struct Case {
        VSpeeds speeds;
        double value;
        bool near;
        bool high;
    };
    VSpeeds none;
    // At 10 and 14 km/h, near is 36 to 40 and high is above 40, and missing speeds act the same
    // way; at 15 km/h, 36 is already high; at 60 km/h, near is 16 to 20 and high is above 20.
    const Case cases[] = {
        {VSpeeds(10, 10), 35, false, false}, {VSpeeds(10, 10), 36, true, false}, {VSpeeds(10, 10), 40, true, false},
        {VSpeeds(10, 10), 41, false, true},  {VSpeeds(14, 14), -41, false, true}, {VSpeeds(14, 14), 36, true, false}, {none, 36, true, false},
        {VSpeeds(15, 15), 36, false, true},  {VSpeeds(60, 60), 15, false, false}, {VSpeeds(60, 60), 16, true, false},
        {VSpeeds(60, 60), 20, true, false},  {VSpeeds(60, 60), 21, false, true},  {VSpeeds(60, 60), kInf, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VReverseLevelCondition(c.speeds, true).Check(c.value, 0), c.near) << c.value;
        EXPECT_EQ(VReverseLevelCondition(c.speeds, false).Check(c.value, 0), c.high) << c.value;
    }
}

TEST(PassportLevelCondition, BandsOfTheLargestSpeed)
{
    struct Case {
        int32_t speed;
        double value;
        bool holds;
    };
    // Base 3: above 15 mm at 101 to 140 km/h, above 20 at 61 to 100, above 25
    // at 0 to 60, above 10 at 141 to 250.
    const Case cases[] = {{120, 12, false}, {120, 13, true},  {120, -13, true}, {140, 12.4, false},
                          {141, 8, true},   {141, 7, false},  {100, 17, false}, {100, 18, true},
                          {60, 22, false},  {60, 23, true},   {250, 8, true},   {251, 100, false}};
    for (const Case& c : cases) {
        const VSpeeds speeds(c.speed, c.speed);
        EXPECT_EQ(VPassportLevelCondition(speeds, 3).Check(c.value, 0), c.holds) << c.speed << " " << c.value;
    }
    // Without speeds no band applies, so even 100 fails.
    EXPECT_FALSE(VPassportLevelCondition(VSpeeds(), 3).Check(100, 0));
}

}  // namespace levelconditions_test
