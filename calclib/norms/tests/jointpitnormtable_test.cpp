#include <gtest/gtest.h>

#include "calclib/norms/jointpitnormtable.h"
#include "calclib/norms/tests/norms_testing.h"

namespace jointpitnormtable_test {

namespace {

using namespace norms_testing;

constexpr int N = VSpeed::NotSet;

// One table whatever the instruction, searched from the top: every speed and
// freight edge just inside and outside.
TEST(JointPitNormTable, Bands)
{
    ASSERT_EQ(JointPitNormTable.size(), 10u);
    const struct {
        int greatest;
        int freight;
        int64_t degree;
        VInterval band;
    } cases[] = {
        {100, N, 3, Closed(11, 20)}, {100, N, 4, Above(20)},     {140, N, 3, Closed(11, 15)},
        {141, N, 3, Empty()},        {121, N, 4, Above(15)},     {120, N, 4, Above(20)},
        {61, N, 3, Closed(11, 20)},  {60, N, 3, Closed(13, 25)}, {41, N, 4, Above(25)},
        {40, N, 4, Above(30)},       {16, N, 3, Closed(16, 30)}, {15, N, 3, Closed(19, 35)},
        {0, N, 4, Above(35)},        {100, N, 2, Empty()},       {100, N, 1, Empty()},
        // Freight bands reached from the top, with no binary search.
        {200, 85, 3, Closed(11, 15)}, {200, 81, 3, Closed(11, 15)}, {200, 90, 4, Above(15)},
        {200, 80, 3, Closed(11, 20)}, {200, 61, 3, Closed(11, 20)}, {200, 91, 3, Empty()},
        {100, 30, 3, Closed(11, 20)}, {N, N, 3, Empty()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameBand(FindJointPitNorm(c.degree, VSpeeds(c.greatest, c.freight)), c.band))
            << c.greatest << "/" << c.freight << " degree " << c.degree;
    }
}

// The same answers whatever the published instruction, without asking it.
TEST(JointPitNormTable, NoInstructionIsAsked)
{
    const VInterval& before = FindJointPitNorm(3, VSpeeds(130, VSpeed()));
    PublishedInstruction published(L"ЦП-617");
    EXPECT_EQ(&FindJointPitNorm(3, VSpeeds(130, VSpeed())), &before);
}

}  // namespace

}  // namespace jointpitnormtable_test
