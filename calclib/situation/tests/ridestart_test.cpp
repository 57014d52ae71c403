#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/curvecalc.h"
#include "calclib/oversteps/testing/fakes.h"
#include "calclib/oversteps/wearoversteps.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/ridestart.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace ridestart_test {

namespace {

// The process-wide objects as the program's start leaves them, put back as
// they were when the test ends.
class RideStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        VSingleton<VDetectOptions>::SetInitialized();
        VSingleton<VCalcOptions>::SetInitialized();
    }

    // Sets the live decoding modes as the options dialog does: change, then
    // publish.
    static void Change(const wchar_t* name, const wchar_t* value)
    {
        VSingleton<VDetectOptions>::Instance().GetOption(name).SetValue(value);
        VSingleton<VDetectOptions>::Publish();
    }

    VSingleton<VDetectOptions>::VScopedOverride detect_;
    VSingleton<VCalcOptions>::VScopedOverride calc_;
    VSingleton<VSituation>::VScopedOverride situation_;
    VScopedCoordCorrection correction_;
};

// A curve whose side wear is 24.6 mm over [10, 30] m and 26 mm at 20 m, at
// 80/70 km/h on a 300 m passport curve.
struct WearPlace {
    WearPlace()
    {
        situation.Set(&VTrackSituation::GetSpeeds, VSpeeds(80, 70), -1000);
        situation.Set(&VTrackSituation::GetCurveRadius, 300, -1000);
        situation.Set(&VTrackSituation::GetZeroLineRadius, 700, -1000);
    }
    // The side-wear record a ride builds of the curve's run of degree 4.
    std::shared_ptr<VWearOverstep> Record(const VRideContext& ride) const
    {
        VCurveCalc curve(ride);
        for (int x = 0; x <= 100; ++x) {
            VCurveSample s;
            s.position = VPoint(x, 0);
            s.sideWear = VPoint(x, x == 20 ? 26 : x >= 10 && x <= 30 ? 24.6 : 0);
            curve.samples.push_back(s);
        }
        const std::deque<VExcessPtr> runs = curve.FindWearExcesses(situation, 4);
        if (runs.size() != 1)
            throw std::logic_error("one run of side wear expected");
        return MakeWearOverstep(*runs.front(), -1, situation, ride);
    }
    testing_support::FakeTrackSituation situation;
};

VMvParameter PitFrame()
{
    VMvParameter f;
    f.correctedAbsCoord = 1500;
    f.pitLeft.value = 3;
    f.pitLeft.corrupt = false;
    return f;
}

// Two rides started one after the other under different instructions each
// keep their own, and a change published while a ride runs reaches the next
// ride only.
TEST_F(RideStart, EachRideSeesOnlyTheOptionsItStartedWith)
{
    // Each ride's condition makers are made on its own options, as the ride
    // processor makes them.
    Change(L"INSTRUCTION", L"ЦДИ-436/р");
    VRideContext first = MakeProcessRideContext();
    const testing_support::FakeConditionMakers firstMakers(first.detectOptions);
    first.conditionMakers = &firstMakers;
    const VPointExtractors firstPoints(first);

    Change(L"INSTRUCTION", L"ЦП-617");
    Change(L"USE_PIT_LEFT", L"Нет");
    VRideContext second = MakeProcessRideContext();
    const testing_support::FakeConditionMakers secondMakers(second.detectOptions);
    second.conditionMakers = &secondMakers;
    const VPointExtractors secondPoints(second);

    EXPECT_TRUE(first.settings.cdi436);
    EXPECT_FALSE(first.settings.cp617);
    EXPECT_EQ(first.settings.instruction, 2);
    EXPECT_TRUE(first.detectOptions->IsInstructionCDI436());
    EXPECT_TRUE(second.settings.cp617);
    EXPECT_FALSE(second.settings.cdi436);
    EXPECT_EQ(second.settings.instruction, 3);
    EXPECT_TRUE(second.detectOptions->IsInstructionCP617());

    // The first ride's pit channel is on, the second's off.
    const VMvParameter f = PitFrame();
    EXPECT_FALSE(firstPoints.MakePitPoint(-1, f).corrupt);
    EXPECT_TRUE(secondPoints.MakePitPoint(-1, f).corrupt);

    // The live options change during the second ride.
    Change(L"INSTRUCTION", L"ЦДИ-436/р");
    Change(L"USE_PIT_LEFT", L"Да");
    EXPECT_TRUE(second.settings.cp617);
    EXPECT_TRUE(second.detectOptions->IsInstructionCP617());
    EXPECT_TRUE(secondPoints.MakePitPoint(-1, f).corrupt);
    EXPECT_TRUE(first.detectOptions->IsInstructionCDI436());
    EXPECT_FALSE(firstPoints.MakePitPoint(-1, f).corrupt);

    // A deviation record each ride builds now judges by its own ride's
    // instruction: under "ЦП-617" no side-wear norm and the speeds lowered
    // along that instruction's ladder to 40/40; under "ЦДИ-436/р" the norm
    // 18 mm of 80/70 km/h on 300 m. The records keep their ride's modes and
    // norms for later.
    const WearPlace place;
    const std::shared_ptr<VWearOverstep> secondWear = place.Record(second);
    EXPECT_EQ(secondWear->GetNorm(), 0);
    EXPECT_EQ(secondWear->GetRestrictedSpeeds(), VSpeeds(40, 40));
    EXPECT_EQ(secondWear->GetData().options, second.detectOptions);
    EXPECT_EQ(secondWear->GetData().makers, &secondMakers);
    EXPECT_EQ(&secondWear->GetMakers(), &secondMakers);
    const std::shared_ptr<VWearOverstep> firstWear = place.Record(first);
    EXPECT_EQ(firstWear->GetNorm(), 18);
    EXPECT_EQ(&firstWear->GetMakers(), &firstMakers);
    Change(L"INSTRUCTION", L"ЦП-515");
    EXPECT_EQ(place.Record(second)->GetRestrictedSpeeds(), VSpeeds(40, 40));
    EXPECT_EQ(place.Record(first)->GetNorm(), 18);

    const VRideContext third = MakeProcessRideContext();
    EXPECT_TRUE(third.settings.cdi436);
    EXPECT_FALSE(VPointExtractors(third).MakePitPoint(-1, f).corrupt);
}

// The neighbours a started ride takes: those installed now, none where
// nothing is installed.
TEST_F(RideStart, TakesTheInstalledNeighbours)
{
    {
        const VRideContext bare = MakeProcessRideContext();
        EXPECT_EQ(bare.situation, nullptr);
        EXPECT_EQ(bare.situationWriter, nullptr);
        EXPECT_EQ(bare.correction.correction, &VCoordCorrection::Instance());
        EXPECT_EQ(bare.correction.mutex, &CoordCorrectionMutex());
    }

    VSingleton<VSituation>::Instance() = VSituation(situation_testing::MakeAprinfo());
    VSingleton<VSituation>::SetInitialized();
    const auto makers = std::make_shared<testing_support::FakeConditionMakers>();
    const VScopedConditionMakers installedMakers(makers);

    Change(L"INSTRUCTION", L"ЦП-617");
    const VRideContext context = MakeProcessRideContext();
    EXPECT_EQ(context.situation, &VSingleton<VSituation>::Instance());
    EXPECT_EQ(context.situationWriter, &VSingleton<VSituation>::Instance());
    EXPECT_EQ(context.conditionMakers, makers.get());

    // The situation answers by the ride's options from its start: sleepers
    // of type 3 at 500 m carry the 1520 mm gauge under "ЦП-617" only.
    Change(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_TRUE(context.situation->IsGauge1520OnSpala(500));
    const VRideContext next = MakeProcessRideContext();
    EXPECT_FALSE(next.situation->IsGauge1520OnSpala(500));
}

// A situation answers by the options of the ride it serves once the ride
// hands them; without them, and after null, by the published ones. Sleepers
// of type 3 at 500 m carry the 1520 mm gauge under "ЦП-617" only.
TEST_F(RideStart, SituationAnswersByTheOptionsOfItsRide)
{
    Change(L"INSTRUCTION", L"ЦП-617");
    VSituation situation(situation_testing::MakeAprinfo());
    EXPECT_TRUE(situation.IsGauge1520OnSpala(500));
    Change(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_FALSE(situation.IsGauge1520OnSpala(500));  // the published options

    VDetectOptions rideOptions;
    rideOptions.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    situation.SetRideOptions(std::make_shared<const VDetectOptions>(rideOptions));
    EXPECT_TRUE(situation.IsGauge1520OnSpala(500));
    Change(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_TRUE(situation.IsGauge1520OnSpala(500));  // the ride's, whatever is published

    // A copy, and an installation by assignment, answer by the same ride.
    const VSituation copy(situation);
    EXPECT_TRUE(copy.IsGauge1520OnSpala(500));
    VSituation installed;
    installed = VSituation(situation);
    EXPECT_TRUE(installed.IsGauge1520OnSpala(500));

    situation.SetRideOptions(nullptr);
    EXPECT_FALSE(situation.IsGauge1520OnSpala(500));
}

// A ride's own instruction and zero-line source (a start packet's) reach the
// ride's copy of the options, its resolved settings and its situation; the
// published options stay the same object, unpublished again. Each value the
// choice leaves unset is the published one, and a ride with no choice shares
// the published snapshot.
TEST_F(RideStart, TheRidesOwnChoiceReachesItsCopyOnly)
{
    Change(L"INSTRUCTION", L"ЦДИ-436/р");
    Change(L"PASSPORT", L"кривые ДИ");
    Change(L"USE_PIT_LEFT", L"Нет");
    const std::shared_ptr<const VDetectOptions> published = VSingleton<VDetectOptions>::Snapshot();
    const std::uint64_t generation = VSingleton<VDetectOptions>::Generation();

    struct Case {
        std::optional<std::wstring> instruction;
        std::optional<std::wstring> passport;
        const wchar_t* rideInstruction;
        int code;
        const wchar_t* ridePassport;
    };
    const Case cases[] = {
        {L"ЦП-617", L"кривые ЗАЛВИР", L"ЦП-617", 3, L"кривые ЗАЛВИР"},
        {L"ЦП-617", std::nullopt, L"ЦП-617", 3, L"кривые ДИ"},
        {std::nullopt, L"кривые ЗАЛВИР", L"ЦДИ-436/р", 2, L"кривые ЗАЛВИР"},
        {std::nullopt, std::nullopt, L"ЦДИ-436/р", 2, L"кривые ДИ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "instruction " << c.instruction.has_value() << ", passport "
                                        << c.passport.has_value());
        VSituation situation(situation_testing::MakeAprinfo());
        const VRideOptionChoice choice{c.instruction, c.passport};
        const VRideContext ride = MakeProcessRideContext(&situation, choice);
        EXPECT_EQ(ride.detectOptions->GetOption(L"INSTRUCTION").GetValue(), c.rideInstruction);
        EXPECT_EQ(ride.detectOptions->GetOption(L"PASSPORT").GetValue(), c.ridePassport);
        EXPECT_EQ(ride.settings.instruction, c.code);
        EXPECT_EQ(ride.settings.cp617, c.code == 3);
        EXPECT_EQ(ride.detectOptions->GetOption(L"USE_PIT_LEFT").GetValue(), L"Нет");
        // Sleepers of type 3 at 500 m carry the 1520 mm gauge under
        // "ЦП-617" only.
        EXPECT_EQ(situation.IsGauge1520OnSpala(500), c.code == 3);
        EXPECT_EQ(ride.detectOptions == published, choice.IsEmpty());

        EXPECT_EQ(VSingleton<VDetectOptions>::Snapshot(), published);
        EXPECT_EQ(VSingleton<VDetectOptions>::Generation(), generation);
        EXPECT_EQ(published->GetOption(L"INSTRUCTION").GetValue(), L"ЦДИ-436/р");
        EXPECT_EQ(published->GetOption(L"PASSPORT").GetValue(), L"кривые ДИ");
        EXPECT_EQ(VSingleton<VDetectOptions>::Instance().GetOption(L"INSTRUCTION").GetValue(), L"ЦДИ-436/р");
        EXPECT_EQ(VSingleton<VDetectOptions>::Instance().GetOption(L"PASSPORT").GetValue(), L"кривые ДИ");
    }
    EXPECT_THROW(ApplyRideChoice(nullptr, {}), std::runtime_error);
}

// A start that names a value the option does not list (the packet's code 0
// is "ЦП-515") runs by the option's default, and the log says so; a listed
// value is taken without a warning.
TEST_F(RideStart, AChoiceOutsideTheListRunsByTheDefaultAndIsLogged)
{
    Change(L"INSTRUCTION", L"ЦП-617");
    const std::wstring fallback =
        VSingleton<VDetectOptions>::Snapshot()->GetOption(L"INSTRUCTION").GetDefault();
    ASSERT_NE(fallback, L"ЦП-515");
    {
        testing_support::LogCapture log;
        VSituation situation(situation_testing::MakeAprinfo());
        const VRideContext ride = MakeProcessRideContext(&situation, VRideOptionChoice{L"ЦП-515", L"факт"});
        EXPECT_EQ(ride.detectOptions->GetOption(L"INSTRUCTION").GetValue(), fallback);
        EXPECT_EQ(log.Count(VLOG_WARN, L"«ЦП-515»"), 1u);
        EXPECT_TRUE(log.Contains(VLOG_WARN, L"«" + fallback + L"»"));
        EXPECT_EQ(log.Count(VLOG_WARN, L"«факт»"), 1u);
    }
    {
        testing_support::LogCapture log;
        VSituation situation(situation_testing::MakeAprinfo());
        const VRideContext ride = MakeProcessRideContext(&situation, VRideOptionChoice{L"ЦДИ-436/р", std::nullopt});
        EXPECT_EQ(ride.detectOptions->GetOption(L"INSTRUCTION").GetValue(), L"ЦДИ-436/р");
        EXPECT_TRUE(log.TextsAtLevel(VLOG_WARN).empty());
    }
}

// Without the decoding modes loaded no ride starts.
TEST(RideStartSetup, NeedsTheDecodingModes)
{
    const VSingleton<VDetectOptions>::VScopedOverride unloaded;
    EXPECT_THROW(MakeProcessRideContext(), std::runtime_error);
}

}  // namespace

}  // namespace ridestart_test
