/*
 * Checks which level band FindPassportLevelNorm picks for a pair of speeds, at each edge of its
 * four-row table.
 */
#include <gtest/gtest.h>

#include "calclib/norms/normsearch.h"
#include "calclib/norms/passportlevelnormtable.h"
#include "calclib/norms/tests/norms_testing.h"

namespace passportlevelnormtable_test {

namespace {

using namespace norms_testing;

// Shorthand for a speed that is not set.
constexpr int N = VSpeed::NotSet;

TEST(PassportLevelNormTable, BandByGreatestSpeed)
{
    // Pins the row count, so the boundary cases below cover every row; a new row needs new cases.
    ASSERT_EQ(PassportLevelNormTable.size(), 4u);
    const struct {
        int passenger;
        int freight;
        // The expected band. A case with only freight set, or with both speeds set, follows the
        // greater speed: 90/120 gets the band of 120, the same as 101.
        VInterval band;
    } cases[] = {
        {250, N, Above(10)}, {251, N, Empty()},  {141, N, Above(10)}, {140, N, Above(15)}, {101, N, Above(15)},
        {100, N, Above(20)}, {61, N, Above(20)}, {60, N, Above(25)},  {0, N, Above(25)},   {N, N, Empty()},
        {N, 150, Above(10)}, {90, 120, Above(15)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameBand(FindPassportLevelNorm(VSpeeds(c.passenger, c.freight)), c.band))
            << c.passenger << "/" << c.freight;
    }
    // Outside every row, the answer is the shared EmptyNormInterval object itself, checked by
    // address.
    EXPECT_EQ(&FindPassportLevelNorm(VSpeeds(251, VSpeed())), &EmptyNormInterval);
}

}  // namespace

}  // namespace passportlevelnormtable_test
