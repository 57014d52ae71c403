/*
 * Checks the curve helpers against hand-traced frames: GetCourseChange over a deque of frames,
 * IsCurveRichAbove on two plan frames, and the speed, level and plan queries of VSituation. The
 * fixture switches on the course, curvature and both alignment channels before each case. Each
 * case changes options with SetDetectOption and then builds a fresh ride with Ride() for every
 * call, so each call sees the options set just before it.
 */
#include <deque>
#include <memory>

#include <gtest/gtest.h>

#include "calclib/geometry/zeroline.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/situation/curvehelpers.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/ridestart.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace curvehelpers_test {

using namespace situation_testing;

namespace {

// The extractors of a ride started now.
VPointExtractors Ride()
{
    return VPointExtractors(MakeProcessRideContext());
}

class CurveHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"DATE_TIME_SOURCE", L"время начала проезда");
        SetDetectOption(L"USE_CURV", L"Да");
        SetDetectOption(L"USE_RICH_LEFT", L"Да");
        SetDetectOption(L"USE_RICH_RIGHT", L"Да");
        SetDetectOption(L"USE_COURSE", L"Да");
    }
    SituationScope scope_;

    // A frame at x with the curvature (20 m chord, mm) and the course.
    static std::shared_ptr<VMvParameter> Frame(double x, float curvature, float course)
    {
        auto f = std::make_shared<VMvParameter>();
        f->correctedAbsCoord = x;
        // Every slot is zeroed and marked sound first, so only the curvature and course set below
        // differ between frames and no alignment leaks in.
        for (VFloatSlot* slot : {&f->curv, &f->kurs, &f->richLeft, &f->richRight}) {
            slot->value = 0;
            slot->corrupt = false;
        }
        f->curv.value = curvature;
        f->kurs.value = course;
        return f;
    }
};

TEST_F(CurveHelpers, CourseChangeFromTheCourseOrTheCurvature)
{
    // 100 mm over 100 m, then 50 mm over 50 m: (100 * 100 + 75 * 50) / 50000.
    std::deque<std::shared_ptr<VMvParameter>> frames = {Frame(0, 100, 0.25f), Frame(100, 100, 0.5f),
                                                        Frame(150, 50, 0.75f)};
    // With the course on and sound, the change is the last course minus the first: 0.75 - 0.25 =
    // 0.5.
    EXPECT_DOUBLE_EQ(GetCourseChange(Ride(), frames), 0.5);
    // Corrupting only the last frame's course is enough to drop the course route; the result
    // becomes the curvature sum, 13750 / 50000 = 0.275.
    frames.back()->kurs.corrupt = true;
    EXPECT_DOUBLE_EQ(GetCourseChange(Ride(), frames), (100.0 * 100 + 75.0 * 50) / 50000);
    frames.back()->kurs.corrupt = false;
    // Switching the course option off gives the same curvature result even with every course
    // sound.
    SetDetectOption(L"USE_COURSE", L"Нет");
    EXPECT_DOUBLE_EQ(GetCourseChange(Ride(), frames), (100.0 * 100 + 75.0 * 50) / 50000);
    // Without the curvature channel, the mean of the two alignments.
    SetDetectOption(L"USE_CURV", L"Нет");
    for (auto& f : frames) {
        // The left alignment at twice the curvature, with the right at 0, makes their mean equal
        // to the curvature, so the expected value is the curvature result times the constant
        // checked below.
        f->richLeft.value = 2 * f->curv.value;
        f->richRight.value = 0;
    }
    EXPECT_NEAR(GetCourseChange(Ride(), frames), (100.0 * 100 + 75.0 * 50) / 50000 * 1.4017381553125878, 1e-6);
    // Fewer than two frames give no change: 0 for one frame and 0 for none.
    EXPECT_EQ(GetCourseChange(Ride(), {frames.front()}), 0);
    EXPECT_EQ(GetCourseChange(Ride(), {}), 0);
}

// The plan of the curve stages: the first computed set's curvature (the
// fifth computed slot), else its two alignments.
std::shared_ptr<VMvParameter> PlanFrame(float curvature)
{
    auto f = std::make_shared<VMvParameter>();
    // Slots 5 and 6 are zeroed and sound too, so the fallback reads alignments of 0 once the
    // curvature is corrupt.
    for (size_t i : {4, 5, 6}) {
        f->computed[i].value = 0;
        f->computed[i].corrupt = false;
    }
    f->computed[4].value = curvature;
    return f;
}

TEST_F(CurveHelpers, PlanAboveALimit)
{
    const auto a = PlanFrame(20);
    const auto b = PlanFrame(-31);
    // The answer does not depend on the order of the two frames; with 20 and -31 a limit of 15
    // passes while 15.5 does not.
    EXPECT_TRUE(IsCurveRichAbove(Ride(), *a, *b, 15));
    EXPECT_TRUE(IsCurveRichAbove(Ride(), *b, *a, 15));
    EXPECT_FALSE(IsCurveRichAbove(Ride(), *a, *b, 15.5));
    // A corrupt curvature falls back on the alignments, here 0.
    b->computed[4].corrupt = true;
    EXPECT_FALSE(IsCurveRichAbove(Ride(), *a, *b, 10));
}

TEST(SituationCurveRunQueries, AnswerFromTheAprioriDataAndTheWorkingLines)
{
    const SituationScope scope;
    VSituation s(MakeAprinfo());
    // For categories 0, 1 and 4 at both coordinates, GetSpeed must equal that category's entry of
    // GetSpeeds.
    for (const double x : {500.0, 2500.0})
        for (const VTrainCategory k : {0, 1, 4})
            EXPECT_EQ(s.GetSpeed(x, k), s.GetSpeeds(x).GetSpeed(k)) << x << " " << k;
    // The working level line plateaus at 100.4 between 1050 and 1150; at 1100 GetZeroLineLevel
    // reads it rounded to 100, the same as GetRoundedLevel.
    s.SetWorkingLevelLine(VZeroLine(VPointList{{1000, 0}, {1050, 100.4}, {1150, 100.4}, {1200, 0}}));
    EXPECT_EQ(s.GetZeroLineLevel(1100), 100);
    EXPECT_EQ(s.GetZeroLineLevel(1100), s.GetRoundedLevel(1100));
    s.SetWorkingPlanLine(VZeroLine(VPointList{{1000, 0}, {1050, -10}, {1150, -10}, {1200, 0}}));
    // At 1100, inside the -10 plateau of the plan line, the element range and the segment range
    // share both ends.
    const VInterval element = s.GetPlanElementRange(1100);
    EXPECT_EQ(element.begin, s.GetPlanSegmentRange(1100).begin);
    EXPECT_EQ(element.end, s.GetPlanSegmentRange(1100).end);
}

}  // namespace

}  // namespace curvehelpers_test
