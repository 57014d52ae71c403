#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/speeds.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "calclib/geometry/zerolinechecks.h"
#include "calclib/geometry/zerolinetraits.h"
#include "calclib/options/detectoptions.h"

namespace zerolinetraits_test {

namespace {

using testing_support::ResetZeroLineOptions;
using testing_support::SetDetectOption;
using Points = std::deque<point_t>;

const VSpeeds SPEEDS_120(VSpeed(120), VSpeed(80));
const VSpeeds SPEEDS_160(VSpeed(160), VSpeed(90));
constexpr double CHORD = 1.4017381553125878;
// Every check of the zero-line rules on.
const VZeroLineSwitches kAllOn{};

std::vector<double> Ys(const Points& p)
{
    std::vector<double> y;
    for (const point_t& q : p)
        y.push_back(q.y);
    return y;
}

// Points with the given y at x = 0, 50, 100, ... .
Points Line(const std::vector<double>& ys, double spacing = 50)
{
    Points p;
    for (size_t i = 0; i < ys.size(); ++i)
        p.emplace_back(spacing * static_cast<double>(i), ys[i]);
    return p;
}

using ZeroLineChecks = testing_support::ZeroLineLogTest;

// -------------------------------------------------------------- traits

TEST(ZeroLineTraits, ShortLinesAreLeftAlone)
{
    const Points start = Line({0, 20, 20, 0});
    Points p = start;
    EXPECT_FALSE(VZeroLineTraitsLevel().PostProcess(p, {{25, -1}, {75, -1}, {125, -1}}, SPEEDS_120, 0));
    EXPECT_FALSE(VZeroLineTraitsPlan(true).PostProcess(p, {}, SPEEDS_120, 0));
    TrimZeroEnds(p);
    EXPECT_EQ(Ys(p), Ys(start));
}

TEST(ZeroLineTraits, LevelPostProcessZeroesTheWrongSide)
{
    // Three pairs of side -1 on the 15 mm element.
    Points p = Line({0, 0, 15, 15, 0, 0});
    EXPECT_TRUE(VZeroLineTraitsLevel().PostProcess(p, {{105, -1}, {120, -1}, {140, -1}}, SPEEDS_120, 0));
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p.front().x, 100);  // the two leading points went
    EXPECT_EQ(Ys(p), (std::vector<double>{0, 0, 0, 0}));

    // Exactly 3 pairs of which 1 matches: 1 is not less than 3 / 3, so the
    // level stays (the zero ends are trimmed all the same).
    Points kept = Line({0, 0, 15, 15, 0, 0});
    EXPECT_TRUE(VZeroLineTraitsLevel().PostProcess(kept, {{105, 1}, {120, -1}, {140, -1}}, SPEEDS_120, 0));
    EXPECT_EQ(Ys(kept), (std::vector<double>{0, 15, 15, 0}));
    Points trimmed = Line({0, 15, 15, 0, 0});
    EXPECT_FALSE(VZeroLineTraitsLevel().PostProcess(trimmed, {{55, 1}, {60, -1}, {70, -1}}, SPEEDS_120, 0) &&
                 trimmed.size() == 5u);
}

TEST(ZeroLineTraits, PlanPostProcessThresholds)
{
    const double t = 10 / CHORD;  // 50000 / 5000 on the measuring chord: 7.134
    Points p = {{0, 0}, {10, t}, {20, t}, {30, std::nextafter(t, 0.0)}, {40, -std::nextafter(t, 0.0)}, {50, 0}};
    EXPECT_TRUE(VZeroLineTraitsPlan(true).PostProcess(p, {}, SPEEDS_120, 0));
    EXPECT_EQ(Ys(p), (std::vector<double>{0, t, t, 0, 0, 0}));

    // Without the chord flag the lower speeds keep everything.
    Points q = {{0, 0}, {10, 1}, {20, 1}, {30, 2}, {40, 2}, {50, 0}};
    EXPECT_FALSE(VZeroLineTraitsPlan(false).PostProcess(q, {}, SPEEDS_120, 0));
    // Above 140 km/h: 50000 / 13000 = 3.846 in the automatic variant, 3.333
    // in a repository variant.
    Points r = {{0, 0}, {10, 3.5}, {20, 3.5}, {30, 4}, {40, 4}, {50, 0}};
    Points s = r;
    EXPECT_TRUE(VZeroLineTraitsPlan(false).PostProcess(r, {}, SPEEDS_160, 0));
    EXPECT_EQ(Ys(r), (std::vector<double>{0, 0, 0, 4, 4, 0}));
    EXPECT_FALSE(VZeroLineTraitsPlan(false).PostProcess(s, {}, SPEEDS_160, 1));
    // A set with an unset category is not above 140.
    VSpeeds unset(VSpeed(160), VSpeed());
    unset.SetSpeed(2, VSpeed());
    Points u = {{0, 0}, {10, 3.5}, {20, 3.5}, {30, 4}, {40, 4}, {50, 0}};
    EXPECT_FALSE(IsAboveHighSpeedLimit(VSpeeds(VSpeed())));
    EXPECT_FALSE(VZeroLineTraitsPlan(false).PostProcess(u, {}, VSpeeds(VSpeed()), 0));
}

TEST(ZeroLineTraits, TrimZeroEnds)
{
    Points p = Line({0, 0, 0, 20, 20, 0, 0});
    TrimZeroEnds(p);
    EXPECT_EQ(p.size(), 4u);
    EXPECT_EQ(p.front().x, 100);
    EXPECT_EQ(p.back().x, 250);
    Points flat = Line({0, 0, 0, 0, 0, 0});
    TrimZeroEnds(flat);
    EXPECT_EQ(flat.size(), 4u);
}

TEST(ZeroLineTraits, CurvatureDeviation)
{
    const Points line = {{100, 0}, {150, 60}, {400, 60}, {450, 0}};
    const Points exact = testing_support::SampleCurve(line, 0, 600, 0.5);
    EXPECT_NEAR(GetCurvatureDeviation(exact, line), 0, 1e-9);
    EXPECT_EQ(GetCurvatureDeviation({}, line), 0);
    EXPECT_EQ(GetCurvatureDeviation(exact, {{0, 0}}), 0);

    // 10 mm above the line over 50 m.
    Points above;
    for (double x = 200; x <= 250; x += 0.5)
        above.emplace_back(x, 70);
    EXPECT_NEAR(GetCurvatureDeviation(above, line), 500, 1e-9);

    const size_t before = VLog::Instance().GetCount();
    EXPECT_FALSE(VZeroLineTraitsPlan(true).CheckDeviation(line, exact));
    EXPECT_EQ(VLog::Instance().GetCount(), before);
    // 10 mm over 500 m turns the track by 5000 / 50000 rad, about 5.7°.
    Points far;
    for (double x = 0; x <= 500; x += 0.5)
        far.emplace_back(x, 10);
    EXPECT_TRUE(VZeroLineTraitsPlan(true).CheckDeviation(Points{{0, 0}, {500, 0}}, far));
    ASSERT_EQ(VLog::Instance().GetCount(), before + 1);
    const VLogRecord record = VLog::Instance().GetRecord(before);
    EXPECT_EQ(record.GetLevel(), VLOG_WARN);
    EXPECT_EQ(record.GetText(), L"Отклонение кривизны от нулевой линии на 5.73. Возможно пропущен радиус.");
}

TEST(ZeroLineTraits, RootValuesAndLevelWeight)
{
    EXPECT_EQ(VZeroLineTraitsLevel().GetTransitionWeight(), LEVEL_TRANSITION_SKO_WEIGHT::Instance().value);
    EXPECT_EQ(VZeroLineTraitsLevel().GetMinLevel(), 10.0);
    EXPECT_EQ(VZeroLineTraitsPlan(true).GetTransitionWeight(), 1.0);
    EXPECT_EQ(VZeroLineTraitsPlan(false).GetMinCircularLength(), 10.0);
}

// ---------------------------------------------------------------- checks

TEST_F(ZeroLineChecks, SmallLevelChangeIsMerged)
{
    for (const VSpeeds& speeds : {SPEEDS_120, SPEEDS_160}) {
        Points p = Line({0, 30, 30, 36, 36, 0});
        EXPECT_TRUE(VZeroLineTraitsLevel().CheckAndEdit(p, {}, speeds, {}, false));
        EXPECT_EQ(Ys(p), (std::vector<double>{0, 33, 33, 0}));
    }
    const std::vector<std::wstring> logged = Logged();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front(), L"Изменение возвышения меньше порога: 6.00. Переходная может быть удалена.");
}

TEST_F(ZeroLineChecks, LevelRadiusRules)
{
    // d = 12 at 160 km/h is no small change; the radius rules decide.
    const Points p = Line({0, 30, 30, 42, 42, 0});
    // One radius over both parts and a short transition: merged.
    const Points sameRadius = testing_support::SampleCurve({{0, 0}, {50, 100}, {200, 100}, {250, 0}}, 0, 250, 1);
    VZeroLineCandidates found = FindLevelTransitionCandidates(p, sameRadius, SPEEDS_160, {}, false, 10, kAllOn);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->first, 12);
    EXPECT_EQ(found.begin()->second, 2u);
    EXPECT_EQ(Logged().back(), L"Различное возвышение на одном радиусе. Переходная может быть удалена.");
    // The switch, passport points or the option turn the radius rules off.
    EXPECT_TRUE(FindLevelTransitionCandidates(p, sameRadius, SPEEDS_160, {}, true, 10, kAllOn).empty());
    EXPECT_TRUE(FindLevelTransitionCandidates(p, sameRadius, SPEEDS_160, {{0, 0}}, false, 10, kAllOn).empty());
    VZeroLineSwitches radiusOff;
    radiusOff.checkRadiusForLevel = false;
    EXPECT_TRUE(FindLevelTransitionCandidates(p, sameRadius, SPEEDS_160, {}, false, 10, radiusOff).empty());

    // Different radii: the larger level on the larger radius (smaller
    // curvature on the second part) is a candidate, on the smaller one not.
    const Points largerSecond = testing_support::SampleCurve({{0, 0}, {20, 100}, {75, 100}, {75, 50}, {250, 50}}, 0, 250, 1);
    const Points smallerSecond = testing_support::SampleCurve({{0, 0}, {20, 50}, {75, 50}, {75, 100}, {250, 100}}, 0, 250, 1);
    found = FindLevelTransitionCandidates(p, largerSecond, SPEEDS_160, {}, false, 10, kAllOn);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Logged().back(), L"Большее возвышение на большем радиусе. Переходная может быть удалена.");
    EXPECT_TRUE(FindLevelTransitionCandidates(p, smallerSecond, SPEEDS_160, {}, false, 10, kAllOn).empty());

    // 8 -> 12 mm: 8 is not above the minimum level.
    EXPECT_TRUE(FindLevelTransitionCandidates(Line({0, 8, 8, 12, 12, 0}), {}, SPEEDS_120, {}, true, 10, kAllOn).empty());
}

TEST_F(ZeroLineChecks, LevelEmptying)
{
    struct Case {
        std::vector<double> ys;
        bool passport;
        bool emptied;
    };
    const std::vector<Case> cases = {
        {{0, 9, 9, 0}, false, true},   {{0, -9, -9, 0}, false, true}, {{0, 9.5, 9.5, 0}, false, false},
        {{0, 5, 5, 0}, true, true},    {{0, 6, 6, 0}, true, false},   {{}, false, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Points p = Line(cases[i].ys);
        const Points passport = cases[i].passport ? Points{{0, 0}} : Points{};
        EXPECT_EQ(VZeroLineTraitsLevel().CheckAndEdit(p, {}, SPEEDS_120, passport, false), cases[i].emptied) << i;
        EXPECT_EQ(p.empty(), cases[i].emptied) << i;
    }
}

TEST_F(ZeroLineChecks, EqualKeysEditTheLeftmost)
{
    // Two transitions of 6 mm: the first found stays in the map and is edited.
    Points p = Line({0, 30, 30, 36, 36, 30, 30, 0});
    const VZeroLineCandidates found = FindLevelTransitionCandidates(p, {}, SPEEDS_120, {}, true, 10, kAllOn);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->second, 2u);
    EXPECT_TRUE(VZeroLineTraitsLevel().CheckAndEdit(p, {}, SPEEDS_120, {}, true));
    EXPECT_EQ(Ys(p), (std::vector<double>{0, 33, 33, 30, 30, 0}));
}

TEST_F(ZeroLineChecks, LevelCircularCandidates)
{
    // A small step 20 -> 22 -> 24 over short stretches is removed; a peak never
    // is, however small its area.
    const Points step = {{0, 0}, {50, 20}, {60, 20}, {62, 22}, {72, 22}, {74, 24}, {200, 24}, {250, 0}};
    const VZeroLineCandidates found = FindLevelCircularCandidates(step, {}, kAllOn);
    ASSERT_FALSE(found.empty());
    // The 20 and 22 mm stretches are both 10 m long: the first found stays.
    EXPECT_EQ(found.begin()->second, 1u);
    EXPECT_EQ(found.begin()->first, 10);
    EXPECT_NE(Logged().back().find(L"Элементы нулевой линии по уровню могут быть удалены. Площадь: "),
              std::wstring::npos);
    EXPECT_TRUE(FindLevelCircularCandidates({{0, 0}, {10, 1}, {11, 1}, {20, 0}}, {}, kAllOn).empty());
    VZeroLineSwitches diffOff;
    diffOff.checkDiffLevel = false;
    EXPECT_TRUE(FindLevelCircularCandidates(step, {}, diffOff).empty());
}

TEST_F(ZeroLineChecks, PlanAngleThreshold)
{
    // A circular step at a, its neighbours rising to 2a: every angle of the
    // windows scales with a.
    const auto shape = [](double a) {
        return Points{{0, 0}, {100, a}, {150, a}, {250, 2 * a}, {350, 2 * a}, {450, 0}};
    };
    const Points unit = shape(1);
    const double circularPerUnit = GetDeviationFromStraight(unit[0], unit[1], unit[2], unit[3], 1, 1) / 50000;
    const double minute = VAngle(0, 1, 0).GetRadians();
    ASSERT_GT(circularPerUnit, 0);
    // Just below and above 14': with passport points above 140 km/h the
    // threshold is 14', without them 20'.
    const double below = 14 * minute / circularPerUnit * (1 - 1e-6);
    const double above = 14 * minute / circularPerUnit * (1 + 1e-6);
    ASSERT_TRUE(FindPlanTransitionCandidates(shape(above), 20 * minute, false).empty());

    Points p = shape(below);
    EXPECT_TRUE(VZeroLineTraitsPlan(false).CheckAndEdit(p, {}, SPEEDS_160, {{0, 0}}, false));
    EXPECT_EQ(p.size(), 4u);
    p = shape(above);
    EXPECT_FALSE(VZeroLineTraitsPlan(false).CheckAndEdit(p, {}, SPEEDS_160, {{0, 0}}, false));
    EXPECT_EQ(p.size(), 6u);
    EXPECT_TRUE(VZeroLineTraitsPlan(false).CheckAndEdit(p, {}, SPEEDS_160, {}, false));
    EXPECT_EQ(Logged().back().rfind(L"Изменение угла поворота меньше порога. 14'", 0), 0u) << Logged().back();
    EXPECT_NE(Logged().back().find(L". Круговая может быть удалена."), std::wstring::npos);
}

TEST_F(ZeroLineChecks, PlanTransitionCandidate)
{
    // Two nearly equal curvatures joined by a long transition.
    Points p = {{0, 0}, {50, 10}, {150, 10}, {250, 10.2}, {350, 10.2}, {400, 0}};
    EXPECT_TRUE(VZeroLineTraitsPlan(true).CheckAndEdit(p, {}, SPEEDS_120, {}, false));
    ASSERT_EQ(p.size(), 4u);
    EXPECT_DOUBLE_EQ(p[1].y, p[2].y);
    EXPECT_NE(Logged().back().find(L". Переходная может быть удалена."), std::wstring::npos);
}

TEST_F(ZeroLineChecks, PlanRadiusAndLengthMode)
{
    SetDetectOption(L"ZERO_LINE_CHECK_ANGLE", L"Нет");
    const Points start = {{0, 0}, {50, 20}, {62, 20}, {112, 40}, {300, 40}, {350, 0}};
    Points p = start;
    EXPECT_TRUE(VZeroLineTraitsPlan(true).CheckAndEdit(p, {}, SPEEDS_120, {}, false));
    EXPECT_EQ(Ys(p), (std::vector<double>{0, 40, 40, 0}));
    p = start;
    EXPECT_FALSE(VZeroLineTraitsPlan(true).CheckAndEdit(p, {}, SPEEDS_120, {{0, 0}}, false));
    EXPECT_EQ(p.size(), start.size());

    // Radii within 20 % of each other are merged.
    Points close = {{0, 0}, {50, 40}, {150, 40}, {160, 42}, {260, 42}, {300, 0}};
    EXPECT_TRUE(VZeroLineTraitsPlan(true).CheckAndEdit(close, {}, SPEEDS_120, {}, false));
    EXPECT_EQ(close.size(), 4u);
}

TEST_F(ZeroLineChecks, FourPointPlanLineIsNotChecked)
{
    Points p = Line({0, 1, 1, 0});
    EXPECT_FALSE(VZeroLineTraitsPlan(true).CheckAndEdit(p, {}, SPEEDS_120, {}, false));
    EXPECT_EQ(p.size(), 4u);
}

TEST(ZeroLineChecksWithoutOptions, SwitchReadBeforeLoadingFails)
{
    const testing_support::ScopedOptions notLoaded;
    // No small change, the radius rules off by the switch: the circular
    // finder reads its switch.
    Points p = Line({0, 30, 30, 50, 50, 0});
    const Points before = p;
    EXPECT_THROW(VZeroLineTraitsLevel().CheckAndEdit(p, {}, SPEEDS_120, {}, true), std::runtime_error);
    EXPECT_EQ(Ys(p), Ys(before));
    Points plan = Line({0, 1, 1, 0});
    EXPECT_NO_THROW(VZeroLineTraitsPlan(true).CheckAndEdit(plan, {}, SPEEDS_120, {}, false));
    // Rules given a ride's switches never ask the decoding modes.
    VZeroLineSwitches diffOff;
    diffOff.checkDiffLevel = false;
    EXPECT_FALSE(VZeroLineTraitsLevel(diffOff).CheckAndEdit(p, {}, SPEEDS_120, {}, true));
    EXPECT_EQ(Ys(p), Ys(before));
    EXPECT_TRUE(VZeroLineTraitsLevel(VZeroLineSwitches{}).CheckAndEdit(p, {}, SPEEDS_120, {}, true));
}

TEST(ZeroLineMeasures, AreaBetweenLines)
{
    const line_t up(point_t(0, 0), point_t(1, 1));
    const line_t down(point_t(0, 0), point_t(1, -1));
    EXPECT_DOUBLE_EQ(GetAreaBetweenLines(up, down, VInterval(-1, 1, true, true)), 2);
    // A crossing on an open end does not split.
    EXPECT_DOUBLE_EQ(GetAreaBetweenLines(up, down, VInterval(0, 1, false, true)), 1);
    EXPECT_DOUBLE_EQ(GetAreaBetweenLines(line_t(3.0), line_t(1.0), VInterval(0, 10, true, true)), 20);
    EXPECT_DOUBLE_EQ(GetAreaBetweenLines(up, down, VInterval(2, 4, true, true)), 12);
}

TEST(ZeroLineMeasures, MeanRadiusAndDeviationFromStraight)
{
    const Points check = {{0, 100}, {10, 100}, {20, 300}, {30, 0.5}};
    EXPECT_EQ(GetMeanRadius(check, {0, 0}, {10, 0}), 500);
    EXPECT_EQ(GetMeanRadius(check, {20, 0}, {0, 0}), 50000.0 / (500.0 / 3));
    EXPECT_EQ(GetMeanRadius(check, {30, 0}, {30, 0}), 50000);  // |mean| <= 1
    EXPECT_EQ(GetMeanRadius(check, {40, 0}, {50, 0}), 50000);  // no point
    EXPECT_NEAR(GetDeviationFromStraight({0, 0}, {10, 10}, {20, 20}, {30, 30}, 1, 1), 0, 1e-9);
    EXPECT_GT(GetDeviationFromStraight({0, 0}, {10, 10}, {20, 10}, {30, 0}, 1, 1), 50);
}

// A .debug line read at the first check holds for the rest of the run. The
// value is read once per process, so the case runs in a process of its own
// (with a configuration folder of its own); it exits 0 when all holds.
void ExitAfterDiffAreaIsReadOnce()
{
    const std::string path = GetDebugFilePath(VDebugFile::Tuning);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::trunc) << "ZERO_LINE_LEVEL_DIFF_AREA = 500\n";
    const double first = ZERO_LINE_LEVEL_DIFF_AREA::Instance().value;
    std::ofstream(path, std::ios::trunc) << "ZERO_LINE_LEVEL_DIFF_AREA = 900\n";
    const double again = ZERO_LINE_LEVEL_DIFF_AREA::Instance().value;
    std::fprintf(stderr, "first=%g again=%g;", first, again);
    // A step of area between 500 and 800 is no longer removed.
    const testing_support::ScopedOptions options;
    ResetZeroLineOptions();
    Points p = {{0, 0}, {50, 20}, {100, 20}, {110, 55}, {160, 55}, {170, 90}, {300, 90}, {350, 0}};
    const double area = GetDeviationFromStraight(p[2], p[3], p[4], p[5], 1, 1);
    std::fprintf(stderr, "area=%g;", area);
    const bool kept = FindLevelCircularCandidates(p, {}, kAllOn).empty();
    std::fprintf(stderr, "kept=%d;", kept ? 1 : 0);
    std::exit(0);
}

TEST(ZeroLineTuningDeathTest, DiffAreaIsReadOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitAfterDiffAreaIsReadOnce(), ::testing::ExitedWithCode(0), "first=500 again=500;area=[5-7][0-9][0-9][.0-9]*;kept=1;");
}

}  // namespace

}  // namespace zerolinetraits_test
