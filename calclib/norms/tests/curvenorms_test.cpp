/*
 * Checks two curve norms: GetPsiNorm gives 0.9 for category 8 and 0.6 for the others tried, and
 * GetWearNorm436 returns the largest double.
 */
#include <gtest/gtest.h>

#include <limits>

#include "calclib/norms/curvenorms.h"

namespace curvenorms_test {

namespace {

TEST(CurveNorms, PsiLimitByCategory)
{
    EXPECT_EQ(GetPsiNorm(8), 0.9);
    for (const VTrainCategory category : {0, 1, 4, 6, 10, 13})
        EXPECT_EQ(GetPsiNorm(category), 0.6) << category;
}

TEST(CurveNorms, NoSideWearNormIsHeldYet)
{
    EXPECT_EQ(GetWearNorm436(VSpeeds(120, 80), 300), std::numeric_limits<double>::max());
}

}  // namespace

}  // namespace curvenorms_test
