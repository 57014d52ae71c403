#include <gtest/gtest.h>

#include "calclib/oversteps/overstep.h"

namespace overstep_edgecases_test {

TEST(OverstepRecord, EmptyCommentIsAddedOnce)
{
    VBasicOverstep o;
    o.AddComment(L"");
    o.AddComment(L"");
    o.AddComment(L"?");
    o.AddComment(L"?");
    ASSERT_EQ(o.GetData().comments.size(), 2u);
    EXPECT_EQ(o.GetData().comments.front(), L"");
    EXPECT_TRUE(o.HasComment(L"", false));
}

// Overlapping ranges are 0 apart whatever their own points are: here the
// own points lie 190 m apart at the far ends of a long range.
TEST(OverstepRecord, OverlappingRangesAreZeroApart)
{
    VOverstepData a;
    a.begin = 100;
    a.end = 300;
    a.coord = 100;
    VOverstepData b;
    b.begin = 290;
    b.end = 295;
    b.coord = 290;
    EXPECT_EQ(VBasicOverstep(a).GetDistance(VBasicOverstep(b)), 0);
    b.begin = 301;
    b.end = 302;
    b.coord = 302;
    EXPECT_EQ(VBasicOverstep(a).GetDistance(VBasicOverstep(b)), 202);
}

}  // namespace overstep_edgecases_test
