/*
 * Pins the pure rules behind the log view with tables of inputs and expected outputs. It covers
 * the message column's width from the window's width, the text of each cell of a log line, the
 * debug threshold switch, and whether an update must reset the item count or refresh the rows.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/log.h"
#include "baselib/testing/times.h"
#include "uilib/logviewrules.h"

namespace logviewrules_test {

namespace {

// Widths above 400 leave width minus 400 for the message, so 1000 gives 600 and 401 gives 1; any
// width up to 400, including 0 and negatives, gives 400.
TEST(LogViewRulesTest, MessageColumnWidth)
{
    // The window's width itself is compared with 400, not what is left.
    const int cases[][2] = {{1000, 600}, {300, 400}, {500, 100}, {401, 1}, {400, 400}, {0, 400}, {-5, 400}};
    for (const auto& c : cases)
        EXPECT_EQ(GetLogMessageColumnWidth(c[0]), c[1]) << c[0];
}

TEST(LogViewRulesTest, LineTexts)
{
    const VTime t = testing_support::MakeTime(2024, 3, 5, 7, 8, 9, 10);
    const VLogRecord info(L"Текст записи", VLOG_INFO, t, false);
    // Column 0 reads day.month.year hour:minute:second:milliseconds, with the milliseconds padded
    // to three digits, so 10 shows as 010.
    EXPECT_EQ(GetLogLineText(info, 0), L"05.03.2024 07:08:09:010");
    EXPECT_EQ(GetLogLineText(info, 1), L"info");
    EXPECT_EQ(GetLogLineText(info, 2), L"Текст записи");
    // Any column outside 0 to 2 gives empty text.
    EXPECT_EQ(GetLogLineText(info, 3), L"");
    EXPECT_EQ(GetLogLineText(info, -1), L"");
    // Names indexed by level: only levels 1 to 4 are named, and 0 and 5 to 7 give empty text.
    const wchar_t* names[] = {L"", L"error", L"warn", L"info", L"debug", L"", L"", L""};
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ(GetLogLineText(VLogRecord(L"x", level, t, false), 1), names[level]) << level;
}

TEST(LogViewRulesTest, DebugSwitch)
{
    // Only 4 switches to 3; every other value, including 3 itself and 0 and 5, switches to 4.
    const int cases[][2] = {{4, 3}, {3, 4}, {2, 4}, {1, 4}, {0, 4}, {5, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(ToggleDebugThreshold(c[0]), c[1]) << c[0];
}

TEST(LogViewRulesTest, WhatAnUpdateDoes)
{
    const struct {
        std::size_t items, count;
        std::uint64_t shown, written;
        bool setCount, refreshRows;
    } cases[] = {
        {10, 10, 50, 50, false, false},  // nothing new
        {10, 12, 50, 52, true, false},   // new lines
        {12, 10, 52, 52, true, false},   // fewer shown (threshold raised)
        {10, 10, 50, 53, false, true},   // at the history limit: lines pushed out
        {0, 0, 0, 5, false, false},      // lines below the threshold, nothing shown
        {0, 3, 0, 3, true, false},
        {1, 1, 5, 6, false, true},       // one line, pushed out by the next
    };
    for (const auto& c : cases) {
        // A count that differs from the item count sets the count, as in 10 items and 12 counted.
        // An equal non-zero count with more lines written than shown means lines were pushed out,
        // so the rows are refreshed. With zero items on both sides, new written lines change
        // nothing.
        const VLogViewChange change = DecideLogViewChange(c.items, c.count, c.shown, c.written);
        EXPECT_EQ(change.setCount, c.setCount) << c.items << " " << c.count << " " << c.written;
        EXPECT_EQ(change.refreshRows, c.refreshRows) << c.items << " " << c.count << " " << c.written;
        EXPECT_EQ(change.Any(), c.setCount || c.refreshRows);
    }
}

}  // namespace

}  // namespace logviewrules_test
