/*
 * Tests VTime's narrow and wide text forms, the duration text, the week-time difference, and the
 * empty, minimum and maximum records. They also cover conversion from whole and fractional second
 * counts and from std::tm, the counts that cannot be converted, and reading the current time.
 * Tests on the VTimeLocal fixture set TZ through a ScopedEnv member, so local fields do not depend
 * on the machine's zone; the other tests work on fields alone. Make builds a record from its
 * fields through testing_support::MakeTime, with day of week 0 unless one is given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "baselib/testing/times.h"
#include "baselib/vtime.h"
#include "baselib/testing/scopedenv.h"

namespace vtime_test {

namespace {

// Local times are formed in a fixed zone without daylight saving (UTC+3),
// so every expected text below holds on any machine.
class VTimeLocal : public ::testing::Test {
private:
    // Constructed with the fixture, so the zone is in place before each test body runs.
    testing_support::ScopedEnv zone_{"TZ", "MSK-3"};
};

VTime Make(int y, int mo, int d, int h, int mi, int s, int ms, int dow = 0)
{
    return testing_support::MakeTime(y, mo, d, h, mi, s, ms, dow);
}

TEST(VTimeFormats, TextFormsTable)
{
    // Every field is a single digit here, so each case shows whether a field is zero-padded to its
    // width.
    const VTime t = Make(2024, 3, 5, 7, 8, 9, 10);
    struct Case {
        std::string got;
        std::string expected;
    };
    // The second argument picks the last field: 3 adds milliseconds, 1 ends at minutes, and 2, 0
    // and (in the wide form) 7 end at seconds.
    const Case narrow[] = {
        {FormatTimeIso(t, 3), "2024-03-05 07:08:09.010"},
        {FormatTimeIso(t, 2), "2024-03-05 07:08:09"},
        {FormatTimeIso(t, 0), "2024-03-05 07:08:09"},
        {FormatTimeIso(t, 1), "2024-03-05 07:08"},
        {FormatTimeRu(t, 3), "05.03.2024 07:08:09:010"},
        {FormatTimeRu(t, 2), "05.03.2024 07:08:09"},
        {FormatTimeRu(t, 1), "05.03.2024 07:08"},
        {FormatDateIso(t), "2024-03-05"},
        {FormatMonthYear(t), "03-2024"},
        // A value wider than its field is printed in full.
        {FormatTimeIso(Make(12345, 3, 5, 7, 8, 9, 1000), 3), "12345-03-05 07:08:09.1000"},
        {FormatTimeIso(Make(0, 0, 0, 0, 0, 0, 0), 3), "0000-00-00 00:00:00.000"},
    };
    for (const auto& c : narrow)
        EXPECT_EQ(c.got, c.expected);

    struct WCase {
        std::wstring got;
        std::wstring expected;
    };
    const WCase wide[] = {
        {FormatTimeIsoW(t, 3), L"2024-03-05 07:08:09.010"},
        {FormatTimeIsoW(t, 7), L"2024-03-05 07:08:09"},
        {FormatTimeIsoW(t, 1), L"2024-03-05 07:08"},
        {FormatTimeRuW(t, 3), L"05.03.2024 07:08:09:010"},
        {FormatTimeRuW(t, 1), L"05.03.2024 07:08"},
        {FormatDateIsoW(t), L"2024-03-05"},
        {FormatDateRuW(t), L"05.03.2024"},
        {FormatTimeOfDayW(t), L"07:08:09"},
    };
    for (const auto& c : wide)
        EXPECT_EQ(c.got, c.expected);
}

TEST(VTimeFormats, DurationTable)
{
    // Under 100 seconds only seconds are printed, under 6000 minutes and seconds, and from 6000 on
    // hours, minutes and seconds, with hours never folded into days (90061 is 25, 1, 1). The last
    // case needs 64 bits: 2777777 × 3600 = 9999997200, and the remaining 2800 seconds are 46
    // minutes 40 seconds.
    const struct {
        std::int64_t seconds;
        std::wstring text;
    } cases[] = {
        {0, L"0 сек"},
        {99, L"99 сек"},
        {-5, L"-5 сек"},
        {100, L"1 мин 40 сек"},
        {5999, L"99 мин 59 сек"},
        {6000, L"1 ч 40 мин 0 сек"},
        {90061, L"25 ч 1 мин 1 сек"},
        {10000000000LL, L"2777777 ч 46 мин 40 сек"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(VTimeFormats, WeekTimeDiff)
{
    // The result is the second time minus the first, taken forward across the end of a
    // 604800-second week: from 604000 there are 800 seconds to the wrap and 100 after it, 900 in
    // all.
    EXPECT_DOUBLE_EQ(WeekTimeDiff(604000, 100), 900);
    EXPECT_DOUBLE_EQ(WeekTimeDiff(50, 50), 0);
    EXPECT_DOUBLE_EQ(WeekTimeDiff(10, 25.5), 15.5);
}

TEST(VTimeRecord, EmptyMinMaxAndMinuteComparison)
{
    // Two field sets count as empty, as the first cases show; setting the day of week or the
    // milliseconds on top of one makes the record non-empty.
    EXPECT_TRUE(Make(0, 0, 0, 0, 0, 0, 0).IsEmpty());
    EXPECT_TRUE(Make(1900, 1, 0, 0, 0, 0, 0).IsEmpty());
    EXPECT_FALSE(Make(1900, 1, 0, 0, 0, 0, 0, 1).IsEmpty());  // day of week counts
    EXPECT_FALSE(Make(1970, 1, 1, 0, 0, 0, 0).IsEmpty());
    EXPECT_FALSE(Make(0, 0, 0, 0, 0, 0, 1).IsEmpty());

    VTime cleared;
    cleared.Clear();
    EXPECT_TRUE(cleared.IsEmpty());

    EXPECT_EQ(VTime::Max(), Make(9999, 12, 31, 0, 0, 0, 0));
    EXPECT_EQ(VTime::Min(), Make(1970, 1, 1, 0, 0, 0, 0));

    // DiffersToMinute looks only at year through minute, so seconds, milliseconds and day of week
    // may differ without making a difference.
    const VTime a = Make(2024, 3, 5, 7, 8, 9, 10, 2);
    EXPECT_FALSE(a.DiffersToMinute(Make(2024, 3, 5, 7, 8, 59, 999, 6)));
    EXPECT_TRUE(a.DiffersToMinute(Make(2024, 3, 5, 7, 9, 9, 10, 2)));
    EXPECT_TRUE(a.DiffersToMinute(Make(2025, 3, 5, 7, 8, 9, 10, 2)));
}

TEST_F(VTimeLocal, FromCountsAndBack)
{
    // 2024-03-05 04:08:09 UTC is 07:08:09 in UTC+3, a Tuesday.
    const time64_t count = 1709611689;
    // The count is broken into local fields in the fixture's zone, with the day of week filled in
    // and milliseconds 0.
    const VTime t(count);
    EXPECT_EQ(t, Make(2024, 3, 5, 7, 8, 9, 0, 2));
    EXPECT_EQ(t.ToTimeT(), count);
    EXPECT_DOUBLE_EQ(t.ToSeconds(), static_cast<double>(count));
    EXPECT_EQ(VTime(static_cast<unsigned>(count)), t);

    // Beyond 2038: the seconds are 64 bits wide.
    const time64_t late = 4102444800LL;  // 2100-01-01 00:00:00 UTC
    EXPECT_EQ(VTime(late), Make(2100, 1, 1, 3, 0, 0, 0, 5));
    EXPECT_EQ(VTime(late).ToTimeT(), late);
    // 4000000000 is above the signed 32-bit range, so the unsigned overload must take it as a
    // positive count.
    EXPECT_EQ(VTime(4000000000u).year, 2096);

    // The open end of a date range converts and comes back.
    EXPECT_EQ(VTime(VTime::Max().ToTimeT()), Make(9999, 12, 31, 0, 0, 0, 0, 5));

    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 are the year and month that Make
    // takes as 2024 and 3; std::tm has no milliseconds, matching t's 0.
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_wday = 2;
    tm.tm_hour = 7;
    tm.tm_min = 8;
    tm.tm_sec = 9;
    EXPECT_EQ(VTime(tm), t);

    // Out-of-range fields are normalised the way the runtime does it.
    EXPECT_EQ(Make(2024, 3, 5, 7, 8, 69, 0).ToTimeT(), count + 60);
}

TEST_F(VTimeLocal, FractionalSecondsCarry)
{
    // Milliseconds are rounded, not cut: .9996 gives 1000, which must carry into the second, and
    // at 59.99951 on into the minute, so millisecond always ends below 1000.
    const double base = 1709611689;
    const struct {
        double seconds;
        int second;
        int millisecond;
    } cases[] = {
        {base + 0.010, 9, 10},
        {base + 0.9994, 9, 999},
        {base + 0.9996, 10, 0},  // rounds to the next whole second
        {base + 50.9994, 59, 999},
        {base + 50.99951, 0, 0},  // carries into the minute
    };
    for (const auto& c : cases) {
        const VTime t(c.seconds);
        EXPECT_EQ(t.second, c.second) << c.seconds;
        EXPECT_EQ(t.millisecond, c.millisecond) << c.seconds;
        EXPECT_LT(t.millisecond, 1000);
    }
    EXPECT_EQ(VTime(base + 50.99951).minute, 9);

    // The carry also holds at counts under 2 seconds, where the local year in UTC+3 is still 1970.
    const VTime small(1.9996);
    EXPECT_EQ(small.second, 2);
    EXPECT_EQ(small.millisecond, 0);
    EXPECT_EQ(small.year, 1970);
}

TEST_F(VTimeLocal, UnconvertibleCounts)
{
    // A negative count, a count too large to break into fields, and a negative, huge or NaN real
    // each leave the constructed record empty.
    EXPECT_TRUE(VTime(time64_t(-1)).IsEmpty());
    EXPECT_TRUE(VTime(time64_t(1) << 62).IsEmpty());
    EXPECT_TRUE(VTime(-0.5).IsEmpty());
    EXPECT_TRUE(VTime(1e300).IsEmpty());
    EXPECT_TRUE(VTime(std::nan("")).IsEmpty());

    VTime kept(time64_t(1709611689));
    const VTime before = kept;
    // Assign with a count it cannot convert leaves the record as it was; 0 converts to the epoch
    // at 03:00 local time, day of week 4.
    kept.Assign(-100);
    EXPECT_EQ(kept, before);
    kept.Assign(0);
    EXPECT_EQ(kept, Make(1970, 1, 1, 3, 0, 0, 0, 4));
}

TEST_F(VTimeLocal, CurrentTimeMatchesClock)
{
    // The clock the time is read from: std::time reads a coarser one that
    // can lag a few milliseconds behind it at the turn of a second.
    const auto seconds = [] {
        std::timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return t.tv_sec;
    };
    const std::time_t before = seconds();
    const VTime now;
    const std::time_t after = seconds();
    const time64_t seen = now.ToTimeT();
    EXPECT_GE(seen, before);
    EXPECT_LE(seen, after);
    EXPECT_LT(now.millisecond, 1000);
    EXPECT_FALSE(now.IsEmpty());
}

}  // namespace

}  // namespace vtime_test
