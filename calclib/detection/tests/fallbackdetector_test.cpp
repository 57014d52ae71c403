#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "calclib/detection/fallbackdetector.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/detection/testing/fakeridesituation.h"

namespace fallbackdetector_test {

using testing_support::CoordsOf;
using testing_support::FakeRideSituation;
using testing_support::MakeTestRideContext;
using testing_support::TakeReady;

// A frame at the corrected coordinate x, its own coordinate `lag` behind.
std::shared_ptr<VMvParameter> FrameAt(double x, double lag = 0)
{
    auto frame = std::make_shared<VMvParameter>();
    frame->correctedAbsCoord = x;
    frame->absCoord = x - lag;
    return frame;
}

FakeRideSituation ThreeKilometres()
{
    FakeRideSituation situation;
    // Kilometre index 7 from 0, 8 from 1000, 9 from 2000; the division index
    // in the high half changes at 1500 and must not count.
    situation.SetStretches(&VTrackSituation::GetKmDivisionIndex, {{0.0, 7}, {1000.0, 8}, {1500.0, (uint64_t{3} << 32) | 8}, {2000.0, 9}});
    return situation;
}

TEST(FallbackOverstepDetector, OneRecordAtTheFirstFrameOfEachNewKilometre)
{
    auto situation = ThreeKilometres();
    VFallbackOverstepDetector detector(2, 10024, MakeTestRideContext(situation, {.instruction = L"ЦП-617"}));
    for (double x = 999.0; x <= 2001.0; x += 0.5)
        detector.Put(FrameAt(x));
    const auto out = TakeReady(detector);
    EXPECT_EQ(CoordsOf(out), (std::vector<double>{1000, 2000}));
    for (const auto& o : out) {
        EXPECT_EQ(o->GetFlags(), 10024u);
        EXPECT_EQ(o->GetDegree(), 0);
        EXPECT_EQ(o->GetGroup(), 2);
        EXPECT_EQ(o->GetValue(), 0);
        EXPECT_EQ(o->GetBegin(), o->GetEnd());
    }
    EXPECT_EQ(out[1]->GetWayCoord(), situation.GetRealCoord(2000.0));
}

// The corrected coordinate decides where a kilometre begins (the frames'
// own one lags 30 m behind here), and each mark carries the packed index of
// its place, so the kilometre stage files it with that kilometre.
TEST(FallbackOverstepDetector, TheCorrectedCoordinatePlacesTheMark)
{
    auto situation = ThreeKilometres();
    VFallbackOverstepDetector detector(2, 10024, MakeTestRideContext(situation, {.instruction = L"ЦП-617"}));
    for (double x = 999.0; x <= 2001.0; x += 0.5)
        detector.Put(FrameAt(x, 30));
    const auto out = TakeReady(detector);
    ASSERT_EQ(CoordsOf(out), (std::vector<double>{1000, 2000}));
    EXPECT_EQ(out[0]->GetKmDivisionIndex(), 8);
    EXPECT_EQ(out[1]->GetKmDivisionIndex(), 9);
}

TEST(FallbackOverstepDetector, NoneOnTheFirstFrameOrWithinOneKilometre)
{
    auto situation = ThreeKilometres();
    VFallbackOverstepDetector detector(1, 10024, MakeTestRideContext(situation, {.instruction = L"ЦП-617"}));
    detector.Put(FrameAt(2500));  // the ride starts in kilometre 9
    for (double x = 100.0; x < 900.0; x += 100)
        detector.Put(FrameAt(2000 + x));
    EXPECT_TRUE(detector.Empty());
    // Backwards into kilometre 8 is a change as well.
    detector.Put(FrameAt(1999));
    EXPECT_EQ(CoordsOf(TakeReady(detector)), std::vector<double>{1999});
}

TEST(FallbackOverstepDetector, ShownOnlyWithTheOption)
{
    auto situation = ThreeKilometres();
    for (const bool show : {false, true}) {
        VFallbackOverstepDetector detector(
            1, 10024,
            MakeTestRideContext(situation, {.values = {{L"SHOW_FALLBACK_OVERSTEPS", show ? L"Да" : L"Нет"}}}));
        detector.Put(FrameAt(900));
        detector.Put(FrameAt(1100));
        ASSERT_TRUE(detector.Ready());
        EXPECT_EQ(detector.Front()->IsShown(), show);
        detector.Pop();
    }
}

TEST(FallbackOverstepDetector, ContextWithoutSituationIsRefused)
{
    auto situation = ThreeKilometres();
    VRideContext context = MakeTestRideContext(situation);
    context.situation = nullptr;
    EXPECT_ANY_THROW(VFallbackOverstepDetector(1, 10024, context));
}

}  // namespace fallbackdetector_test
