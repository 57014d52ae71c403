#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/exception.h"
#include "baselib/singleton.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace marking_test {

namespace {

using namespace testing_support;

const std::string kRefused =
    "Невозможно объявить участок съездом на боковой путь или неполной кривой. Пересечение с кривой, меткой на "
    "прямой, съездом на боковой путь или неполной кривой.";

VCurve Curve(uint64_t first, uint64_t last)
{
    VCurve curve;
    const uint64_t at[4] = {first, first + (last - first) / 4, last - (last - first) / 4, last};
    const double values[4] = {0, 50, 50, 0};
    for (int i = 0; i < 4; ++i) {
        curve.AddPlanMark(at[i], values[i]);
        curve.AddLevelMark(at[i], values[i]);
    }
    return curve;
}

// 1000 points every 0.25 m; curves over 100..200, 500..600 and 800..900 of
// CURVE_MARKS (the last one's level from 780), the middle one selected;
// straight marks at 300 and 650; a recorded side track over 400..450, an
// automatic one over 610..640 and a declared one over 700..750.
class Marking : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
        VAbsCoordData& abs = ds_.GetAbsCoord();
        abs.Create(1000, 0, 0.0);
        for (uint64_t i = 0; i < 1000; ++i)
            abs.GetItem(i) = 0.25 * static_cast<double>(i);
        ds_.MarkChanged(ABS_COORD);
        VCurveList& curves = ds_.GetCurveList(CURVE_MARKS);
        for (const auto& [first, last] : {std::pair{100, 200}, {500, 600}, {800, 900}})
            curves.Add(Curve(first, last));
        VCurveMarks level = curves.GetItem(2).GetLevelMarks();
        level.front().index = 780;
        curves.GetItem(2).SetLevelMarks(level);
        curves.SetLoaded(L"");
        curves.SetActiveIndex(1);
        ds_.GetLineMarks().GetItems() = {{300}, {650}};
        ds_.GetLineMarks().SetLoaded();
        ds_.GetSideways().GetItems() = {{400, 450, 3}, {610, 640, 2}, {700, 750, 1}};
        ds_.GetSideways().SetLoaded();
    }

    ScopedOptions options_;
    VDataSet ds_;
};

}  // namespace

TEST_F(Marking, SectionFreeAgainstCurvesMarksAndSideTracks)
{
    const struct {
        uint64_t first, last;
        int32_t kind;
        bool free;
    } cases[] = {
        {250, 350, 1, false},  // across a straight mark
        {250, 350, 3, true},   // the recorded kind is never checked
        {310, 399, 2, true},
        {310, 400, 2, true},   // touching a recorded side track
        {400, 500, 1, false},  // ending on a curve's first plan mark
        {400, 499, 1, true},
        {641, 649, 1, true},
        {601, 649, 1, false},  // across the automatic side track
        {600, 605, 1, false},  // beginning on a curve's last mark
        {770, 790, 1, false},  // across a curve's level marks only
        {300, 310, 1, false},  // beginning on a straight mark
        {290, 300, 2, false},  // ending on one
        {301, 310, 2, true},
        {310, 301, 2, true},   // the ends in either order
        {499, 250, 2, false},
        {660, 700, 2, false},  // touching a declared side track
        {660, 699, 2, true},
        {50, 950, 1, false},   // holding curves, marks and side tracks
        {150, 160, 2, false},  // inside a curve
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds_.IsSectionFree(c.first, c.last, CURVE_MARKS, c.kind), c.free) << c.first << ".." << c.last;
    // The model curves are another list.
    EXPECT_TRUE(ds_.IsSectionFree(150, 160, MODEL_CURVES, 1));
    EXPECT_THROW(ds_.IsSectionFree(150, 160, PROF_MARKS, 1), VSimpleException);
    EXPECT_TRUE(ds_.IsSectionFree(150, 160, PROF_MARKS, 3));
    try {
        ds_.IsSectionFree(1, 2, 24, 2);
        FAIL() << "a list code other than 22 or 23";
    } catch (const VSimpleException& e) {
        EXPECT_EQ(e.GetDescription(), L"Некорректный код параметра");
        EXPECT_EQ(e.GetDetails(), L"(24)");
    }
}

TEST_F(Marking, DeclaredSideTracks)
{
    const std::vector<VSideway> before = ds_.GetSideways().GetItems();
    try {
        ds_.DeclareSideway(62.5, 87.5, 1);  // 250 .. 350, across the mark at 300
        FAIL() << "declared across a straight mark";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), kRefused);
    }
    EXPECT_EQ(ds_.GetSideways().GetItems(), before);
    EXPECT_FALSE(ds_.IsChanged(SIDEWAYS));

    ds_.DeclareSideway(62.5, 87.5, 3);
    ds_.DeclareSideway(99.8, 77.5, 2);  // the nearest points, in either order
    EXPECT_EQ(ds_.GetSideways().GetItems(),
              (std::vector<VSideway>{{250, 350, 3}, {310, 399, 2}, {400, 450, 3}, {610, 640, 2}, {700, 750, 1}}));
    EXPECT_TRUE(ds_.IsChanged(SIDEWAYS));
    EXPECT_TRUE(ds_.IsLoaded(SIDEWAYS));
    EXPECT_THROW(ds_.DeclareSideway(98, 99, 1), std::runtime_error);  // overlaps the one just declared
    // Without coordinates there is no section to declare.
    VDataSet empty;
    EXPECT_THROW(empty.DeclareSideway(1, 2, 3), std::runtime_error);
    EXPECT_EQ(empty.GetSideways().GetCount(), 0u);
}

TEST_F(Marking, LevelAndPlanMarkPositions)
{
    const struct {
        uint64_t point;
        bool level;
        bool plan;
    } cases[] = {
        {150, false, false},  // inside another curve
        {550, true, true},    // inside the selected one
        {250, true, false},   // a straight mark between it and the curve
        {420, false, true},   // inside a recorded side track: only the level refuses
        {400, true, true},    // on its end
        {640, true, true},    // on the end of the automatic side track
        {610, true, true},
        {625, false, false},  // inside it
        {450, true, true},    // on the end of the recorded one
        {50, false, false},   // before the previous curve: out of the bounds
        {660, true, false},
        {710, false, false},  // inside a declared side track
        {850, false, false},
        {700, true, false},   // on the declared one's end, past the mark at 650
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ds_.CanMoveLevelMark(c.point, CURVE_MARKS), c.level) << c.point;
        EXPECT_EQ(ds_.CanMovePlanMark(c.point, CURVE_MARKS), c.plan) << c.point;
        EXPECT_EQ(ds_.CanPlacePlanMark(c.point, CURVE_MARKS), c.plan) << c.point;
    }
    // The bounds of the selected curve decide where no straight mark does.
    const std::vector<VLineMark> marks = ds_.GetLineMarks().GetItems();
    ds_.GetLineMarks().GetItems().clear();
    EXPECT_FALSE(ds_.CanMovePlanMark(50, CURVE_MARKS));
    EXPECT_FALSE(ds_.CanMovePlanMark(950, CURVE_MARKS));
    EXPECT_TRUE(ds_.CanMovePlanMark(250, CURVE_MARKS));
    ds_.GetLineMarks().GetItems() = marks;
    // Without a selection (or with one past the list) only other curves and
    // side tracks count.
    ds_.GetCurveList(CURVE_MARKS).SetActiveIndex(3);
    EXPECT_TRUE(ds_.CanMovePlanMark(250, CURVE_MARKS));
    EXPECT_FALSE(ds_.CanMoveLevelMark(150, CURVE_MARKS));
    ds_.GetCurveList(CURVE_MARKS).SetActiveIndex(-1);
    EXPECT_FALSE(ds_.CanMoveLevelMark(150, CURVE_MARKS));
    EXPECT_FALSE(ds_.CanMoveLevelMark(100, CURVE_MARKS));
    EXPECT_TRUE(ds_.CanMovePlanMark(250, CURVE_MARKS));
    EXPECT_FALSE(ds_.CanMovePlanMark(550, CURVE_MARKS));
    EXPECT_FALSE(ds_.CanMoveLevelMark(550, CURVE_MARKS));
    EXPECT_FALSE(ds_.CanMoveLevelMark(420, CURVE_MARKS));
    EXPECT_TRUE(ds_.CanMoveLevelMark(300, CURVE_MARKS));
    // The first curve selected: its bounds end at the next curve.
    ds_.GetCurveList(CURVE_MARKS).SetActiveIndex(0);
    EXPECT_TRUE(ds_.CanMoveLevelMark(50, CURVE_MARKS));
    EXPECT_FALSE(ds_.CanMoveLevelMark(501, CURVE_MARKS));
    EXPECT_FALSE(ds_.CanMovePlanMark(320, CURVE_MARKS));
    EXPECT_TRUE(ds_.CanMovePlanMark(290, CURVE_MARKS));
}

TEST_F(Marking, MarkFreeOfStraightMarks)
{
    const VCurve& selected = ds_.GetCurveList(CURVE_MARKS).GetItem(1);
    EXPECT_TRUE(ds_.IsMarkFreeOfLineMarks(640, selected, CURVE_MARKS));
    EXPECT_FALSE(ds_.IsMarkFreeOfLineMarks(650, selected, CURVE_MARKS));
    EXPECT_FALSE(ds_.IsMarkFreeOfLineMarks(300, selected, CURVE_MARKS));
    EXPECT_TRUE(ds_.IsMarkFreeOfLineMarks(301, selected, CURVE_MARKS));
    EXPECT_TRUE(ds_.IsMarkFreeOfLineMarks(300, VCurve(), CURVE_MARKS));
    ds_.GetLineMarks().GetItems().clear();
    EXPECT_TRUE(ds_.IsMarkFreeOfLineMarks(300, selected, CURVE_MARKS));
}

}  // namespace marking_test
