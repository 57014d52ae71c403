/*
 * Tests the condition combinators. All-of and any-of ask their members in order and stop at the
 * first one that decides; spy conditions show which members were asked by writing their names into
 * a shared journal. The tests also check that Not negates a member it builds from its own
 * arguments, the open and closed edges and NaN handling of the range condition, and that copies of
 * a nested combination answer like the original. Each case makes fresh spies, so the journal holds
 * only that case's questions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "calclib/detection/conditioncombinators.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/geometry/excessfinder.h"

namespace conditioncombinators_test {

using testing_support::VAtLeastCondition;
using testing_support::VSpyCondition;
using Journal = std::vector<std::string>;

// Every spy that Make returns holds the same journal pointer, so spies copied or moved into a
// combinator still write into this one journal.
struct Spies {
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    VSpyCondition Make(const char* name, bool answer) const { return VSpyCondition(name, answer, journal); }
};

TEST(ConditionCombinators, AllOfStopsAtTheFirstFalse)
{
    const struct {
        bool a, b, c;
        bool result;
        Journal asked;
    } cases[] = {
        {true, true, true, true, {"a", "b", "c"}},
        {false, true, true, false, {"a"}},
        {true, false, true, false, {"a", "b"}},
        {true, true, false, false, {"a", "b", "c"}},
    };
    // In the last all-of case only c is false, so all three are asked before the result is false.
    // In the any-of cases, b is asked only when a is false.
    for (const auto& c : cases) {
        Spies s;
        const VAllOfCondition<VSpyCondition, VSpyCondition, VSpyCondition> all(s.Make("a", c.a), s.Make("b", c.b),
                                                                              s.Make("c", c.c));
        // The spies ignore both arguments, so (1, 0) only has to be some valid input.
        EXPECT_EQ(all.Check(1, 0), c.result);
        EXPECT_EQ(*s.journal, c.asked);
    }
}

TEST(ConditionCombinators, AnyOfStopsAtTheFirstTrue)
{
    const struct {
        bool a, b;
        bool result;
        Journal asked;
    } cases[] = {
        {true, false, true, {"a"}},
        {false, true, true, {"a", "b"}},
        {false, false, false, {"a", "b"}},
    };
    for (const auto& c : cases) {
        Spies s;
        const VAnyOfCondition<VSpyCondition, VSpyCondition> any(s.Make("a", c.a), s.Make("b", c.b));
        EXPECT_EQ(any.Check(1, 0), c.result);
        EXPECT_EQ(*s.journal, c.asked);
    }
}

TEST(ConditionCombinators, NotNegatesAndBuildsItsMemberFromItsArguments)
{
    // The 10.0 builds the inner VAtLeastCondition, so the negation holds just below 10: 9.9 is
    // true and 10 is false.
    const VNotCondition<VAtLeastCondition> below10(10.0);
    EXPECT_TRUE(below10.Check(9.9, 0));
    EXPECT_FALSE(below10.Check(10, 0));
    // A copy is a copy, not a member built from a condition.
    VNotCondition<VAtLeastCondition> copy = below10;
    EXPECT_TRUE(copy.Check(9.9, 0));
    EXPECT_FALSE(copy.Check(10, 0));
}

// The interval test the combinators work with: [10, 20) in value, any
// extent in [0, 100].
TEST(ConditionCombinators, RangeConditionEdges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const VRangeCondition range(VInterval(10, 20, true, false), VInterval(0, 100, true, true));
    const struct {
        double value, extent;
        bool in;
    } cases[] = {{10, 0, true}, {19.999, 5, true}, {9.999, 5, false}, {20, 5, false},
                 {nan, 5, false}, {15, nan, false}, {15, 100, true}, {15, 100.001, false}};
    for (const auto& c : cases)
        EXPECT_EQ(range.Check(c.value, c.extent), c.in) << c.value << " " << c.extent;
}

// The widen-shaped nesting: not(a) and b and range, any-of two of them; a
// copy answers alike for every input of a grid that crosses every edge.
TEST(ConditionCombinators, NestedCopiesAnswerAlike)
{
    using Inner = VAllOfCondition<VNotCondition<VAtLeastCondition>, VAtLeastCondition, VRangeCondition>;
    using Outer = VAnyOfCondition<Inner, Inner>;
    // The first inner holds for 4 <= v < 8 and 0 <= e < 10. The second holds for 20 <= v < 30 and
    // 5 < e <= 50. The value range [0, 100] always holds on this grid, which gives the expected
    // formula below. For example, v 20 with e 5 is false because 5 is an open edge.
    const Outer outer(Inner(VNotCondition<VAtLeastCondition>(8.0), VAtLeastCondition(4.0),
                            VRangeCondition(VInterval(0, 100, true, true), VInterval(0, 10, true, false))),
                      Inner(VNotCondition<VAtLeastCondition>(30.0), VAtLeastCondition(20.0),
                            VRangeCondition(VInterval(0, 100, true, true), VInterval(5, 50, false, true))));
    const Outer copy = outer;
    int holds = 0;
    // Steps of 0.5 are exact in binary, so the grid lands exactly on the edges 4, 8, 20, 30, 5 and
    // 10.
    for (double v = 0; v <= 32; v += 0.5)
        for (double e = 0; e <= 12; e += 0.5) {
            const bool expected = (v < 8 && v >= 4 && e < 10) || (v < 30 && v >= 20 && e > 5);
            ASSERT_EQ(outer.Check(v, e), expected) << v << " " << e;
            ASSERT_EQ(copy.Check(v, e), expected) << v << " " << e;
            holds += expected;
        }
    // Makes sure some grid point holds, so the test would fail if both combinations answered false
    // everywhere.
    EXPECT_GT(holds, 0);
}

}  // namespace conditioncombinators_test
