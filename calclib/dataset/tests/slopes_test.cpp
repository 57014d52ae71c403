/*
 * Checks how a data set builds slope lists from its profile and kilometre records (picket,
 * half-picket, kilometre) and from profile marks (element and fiction lists). It also checks how
 * the ideal and deviation profiles follow from those lists, and how VSlopeList answers heights on
 * hand-made chords. PicketRide gives most tests the same two-kilometre ride, and Mark places a
 * mark on the profile at a point. SetMarks replaces the marks and flags them changed, so the next
 * Load can see them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/profilemarks.h"
#include "calclib/dataset/slopes.h"
#include "calclib/dataset/testing/pointdataset.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace slopes_test {

namespace {

using namespace testing_support;

// A ride 0..402 m every metre over a kilometre of 231 m (pickets of 100 and
// 130 m from its first metre) and one of 171 m (pickets of 100 and 70 m);
// the profile rises 1 cm every 10 m unless a test fills it.
std::unique_ptr<VDataSet> PicketRide()
{
    // Coordinates run 0..402 in 1 m steps: 403 points, with the index of each point equal to its
    // metre, which Mark and the index checks below rely on.
    auto ds = MakePointDataSet(MakeCoordinates(0, 402, 1));
    VAprinfo& way = ds->GetAprinfo();
    way = MakeWay(1, 1, 0, 231);
    VAprinfo second = MakeWay(2, 1, 231, 171);
    // The second kilometre's record is appended to the first way's list, so one way covers both
    // kilometres; its end is then set by hand to 231 + 171 = 402.
    way.kmList.Add(second.kmList.records.front());
    way.absCoordEnd = 402;
    way.isLoaded = true;
    // x / 10 gives 0 at 0 m and 5 at 50 m, the heights the first half-picket chord is expected to
    // take.
    FillByCoordinate(*ds, PROFILE, [](double x) { return x / 10; });
    return ds;
}

VProfileMark Mark(VDataSet& ds, uint64_t index, bool curve)
{
    // The mark takes the coordinate and the profile value of the point itself, so it lies on the
    // profile.
    return VProfileMark{index, ds.GetAbsCoord().GetItem(index), ds.GetParameter(PROFILE).GetItem(index), curve};
}

void SetMarks(VDataSet& ds, const std::vector<VProfileMark>& marks)
{
    // The items are replaced whole, the list is set loaded and PROF_MARKS is flagged changed; the
    // test of marks set later expects an empty element list to see them at its next Load.
    ds.GetProfileMarks().GetItems() = marks;
    ds.GetProfileMarks().SetLoaded();
    ds.MarkChanged(PROF_MARKS);
}

std::vector<double> Lengths(const VSlopeList& list)
{
    std::vector<double> lengths;
    for (const VSlope& s : list.GetItems())
        lengths.push_back(s.x2 - s.x1);
    return lengths;
}

VSlope Chord(double x1, double y1, double x2, double y2)
{
    VSlope s;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    return s;
}

class Slopes : public ::testing::Test {
protected:
    ScopedOptions scoped_;
};

TEST_F(Slopes, PicketsAndHalfPicketsAsTheWayCutsThem)
{
    auto ds = PicketRide();
    ASSERT_TRUE(ds->Load(PROFILE_SLOPE_PK)) << ds->GetLastMessage();
    EXPECT_EQ(Lengths(ds->GetSlopeList(PROFILE_SLOPE_PK)), (std::vector<double>{100, 130, 100, 70}));
    ASSERT_TRUE(ds->Load(PROFILE_SLOPE_HPK)) << ds->GetLastMessage();
    // Each picket is cut into 50 m pieces with the rest last: 100 gives 50 + 50 and 130 gives 50 +
    // 50 + 30, while 70 stays whole.
    EXPECT_EQ(Lengths(ds->GetSlopeList(PROFILE_SLOPE_HPK)), (std::vector<double>{50, 50, 50, 50, 30, 50, 50, 70}));
    ASSERT_TRUE(ds->Load(PROFILE_SLOPE_KM));
    EXPECT_EQ(Lengths(ds->GetSlopeList(PROFILE_SLOPE_KM)), (std::vector<double>{231, 171}));
    // A chord takes the profile at its ends, rounded.
    const VSlope& first = ds->GetSlopeList(PROFILE_SLOPE_HPK).GetItem(0);
    EXPECT_EQ(first.y1, 0);
    EXPECT_EQ(first.y2, 5);
}

TEST_F(Slopes, OneMarkGivesNoElementAndTheListsStayUnloaded)
{
    auto ds = PicketRide();
    // A single mark bounds no element: Load still succeeds, but the list stays empty and neither
    // it nor the code counts as loaded.
    SetMarks(*ds, {Mark(*ds, 100, true)});
    for (const int32_t code : {PROFILE_SLOPE_ELEMENT, PROFILE_SLOPE_FICTION}) {
        EXPECT_TRUE(ds->Load(code)) << code;
        EXPECT_EQ(ds->GetSlopeList(code).GetCount(), 0u);
        EXPECT_FALSE(ds->GetSlopeList(code).IsLoaded());
        EXPECT_FALSE(ds->IsLoaded(code)) << code;
    }
    // The ideal profile has no elements to follow.
    EXPECT_FALSE(ds->Load(APROX_PROFILE));

    // Marks set later reach the lists at the next request ...
    SetMarks(*ds, {Mark(*ds, 0, false), Mark(*ds, 100, true), Mark(*ds, 300, false)});
    for (const int32_t code : {PROFILE_SLOPE_ELEMENT, PROFILE_SLOPE_FICTION}) {
        ASSERT_TRUE(ds->Load(code)) << code;
        EXPECT_EQ(ds->GetSlopeList(code).GetCount(), 2u) << code;
        EXPECT_TRUE(ds->IsLoaded(code)) << code;
    }
    EXPECT_TRUE(ds->Load(APROX_PROFILE)) << ds->GetLastMessage();

    // ... while a list with elements keeps them until it is unloaded.
    SetMarks(*ds, {Mark(*ds, 0, false), Mark(*ds, 100, true), Mark(*ds, 200, false), Mark(*ds, 300, false)});
    ASSERT_TRUE(ds->Load(PROFILE_SLOPE_ELEMENT));
    // There are four marks now, yet the loaded list keeps the two elements built before; only
    // after Unload does Load build three.
    EXPECT_EQ(ds->GetSlopeList(PROFILE_SLOPE_ELEMENT).GetCount(), 2u);
    ds->Unload(PROFILE_SLOPE_ELEMENT);
    ASSERT_TRUE(ds->Load(PROFILE_SLOPE_ELEMENT));
    EXPECT_EQ(ds->GetSlopeList(PROFILE_SLOPE_ELEMENT).GetCount(), 3u);
}

TEST_F(Slopes, FictionEndsWithAVerticalCurveThatStartsAtTheLastButOneMark)
{
    auto ds = PicketRide();
    // A parabola with its lowest point, 0, at 200 m and 100 at both 0 and 400 m, so the curve mark
    // has a bent profile to fit.
    FillByCoordinate(*ds, PROFILE, [](double x) { return (x - 200) * (x - 200) / 400; });
    SetMarks(*ds, {Mark(*ds, 0, false), Mark(*ds, 100, false), Mark(*ds, 250, true), Mark(*ds, 400, false)});
    ASSERT_TRUE(ds->Load(PROFILE_SLOPE_FICTION));
    const VSlopeList& fiction = ds->GetSlopeList(PROFILE_SLOPE_FICTION);
    ASSERT_EQ(fiction.GetCount(), 2u);
    EXPECT_FALSE(fiction.GetItem(0).verticalCurve);
    EXPECT_EQ(fiction.GetItem(0).x1, 0);
    // The mark at 100 m does not split the fiction list: its first chord runs from the first mark
    // to the last but one, 0..250.
    EXPECT_EQ(fiction.GetItem(0).x2, 250);
    EXPECT_TRUE(fiction.GetItem(1).verticalCurve);
    EXPECT_EQ(fiction.GetItem(1).x2, 400);
    EXPECT_GT(fiction.GetItem(1).tangent, 0);
    ASSERT_TRUE(ds->Load(PROFILE_SLOPE_ELEMENT));
    EXPECT_EQ(ds->GetSlopeList(PROFILE_SLOPE_ELEMENT).GetCount(), 3u);
}

TEST_F(Slopes, ThreeCollinearPointsMakeAChordNotAnException)
{
    auto ds = PicketRide();
    // The profile rises evenly, so a curve mark at 0 m gives points on one line; the element is
    // expected to come out as a chord with radius 0.
    SetMarks(*ds, {Mark(*ds, 0, true), Mark(*ds, 200, false)});
    ASSERT_TRUE(ds->Load(PROFILE_SLOPE_ELEMENT)) << ds->GetLastMessage();
    const VSlope& s = ds->GetSlopeList(PROFILE_SLOPE_ELEMENT).GetItem(0);
    EXPECT_FALSE(s.verticalCurve);
    EXPECT_EQ(s.GetRadius(), 0);
}

TEST_F(Slopes, JointTakesTheLaterElementThroughTheCacheAndTheEarlierBySearch)
{
    VSlopeList scanned, searched;
    // The chords meet at 100 m with different heights, 10 at the end of the first and 50 at the
    // start of the second, so the value shows which element answers at the joint.
    scanned.GetItems() = {Chord(0, 0, 100, 10), Chord(100, 50, 200, 60)};
    searched.GetItems() = scanned.GetItems();
    EXPECT_DOUBLE_EQ(scanned.GetValue(50), 5);
    // After 50 m has been asked, the list asked for 100 m answers from the later element, 50,
    // while a fresh list answers from the earlier one, 10.
    EXPECT_DOUBLE_EQ(scanned.GetValue(100), 50);
    EXPECT_DOUBLE_EQ(searched.GetValue(100), 10);
    EXPECT_EQ(searched.FindElement(100), 0);
    EXPECT_EQ(searched.FindElement(200.5), -1);
    EXPECT_EQ(searched.GetValue(-1), 0);
    EXPECT_EQ(searched.GetValue(201), 0);
}

TEST_F(Slopes, PointBeyondTheCircleGivesTheHeightAtItsEdge)
{
    VSlope curve = Chord(-1, 0, 1.5, 0);
    curve.verticalCurve = true;  // centre (0, 0), radius 1 m
    VSlopeList list;
    list.GetItems() = {curve};
    // 1.2 m lies beyond the circle's edge at 1 m, where the height is 0; at the centre's x the
    // height is one radius below, 1 m appearing as -100.
    EXPECT_DOUBLE_EQ(list.GetValue(1.2), 0);
    EXPECT_NEAR(list.GetValue(0), -100, 1e-9);
}

TEST_F(Slopes, SmoothingStaysWithin35MetresAndHalfTheElements)
{
    auto ds = PicketRide();
    // Flat to 200 m, then rising 1 cm a metre.
    FillByCoordinate(*ds, PROFILE, [](double x) { return x < 200 ? 0 : x - 200; });
    SetMarks(*ds, {Mark(*ds, 0, false), Mark(*ds, 200, false), Mark(*ds, 260, false)});
    ASSERT_TRUE(ds->Load(DIFF_PROFILE)) << ds->GetLastMessage();
    const VParameter& ideal = ds->GetParameter(APROX_PROFILE);
    // g = max(0 + 100, 200 - 35) = 165, h = min(200 + 30, 200 + 35) = 230.
    for (const uint64_t i : {100u, 164u, 231u, 260u})
        EXPECT_NEAR(ideal.GetItem(i), ds->GetParameter(PROFILE).GetItem(i), 1e-4) << i;
    EXPECT_NEAR(ideal.GetItem(165), 0, 1e-4);
    EXPECT_NEAR(ideal.GetItem(230), 30, 1e-4);
    EXPECT_GT(ideal.GetItem(200), 0.5);  // the corner is rounded
    // Past the last element the ideal profile is 0, and so is the deviation.
    EXPECT_EQ(ideal.GetItem(300), 0);
    EXPECT_EQ(ds->GetParameter(DIFF_PROFILE).GetItem(300), 0);
    // The profile is 0 at 200 m, so by this expectation the deviation there is minus the ideal,
    // times 10.
    EXPECT_NEAR(ds->GetParameter(DIFF_PROFILE).GetItem(200), -ideal.GetItem(200) * 10, 1e-3);
}

TEST_F(Slopes, EmptySmoothingWindowLeavesTheValues)
{
    // Two elements of no length at 100 m: the window between them is empty.
    auto ds = PicketRide();
    VSlopeList elements;
    for (const VSlope& s : {Chord(0, 0, 100, 10), Chord(100, 10, 100, 10), Chord(100, 10, 100, 10),
                            Chord(100, 10, 200, 0)})
        elements.Add(s);
    VAproxProfile ideal;
    ASSERT_TRUE(ideal.Calculate(ds->GetParameter(PROFILE), ds->GetAbsCoord(), elements));
    for (uint64_t i = 0; i < ideal.GetCount(); ++i)
        ASSERT_TRUE(std::isfinite(ideal.GetItem(i))) << i;
    // Every height is expected to stay finite around the empty window, with the ideal at 100 m
    // keeping the chords' 10.
    EXPECT_NEAR(ideal.GetItem(100), 10, 1e-4);
}

TEST_F(Slopes, MissingProfileIsReported)
{
    auto ds = MakePointDataSet(MakeCoordinates(0, 10, 1));
    EXPECT_FALSE(ds->Load(PROFILE_SLOPE_PK));
    VSlopeList list;
    VProfileMarkList marks;
    // Build on an empty parameter fails, leaving the same status that VDiffProfile reports below.
    EXPECT_FALSE(list.Build(VParameter(), marks, ds->GetAbsCoord(), ds->GetAprinfo(), PROFILE_SLOPE_PK));
    EXPECT_EQ(list.GetStatus(), L"Необходимый параметр не загружен");
    VDiffProfile diff;
    EXPECT_FALSE(diff.Calculate(VParameter(), VParameter()));
    EXPECT_EQ(diff.GetStatus(), L"Необходимый параметр не загружен");
}

}  // namespace

}  // namespace slopes_test
