/*
 * Tests VCurve's markup edits on a fake ride of 2001 frames at 0.25 m: level smoothing, snapping
 * to a standard cant, sign and index alignment of level to plan with its history, level taken from
 * the plan, plan scaled to the measured course, initial speeds from the aprinfo speed list, and
 * fitting level and plan breaks to measured data. Each test builds a curve straight from plan and
 * level marks, shapes the ride with SetParameter, BlockedFrames or FailLoad, then calls one VCurve
 * method and checks the marks or speeds. Options are set on the VCalcOptions singleton through
 * SetDetectOption and SetInitialSpeedsOption.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"
#include "calclib/options/testing/scopedoptions.h"

namespace curvemarkup_test {

namespace {

using testing_support::Marks;
using testing_support::SetDetectOption;
using testing_support::VFakeDataSet;

// Drops the indices so that a check can compare values alone.
std::vector<double> Values(const VCurveMarks& marks)
{
    std::vector<double> values;
    for (const VCurveMark& m : marks)
        values.push_back(m.value);
    return values;
}

// Writes INITIAL_SPEEDS, then marks the singleton initialized. The speeds test switches the value
// between two SetInitialSpeeds calls.
void SetInitialSpeedsOption(const wchar_t* value)
{
    VSingleton<VCalcOptions>::Instance().GetOption(L"INITIAL_SPEEDS").SetValue(value);
    VSingleton<VCalcOptions>::SetInitialized();
}

// A ride of 2001 frames every 0.25 m (0 to 500 m).
class CurveMarkup : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        // Frame i lies at 0.25 * i m, so frame 400 is at 100 m and frame 160 at 40 m.
        ds.SetCoordinates(2001, 0.25);
    }
    testing_support::ScopedOptions options_;

    // Sets only the two mark lists. Every other field keeps the value a new VCurve has.
    VCurve Curve(const VCurveMarks& plan, const VCurveMarks& level)
    {
        VCurve c;
        c.SetPlanMarks(plan);
        c.SetLevelMarks(level);
        return c;
    }

    VFakeDataSet ds;
};

TEST_F(CurveMarkup, SmoothLevel)
{
    const auto idx = std::vector<uint64_t>{10, 20, 30, 40};
    const struct {
        std::vector<uint64_t> indices;
        std::vector<double> before;
        std::vector<double> after;
    } cases[] = {
        {idx, {12, 40, 44, 9}, {0, 42, 42, 0}},
        {idx, {3, 4, 6, 3}, {0, 0, 0, 0}},  // a mean of 5 is not above MIN_LEVEL
        {idx, {0, -4, -8, 0}, {0, -6, -6, 0}},
        {{10, 20, 30, 40, 50, 60}, {1, 30, 40, 20, 20, 1}, {0, 35, 35, 20, 20, 0}},
        // Not smoothed: too few, odd, not rising.
        {{10, 20}, {5, 5}, {5, 5}},
        {{10, 20, 30, 40, 50}, {5, 9, 9, 9, 5}, {5, 9, 9, 9, 5}},
        {{10, 30, 20, 40}, {5, 9, 9, 5}, {5, 9, 9, 5}},
    };
    for (const auto& c : cases) {
        VCurve curve = Curve({}, Marks(c.indices, c.before));
        curve.SmoothLevel();
        EXPECT_EQ(Values(curve.GetLevelMarks()), c.after) << c.before[1];
    }
}

TEST_F(CurveMarkup, StandardCantNearestToTheMeasuredMean)
{
    const struct {
        double level;
        double cant;
    } cases[] = {{7.5, 0}, {12, 15}, {-152, -150}, {72.4, 70}, {72.5, 70}, {72.6, 75}, {-13, -15}, {200, 150}};
    for (const auto& c : cases) {
        // The lambda captures c by reference, and the curve reads the level inside the same loop
        // pass.
        ds.SetParameter(LEVEL, [&](double) { return c.level; });
        VCurve curve = Curve({}, Marks({100, 200, 300, 400}, {0, 1, 1, 0}));
        curve.SetStandardCant(ds);
        EXPECT_EQ(Values(curve.GetLevelMarks()), (std::vector<double>{0, c.cant, c.cant, 0})) << c.level;
    }
    ds.FailLoad(LEVEL);
    VCurve curve = Curve({}, Marks({100, 200, 300, 400}, {0, 1, 1, 0}));
    curve.SetStandardCant(ds);
    // If LEVEL fails to load, the curve keeps its marks.
    EXPECT_EQ(Values(curve.GetLevelMarks()), (std::vector<double>{0, 1, 1, 0}));
}

TEST_F(CurveMarkup, ReconcileLevelSignsAlignsAllZeroLevels)
{
    // The plan turns negative and the level positive, so all levels become 0 and the level marks
    // move onto the plan's indices.
    VCurve curve = Curve(Marks({40, 80, 120, 160}, {0, -300, -300, 0}), Marks({42, 78, 121, 158}, {0, 40, 45, 0}));
    curve.ReconcileLevelSigns(ds);
    EXPECT_EQ(curve.GetLevelMarks(), Marks({40, 80, 120, 160}, {0, 0, 0, 0}));
    EXPECT_EQ(curve.GetLevelHistorySize(), 1u);  // the aligned state's snapshot stays
    curve.RestoreHistory();
    // Restoring brings back the original indices but with zero values, so the level was zeroed
    // before the snapshot was taken.
    EXPECT_EQ(curve.GetLevelMarks(), Marks({42, 78, 121, 158}, {0, 0, 0, 0}));

    // A frame the level mark may not take keeps its index.
    ds.BlockedFrames().insert(80);
    curve = Curve(Marks({40, 80, 120, 160}, {0, 300, 300, 0}), Marks({42, 78, 121, 158}, {0, -40, 0, 0}));
    curve.ReconcileLevelSigns(ds);
    // Only the mark at 78 stays, because frame 80 is blocked; the other three move to the plan's
    // indices.
    EXPECT_EQ(curve.GetLevelMarks(), Marks({40, 78, 120, 160}, {0, 0, 0, 0}));

    // Levels of the right sign stay where they are.
    curve = Curve(Marks({40, 80, 120, 160}, {0, 300, 300, 0}), Marks({42, 78, 121, 158}, {0, 40, -5, 0}));
    curve.ReconcileLevelSigns(ds);
    // 40 has the plan's sign and is kept. -5 has the wrong sign and becomes 0, without moving.
    // Since not all levels are 0, no mark is aligned.
    EXPECT_EQ(curve.GetLevelMarks(), Marks({42, 78, 121, 158}, {0, 40, 0, 0}));
    // Different counts: nothing happens.
    curve = Curve(Marks({40, 80, 120, 160}, {0, 300, 300, 0}), Marks({42, 78}, {0, -40}));
    curve.ReconcileLevelSigns(ds);
    EXPECT_EQ(curve.GetLevelMarks(), Marks({42, 78}, {0, -40}));
}

TEST_F(CurveMarkup, AlignLevelToPlanRollsBack)
{
    // |level| above 150: the marks stay as they were.
    VCurve curve = Curve(Marks({40, 80, 120, 160}, {0, 300, 300, 0}), Marks({42, 78, 121, 158}, {0, 200, 200, 0}));
    curve.AlignLevelToPlan(ds);
    EXPECT_EQ(curve.GetLevelMarks(), Marks({42, 78, 121, 158}, {0, 200, 200, 0}));
    EXPECT_EQ(curve.GetLevelHistorySize(), 0u);
    EXPECT_EQ(curve.GetPlanHistorySize(), 0u);

    // Plan marks that are not well formed are not replaced by an older
    // snapshot of the history when the alignment is undone.
    curve = Curve(Marks({40, 80, 120, 160}, {0, 300, 300, 0}), Marks({42, 78, 121, 158}, {0, 20, 20, 0}));
    curve.SaveHistory();
    curve.SetPlanMarks(Marks({40, 80, 80, 160}, {0, 300, 300, 0}));
    // The plan has two marks on frame 80. The alignment is undone, and the plan stays as set, not
    // as saved.
    curve.AlignLevelToPlan(ds);
    EXPECT_EQ(curve.GetPlanMarks(), Marks({40, 80, 80, 160}, {0, 300, 300, 0}));
    EXPECT_EQ(curve.GetLevelMarks(), Marks({42, 78, 121, 158}, {0, 20, 20, 0}));
    // The snapshot from SaveHistory is the one entry left in each history.
    EXPECT_EQ(curve.GetPlanHistorySize(), 1u);
    EXPECT_EQ(curve.GetLevelHistorySize(), 1u);
}

TEST_F(CurveMarkup, LevelFromPlan)
{
    ds.SetParameter(WEIGHTED_LEVEL, [](double x) { return x < 15 ? -3.0 : 60.0; });
    ds.BlockedFrames() = {40, 41};
    VCurve curve = Curve(Marks({40, 80, 120, 160}, {0, 300, 300, 0}), {});
    // Frame 42 lies at 10.5 m, where WEIGHTED_LEVEL is -3, and the later frames lie past 15 m,
    // where it is 60.
    curve.LevelFromPlan(ds);
    // The first mark moved off the blocked frames towards the middle (100);
    // a value of the wrong sign becomes 0.
    EXPECT_EQ(curve.GetLevelMarks(), Marks({42, 80, 120, 160}, {0, 60, 60, 60}));
    curve = Curve(Marks({40, 80, 120, 160}, {0, -300, -300, 0}), {});
    curve.LevelFromPlan(ds);
    EXPECT_EQ(curve.GetLevelMarks(), Marks({42, 80, 120, 160}, {0, 0, 0, 60}));

    // Without WEIGHTED_LEVEL the level is 0.
    VFakeDataSet bare;
    bare.SetCoordinates(400, 1.0);
    curve = Curve(Marks({40, 80, 120, 160}, {0, 300, 300, 0}), {});
    // The bare ride has 400 frames 1 m apart and no WEIGHTED_LEVEL. The level marks take the
    // plan's indices, with 0.
    curve.LevelFromPlan(bare);
    EXPECT_EQ(curve.GetLevelMarks(), Marks({40, 80, 120, 160}, {0, 0, 0, 0}));

    // Five level marks or more: the ends kept, the inner marks from LEVEL at
    // the plan's inner frames that take a level mark.
    ds.SetParameter(LEVEL, [](double x) { return x < 35 ? 50.0 : -50.0; });
    ds.BlockedFrames() = {150};
    curve = Curve(Marks({40, 80, 120, 150, 170, 200}, {0, 300, 300, 200, 200, 0}),
                  Marks({41, 79, 119, 149, 171, 201}, {0, 1, 1, 1, 1, 0}));
    curve.LevelFromPlan(ds);
    // Six level marks come back as five. The ends 41 and 201 keep their values, and 50 comes from
    // LEVEL at frame 120, which lies at 30 m, below 35 m.
    EXPECT_EQ(curve.GetLevelMarks(), Marks({41, 79, 120, 171, 201}, {0, 1, 50, 1, 0}));
}

TEST_F(CurveMarkup, ScaleToCourse)
{
    // Plan 0, 500, 500, 0 at 10, 20, 30, 40 m: integral 500 * 20 mm m, so the
    // curve turns by 0.2 rad.
    const VCurveMarks plan = Marks({40, 80, 120, 160}, {0, 500, 500, 0});
    const struct {
        double turn;
        double inner;
    } cases[] = {{0.2, 500}, {0.4, 1000}, {-0.1, -250}};
    for (const auto& c : cases) {
        // Frame 160 lies at 40 m, so the course steps from 0 to the turn at the curve's last mark.
        ds.SetParameter(COURSE, [&](double x) { return x >= 40 ? c.turn : 0.0; });
        VCurve curve = Curve(plan, {});
        curve.ScaleToCourse(ds);
        const std::vector<double> v = Values(curve.GetPlanMarks());
        EXPECT_EQ(v[0], 0);
        EXPECT_EQ(v[3], 0);
        EXPECT_NEAR(v[1], c.inner, std::fabs(c.inner) * 1e-6) << c.turn;
        EXPECT_NEAR(v[2], c.inner, std::fabs(c.inner) * 1e-6);
    }
    // No turn, no integral, or only two marks: nothing changes.
    ds.SetParameter(COURSE, [](double) { return 0.5; });
    VCurve curve = Curve(plan, {});
    curve.ScaleToCourse(ds);
    EXPECT_EQ(curve.GetPlanMarks(), plan);
    ds.SetParameter(COURSE, [](double x) { return x >= 40 ? 0.2 : 0.0; });
    curve = Curve(Marks({40, 80, 120, 160}, {0, 0, 0, 0}), {});
    curve.ScaleToCourse(ds);
    EXPECT_EQ(Values(curve.GetPlanMarks()), (std::vector<double>{0, 0, 0, 0}));
    curve = Curve(Marks({40, 160}, {300, 300}), {});
    curve.ScaleToCourse(ds);
    EXPECT_EQ(Values(curve.GetPlanMarks()), (std::vector<double>{300, 300}));
    curve = Curve({}, {});
    // A curve without marks throws std::out_of_range.
    EXPECT_THROW(curve.ScaleToCourse(ds), std::out_of_range);
}

TEST_F(CurveMarkup, InitialSpeedsFromTheAprinfo)
{
    const auto speedRecord = [](double base, double end, int pass, int freight) {
        VAprinfoSpeedRecord r;
        r.base = base;
        r.end = end;
        r.spd = VSpeeds(pass, freight);
        return r;
    };
    const struct {
        int freight;
        int category3;
    } cases[] = {{90, 70}, {70, 55}, {-1, -1}};
    for (const auto& c : cases) {
        VFakeDataSet ride;
        ride.SetCoordinates(2001, 0.25);
        // The curve covers 10 to 40 m, across both records: passenger 120 up to 25 m, and 100
        // after it.
        ride.EditAprinfo().speedList.Add(speedRecord(0, 25, 120, c.freight));
        ride.EditAprinfo().speedList.Add(speedRecord(25, 500, 100, c.freight));
        VCurve curve = Curve(Marks({40, 80, 120, 160}, {0, 300, 300, 0}), {});
        SetInitialSpeedsOption(L"минимальная на кривой");
        curve.SetInitialSpeeds(ride);
        // The freight speeds 90 and 70 give 70 and 55 for speed 3. With freight -1, speed 3 is -1
        // and speed 1 is unset.
        EXPECT_EQ(curve.GetSpeeds().GetSpeed(3).GetValue(), c.category3) << c.freight;
        EXPECT_EQ(curve.GetSpeeds().GetSpeed(0).GetValue(), 100);
        EXPECT_EQ(curve.GetSpeeds().HasSpeed(1), c.freight > 0);
        EXPECT_FALSE(curve.GetSpeeds().HasSpeed(2));
        SetInitialSpeedsOption(L"максимальная на кривой");
        curve.SetInitialSpeeds(ride);
        // With the maximum option, the passenger speed is 120 from the first record, where the
        // minimum gave 100.
        EXPECT_EQ(curve.GetSpeeds().GetSpeed(0).GetValue(), 120);
    }
    VCurve one = Curve(Marks({40}, {0}), {});
    // A single mark gives no stretch of curve, and SetInitialSpeeds throws std::out_of_range.
    EXPECT_THROW(one.SetInitialSpeeds(ds), std::out_of_range);
}

// A trapezoid of level with its breaks at 100, 150, 250 and 300 m and a
// plateau of 73 mm.
double Trapezoid(double x)
{
    if (x <= 100 || x >= 300)
        return 0;
    if (x < 150)
        return 73 * (x - 100) / 50;
    if (x > 250)
        return 73 * (300 - x) / 50;
    return 73;
}

TEST_F(CurveMarkup, FitLevelFindsTheBreaksAndTheStandardCant)
{
    ds.SetParameter(WEIGHTED_LEVEL, Trapezoid);
    ds.SetParameter(LEVEL, Trapezoid);
    // Plan at the true breaks, level marks 10 m off.
    VCurve curve = Curve(Marks({400, 600, 1000, 1200}, {0, 500, 500, 0}), Marks({360, 640, 960, 1240}, {0, 60, 60, 0}));
    curve.FitLevel(ds);
    const VCurveMarks& level = curve.GetLevelMarks();
    ASSERT_EQ(level.size(), 4u);
    const double breaks[] = {100, 150, 250, 300};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(ds.GetAbsCoord().GetItem(level[i].index), breaks[i], 2.0) << i;
    // The plateau of 73 becomes the standard cant of 75, as 72.6 did in the cant test.
    EXPECT_EQ(Values(level), (std::vector<double>{0, 75, 75, 0}));

    // Without WEIGHTED_LEVEL nothing changes.
    ds.FailLoad(WEIGHTED_LEVEL);
    VCurve unchanged = Curve(Marks({400, 600, 1000, 1200}, {0, 500, 500, 0}), Marks({360, 640, 960, 1240}, {0, 60, 60, 0}));
    unchanged.FitLevel(ds);
    EXPECT_EQ(unchanged.GetLevelMarks(), Marks({360, 640, 960, 1240}, {0, 60, 60, 0}));
    // All levels 0: only the standard cant and the signs.
    VCurve flat = Curve(Marks({400, 600, 1000, 1200}, {0, 500, 500, 0}), Marks({400, 600, 1000, 1200}, {0, 0, 0, 0}));
    flat.FitLevel(ds);
    // With every level at 0, the indices stay and only the values are set.
    EXPECT_EQ(Values(flat.GetLevelMarks()), (std::vector<double>{0, 75, 75, 0}));
}

TEST_F(CurveMarkup, FitPlanFollowsTheCurvature)
{
    // The curvature plateau is 5 * 73 = 365, with the same breaks as the level trapezoid.
    ds.SetParameter(CURV_FROM_KURS, [](double x) { return 5 * Trapezoid(x); });
    VCurve three = Curve(Marks({400, 600, 1000}, {0, 300, 0}), {});
    three.FitPlan(ds, false);
    // Three plan marks are returned unchanged.
    EXPECT_EQ(three.GetPlanMarks(), Marks({400, 600, 1000}, {0, 300, 0}));

    VCurve curve = Curve(Marks({360, 640, 960, 1240}, {0, 300, 300, 0}), {});
    curve.FitPlan(ds, false);
    const VCurveMarks& plan = curve.GetPlanMarks();
    ASSERT_EQ(plan.size(), 4u);
    const double breaks[] = {100, 150, 250, 300};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(ds.GetAbsCoord().GetItem(plan[i].index), breaks[i], 2.0) << i;
    // The fit moves the inner value from the marked 300 toward the measured 365, within 20 of it.
    EXPECT_NEAR(plan[1].value, 365, 20);  // from 300 towards the measured 365

    ds.FailLoad(CURV_FROM_KURS);
    VCurve kept = Curve(Marks({360, 640, 960, 1240}, {0, 300, 300, 0}), {});
    // If CURV_FROM_KURS fails to load, the plan stays as marked, even with true as the second
    // argument.
    kept.FitPlan(ds, true);
    EXPECT_EQ(kept.GetPlanMarks(), Marks({360, 640, 960, 1240}, {0, 300, 300, 0}));
}

}  // namespace

}  // namespace curvemarkup_test
