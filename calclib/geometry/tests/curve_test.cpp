/*
 * Tests VCurve: how construction, copying and assignment treat options, history and marks; sorted
 * unique marks and positions; ordering; well-formedness and plan-level consistency; values along
 * uneven coordinates; and element marks. It also checks, on a VFakeDataSet with three marked
 * curves, the bounds and limits that an edited curve's marks may reach. Each fixture test sets the
 * instruction option, which ScopedOptions restores afterwards.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "baselib/mathlib.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "calclib/options/testing/scopedoptions.h"

namespace curve_test {

namespace {

using testing_support::Marks;
using testing_support::SetDetectOption;
using testing_support::VFakeDataSet;

// A curve with the given plan and level marks; the level marks default to none.
VCurve Curve(const VCurveMarks& plan, const VCurveMarks& level = {})
{
    VCurve c;
    c.SetPlanMarks(plan);
    c.SetLevelMarks(level);
    return c;
}

class CurveTest : public ::testing::Test {
protected:
    // Runs before each test, so curves built in it take this instruction unless the test sets
    // another first.
    void SetUp() override { SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р"); }

private:
    testing_support::ScopedOptions options_;
};

TEST_F(CurveTest, NewCurveCopyAndAssignment)
{
    SetDetectOption(L"INSTRUCTION", L"ЦП-617");
    VCurve source;
    EXPECT_EQ(source.GetModelStatus(), 0);
    // The instruction is read from the option when the curve is built: this option gives 3, and
    // the fixture's option gives 2.
    EXPECT_EQ(source.GetInstruction(), 3);
    EXPECT_FALSE(source.IsModel());
    EXPECT_FALSE(source.GetPlanTraits().GetChord());
    VSpeeds expected(100, 80);
    expected.SetSpeed(3, 60);
    EXPECT_EQ(source.GetSpeeds(), expected);
    EXPECT_FALSE(source.GetSpeeds().HasSpeed(2));

    source.SetModelStatus(2);
    source.SetModelComment(L"к");
    source.SetModel(true);
    source.SetPlanMarks(Marks({10, 20, 30, 40}, {0, 100, 100, 0}));
    source.SaveHistory();
    ASSERT_EQ(source.GetPlanHistorySize(), 1u);

    const VCurve copy(source);
    EXPECT_EQ(copy.GetInstruction(), 3);
    EXPECT_TRUE(copy.GetPlanTraits().GetChord());  // set even though the source's was clear
    // The copy starts with no history, though the source holds one snapshot.
    EXPECT_EQ(copy.GetPlanHistorySize(), 0u);
    EXPECT_EQ(copy.GetModelComment(), L"к");
    EXPECT_EQ(copy.GetPlanMarks(), source.GetPlanMarks());

    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    VCurve target;
    target.SetLevelMarks(Marks({1, 2, 3, 4}, {0, 0, 0, 0}));
    target.SaveHistory();
    // Assignment keeps the target's instruction and level history but takes the marks, so the
    // level marks become the source's empty ones.
    target = source;
    EXPECT_EQ(target.GetInstruction(), 2);  // kept
    EXPECT_FALSE(target.GetPlanTraits().GetChord());
    EXPECT_EQ(target.GetLevelHistorySize(), 1u);
    EXPECT_EQ(target.GetModelStatus(), 2);
    EXPECT_TRUE(target.IsModel());
    EXPECT_EQ(target.GetPlanMarks(), source.GetPlanMarks());
    EXPECT_TRUE(target.GetLevelMarks().empty());
}

TEST_F(CurveTest, MarksAreKeptSortedAndUnique)
{
    VCurve c;
    c.AddPlanMark(30, 1);
    c.AddPlanMark(10, 2);
    c.AddPlanMark(20, 3);
    c.AddPlanMark(10, 99);  // an index that has a mark changes nothing
    EXPECT_EQ(c.GetPlanMarks(), Marks({10, 20, 30}, {2, 3, 1}));
    EXPECT_THROW(c.GetLevelMark(0), std::out_of_range);

    // Before the first mark gives -1, the first and last marks give 0, past the last gives 1, and
    // a kind with no marks gives 0.
    EXPECT_EQ(c.GetPlanPosition(5), -1);
    EXPECT_EQ(c.GetPlanPosition(10), 0);
    EXPECT_EQ(c.GetPlanPosition(30), 0);
    EXPECT_EQ(c.GetPlanPosition(31), 1);
    EXPECT_EQ(c.GetLevelPosition(31), 0);  // no marks of the kind
    EXPECT_EQ(c.GetPlanSign(), 1);
    EXPECT_EQ(Curve(Marks({1, 2}, {-5, 4})).GetPlanSign(), -1);
    EXPECT_EQ(Curve({}).GetPlanSign(), 0);
}

TEST_F(CurveTest, OrderByFirstPlanThenLevelMark)
{
    const VCurve a = Curve(Marks({10}, {0}), Marks({50}, {0}));
    const VCurve b = Curve(Marks({20}, {0}), Marks({5}, {0}));
    const VCurve levelOnly = Curve({}, Marks({7}, {0}));
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(levelOnly < a);  // no plan marks on one side: by level
    // An empty curve is not ordered before a curve with marks.
    EXPECT_FALSE(Curve({}) < a);
}

TEST_F(CurveTest, WellFormedAndConsistent)
{
    const struct {
        std::vector<uint64_t> indices;
        std::vector<double> values;
        bool withSigns;
        bool withoutSigns;
    } cases[] = {
        {{}, {}, true, true},
        {{10, 20}, {0, 0}, false, false},
        {{10, 20, 30, 40, 50}, {0, 0, 0, 0, 0}, false, false},
        {{10, 20, 20, 30}, {0, 0, 0, 0}, false, false},
        {{30, 20, 40, 50}, {0, 0, 0, 0}, false, false},
        {{10, 20, 30, 40}, {0, 40, -40, 0}, false, true},
        {{10, 20, 30, 40}, {0, 40, 0, 0}, true, true},
        {{10, 20, 30, 40, 50, 60}, {0, 40, 40, 20, 20, 0}, true, true},
    };
    // The same marks serve as plan and level marks. Counts of 2 or 5, a repeated index and an
    // unsorted index all fail. Opposite signs, 40 and -40, fail only when signs are checked. Six
    // marks form a valid compound curve.
    for (const auto& c : cases) {
        const VCurve curve = Curve(Marks(c.indices, c.values), Marks(c.indices, c.values));
        EXPECT_EQ(curve.IsPlanWellFormed(true), c.withSigns) << c.indices.size();
        EXPECT_EQ(curve.IsLevelWellFormed(true), c.withSigns);
        EXPECT_EQ(curve.IsPlanWellFormed(false), c.withoutSigns);
    }

    const auto idx = std::vector<uint64_t>{10, 20, 30, 40};
    // A level of 150 on a plan of 300 agrees; unequal level plateau values, 155 and 150, do not.
    EXPECT_TRUE(Curve(Marks(idx, {0, 300, 300, 0}), Marks(idx, {0, 150, 150, 0})).IsLevelConsistent(true));
    EXPECT_FALSE(Curve(Marks(idx, {0, 300, 300, 0}), Marks(idx, {0, 155, 150, 0})).IsLevelConsistent(true));
    // On a negative plan, a positive level fails, while a zero or negative level is accepted.
    EXPECT_FALSE(Curve(Marks(idx, {0, -300, -300, 0}), Marks(idx, {0, 20, 0, 0})).IsLevelConsistent(true));
    EXPECT_TRUE(Curve(Marks(idx, {0, -300, -300, 0}), Marks(idx, {0, 0, 0, 0})).IsLevelConsistent(true));
    EXPECT_TRUE(Curve(Marks(idx, {0, -300, -300, 0}), Marks(idx, {0, -20, -20, 0})).IsLevelConsistent(true));
    // Different counts, and no marks at all, are no consistent curve.
    EXPECT_FALSE(Curve(Marks(idx, {0, 1, 1, 0}), {}).IsLevelConsistent(true));
    EXPECT_FALSE(Curve({}, {}).IsLevelConsistent(true));
}

TEST_F(CurveTest, ValuesRadiusAndAnpAlongTheCurve)
{
    VFakeDataSet ds;
    // Uneven spacing: the value follows metres, not frame numbers.
    ds.SetCoordinates({0, 1, 2, 10, 11, 12, 40, 41, 42, 43});
    const VAbsCoordData& abs = ds.GetAbsCoord();
    VCurve c = Curve(Marks({1, 3, 6, 8}, {0, 500, 500, 0}), Marks({1, 3, 6, 8}, {0, 100, 100, 0}));

    EXPECT_DOUBLE_EQ(c.GetPlanValue(0, abs), 0);
    // Index 2 lies at 2 m, between marks at 1 m and 10 m, so it takes 1/9 of 500; index 7 at 41 m
    // is halfway from 40 m to 42 m.
    EXPECT_DOUBLE_EQ(c.GetPlanValue(2, abs), 500.0 * (2 - 1) / (10 - 1));
    EXPECT_DOUBLE_EQ(c.GetPlanValue(4, abs), 500);
    EXPECT_DOUBLE_EQ(c.GetPlanValue(7, abs), 500.0 * (42 - 41) / (42 - 40));
    EXPECT_DOUBLE_EQ(c.GetPlanValue(9, abs), 0);
    EXPECT_DOUBLE_EQ(c.GetPlanValue(10, abs), 0);  // past the coordinates
    // With three marks the value is 0; with four, the point before the first mark takes the first
    // mark's value, 7.
    EXPECT_DOUBLE_EQ(Curve(Marks({1, 3, 6}, {7, 500, 0})).GetPlanValue(0, abs), 0);  // 3 marks
    EXPECT_DOUBLE_EQ(Curve(Marks({1, 3, 6, 8}, {7, 500, 500, 0})).GetPlanValue(0, abs), 7);

    EXPECT_DOUBLE_EQ(c.GetRadius(4, abs), 100);
    EXPECT_DOUBLE_EQ(c.GetRadius(2, abs), 100);  // the larger of the two neighbours
    // Outside the curve, and with no marks at all, the expected radius is 50000.
    EXPECT_DOUBLE_EQ(c.GetRadius(0, abs), 50000);
    EXPECT_DOUBLE_EQ(c.GetRadius(9, abs), 50000);
    EXPECT_DOUBLE_EQ(Curve({}).GetRadius(4, abs), 50000);

    // Two marks on one coordinate: the mean of their values between them.
    VFakeDataSet same;
    same.SetCoordinates({0, 5, 5, 5, 12});
    // Marks 1 and 3 both sit at 5 m, so frame 2, also at 5 m, gets (100 + 300) / 2.
    EXPECT_DOUBLE_EQ(Curve(Marks({0, 1, 3, 4}, {0, 100, 300, 0})).GetPlanValue(2, same.GetAbsCoord()), 200);

    const auto anp = c.GetAnpPoints(abs, 0);
    // Eight points, in non-decreasing coordinate order.
    ASSERT_EQ(anp.size(), 8u);
    for (size_t i = 1; i < anp.size(); ++i)
        EXPECT_LE(anp[i - 1].first, anp[i].first);
    EXPECT_DOUBLE_EQ(anp[2].second, CalcAnp(100, 500, 100));
    // The default speeds have no category 2, as the first test shows.
    EXPECT_TRUE(c.GetAnpPoints(abs, 2).empty());  // no speed of category 2
}

TEST_F(CurveTest, ElementMarks)
{
    const VCurve compound = Curve(Marks({1, 2, 3, 4, 5, 6}, {0, 500, 500, 300, 300, 0}));
    const VCurve simple = Curve(Marks({1, 2, 3, 4}, {0, 500, 500, 0}));
    const struct {
        const VCurve* curve;
        int element;
        int which;
        int mark;
    } cases[] = {
        {&compound, 0, 0, 0}, {&compound, 0, 1, 1}, {&compound, 0, 2, 2}, {&compound, 0, 3, 3},
        {&compound, 1, 0, 3}, {&compound, 1, 1, 3}, {&compound, 1, 2, 4}, {&compound, 1, 3, 5},
        {&compound, -1, 1, 1}, {&compound, -1, 2, 4}, {&compound, -1, 3, 5}, {&compound, 0, 7, 0},
        {&simple, 0, 0, 0},  {&simple, 0, 1, 1},  {&simple, 0, 2, 2},  {&simple, 0, 3, 3},
    };
    // Element 0 runs over marks 0..3 and element 1 over marks 3..5, with its first two ends both
    // at 3. Element -1 spans the whole curve, and an unknown end code 7 gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(c.curve->GetElementMarkIndex(c.element, c.which), c.mark) << c.element << " " << c.which;
    // The sharper second part takes the transition between them.
    const VCurve sharper = Curve(Marks({1, 2, 3, 4, 5, 6}, {0, 300, 300, 500, 500, 0}));
    // Here the 500 part is the sharper one, so mark 2 ends element 0 and starts element 1.
    EXPECT_EQ(sharper.GetElementMarkIndex(0, 3), 2);
    EXPECT_EQ(sharper.GetElementMarkIndex(1, 0), 2);
    // Element 3 lies past the curve's elements.
    EXPECT_THROW(compound.GetElementMarkIndex(3, 0), std::out_of_range);
}

// Three curves of the marked list; the middle one is being edited.
class CurveBoundsTest : public CurveTest {
protected:
    void SetUp() override
    {
        CurveTest::SetUp();
        // 400 frames 1 m apart, so frames and metres match; code 22 is not 23, so the list is the
        // marked one.
        ds.SetCoordinates(400, 1.0);
        VCurveList& list = ds.GetCurveList(22);
        list.Add(Curve(Marks({10, 20, 30, 40}, {0, 1, 1, 0}), Marks({12, 22, 32, 42}, {0, 1, 1, 0})));
        list.Add(Curve(Marks({100, 120, 140, 160}, {0, 1, 1, 0}), Marks({100, 120, 140, 160}, {0, 1, 1, 0})));
        list.Add(Curve(Marks({300, 310, 320, 330}, {0, 1, 1, 0}), Marks({298, 310, 320, 330}, {0, 1, 1, 0})));
    }
    VFakeDataSet ds;
};

TEST_F(CurveBoundsTest, NeighbourBoundsOfTheActiveCurve)
{
    VCurveList& list = ds.GetCurveList(22);
    const VCurve& any = list.GetItem(1);
    const struct {
        int64_t active;
        uint64_t planLower, levelLower, planUpper, levelUpper;
    } cases[] = {
        {-1, 0, 0, 399, 399}, {0, 0, 0, 100, 100}, {1, 40, 42, 300, 298}, {2, 160, 160, 399, 399}, {3, 0, 0, 399, 399},
    };
    // The bounds follow the active index, not the curve asked. Active 1 is limited by curve 0's
    // last marks (40, 42) and curve 2's first marks (300, 298). The first or last curve opens to
    // the ride's end on its outer side, and -1 or 3 gives the whole ride, 0..399.
    for (const auto& c : cases) {
        list.SetActiveIndex(c.active);
        EXPECT_EQ(any.GetPlanLowerBound(ds), c.planLower) << c.active;
        EXPECT_EQ(any.GetLevelLowerBound(ds), c.levelLower) << c.active;
        EXPECT_EQ(any.GetPlanUpperBound(ds), c.planUpper) << c.active;
        EXPECT_EQ(any.GetLevelUpperBound(ds), c.levelUpper) << c.active;
    }
    // A model curve looks in the model list, which is empty here.
    VCurve model;
    model.SetModel(true);
    EXPECT_EQ(model.GetPlanLowerBound(ds), 0u);
    EXPECT_EQ(model.GetPlanUpperBound(ds), 399u);

    // A neighbour with no plan marks makes the lower bound throw.
    list.GetItem(0).SetPlanMarks({});
    list.SetActiveIndex(1);
    EXPECT_THROW(any.GetPlanLowerBound(ds), std::out_of_range);
}

TEST_F(CurveBoundsTest, MarkLimits)
{
    VCurveList& list = ds.GetCurveList(22);
    list.SetActiveIndex(1);
    const VCurve curve = list.GetItem(1);
    // Inner marks keep 5 m from their neighbours (1 m per frame here).
    EXPECT_EQ(curve.GetPlanMarkUpperLimit(ds, 1), 135u);
    EXPECT_EQ(curve.GetPlanMarkUpperLimit(ds, 2), 155u);
    // Mark 1 at 120 may move from 105 to 135, staying 5 frames inside marks 0 and 2 at 100 and
    // 140; level mark 0 stops at 120 - 5.
    EXPECT_EQ(curve.GetPlanMarkLowerLimit(ds, 1), 105u);
    EXPECT_EQ(curve.GetPlanMarkLowerLimit(ds, 2), 125u);
    EXPECT_EQ(curve.GetLevelMarkUpperLimit(ds, 0), 115u);
    // The end marks go as far as the neighbours let them.
    EXPECT_EQ(curve.GetPlanMarkLowerLimit(ds, 0), 41u);
    // End marks stop one frame short of the neighbours: 40 + 1 = 41, 300 - 1 = 299, and for the
    // level 298 - 1 = 297.
    EXPECT_EQ(curve.GetPlanMarkUpperLimit(ds, 3), 299u);
    EXPECT_EQ(curve.GetLevelMarkUpperLimit(ds, 3), 297u);
    ds.BlockedFrames().insert(90);
    ds.BlockedFrames().insert(200);
    // A blocked frame nearer than the neighbour takes over: 90 + 1 and 200 - 1.
    EXPECT_EQ(curve.GetPlanMarkLowerLimit(ds, 0), 91u);
    EXPECT_EQ(curve.GetPlanMarkUpperLimit(ds, 3), 199u);
    // With four marks, index 4 is out of range on both sides.
    EXPECT_THROW(curve.GetPlanMarkUpperLimit(ds, 4), std::out_of_range);
    EXPECT_THROW(curve.GetPlanMarkLowerLimit(ds, 4), std::out_of_range);

    // Alone on the ride, the end marks reach the ride's ends.
    list.Clear();
    list.Add(curve);
    list.SetActiveIndex(0);
    ds.BlockedFrames().clear();
    EXPECT_EQ(list.GetItem(0).GetPlanMarkLowerLimit(ds, 0), 0u);
    EXPECT_EQ(list.GetItem(0).GetPlanMarkUpperLimit(ds, 3), 399u);
}

TEST_F(CurveTest, HistoryKeepsWellFormedChangesOnly)
{
    VCurve c = Curve(Marks({10, 20, 30, 40}, {0, 5, 5, 0}), Marks({10, 20}, {0, 0}));
    // Each save stores a snapshot only when the marks have changed and are well formed.
    c.SaveHistory();
    c.SaveHistory();  // unchanged: no second snapshot
    EXPECT_EQ(c.GetPlanHistorySize(), 1u);
    EXPECT_EQ(c.GetLevelHistorySize(), 0u);  // two marks are not well formed
    c.SetPlanMarks(Marks({10, 20, 30, 40}, {0, -5, 5, 0}));
    c.SaveHistory();  // opposite neighbours: not well formed with signs
    EXPECT_EQ(c.GetPlanHistorySize(), 1u);
    // Restore goes back to the saved plan marks and drops that snapshot.
    c.RestoreHistory();
    EXPECT_EQ(c.GetPlanMarks(), Marks({10, 20, 30, 40}, {0, 5, 5, 0}));
    EXPECT_EQ(c.GetLevelMarks(), Marks({10, 20}, {0, 0}));
    EXPECT_EQ(c.GetPlanHistorySize(), 0u);
    c.RestoreHistory();  // nothing left: nothing changes
    EXPECT_EQ(c.GetPlanMarks(), Marks({10, 20, 30, 40}, {0, 5, 5, 0}));
}

TEST(CurveTexts, StatusesReasonsAndCants)
{
    ASSERT_EQ(CurveModelStatuses.size(), 5u);
    // Codes outside the known statuses, here 4 and -1, share one fallback text.
    EXPECT_EQ(GetCurveModelStatusText(0), L"Не оценивалась");
    EXPECT_EQ(GetCurveModelStatusText(3), L"Не соответствует установленной скорости");
    EXPECT_EQ(GetCurveModelStatusText(4), L"Неизвестный статус модели");
    EXPECT_EQ(GetCurveModelStatusText(-1), L"Неизвестный статус модели");
    ASSERT_EQ(CurveReasons.size(), 7u);
    EXPECT_EQ(CurveReasons[1], L"Не обеспечиваются требования по Анп");
    EXPECT_EQ(CurveReasons[6], L"Другое");
    ASSERT_EQ(StandardCants.size(), 57u);
    // 0 sits at index 28, with -15 and 15 beside it, and the list runs from -150 to 150.
    EXPECT_EQ(StandardCants.front(), -150);
    EXPECT_EQ(StandardCants[27], -15);
    EXPECT_EQ(StandardCants[28], 0);
    EXPECT_EQ(StandardCants[29], 15);
    EXPECT_EQ(StandardCants.back(), 150);
}

}  // namespace

}  // namespace curve_test
