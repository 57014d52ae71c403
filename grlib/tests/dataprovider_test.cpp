/*
 * Exercises the shared data-provider behaviour. The searches, visible ranges and interpolation
 * over points ordered by x are tested through the OrderedPoints helper. The container providers
 * VVectorData and VDequeData follow, whose extremes, bounds checks and visible ranges differ from
 * the ordered ones, and last the plain text list VUserTextProvider.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "grlib/containerdata.h"
#include "grlib/testing/orderedpoints.h"
#include "grlib/textprovider.h"

namespace dataprovider_test {

using testing_support::OrderedPoints;
using Range = std::vector<uint64_t>;

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr uint64_t kNone = VDataProvider::NoIndex;

TEST(VXOrderedDataProvider, VisibleRangeReachesOnePointBeyondEachEdge)
{
    OrderedPoints p({0, 10, 20, 30}, {1, 2, 3, 4});
    // Starting from a stale value shows that GetVisibleRange replaces the range rather than
    // appending to it.
    Range r{99};
    p.GetVisibleRange(r, 12, 0, 18, 0);
    // 12 and 18 lie between the points at 10 and 20, which are indices 1 and 2.
    EXPECT_EQ(r, (Range{1, 2}));
    p.GetVisibleRange(r, 10, 0, 20, 0);  // on points: their outer neighbours
    EXPECT_EQ(r, (Range{0, 3}));
    p.GetVisibleRange(r, -50, 0, 50, 0);
    EXPECT_EQ(r, (Range{0, 3}));
    p.SetXLimits(VInterval(15, 25, true, true));
    // With the x limits at 15 to 25, the window from 0 to 30 narrows to the points just beyond the
    // limits: 10 at index 1 and 30 at index 3.
    p.GetVisibleRange(r, 0, 0, 30, 0);
    EXPECT_EQ(r, (Range{1, 3}));
    OrderedPoints empty({}, {});
    empty.GetVisibleRange(r, 0, 0, 30, 0);
    EXPECT_TRUE(r.empty());
}

TEST(VXOrderedDataProvider, SearchesFindTheStrictNeighbours)
{
    OrderedPoints p({0, 10, 20, 30}, {1, 2, 3, 4});
    // Searches are strict and clamp at the ends: at x = 10 the left neighbour is index 0 and the
    // right one index 2, while any x at or before 0 answers 0 for both.
    const struct {
        double x;
        uint64_t left, right;
    } cases[] = {
        {-1, 0, 0}, {0, 0, 0}, {5, 0, 1}, {10, 0, 2}, {10.5, 1, 2}, {20, 1, 3}, {30, 3, 3}, {31, 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.FindLeft(c.x), c.left) << c.x;
        EXPECT_EQ(p.FindRight(c.x), c.right) << c.x;
    }
    OrderedPoints empty({}, {});
    EXPECT_EQ(empty.FindLeft(3), kNone);
    EXPECT_EQ(empty.FindRight(3), kNone);
}

TEST(VXOrderedDataProvider, GetYAtInterpolatesStepsAndHoldsTheEnds)
{
    OrderedPoints line({0, 10, 20}, {0, 50, 40});
    const struct {
        double x, y;
    } cases[] = {{0, 0}, {10, 20}, {5, 25}, {15, 45}, {20, 40}, {-5, 0}, {25, 40}};
    // On a point the strict neighbours are used, so at x = 10 the value is interpolated between
    // (0, 0) and (20, 40), giving 20 rather than the point's own 50; outside the points the end
    // values hold.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(line.GetYAt(c.x), c.y) << c.x;

    // Points given a size answer their own y across the step: x = 5 gives 1, not the interpolated
    // 1.5.
    OrderedPoints steps({0, 10, 20}, {1, 2, 3}, {10, 10, 10});
    EXPECT_EQ(steps.GetYAt(5), 1);
    EXPECT_EQ(steps.GetYAt(15), 2);
    // A NaN size on the left point still yields that point's y, 1.
    OrderedPoints nanSize({0, 10}, {1, 2}, {std::nan(""), 0});
    EXPECT_EQ(nanSize.GetYAt(5), 1);

    OrderedPoints empty({}, {});
    EXPECT_EQ(empty.GetYAt(5), VDataProvider::NoValue);
}

TEST(VXOrderedDataProvider, ExtremesOfEitherOrder)
{
    OrderedPoints falling({30, 20, 10}, {0, 0, 0});
    EXPECT_EQ(falling.GetMinX(), 10);
    EXPECT_EQ(falling.GetMaxX(), 30);
    OrderedPoints rising({-3, 4}, {0, 0});
    EXPECT_EQ(rising.GetMinX(), -3);
    EXPECT_EQ(rising.GetMaxX(), 4);
    OrderedPoints empty({}, {});
    // An empty ordered provider answers 0 for both extremes, unlike the inverted range of the
    // container providers.
    EXPECT_EQ(empty.GetMinX(), 0);
    EXPECT_EQ(empty.GetMaxX(), 0);
}

TEST(VDataProvider, DefaultsSelectionAndVisibleRange)
{
    VVectorData p;
    for (int i = 0; i < 5; ++i)
        p.AddPoint(i * 10, i, 0);
    Range r;
    p.GetVisibleRange(r, 12, 0, 18, 0);  // all points, whatever is visible
    EXPECT_EQ(r, (Range{0, 4}));
    EXPECT_TRUE(p.IsActive());
    EXPECT_EQ(p.GetSelected(), kNone);
    p.SetSelected(2);
    EXPECT_EQ(p.GetSelected(), 2u);
    p.Deselect();
    EXPECT_EQ(p.GetSelected(), kNone);
    p.SetSelectedRange(3, 5);
    // The selected range includes both ends, and a reversed pair selects nothing.
    EXPECT_EQ(p.GetSelectedRange(), (Range{3, 4, 5}));
    p.SetSelectedRange(5, 3);
    EXPECT_TRUE(p.GetSelectedRange().empty());
    p.SetSelectedRange(kNone, kNone);  // the last index ends the run
    EXPECT_EQ(p.GetSelectedRange(), (Range{kNone}));
    p.ClearSelectedRange();
    EXPECT_TRUE(p.GetSelectedRange().empty());
    EXPECT_EQ(p.GetYAt(10), VDataProvider::NoValue);
    // The default x limits are unbounded below and closed at both ends.
    EXPECT_EQ(p.GetXLimits().begin, -kLargest);
    EXPECT_TRUE(p.GetXLimits().beginClosed && p.GetXLimits().endClosed);
    VDrawingEvent e(7, 0, 0);
    EXPECT_FALSE(p.ProcessEvent(e));
    p.SetName(L"Уровень");
    EXPECT_EQ(p.GetName(), L"Уровень");
}

TEST(VVectorData, ReportsPointsButNotTheirSizesOrLabels)
{
    VVectorData v;
    v.Reserve(4);
    v.AddPoint(1, 2, 7);
    v.AddPoint(VPoint(3, 4, true));
    EXPECT_EQ(v.GetCount(), 2u);
    EXPECT_EQ(v.GetX(1), 3);
    EXPECT_EQ(v.GetY(1), 4);
    EXPECT_EQ(v.GetFlags(0), 7u);
    // A VPoint built with true comes back with flag 1.
    EXPECT_EQ(v.GetFlags(1), 1u);
    EXPECT_EQ(v.GetSizeX(0), 0);
    EXPECT_EQ(v.GetMinX(), 1);
    EXPECT_EQ(v.GetMaxX(), 3);
    EXPECT_THROW(v.GetX(2), std::out_of_range);
    EXPECT_THROW(v.GetFlags(2), std::out_of_range);
    // Reserving more than a vector can hold raises std::length_error.
    EXPECT_THROW(v.Reserve(std::numeric_limits<uint64_t>::max()), std::length_error);
}

TEST(VDequeData, KeepsSizesLabelsAndAYRangeThatClearDoesNotReset)
{
    VDequeData d;
    // The arguments land as x 0, size x 5, y 2, size y 1, label "a" and flags 0, as the checks
    // below read them.
    d.AddPoint(0, 5, 2, 1, L"a", 0);
    d.AddPoint(10, std::nan(""), 0);
    d.AddPoint(VPoint(20, -1, false));
    // The NaN y of the second point is left out of the y range.
    EXPECT_EQ(d.GetMinY(), -1);
    EXPECT_EQ(d.GetMaxY(), 2);
    EXPECT_EQ(d.GetSizeX(0), 5);
    EXPECT_EQ(d.GetSizeY(0), 1);
    EXPECT_EQ(d.GetLabel(0), L"a");
    EXPECT_EQ(d.GetLabel(1), L"");
    EXPECT_THROW(d.GetLabel(3), std::out_of_range);
    EXPECT_THROW(d.GetSizeY(3), std::out_of_range);
    d.Clear();
    EXPECT_EQ(d.GetCount(), 0u);
    EXPECT_EQ(d.GetMinY(), -1);
    EXPECT_EQ(d.GetMaxY(), 2);
}

TEST(ContainerData, EmptyProvidersAnswerInvertedRanges)
{
    VVectorData v;
    VDequeData d;
    // When empty, both container providers answer the range from the largest double down to its
    // negative, and they empty a range argument that held an index.
    for (const VDataProvider* p : {static_cast<const VDataProvider*>(&v), static_cast<const VDataProvider*>(&d)}) {
        EXPECT_EQ(p->GetMinX(), kLargest);
        EXPECT_EQ(p->GetMaxX(), -kLargest);
        EXPECT_EQ(p->GetMinY(), kLargest);
        EXPECT_EQ(p->GetMaxY(), -kLargest);
        Range r{1};
        p->GetVisibleRange(r, 0, 0, 1, 0);
        EXPECT_TRUE(r.empty());
    }
    v.AddPoint(1, std::nan(""), 0);
    EXPECT_EQ(v.GetMinY(), kLargest);  // a y that is not a number is no range
    v.Clear();
    // For VVectorData, Clear does reset the x range.
    EXPECT_EQ(v.GetMinX(), kLargest);
}

TEST(VUserTextProvider, HoldsTextsInOrder)
{
    VUserTextProvider t;
    t.AddText(L"один");
    t.AddText(L"два");
    EXPECT_EQ(t.GetCount(), 2u);
    EXPECT_EQ(t.GetText(1), L"два");
    EXPECT_THROW(t.GetText(2), std::out_of_range);
    t.Clear();
    EXPECT_EQ(t.GetCount(), 0u);
}

}  // namespace dataprovider_test
