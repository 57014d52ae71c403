/*
 * Tests three calculations on hand-built rides: VZLine, a zero line built from curve level marks
 * and the norm level of straights, VDiffLevel, the level less the curve model, and VCurvFromKurs,
 * curvature from the course. The fixture builds a coordinate track, a level parameter and an empty
 * loaded curve list. Each test adds curves through AddCurve and compares points with Expected,
 * which interpolates in the coordinate rather than in the frame index. The cases also cover a
 * standing car, missing inputs and Update recomputing only one curve's stretch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/curvfromkurs.h"
#include "calclib/dataset/levelfrommarking.h"
#include "calclib/geometry/curve.h"
#include "calclib/options/testing/scopedoptions.h"

namespace levelfrommarking_test {

namespace {

// 500 frames; the coordinate grows by 1 m a frame, faster after frame 350
// (so "linear in the coordinate" differs from linear in the frame), and the
// car stands over frames 450 to 460 (at 550 m).
class LevelFromMarking : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test runs with the same instruction option, set here before any data is built.
        testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        abs.Create(500, 0, 0.0);
        double x = 0;
        // x is stored before it grows, so frame 349 lies at 349 m and frame 400 at 350 + 2 * 50 =
        // 450 m. The increment after frame 449 brings x to 550, and it stays there for frames 450
        // through 460.
        for (uint64_t i = 0; i < 500; ++i) {
            abs.GetItem(i) = x;
            if (i < 450 || i >= 460)
                x += i < 350 ? 1.0 : 2.0;
        }
        level.Create(500, 0, 0.0f);
        // The repeating values 0 to 6 make a mixed-up frame show in the deviation.
        for (uint64_t i = 0; i < 500; ++i)
            level.GetItem(i) = static_cast<float>(i % 7);
        // The list is marked loaded even while it holds no curves, so a calculation does not
        // refuse it as missing.
        curves.Clear();
        curves.SetLoaded(L"");
    }

    // Returns the element held by the list rather than the local copy, so edits made through it
    // reach the list.
    VCurve& AddCurve(const std::vector<std::pair<uint64_t, double>>& levelMarks)
    {
        VCurve curve;
        for (const auto& [index, value] : levelMarks)
            curve.AddLevelMark(index, value);
        curves.Add(curve);
        return curves.GetItem(curves.GetCount() - 1);
    }

    // Linear in the coordinate between frames k0 and k1. For k = 350, k0 = 300 and k1 = 400: x
    // runs 300, 350 and 450 m, so the result is 120 + (0 - 120) * 50 / 150 = 80.
    double Expected(uint64_t k, uint64_t k0, uint64_t k1, double l0, double l1) const
    {
        const double x0 = abs.GetItem(k0);
        return (l1 - l0) * (abs.GetItem(k) - x0) / (abs.GetItem(k1) - x0) + l0;
    }

    testing_support::ScopedOptions options_;
    VAbsCoordData abs;
    VParameter level;
    VCurveList curves;
};

}  // namespace

TEST_F(LevelFromMarking, ZeroLineFollowsTheLevelMarksLinearlyInTheCoordinate)
{
    AddCurve({{100, 0}, {200, 120}, {300, 120}, {400, 0}});
    AddCurve({{420, 50}});  // one level mark: takes no part
    VZLine line;
    ASSERT_TRUE(line.Calculate(abs, curves, true, nullptr));
    EXPECT_TRUE(line.IsLoaded());
    EXPECT_EQ(line.GetStatus(), L"");
    for (uint64_t k = 0; k < 500; ++k) {
        // Before frame 100, from frame 400 on, and at the single mark at frame 420, the line stays
        // zero.
        double want = 0;
        if (k >= 100 && k < 200)
            want = Expected(k, 100, 200, 0, 120);
        else if (k >= 200 && k < 300)
            want = 120;
        else if (k >= 300 && k < 400)
            want = Expected(k, 300, 400, 120, 0);
        ASSERT_NEAR(line.GetItem(k), want, 1e-4) << k;
    }
    // The level is 60 because before frame 350 the coordinate and the frame grow alike.
    EXPECT_NEAR(line.GetItem(150), 60, 1e-4);
    EXPECT_NEAR(line.GetItem(350), 80, 1e-4);  // the coordinate runs faster past 350
}

TEST_F(LevelFromMarking, ZeroLineTakesTheNormLevelOfTheStraights)
{
    VAprinfo aprinfo = testing_support::MakeWay(1, 1);
    aprinfo.isLoaded = true;
    // Only the two records below give a norm level.
    aprinfo.nlevelStraightList.records.clear();
    VAprinfoIndexRecord record;
    record.base = 50, record.end = 80, record.value = 10;
    aprinfo.nlevelStraightList.records.push_back(record);
    // 540 to 560 m covers frames 445 to 464, including the ten frames standing at 550 m.
    record.base = 540, record.end = 560, record.value = 15;  // over the standing car
    aprinfo.nlevelStraightList.records.push_back(record);

    VZLine line;
    ASSERT_TRUE(line.Calculate(abs, curves, true, &aprinfo));
    for (uint64_t k = 0; k < 500; ++k) {
        const double x = abs.GetItem(k);
        double want = 0;
        if (x >= 50 && x < 80)
            want = 10;
        else if (x >= 540 && x < 560)
            want = 15;
        // The comparison is exact: the norm level is taken over as it is, with nothing
        // interpolated.
        ASSERT_FALSE(std::isnan(line.GetItem(k))) << k;
        ASSERT_EQ(line.GetItem(k), want) << k;
    }

    // Inside a curve the first and last marks meet the norm level at their
    // place; a record reaching into the curve does not overwrite it.
    VZLine curved;
    // Frames 60 to 75 lie inside the record from 50 to 80 m, because the coordinate equals the
    // frame number there.
    AddCurve({{60, 0}, {65, 40}, {70, 40}, {75, 0}});
    ASSERT_TRUE(curved.Calculate(abs, curves, true, &aprinfo));
    EXPECT_NEAR(curved.GetItem(60), 10, 1e-4);
    // The first mark is lifted from 0 to the norm level 10, so frame 62 gets 10 + 30 * 2 / 5 = 22.
    EXPECT_NEAR(curved.GetItem(62), Expected(62, 60, 65, 10, 40), 1e-4);
    EXPECT_NEAR(curved.GetItem(72), Expected(72, 70, 75, 40, 10), 1e-4);
    EXPECT_NEAR(curved.GetItem(67), 40, 1e-4);
    // Frames 55 and 76 lie outside the curve's marks but inside the record, so they get 10; frame
    // 85 lies past the record and gets 0.
    EXPECT_NEAR(curved.GetItem(76), 10, 1e-4);
    EXPECT_NEAR(curved.GetItem(55), 10, 1e-4);
    EXPECT_EQ(curved.GetItem(85), 0);
}

TEST_F(LevelFromMarking, ZeroLineOverAStandingCarHasNoNaN)
{
    // The middle stretch, frames 450 to 460, has no length in the coordinate, so interpolating
    // over it would divide by zero. The line must hold the plateau level 30 there instead.
    AddCurve({{440, 0}, {450, 30}, {460, 30}, {470, 0}});
    VZLine line;
    ASSERT_TRUE(line.Calculate(abs, curves, true, nullptr));
    for (uint64_t k = 440; k < 470; ++k)
        ASSERT_FALSE(std::isnan(line.GetItem(k))) << k;
    EXPECT_EQ(line.GetItem(455), 30);

    VZLine noCoordinates;
    // A default-constructed coordinate set is not loaded.
    EXPECT_FALSE(noCoordinates.Calculate(VAbsCoordData(), curves, true, nullptr));
    EXPECT_EQ(noCoordinates.GetStatus(), L"Необходимый параметр не загружен");
}

TEST_F(LevelFromMarking, DeviationIsTheLevelLessTheCurveModel)
{
    AddCurve({{100, 0}, {200, 120}, {300, 120}, {400, 0}});
    VDiffLevel diff;
    ASSERT_TRUE(diff.Calculate(curves, level, abs));
    for (uint64_t k = 0; k < 500; ++k)
        ASSERT_FLOAT_EQ(diff.GetItem(k), static_cast<float>(level.GetItem(k) - curves.GetModelLevel(k, abs))) << k;
    // On the plateau the model is 120 and the level is 250 % 7 = 5, so the deviation is -115.
    EXPECT_FLOAT_EQ(diff.GetItem(250), level.GetItem(250) - 120.0f);

    VDiffLevel missing;
    VCurveList notLoaded;
    EXPECT_FALSE(missing.Calculate(notLoaded, level, abs));
    EXPECT_EQ(missing.GetStatus(), L"Необходимый параметр не загружен");
    // Update reports success but leaves the result unloaded, with the status from the failed
    // calculation.
    EXPECT_TRUE(missing.Update(notLoaded, level, abs, 0));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetStatus(), L"Необходимый параметр не загружен");
}

TEST_F(LevelFromMarking, UpdateRecomputesTheEditedCurveOnly)
{
    AddCurve({{100, 0}, {200, 120}, {300, 120}, {400, 0}});
    AddCurve({});
    VDiffLevel diff;
    ASSERT_TRUE(diff.Update(curves, level, abs, 5));  // not loaded: every point
    ASSERT_TRUE(diff.IsLoaded());
    // These values show later which points each Update recomputed.
    const float before150 = diff.GetItem(150);
    const float before450 = diff.GetItem(450);

    // The edit raises the curve and the level changes everywhere.
    VCurve& curve = curves.GetItem(0);
    VCurveMarks marks = curve.GetLevelMarks();
    for (VCurveMark& m : marks)
        m.value += 10;
    curve.SetLevelMarks(marks);
    // The level changes at every point, so any recomputed point differs from its earlier value.
    for (uint64_t i = 0; i < 500; ++i)
        level.GetItem(i) += 1;

    // Index 1 has no level marks, so nothing is recomputed and frame 150 keeps its old value.
    ASSERT_TRUE(diff.Update(curves, level, abs, 1));  // a curve without level marks
    EXPECT_EQ(diff.GetItem(150), before150);
    ASSERT_TRUE(diff.Update(curves, level, abs, 0));
    EXPECT_FLOAT_EQ(diff.GetItem(150), static_cast<float>(level.GetItem(150) - curves.GetModelLevel(150, abs)));
    // Frame 450 lies past the curve's last mark at 400, so Update with index 0 leaves it alone.
    EXPECT_EQ(diff.GetItem(450), before450);  // outside the curve's marks
    ASSERT_TRUE(diff.Update(curves, level, abs, 2));  // past the end: every point
    // At frame 450 the model is unchanged, so recomputing there adds exactly the level's 1.
    EXPECT_EQ(diff.GetItem(450), before450 + 1);
}

TEST(CurvFromKurs, SlopeOfTheCourseScaledToTheChordVersine)
{
    VAbsCoordData abs;
    abs.Create(2001, 0, 0.0);
    VParameter course;
    course.Create(2001, 0, 0.0f);
    for (uint64_t i = 0; i < 2001; ++i) {
        // Frames lie 0.25 m apart, so the 2001 frames span 0 to 500 m.
        abs.GetItem(i) = i * 0.25;
        // A circle of 1000 m from 200 m on.
        course.GetItem(i) = static_cast<float>(abs.GetItem(i) < 200 ? 0.1 : 0.1 + (abs.GetItem(i) - 200) / 1000);
    }
    // Frame 1000 lies at 250 m.
    course.SetCorrupt(1000, true);
    VCurvFromKurs curv;
    ASSERT_TRUE(curv.Compute(course, abs));
    EXPECT_TRUE(curv.IsLoaded());
    EXPECT_NEAR(curv.GetItem(400), 0, 1e-2);        // 100 m: straight
    EXPECT_NEAR(curv.GetItem(1600), 50.0, 0.05);     // 400 m: 50000 / 1000
    // Together these two checks put the end of the window more than 5 m but no more than 15 m past
    // the corrupt point, since 20 and 60 frames are 5 m and 15 m.
    EXPECT_TRUE(curv.GetCorrupt(1000 + 20));        // the corrupt course is in its window
    EXPECT_FALSE(curv.GetCorrupt(1000 + 60));

    VCurvFromKurs missing;
    EXPECT_FALSE(missing.Compute(VParameter(), abs));
    EXPECT_EQ(missing.GetStatus(), L"Необходимый параметр не загружен");

    // 100 coordinates against a course of 2001 points makes Compute fail, leave nothing loaded and
    // set a status.
    VAbsCoordData shorter;
    shorter.Create(100, 0, 0.0);
    VCurvFromKurs failing;
    EXPECT_FALSE(failing.Compute(course, shorter));
    EXPECT_FALSE(failing.IsLoaded());
    EXPECT_FALSE(failing.GetStatus().empty());
}

}  // namespace levelfrommarking_test
