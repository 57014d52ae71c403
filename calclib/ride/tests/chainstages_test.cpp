/*
 * Tests the factory that turns a stage tag into a frame stage object for a ride context, and the
 * builder that does so for a whole plan. The factory cases check by dynamic type that each tag
 * yields its own class, that the writer tag hands back the caller's writer, and that
 * MakeRideStages drops and logs a tag it cannot make. Two further cases drive made stages with
 * frames: the profile calculator under both profile types, and the sideway handler reporting to a
 * notifier. Each test holds a ScopedSituation while its context and stages are in use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/recordingnotifier.h"
#include "calclib/chain/richcalculator.h"
#include "calclib/chain/sidewayhandler.h"
#include "calclib/detection/curvedetection.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/detection/framecheckstages.h"
#include "calclib/detection/jointfusion.h"
#include "calclib/detection/levelweight.h"
#include "calclib/detection/meancalculator.h"
#include "calclib/detection/trackregistration.h"
#include "calclib/detectors/profile.h"
#include "calclib/detectors/testing/extratesting.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/ride/chainstages.h"
#include "calclib/situation/ridestart.h"

namespace chainstages_test {

using namespace testing_support;
using S = VRideStage;

// True when the stage's dynamic type is T or derives from it; a null stage gives false.
template <class T>
bool Is(const std::shared_ptr<VRideFrameStage>& stage)
{
    return dynamic_cast<const T*>(stage.get()) != nullptr;
}

TEST(ChainStages, EachTagGetsItsOwnClass)
{
    ScopedSituation situation;
    const VRideContext context = MakeProcessRideContext();
    RecordingRecorder recorder;
    // The writer records into the local recorder, which outlives it, and is passed to every
    // MakeRideStage call below.
    auto writer = std::make_shared<VParameterWriter>(&recorder);
    struct Case {
        S tag;
        bool (*is)(const std::shared_ptr<VRideFrameStage>&);
    };
    // Left and right variants may share one class, so this check cannot tell the sides apart; both
    // validator tags map to VZazorValidator, all four curve detector tags to VCurveDetector.
    const Case cases[] = {
        {S::JointCalculator, &Is<VJointCalculator>},
        {S::JointValidator, &Is<VJointValidator>},
        {S::ZazorCalculatorLeft, &Is<VZazorCalculatorLeft>},
        {S::ZazorCalculatorRight, &Is<VZazorCalculatorRight>},
        {S::RailCalculatorLeft, &Is<VRailCalculatorLeft>},
        {S::RailCalculatorRight, &Is<VRailCalculatorRight>},
        {S::ButtstrapCalculatorLeft, &Is<VButtstrapCalculatorLeft>},
        {S::ButtstrapCalculatorRight, &Is<VButtstrapCalculatorRight>},
        {S::ZazorValidatorLeft, &Is<VZazorValidator>},
        {S::ZazorValidatorRight, &Is<VZazorValidator>},
        {S::SidewayDetector, &Is<VSidewayDetector>},
        {S::SidewayHandler, &Is<VSidewayHandler<VDefaultSidewayHandler>>},
        {S::CurveDetectorLeft, &Is<VCurveDetector>},
        {S::CurveDetectorRight, &Is<VCurveDetector>},
        {S::CorrectedCurveDetectorLeft, &Is<VCurveDetector>},
        {S::CorrectedCurveDetectorRight, &Is<VCurveDetector>},
        {S::ZeroLineCreator, &Is<VZeroLineCreator>},
        {S::SwitchDetector, &Is<VSwitchDetector>},
        {S::JointDetector, &Is<VJointDetector>},
        {S::TrashFilter, &Is<VTrashFilter>},
        {S::GpsTimeInterpolation, &Is<VGPSTimeInterpolation>},
        {S::VerifyTime, &Is<VVerifyTime>},
        {S::RichCalculator, &Is<VRichCalculator>},
        {S::ProfileCalculator, &Is<VProfileCalculator>},
        {S::MeanCalculatorExperiment, &Is<VMeanCalculatorExperiment>},
        {S::MeanCalculator, &Is<VMeanCalculator>},
        {S::MarkerDetector, &Is<VMarkerDetector>},
        {S::CoordCorrector, &Is<VCoordCorrector>},
        {S::CorrectionVerificator, &Is<VCorrectionVerificator>},
        {S::LevelWeightLeft, &Is<VLevelWeightCalculator>},
        {S::LevelWeightRight, &Is<VLevelWeightCalculator>},
        {S::InvalidCoordFilter, &Is<VInvalidCoordFilter>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(GetRideStageName(c.tag)));
        auto stage = MakeRideStage(c.tag, context, writer);
        ASSERT_TRUE(stage);
        EXPECT_TRUE(c.is(stage));
    }
    // Every tag has its stage.
    for (int tag = 0; tag <= static_cast<int>(S::InvalidCoordFilter); ++tag) {
        if (static_cast<S>(tag) != S::ParameterSourcePpr) {
            EXPECT_TRUE(MakeRideStage(static_cast<S>(tag), context, writer)) << tag;
        }
    }
    // The mean calculator is not its experimental variant.
    EXPECT_FALSE(Is<VMeanCalculatorExperiment>(MakeRideStage(S::MeanCalculator, context, writer)));
    // The writer is the section's own object, in either place.
    EXPECT_EQ(MakeRideStage(S::Writer, context, writer), writer);
    // Without a writer object the writer tag cannot be made, and the call throws instead of
    // returning null.
    EXPECT_THROW(MakeRideStage(S::Writer, context, nullptr), std::runtime_error);
}

TEST(ChainStages, APlannedStageThatCannotBeMadeIsNamedInTheLog)
{
    ScopedSituation situation;
    const VRideContext context = MakeProcessRideContext();
    RecordingRecorder recorder;
    auto writer = std::make_shared<VParameterWriter>(&recorder);
    LogCapture log;
    // A tag of no stage this program knows (a plan of a later version).
    const S unknown = static_cast<S>(static_cast<int>(S::InvalidCoordFilter) + 1);
    // The unknown tag sits between known ones, so the check below shows that the others keep their
    // order around it.
    const std::vector<S> plan = {S::MeanCalculator, unknown, S::LevelWeightLeft, S::Writer};
    const auto entries = MakeRideStages(plan, context, writer);
    EXPECT_EQ(GetTags(entries), std::vector<S>({S::MeanCalculator, S::LevelWeightLeft, S::Writer}));
    EXPECT_EQ(GetStages(entries).back(), writer);
    // One warning for the one dropped tag; the other three are made without any.
    EXPECT_EQ(log.Count(VLOG_WARN, L"не построено"), 1u);
}

// The profile calculator reads the profile type of the ride's calculation
// options: of the lower rail, each frame but the last is lowered by half its
// cross level once its successor has taken its value.
TEST(ChainStages, TheProfileCalculatorFollowsTheRidesProfileType)
{
    ScopedSituation situation;
    for (const wchar_t* type : {L"по нижней нити", L"по средней линии"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(type)));
        VRideContext context = MakeProcessRideContext();
        // The calculation options are copied before PROFILE_TYPE is changed, so the options of the
        // shared process context keep their value.
        auto calc = std::make_shared<VCalcOptions>(*context.calcOptions);
        SetOptionValue(*calc, L"PROFILE_TYPE", type);
        context.calcOptions = calc;
        const bool lower = std::wstring(type) == L"по нижней нити";
        auto stage = MakeRideStage(S::ProfileCalculator, context, nullptr);
        std::vector<std::shared_ptr<VMvParameter>> frames;
        for (int i = 0; i < 3; ++i) {
            frames.push_back(MakeFrameAt(1000 + i, [](VMvParameter& f) {
                SetSlot(f.gradient, 2);
                SetSlot(f.level, -100);
            }));
            stage->Put(frames.back());
        }
        // The first two frames are released once a successor arrives; the third waits for the
        // flush.
        EXPECT_EQ(TakeReady(*stage).size(), 2u);
        EXPECT_EQ(DrainAfterFlush(*stage).size(), 1u);
        // Gradient slot 2 gives a step of tan(0.002) * 100, about 0.2. With cross level -100, the
        // lower-rail type lowers frames 0 and 1 by 5, while frame 2, with no successor, keeps 2 *
        // step.
        const double step = std::tan(0.002) * 100;
        EXPECT_FLOAT_EQ(frames[0]->computed[VMvParameter::kProfile].value, lower ? -5 : 0);
        EXPECT_FLOAT_EQ(frames[1]->computed[VMvParameter::kProfile].value, step - (lower ? 5 : 0));
        EXPECT_FLOAT_EQ(frames[2]->computed[VMvParameter::kProfile].value, 2 * step);
    }
}

TEST(ChainStages, TheSideTrackHandlerTellsTheRidesNotifier)
{
    ScopedSituation situation;
    const VRideContext context = MakeProcessRideContext();
    auto notifier = std::make_shared<RecordingNotifier>();
    // The notifier goes in as the fourth argument; this stage needs no writer.
    auto handler = MakeRideStage(S::SidewayHandler, context, nullptr, notifier);
    auto frame = MakeFrame(1, 1500.0);
    // The frame is marked sideway so that the handler has a side track to report.
    frame->sideway = true;
    handler->Put(frame);
    ASSERT_EQ(notifier->Messages().size(), 1u);
    EXPECT_EQ(notifier->Messages()[0].caption, L"Съезд");
}

}  // namespace chainstages_test
