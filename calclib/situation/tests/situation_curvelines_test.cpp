#include <algorithm>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"
#include "calclib/options/detectoptions.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace situation_curvelines_test {

using namespace situation_testing;

namespace {

void Sound(VFloatSlot& slot, float value)
{
    slot.value = value;
    slot.corrupt = false;
}

// A frame of a curve at x: the level, the curvature 10 (its mean 20), the
// alignments 2 and 4, the curve mark and the path-sensor count.
std::shared_ptr<VMvParameter> Frame(double x, float level, int32_t mark)
{
    auto f = std::make_shared<VMvParameter>();
    f->correctedAbsCoord = x;
    f->dpp = static_cast<uint32_t>(x * 10);
    f->curveSide = mark;
    Sound(f->level, level);
    Sound(f->curv, 10);
    Sound(f->richLeft, 2);
    Sound(f->richRight, 4);
    Sound(f->computed[4], 20);
    for (auto& w : f->levelWeights)
        Sound(w, 1);
    return f;
}

// n frames 1 m apart from x0 with a level of 6 mm and the mark 1.
VCurveFrames Curve(double x0, int n, float level = 6, int32_t mark = 1)
{
    VCurveFrames frames;
    for (int i = 0; i < n; ++i)
        frames.push_back(Frame(x0 + i, level, mark));
    return frames;
}

VAprinfoLevelCurve LevelCurve(double base, double end, float value)
{
    VAprinfoLevelCurve curve;
    curve.isThere = true;
    curve.base = base;
    curve.end = end;
    for (auto [x, v] : {std::pair{base, 0.0f}, {base + 30, value}, {end - 30, value}, {end, 0.0f}}) {
        VAprinfoCrvLabel label;
        label.coord = x;
        label.value = v;
        curve.labels.push_back(label);
    }
    return curve;
}

class CurveZeroLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦП-617");
        SetDetectOption(L"DATE_TIME_SOURCE", L"время начала проезда");
        VSingleton<VCalcOptions>::SetInitialized();
    }
    SituationScope scope_;
    LogCapture log_{VLOG_DEBUG};
};


void ExpectSame(const std::deque<point_t>& a, const std::deque<point_t>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
    }
}

}  // namespace

TEST_F(CurveZeroLines, LevelGateAtOneHundredPoints)
{
    const VSituation s(MakeAprinfo());
    log_.Restart();
    EXPECT_TRUE(s.PrepareCurveLevelFit(Curve(1000, 100), 1, true).has_value());
    EXPECT_FALSE(s.PrepareCurveLevelFit(Curve(1000, 99), 1, true).has_value());
    EXPECT_TRUE(log_.Contains(L"Среднее значение возвышения на участке меньше порога, нулевая линия равна 0: "));
    EXPECT_TRUE(log_.Contains(L"Построение нулевых линий для кривой (уровень): 7:0 : 7:99 [прав.]"));
    // Points below MIN_LEVEL do not count, and a corrupt level is no point.
    VCurveFrames weak = Curve(1000, 150);
    for (int i = 0; i < 51; ++i)
        Sound(weak[i]->level, -4.9f);
    EXPECT_FALSE(s.PrepareCurveLevelFit(weak, 1, true).has_value());
    VCurveFrames corrupt = Curve(1000, 101);
    corrupt[5]->level.corrupt = true;
    corrupt[6]->level.corrupt = true;
    EXPECT_FALSE(s.PrepareCurveLevelFit(corrupt, 1, true).has_value());
    // No frame of the curve's side: nothing, not even a log line.
    log_.Restart();
    EXPECT_FALSE(s.PrepareCurveLevelFit(Curve(1000, 150, 6, -1), 1, true).has_value());
    EXPECT_FALSE(log_.Contains(L"нулевых линий"));

    // With a passport level curve of the side inside the stretch 99 points
    // are enough; one of the other side is not.
    VAprinfo a = MakeAprinfo();
    a.crvPassport.curveLevelList.Add(LevelCurve(1010, 1080, 40));
    const VSituation p(a);
    EXPECT_TRUE(p.PrepareCurveLevelFit(Curve(1000, 99), 1, true).has_value());
    EXPECT_FALSE(p.PrepareCurveLevelFit(Curve(1000, 99, -6, -1), -1, true).has_value());
}

TEST_F(CurveZeroLines, LevelFitInputs)
{
    VAprinfo a = MakeAprinfo();
    VSituation s(a);
    VCurveFrames frames = Curve(1000, 120, 8);
    frames[3]->levelWeights[2].value = 0.5f;  // the right rail's weight
    const auto fit = s.PrepareCurveLevelFit(frames, 1, false);
    ASSERT_TRUE(fit.has_value());
    ASSERT_EQ(120u, fit->measured.size());
    EXPECT_EQ(4.0, fit->measured[3].y);
    ExpectSame(fit->marking, fit->measured);
    EXPECT_EQ(1.0, fit->directionPairs[0].y);
    EXPECT_EQ(10000.0, fit->tagPairs[0].y);
    EXPECT_NEAR(SymmetricToAsymmetricVersine(10), fit->checkPoints[0].y, 1e-9);
    EXPECT_EQ(10.0, fit->lengths.first);
    EXPECT_EQ(10.0, fit->lengths.second);
    EXPECT_FALSE(fit->repositoryFlag);
    EXPECT_FALSE(fit->switchFlag);
    EXPECT_EQ(VSpeed(120), fit->speeds.GetSpeed(0));  // over 1000..1119
}

// Frames in descending order give the same ascending sequences, except the
// level's second points, which come from the other plan extractor.
TEST_F(CurveZeroLines, DescendingFramesGiveAscendingSequences)
{
    const VSituation s(MakeAprinfo());
    VCurveFrames up = Curve(1000, 120, 7);
    for (size_t i = 0; i < up.size(); ++i)
        Sound(up[i]->level, 7 + i * 0.01f);
    VCurveFrames down(up.rbegin(), up.rend());

    const auto levelUp = s.PrepareCurveLevelFit(up, 1, true);
    const auto levelDown = s.PrepareCurveLevelFit(down, 1, true);
    ASSERT_TRUE(levelUp && levelDown);
    ExpectSame(levelUp->measured, levelDown->measured);
    ExpectSame(levelUp->directionPairs, levelDown->directionPairs);
    ExpectSame(levelUp->tagPairs, levelDown->tagPairs);
    EXPECT_LT(levelUp->measured.front().x, levelUp->measured.back().x);
    EXPECT_NEAR(SymmetricToAsymmetricVersine(10), levelUp->checkPoints[0].y, 1e-9);
    EXPECT_EQ(20.0, levelDown->checkPoints[0].y);  // the mean-set curvature
    EXPECT_EQ(levelUp->checkPoints[5].x, levelDown->checkPoints[5].x);

    const auto planUp = s.PrepareCurvePlanFit(up, 1, true);
    const auto planDown = s.PrepareCurvePlanFit(down, 1, true);
    ASSERT_TRUE(planUp && planDown);
    ExpectSame(planUp->marking, planDown->marking);
    ExpectSame(planUp->measured, planDown->measured);
    ExpectSame(planUp->checkPoints, planDown->checkPoints);
    ExpectSame(planUp->tagPairs, planDown->tagPairs);
    EXPECT_LT(planUp->marking.front().x, planUp->marking.back().x);
}

// A curve fit during a ride reads the zero-line switches of the ride's
// options, not those the working line was made with before the ride nor
// those published meanwhile; the rules keep their kind.
TEST_F(CurveZeroLines, RefitsReadTheSwitchesOfTheRide)
{
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    SetDetectOption(L"PASSPORT_PRIORITY", L"минимальный");
    SetDetectOption(L"ZERO_LINE_CHECK_ANGLE", L"Да");
    VSituation s(MakeAprinfo());
    ASSERT_NE(nullptr, s.GetWorkingPlanLine()->GetTraits());
    EXPECT_TRUE(s.GetWorkingPlanLine()->GetTraits()->GetSwitches().checkAngle);

    VDetectOptions ride;
    ride.GetOption(L"INSTRUCTION").SetValue(L"ЦДИ-436/р");
    ride.GetOption(L"PASSPORT_PRIORITY").SetValue(L"нет");
    ride.GetOption(L"ZERO_LINE_CHECK_ANGLE").SetValue(L"Нет");
    s.SetRideOptions(std::make_shared<const VDetectOptions>(ride));
    s.BuildCurvePlanZeroLine(Curve(1000, 50, 6, 1), 1, false);
    const auto& traits = s.GetWorkingPlanLine()->GetTraits();
    ASSERT_NE(nullptr, traits);
    EXPECT_NE(nullptr, dynamic_cast<const VZeroLineTraitsPlan*>(traits.get()));
    EXPECT_FALSE(traits->GetSwitches().checkAngle);
    EXPECT_EQ(1.0, traits->GetSwitches().passportPriorityFactor);
}

TEST_F(CurveZeroLines, PlanCurveSkipsTheOtherSide)
{
    VSituation s(MakeAprinfo());
    const auto before = s.GetWorkingPlanLine();
    // Every frame marked with the opposite side: nothing is built.
    EXPECT_FALSE(s.PrepareCurvePlanFit(Curve(1000, 50, 6, -1), 1, false).has_value());
    s.BuildCurvePlanZeroLine(Curve(1000, 50, 6, -1), 1, false);
    EXPECT_EQ(before, s.GetWorkingPlanLine());
    // No marked frame at all: nothing either.
    EXPECT_FALSE(s.PrepareCurvePlanFit(Curve(1000, 50, 6, 0), -1, false).has_value());

    // The frames of the other side are left out, unmarked ones stay.
    VCurveFrames frames = Curve(1000, 10, 6, 1);
    frames[2]->curveSide = -1;
    frames[3]->curveSide = 0;
    const auto fit = s.PrepareCurvePlanFit(frames, 1, true);
    ASSERT_TRUE(fit.has_value());
    ASSERT_EQ(9u, fit->marking.size());
    EXPECT_EQ(1003.0, fit->marking[2].x);
    EXPECT_EQ(0.0, fit->directionPairs[2].y);
    EXPECT_NEAR(SymmetricToAsymmetricVersine(10), fit->marking[0].y, 1e-9);
    EXPECT_EQ(3.0, fit->measured[0].y);  // both alignments
    ExpectSame(fit->checkPoints, fit->marking);
    EXPECT_TRUE(fit->repositoryFlag);
}

TEST_F(CurveZeroLines, MirroringAtBothEnds)
{
    auto coords = [](const VCurveFrames& frames) {
        std::vector<double> xs;
        for (const auto& f : frames)
            xs.push_back(f->correctedAbsCoord);
        return xs;
    };
    VCurveFrames end = Curve(100, 3);
    end[1]->dpp = 4242;
    AppendMirroredFrames(end);
    EXPECT_EQ((std::vector<double>{100, 101, 102, 102, 103}), coords(end));
    EXPECT_EQ(4242u, end[4]->dpp);  // the image of 101
    EXPECT_NE(end[2], end[3]);      // a new frame, not the same one

    VCurveFrames start = Curve(100, 3);
    start[2]->dpp = 4343;
    PrependMirroredFrames(start);
    EXPECT_EQ((std::vector<double>{98, 99, 100, 100, 101, 102}), coords(start));
    EXPECT_EQ(4343u, start[0]->dpp);  // the image of 102

    VCurveFrames empty;
    AppendMirroredFrames(empty);
    PrependMirroredFrames(empty);
    EXPECT_TRUE(empty.empty());
    VCurveFrames one = Curve(100, 1);
    AppendMirroredFrames(one);
    EXPECT_EQ(1u, one.size());
}

// The real fit over a measured curve replaces the working level line there;
// the passport line and the working plan line stay.
TEST_F(CurveZeroLines, LevelCurveIsFittedIntoTheWorkingLine)
{
    VSituation s(MakeAprinfo());
    VCurveFrames frames;
    for (int i = 0; i <= 400; ++i) {
        const double x = 1000 + i;
        const double t = std::min({x - 1000, 1400 - x, 60.0}) / 60.0;
        frames.push_back(Frame(x, static_cast<float>(60 * t), 1));
    }
    const auto plan = s.GetWorkingPlanLine();
    s.BuildCurveLevelZeroLine(frames, 1, true);
    EXPECT_TRUE(s.GetWorkingLevelLine()->HasBreakPoints());
    EXPECT_NEAR(60, s.GetLevelZeroLine(1200), 10);
    EXPECT_FALSE(s.GetPassportLevelLine()->HasBreakPoints());
    EXPECT_EQ(plan, s.GetWorkingPlanLine());
}

}  // namespace situation_curvelines_test
