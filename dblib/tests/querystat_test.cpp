/*
 * Exercises query timing end to end. VQueryStatistics keeps the ten slowest statements, sorted
 * from fastest to slowest, along with a running total. Print writes them to the log at level 4 and
 * then empties the list. VQueryTimer logs its statement and a bracketed value at level 100 when it
 * is created, logs the elapsed seconds when it is destroyed, and records the pair in the shared
 * instance.
 */
#include <gtest/gtest.h>

#include <regex>

#include "dblib/querystat.h"
#include "dblib/testing/fbtest.h"

namespace querystat_test {

using testing_support::LogCapture;

namespace {

TEST(QueryStatistics, KeepsTheTenSlowest)
{
    VQueryStatistics stats;
    // Adding 12 ms down to 1 ms keeps q3 through q12, and the total is 1 + 2 + ... + 12 = 78 ms,
    // printed as 0.078 sec.
    for (int ms = 12; ms >= 1; --ms)
        stats.Add(ms / 1000.0, L"q" + std::to_wstring(ms));
    const auto kept = stats.GetSlowest();
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front().second, L"q3");
    EXPECT_EQ(kept.back().second, L"q12");
    EXPECT_NEAR(stats.GetTotal(), 0.078, 1e-9);

    LogCapture log;
    stats.Print();
    const auto lines = log.TextsAtLevel(4);
    // Two heading lines, ten entries and the total line make 13.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], L"Статистика времени выполнения запросов:");
    EXPECT_EQ(lines[1], L"10 запросов с наибольшим временем выполнения:");
    EXPECT_EQ(lines[2], L"[0.003 sec.] q3");
    EXPECT_EQ(lines[11], L"[0.012 sec.] q12");
    EXPECT_EQ(lines[12], L"Суммарное время выполнения запросов: 0.078 sec.");

    // The next report starts afresh; the total stays.
    LogCapture again;
    stats.Print();
    const auto second = again.TextsAtLevel(4);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1], L"0 запросов с наибольшим временем выполнения:");
    EXPECT_EQ(second[2], L"Суммарное время выполнения запросов: 0.078 sec.");
}

TEST(QueryStatistics, TimerRecordsEvenWhenTheStatementThrows)
{
    const double before = VQueryStatistics::Instance().GetTotal();
    LogCapture log;
    try {
        VQueryTimer timer(L"select 1", 0x2a);
        // The throw unwinds through the timer, so its destructor still logs the time and records
        // the statement.
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    const auto lines = log.TextsAtLevel(100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"select 1 [0x2a]");
    EXPECT_TRUE(std::regex_match(lines[1], std::wregex(L"\\[\\d+\\.\\d{3} sec\\.\\]"))) << lines[1].size();
    EXPECT_GE(VQueryStatistics::Instance().GetTotal(), before);
    bool found = false;
    for (const auto& entry : VQueryStatistics::Instance().GetSlowest())
        found = found || entry.second == L"select 1";
    EXPECT_TRUE(found);

    LogCapture zero;
    { VQueryTimer timer(L"x", 0); }
    // A zero second argument is printed as [0], with no 0x prefix.
    EXPECT_EQ(zero.TextsAtLevel(100).front(), L"x [0]");
}

}  // namespace

}  // namespace querystat_test
