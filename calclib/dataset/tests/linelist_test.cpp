/*
 * Tests how VLineList cuts the straights between curves into pieces at straight marks, numbering
 * each piece from zero within its own straight. The fixture lays 1000 points a metre apart on
 * loaded a-priori data, adds one curve whose plan marks run from frame 700 to 900, and leaves the
 * mark and side-track lists empty but loaded. Each test fills marks or side tracks and then calls
 * Build.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/linelist.h"
#include "calclib/geometry/curve.h"
#include "calclib/options/testing/scopedoptions.h"

namespace linelist_test {

namespace {

// 1000 points a metre apart on km 1; one model curve from 700 to 900.
class Lines : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        abs.Create(1000, 0, 0.0);
        for (uint64_t i = 0; i < 1000; ++i)
            abs.GetItem(i) = static_cast<double>(i);
        aprinfo = testing_support::MakeWay(1, 1);
        aprinfo.isLoaded = true;
        VCurve curve;
        for (const uint64_t f : {700, 750, 850, 900})
            curve.AddPlanMark(f, 20);
        curves.Add(curve);
        curves.SetLoaded(L"");
        marks.SetLoaded();
        sideways.SetLoaded();
    }

    testing_support::ScopedOptions options_;
    VAbsCoordData abs;
    VAprinfo aprinfo{1};
    VCurveList curves;
    VLineMarkList marks;
    VSidewayList sideways;
    VLineList lines;
};

}  // namespace

TEST_F(Lines, PiecesAreNumberedWithinTheirStraight)
{
    marks.GetItems() = {{300}, {600}, {950}};
    ASSERT_TRUE(lines.Build(curves, marks, sideways, aprinfo, abs));
    EXPECT_TRUE(lines.IsLoaded());
    // Marks at 300 and 600 cut the straight from 0 to 700 into pieces 0, 1 and 2. The straight
    // after the curve starts again at 0 and is cut at 950, and its last piece ends at frame 999,
    // the last point.
    const std::vector<VLine> expected = {{0, 300, 0}, {300, 600, 1}, {600, 700, 2}, {900, 950, 0}, {950, 999, 1}};
    EXPECT_EQ(lines.GetItems(), expected);
}

TEST_F(Lines, WithoutMarksEachStraightIsOnePiece)
{
    ASSERT_TRUE(lines.Build(curves, marks, sideways, aprinfo, abs));
    const std::vector<VLine> expected = {{0, 700, 0}, {900, 999, 0}};
    EXPECT_EQ(lines.GetItems(), expected);
}

TEST_F(Lines, FailuresKeepTheirReason)
{
    // A side track from 850 to 950 overlaps the curve, which ends at 900, so Build fails and its
    // status begins with the curve's end.
    sideways.GetItems() = {{850, 950, 1}};
    EXPECT_FALSE(lines.Build(curves, marks, sideways, aprinfo, abs));
    EXPECT_FALSE(lines.IsLoaded());
    EXPECT_EQ(lines.GetStatus().rfind(L"Элементы плана пересекаются: кривая (конец ", 0), 0u) << lines.GetStatus();

    // The missing-input status replaces the earlier reason once the a-priori data is no longer
    // loaded.
    aprinfo.isLoaded = false;
    EXPECT_FALSE(lines.Build(curves, marks, sideways, aprinfo, abs));
    EXPECT_EQ(lines.GetStatus(), L"Необходимый параметр не загружен");
}

}  // namespace linelist_test
