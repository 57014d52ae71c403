/*
 * Tests VConstantValueCheck, which counts how many times in a row a slot gets the same value and,
 * once that count passes a limit, marks the slot corrupt and logs one warning. Each test feeds
 * values through Update, then reads the slot's public run state and, through a log capture, the
 * warnings. The cases cover the edges of the limit, the process-wide default limit, a slot without
 * a parameter code, a corrupt verdict passed in, NaN input, and what assignment, copying and
 * swapping carry over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/intake/constantvaluecheck.h"
#include "vztlib/paramtypes.h"

namespace constantvaluecheck_test {

namespace {

using testing_support::LogCapture;

// The exact warning that a WIDTH slot logs, once, when it is first marked.
const std::wstring kWidthWarning = std::wstring(L"Параметр ") + GetParameterName(WIDTH) + L" помечен как сбойный: константа";

// 300 equal values, then a different one: which values are marked and
// after which the warning comes.
TEST(ConstantValueCheckTest, LimitsOfARun)
{
    struct Case {
        int limit;
        // With a limit of zero or more, a run is marked once repeats exceeds the limit: a limit of
        // 5 marks the 7th value, whose repeats is 6. A negative limit never marks.
        int firstMarked;  // 1-based; 0 for never
    } cases[] = {{100, 102}, {0, 2}, {5, 7}, {-1, 0}, {-100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        VConstantValueCheck<float> slot(WIDTH);
        LogCapture log;
        // Warnings are counted after each step, so the test pins down the single value at which
        // the warning appears.
        std::size_t warningsBefore = 0;
        for (int i = 1; i <= 300; ++i) {
            slot.Update(1520.0f, false, c.limit);
            const bool marked = c.firstMarked != 0 && i >= c.firstMarked;
            ASSERT_EQ(slot.corrupt, marked) << i;
            EXPECT_FALSE(slot.corruptIn);
            const std::size_t warnings = log.TextsAtLevel(VLOG_WARN).size();
            ASSERT_EQ(warnings - warningsBefore, i == c.firstMarked ? 1u : 0u) << i;
            warningsBefore = warnings;
        }
        // The first of the 300 values starts the run, so only 299 of them count as repeats.
        EXPECT_EQ(slot.repeats, 299u);
        slot.Update(1521.0f, false, c.limit);
        EXPECT_FALSE(slot.corrupt);
        EXPECT_EQ(slot.repeats, 0u);
        // A new value resets the run, clears the mark and keeps the old value in previous.
        EXPECT_EQ(slot.previous, 1520.0f);
        const auto texts = log.TextsAtLevel(VLOG_WARN);
        if (c.firstMarked != 0) {
            EXPECT_EQ(texts, std::vector<std::wstring>{kWidthWarning});
        } else {
            EXPECT_TRUE(texts.empty());
        }
    }
}

TEST(ConstantValueCheckTest, ProcessWideLimitIsTheDefault)
{
    // The test profile has no ".mvdebug": the limit is 100.
    EXPECT_EQ(GetConstantValueLimit(), 100);
    VConstantValueCheck<std::int32_t> slot(PPR_DPP);
    // Update without a limit uses the process-wide one: 102 values give 101 repeats, one over 100.
    for (int i = 1; i <= 102; ++i)
        slot.Update(7, false);
    EXPECT_TRUE(slot.corrupt);
    EXPECT_EQ(slot.repeats, 101u);
}

TEST(ConstantValueCheckTest, SlotWithoutCodeCountsButIsNeverMarked)
{
    VConstantValueCheck<double> slot;
    LogCapture log;
    // Even a limit of 0 marks nothing here, though the repeat count still grows.
    for (int i = 0; i < 50; ++i)
        slot.Update(3.0, false, 0);
    EXPECT_EQ(slot.repeats, 49u);
    EXPECT_FALSE(slot.corrupt);
    EXPECT_TRUE(log.TextsAtLevel(VLOG_WARN).empty());
}

TEST(ConstantValueCheckTest, VerdictAndNaN)
{
    VConstantValueCheck<float> slot(LEVEL);
    for (int i = 0; i < 5; ++i)
        slot.Update(1.0f, false, 2);
    ASSERT_TRUE(slot.corrupt);
    // A corrupt verdict stays even when it ends the run.
    slot.Update(2.0f, true, 2);
    EXPECT_TRUE(slot.corrupt);
    EXPECT_TRUE(slot.corruptIn);
    // The flag passed in sets corruptIn and ends the run, so repeats goes back to 0.
    EXPECT_EQ(slot.repeats, 0u);
    // A NaN never equals anything: every NaN starts anew.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 10; ++i)
        slot.Update(nan, false, 2);
    EXPECT_EQ(slot.repeats, 0u);
    // After the NaNs the earlier verdict is cleared, because no run builds up.
    EXPECT_FALSE(slot.corrupt);
}

TEST(ConstantValueCheckTest, AssignmentKeepsTheCodeCopyTakesIt)
{
    VConstantValueCheck<float> source(WIDTH, 1520.0f);
    source.Update(1530.0f, false, 100);
    source.Update(1530.0f, false, 100);
    VConstantValueCheck<float> target(LEVEL);
    // Assignment copies the value, previous, repeats and verdict, but the target keeps its own
    // code.
    target = source;
    EXPECT_EQ(target.code, LEVEL);
    EXPECT_EQ(target.value, 1530.0f);
    EXPECT_EQ(target.previous, 1530.0f);
    EXPECT_EQ(target.repeats, 1u);
    EXPECT_FALSE(target.corrupt);
    // Copy construction takes the source's code as well.
    const VConstantValueCheck<float> copy(source);
    EXPECT_EQ(copy.code, WIDTH);
    EXPECT_EQ(copy.repeats, 1u);

    VConstantValueCheck<float> other(CURV, 5.0f);
    // SwapValues exchanges only the values; each slot keeps its code.
    target.SwapValues(other);
    EXPECT_EQ(target.code, LEVEL);
    EXPECT_EQ(other.code, CURV);
    EXPECT_EQ(target.value, 5.0f);
    EXPECT_EQ(other.value, 1530.0f);
}

}  // namespace

}  // namespace constantvaluecheck_test
