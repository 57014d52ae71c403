/*
 * Tests the planning functions that turn detection options, and for the processing chain a pair of
 * tuning switches, into ordered lists of stage tags without building any stage. Each test starts
 * from the canonical option set, changes a few values with SetOptionValue and compares stage
 * names. The main chain holds the gap and joint stages and is empty for the canonical options; the
 * processing chain holds the per-frame stages and the writer. Writer placement is also read on its
 * own through GetWriterPlacement, and its log warnings are counted with a log capture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/ride/chainplan.h"
#include "calclib/ride/testing/chaintags.h"

namespace chainplan_test {

using S = VRideStage;
using testing_support::SetOptionValue;

// Returned by value, so each test gets its own option set to change.
VDetectOptions Canonical() { return testing_support::CanonicalChainOptions(); }

const std::vector<S>& kCanonicalProcessing = testing_support::CanonicalProcessingChain();

// Lists of names, not tags, are compared so that a failing check prints the stages readably.
std::vector<std::wstring> Names(const std::vector<S>& stages) { return testing_support::StageNames(stages); }

TEST(ChainPlan, CanonicalOptionsGiveTheBareChains)
{
    const VDetectOptions options = Canonical();
    EXPECT_TRUE(PlanMainChain(options).empty());
    EXPECT_EQ(Names(PlanProcessingChain(options, {})), Names(kCanonicalProcessing));
}

// Each conditional step alone: the stages it adds and the stage they follow
// in the canonical chain (nothing: at the start).
TEST(ChainPlan, EachConditionalStepAddsItsStagesInItsPlace)
{
    // after names the canonical stage that the added stages must directly follow; an empty after
    // means they go at the very front of the chain.
    struct Case {
        const wchar_t* option;
        const wchar_t* value;
        std::vector<S> added;
        std::optional<S> after;
    };
    // Four different options add the same ZeroLineCreator after LevelWeightRight.
    // SHOW_INVALID_COORD works the other way round: its canonical value is "Да", and only "Нет"
    // adds InvalidCoordFilter, right after the writer.
    const Case cases[] = {
        {L"USE_TRASH_FILTER", L"Да", {S::TrashFilter}, std::nullopt},
        {L"GPS_TIME_INTERPOLATION", L"Да", {S::GpsTimeInterpolation}, std::nullopt},
        {L"VERIFY_TIME", L"Да", {S::VerifyTime}, std::nullopt},
        {L"USE_GRADIENT", L"Да", {S::ProfileCalculator}, std::nullopt},
        {L"ENABLE_COORDINATES_CORRECTION", L"Да", {S::CoordCorrector, S::CorrectionVerificator}, S::CurveDetectorRight},
        {L"USE_RICH_LEFT", L"Да", {S::ZeroLineCreator}, S::LevelWeightRight},
        {L"USE_RICH_RIGHT", L"Да", {S::ZeroLineCreator}, S::LevelWeightRight},
        {L"USE_LEVEL", L"Да", {S::ZeroLineCreator}, S::LevelWeightRight},
        {L"USE_CURV", L"Да", {S::ZeroLineCreator}, S::LevelWeightRight},
        {L"SHOW_INVALID_COORD", L"Нет", {S::InvalidCoordFilter}, S::Writer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        VDetectOptions options = Canonical();
        SetOptionValue(options, c.option, c.value);
        // The expected chain is the canonical one with the added stages spliced in; for
        // ENABLE_COORDINATES_CORRECTION, CoordCorrector and CorrectionVerificator land just after
        // CurveDetectorRight.
        std::vector<S> expected = kCanonicalProcessing;
        auto at = expected.begin();
        if (c.after)
            at = std::find(expected.begin(), expected.end(), *c.after) + 1;
        expected.insert(at, c.added.begin(), c.added.end());
        EXPECT_EQ(Names(PlanProcessingChain(options, {})), Names(expected));
    }
}

TEST(ChainPlan, OptionsAndSwitchesAllOnKeepTheOrder)
{
    VDetectOptions options = Canonical();
    for (const wchar_t* name : {L"USE_TRASH_FILTER", L"GPS_TIME_INTERPOLATION", L"VERIFY_TIME", L"USE_GRADIENT",
                                L"MEAN_CALC_EXPERIMENT", L"ENABLE_COORDINATES_CORRECTION", L"USE_LEVEL"})
        SetOptionValue(options, name, L"Да");
    SetOptionValue(options, L"SAVE_CORRECTED_COORDINATE", L"Нет");
    SetOptionValue(options, L"SHOW_INVALID_COORD", L"Нет");
    // With the writer moved before processing and both switches on, the sideway detector, sideway
    // handler and rich calculator come first, then the writer, then the option stages;
    // InvalidCoordFilter still closes the chain.
    const std::vector<S> expected = {
        S::SidewayDetector,  S::SidewayHandler,     S::Writer,
        S::TrashFilter,      S::GpsTimeInterpolation, S::VerifyTime,
        S::RichCalculator,   S::ProfileCalculator,  S::MeanCalculatorExperiment,
        S::MarkerDetector,   S::CurveDetectorLeft,  S::CurveDetectorRight,
        S::CoordCorrector,   S::CorrectionVerificator, S::CorrectedCurveDetectorLeft,
        S::CorrectedCurveDetectorRight, S::LevelWeightLeft, S::LevelWeightRight,
        S::ZeroLineCreator,  S::SwitchDetector,     S::JointDetector,
        S::InvalidCoordFilter};
    EXPECT_EQ(Names(PlanProcessingChain(options, {true, true})), Names(expected));
}

TEST(ChainPlan, TheWriterGoesWhereTheCorrectedCoordinateOptionSays)
{
    VDetectOptions options = Canonical();
    SetOptionValue(options, L"SAVE_CORRECTED_COORDINATE", L"Нет");
    // Under "Нет" the writer leads the chain and appears exactly once.
    std::vector<S> chain = PlanProcessingChain(options, {});
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), S::Writer);
    EXPECT_EQ(std::count(chain.begin(), chain.end(), S::Writer), 1);

    // Any other value must not leave the ride without a writer: the option's
    // default ("Нет") places it, with one warning in the log.
    SetOptionValue(options, L"SAVE_CORRECTED_COORDINATE", L"да");
    testing_support::LogCapture log;
    // Lower-case "да" is not a known value: the placement reports it and falls back to
    // BeforeProcessing.
    const VWriterPlacement placement = GetWriterPlacement(options);
    EXPECT_TRUE(placement.unknownValue);
    EXPECT_EQ(placement.place, VWriterPlace::BeforeProcessing);
    // The capture is restarted so that the warning counted below comes from PlanProcessingChain
    // alone, not from the GetWriterPlacement call above.
    log.Restart();
    chain = PlanProcessingChain(options, {});
    EXPECT_EQ(std::count(chain.begin(), chain.end(), S::Writer), 1);
    EXPECT_EQ(chain.front(), S::Writer);
    EXPECT_EQ(log.Count(VLOG_WARN, L"SAVE_CORRECTED_COORDINATE"), 1u);

    // The known values log nothing.
    for (const wchar_t* value : {L"Да", L"Нет"}) {
        SetOptionValue(options, L"SAVE_CORRECTED_COORDINATE", value);
        // Restarting for each value keeps each count to one placement read and one planning call.
        log.Restart();
        EXPECT_FALSE(GetWriterPlacement(options).unknownValue);
        PlanProcessingChain(options, {});
        EXPECT_EQ(log.Count(VLOG_WARN, L"SAVE_CORRECTED_COORDINATE"), 0u);
    }
}

TEST(ChainPlan, JointCalculatorReplacesEveryGapStage)
{
    VDetectOptions options = Canonical();
    // The name filter also catches ZAZOR_CORRUPT_DETECTION, which is why JointValidator is planned
    // here and disappears once that option alone is set back to "Нет".
    for (const wchar_t* name : testing_support::ChainOptionNames())
        if (std::wstring(name).find(L"ZAZOR") != std::wstring::npos ||
            std::wstring(name).find(L"RAIL_LENGTH") != std::wstring::npos ||
            std::wstring(name).find(L"BUTT_STRAP") != std::wstring::npos)
            SetOptionValue(options, name, L"Да");
    SetOptionValue(options, L"JOINT_CALCULATOR", L"Да");
    EXPECT_EQ(Names(PlanMainChain(options)), Names({S::JointCalculator, S::JointValidator}));
    SetOptionValue(options, L"ZAZOR_CORRUPT_DETECTION", L"Нет");
    EXPECT_EQ(Names(PlanMainChain(options)), Names({S::JointCalculator}));
    // REQUEST_PPR_DATA puts ParameterSourcePpr in front of whichever gap stages follow.
    SetOptionValue(options, L"REQUEST_PPR_DATA", L"Да");
    EXPECT_EQ(Names(PlanMainChain(options)), Names({S::ParameterSourcePpr, S::JointCalculator}));

    // Without the joint calculator the same options give every gap stage.
    SetOptionValue(options, L"JOINT_CALCULATOR", L"Нет");
    // With the joint calculator off, all eight per-side stages come back, still after the
    // parameter source.
    EXPECT_EQ(Names(PlanMainChain(options)),
              Names({S::ParameterSourcePpr, S::ZazorCalculatorLeft, S::ZazorCalculatorRight, S::RailCalculatorLeft,
                     S::RailCalculatorRight, S::ButtstrapCalculatorLeft, S::ButtstrapCalculatorRight,
                     S::ZazorValidatorLeft, S::ZazorValidatorRight}));
}

TEST(ChainPlan, GapStagesNeedTheSidesGapChannel)
{
    struct Case {
        std::vector<const wchar_t*> yes;
        std::vector<S> expected;
    };
    // A gap stage appears only together with its side's USE_ZAZOR option: USE_ZAZOR_LEFT with
    // USE_MAG_ZAZOR_RIGHT gives nothing, while USE_ZAZOR_RIGHT with USE_RAIL_LENGTH_RIGHT gives
    // the right rail calculator. In these cases a side's validator follows its zazor or buttstrap
    // calculator but not a rail calculator alone, as the left side of the last case shows.
    const Case cases[] = {
        {{L"USE_MAG_ZAZOR_LEFT"}, {}},
        {{L"USE_RAIL_LENGTH_RIGHT", L"USE_BUTT_STRAP_RIGHT"}, {}},
        {{L"USE_ZAZOR_LEFT"}, {}},
        {{L"USE_ZAZOR_LEFT", L"USE_MAG_ZAZOR_LEFT"}, {S::ZazorCalculatorLeft, S::ZazorValidatorLeft}},
        {{L"USE_ZAZOR_LEFT", L"USE_MAG_ZAZOR_RIGHT"}, {}},
        {{L"USE_ZAZOR_RIGHT", L"USE_RAIL_LENGTH_RIGHT"}, {S::RailCalculatorRight}},
        {{L"USE_ZAZOR_RIGHT", L"USE_BUTT_STRAP_RIGHT"}, {S::ButtstrapCalculatorRight, S::ZazorValidatorRight}},
        {{L"USE_ZAZOR_LEFT", L"USE_ZAZOR_RIGHT", L"USE_MAG_ZAZOR_RIGHT", L"USE_RAIL_LENGTH_LEFT"},
         {S::ZazorCalculatorRight, S::RailCalculatorLeft, S::ZazorValidatorRight}},
    };
    for (const Case& c : cases) {
        VDetectOptions options = Canonical();
        std::wstring trace;
        for (const wchar_t* name : c.yes) {
            SetOptionValue(options, name, L"Да");
            trace += std::wstring(name) + L" ";
        }
        // The trace narrows each wide character to one byte, which is enough for these ASCII
        // option names.
        SCOPED_TRACE(std::string(trace.begin(), trace.end()));
        EXPECT_EQ(Names(PlanMainChain(options)), Names(c.expected));
    }
}

TEST(ChainPlan, OnlyDaCountsAsOn)
{
    VDetectOptions options = Canonical();
    // Lower-case "да" and "Yes" both count as off, so USE_MAG_ZAZOR_LEFT is left without
    // USE_ZAZOR_LEFT and adds no stage.
    SetOptionValue(options, L"USE_TRASH_FILTER", L"да");
    SetOptionValue(options, L"USE_ZAZOR_LEFT", L"Yes");
    SetOptionValue(options, L"USE_MAG_ZAZOR_LEFT", L"Да");
    // A value that is neither counts as off for the "Нет" test too.
    SetOptionValue(options, L"SHOW_INVALID_COORD", L"нет");
    EXPECT_TRUE(PlanMainChain(options).empty());
    EXPECT_EQ(Names(PlanProcessingChain(options, {})), Names(kCanonicalProcessing));
}

}  // namespace chainplan_test
