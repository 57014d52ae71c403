/*
 * Converts between counts of seconds and VTime records of local calendar time, and prints records
 * in fixed text forms. Counts pass through FillLocal, which refuses negative counts, counts past
 * kLastCount and local years outside 1 to 9999, and writes no field unless every check passes.
 * Each constructor starts from Clear, so a refused count or a failed clock leaves the all-zero
 * record that IsEmpty and Zero treat as not set. ToTimeT goes the other way through mktime. Every
 * text form goes through Wide or Narrow, which hand each field to FormatText as an int.
 */
#include "baselib/vtime.h"

#include <cmath>

#include "baselib/encoding.h"
#include "baselib/textformat.h"

namespace {

// The last second of 9999-12-31 in any time zone lies before this count;
// later counts have no four-digit year and are refused.
constexpr time64_t kLastCount = 253402300799LL + 14 * 3600;

bool FillLocal(time64_t seconds, VTime& out)
{
    // Refusing these before the cast keeps std::time_t and localtime_r from ever seeing a count
    // outside the range the year check below can cover.
    if (seconds < 0 || seconds > kLastCount)
        return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // localtime_r fills the caller's tm, so threads converting at the same time share no buffer.
    if (!localtime_r(&t, &tm))
        return false;
    // The count limit alone does not fix the year, because the local offset still shifts it; this
    // check keeps the year within four digits and within the 16-bit field.
    if (tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999)
        return false;
    out.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    out.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    out.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    out.day = static_cast<std::uint16_t>(tm.tm_mday);
    out.hour = static_cast<std::uint16_t>(tm.tm_hour);
    out.minute = static_cast<std::uint16_t>(tm.tm_min);
    out.second = static_cast<std::uint16_t>(tm.tm_sec);
    // Counts are whole seconds here; callers that have a fraction set the millisecond after a
    // successful fill.
    out.millisecond = 0;
    return true;
}

// The time fields are small numbers, each printed as an int.
template <class... Fields>
std::wstring Wide(const wchar_t* shape, Fields... fields)
{
    return FormatText(shape, {static_cast<int>(fields)...});
}

// The same forms in narrow text: digits and ASCII separators only.
template <class... Fields>
std::string Narrow(const wchar_t* shape, Fields... fields)
{
    const std::wstring wide = Wide(shape, fields...);
    return std::string(wide.begin(), wide.end());
}

}  // namespace

VTime::VTime()
{
    Clear();
    // Clearing first means that an early return, from the clock or from FillLocal, leaves the
    // all-zero record.
    std::timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return;
    VTime local = *this;
    if (!FillLocal(static_cast<time64_t>(now.tv_sec), local))
        return;
    *this = local;
    // Nanoseconds below one second divide to 0 to 999, for example 999 999 999 ns gives 999.
    millisecond = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
}

VTime::VTime(const time64_t& seconds)
{
    Clear();
    Assign(seconds);
}

VTime::VTime(unsigned seconds) : VTime(static_cast<time64_t>(seconds)) {}

VTime::VTime(double seconds)
{
    Clear();
    // NaN, infinities and negatives stay all zero; the + 1 admits fractions within the last
    // accepted second.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > static_cast<double>(kLastCount) + 1)
        return;
    // For example, 5.25 gives a whole of 5 and lround(250.0) = 250 ms.
    const double whole = std::floor(seconds);
    time64_t count = static_cast<time64_t>(whole);
    long ms = std::lround((seconds - whole) * 1000.0);
    if (ms >= 1000) {
        // 1.9996 is 2.000 at millisecond resolution, not 1 s and 1000 ms.
        ++count;
        ms -= 1000;
    }
    VTime local = *this;
    if (!FillLocal(count, local))
        return;
    *this = local;
    millisecond = static_cast<std::uint16_t>(ms);
}

// The fields are copied without any range check; tm_yday and tm_isdst are not read.
VTime::VTime(const std::tm& t)
{
    year = static_cast<std::uint16_t>(t.tm_year + 1900);
    month = static_cast<std::uint16_t>(t.tm_mon + 1);
    dayOfWeek = static_cast<std::uint16_t>(t.tm_wday);
    day = static_cast<std::uint16_t>(t.tm_mday);
    hour = static_cast<std::uint16_t>(t.tm_hour);
    minute = static_cast<std::uint16_t>(t.tm_min);
    second = static_cast<std::uint16_t>(t.tm_sec);
    millisecond = 0;
}

void VTime::Assign(const time64_t& seconds)
{
    // A copy of the current record is filled, so a refused count leaves every field, day of week
    // included, as it was.
    VTime local = *this;
    if (FillLocal(seconds, local))
        *this = local;
}

void VTime::Clear()
{
    year = month = dayOfWeek = day = hour = minute = second = millisecond = 0;
}

VTime VTime::Zero()
{
    // Built once: the default constructor reads the clock, and Clear then zeroes the result.
    static const VTime zero = [] {
        VTime t;
        t.Clear();
        return t;
    }();
    return zero;
}

VTime VTime::Max()
{
    // Clear overwrites the clock reading, so the time of day and the day of week are 0 and not the
    // real weekday.
    VTime t;
    t.Clear();
    t.year = 9999;
    t.month = 12;
    t.day = 31;
    return t;
}

VTime VTime::Min()
{
    VTime t;
    t.Clear();
    t.year = 1970;
    t.month = 1;
    t.day = 1;
    return t;
}

time64_t VTime::ToTimeT() const
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_wday = dayOfWeek;
    tm.tm_yday = 0;
    // tm_isdst 0 makes mktime read the fields as standard time; mktime ignores tm_wday and tm_yday
    // on input and overwrites them.
    tm.tm_isdst = 0;
    return static_cast<time64_t>(std::mktime(&tm));
}

// For example, millisecond 250 adds 0.25 s to the count.
double VTime::ToSeconds() const { return static_cast<double>(ToTimeT()) + millisecond / 1000.0; }

bool VTime::IsEmpty() const
{
    const bool restZero = dayOfWeek == 0 && day == 0 && hour == 0 && minute == 0 && second == 0 && millisecond == 0;
    // The second pair matches, for example, a record built from a zero-initialised std::tm: year 0
    // + 1900, month 0 + 1, day 0.
    return restZero && ((year == 0 && month == 0) || (year == 1900 && month == 1));
}

bool VTime::DiffersToMinute(const VTime& o) const
{
    return year != o.year || month != o.month || day != o.day || hour != o.hour || minute != o.minute;
}

// For example, a = 604000 and b = 400 give 400 - 604000 + 604800 = 1200 s.
double WeekTimeDiff(double a, double b) { return a <= b ? b - a : b - a + 604800.0; }

std::string FormatDateIso(const VTime& t) { return Narrow(L"%04i-%02i-%02i", t.year, t.month, t.day); }

std::wstring FormatDateIsoW(const VTime& t) { return Wide(L"%04i-%02i-%02i", t.year, t.month, t.day); }

std::wstring FormatDateRuW(const VTime& t)
{
    return StringToWString(Narrow(L"%02i.%02i.%04i", t.day, t.month, t.year));
}

std::string FormatMonthYear(const VTime& t) { return Narrow(L"%02i-%04i", t.month, t.year); }

std::wstring FormatTimeOfDayW(const VTime& t) { return Wide(L"%02i:%02i:%02i", t.hour, t.minute, t.second); }

std::string FormatTimeIso(const VTime& t, int mode)
{
    if (mode == 1)
        return Narrow(L"%04i-%02i-%02i %02i:%02i", t.year, t.month, t.day, t.hour, t.minute);
    if (mode == 3)
        return Narrow(L"%04i-%02i-%02i %02i:%02i:%02i.%03i", t.year, t.month, t.day, t.hour, t.minute, t.second,
                      t.millisecond);
    return Narrow(L"%04i-%02i-%02i %02i:%02i:%02i", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::wstring FormatTimeIsoW(const VTime& t, int mode)
{
    if (mode == 1)
        return Wide(L"%04i-%02i-%02i %02i:%02i", t.year, t.month, t.day, t.hour, t.minute);
    if (mode == 3)
        return Wide(L"%04i-%02i-%02i %02i:%02i:%02i.%03i", t.year, t.month, t.day, t.hour, t.minute, t.second,
                    t.millisecond);
    return Wide(L"%04i-%02i-%02i %02i:%02i:%02i", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string FormatTimeRu(const VTime& t, int mode)
{
    if (mode == 1)
        return Narrow(L"%02i.%02i.%04i %02i:%02i", t.day, t.month, t.year, t.hour, t.minute);
    if (mode == 3)
        return Narrow(L"%02i.%02i.%04i %02i:%02i:%02i:%03i", t.day, t.month, t.year, t.hour, t.minute, t.second,
                      t.millisecond);
    return Narrow(L"%02i.%02i.%04i %02i:%02i:%02i", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

std::wstring FormatTimeRuW(const VTime& t, int mode) { return StringToWString(FormatTimeRu(t, mode)); }

std::wstring FormatDuration(std::int64_t s)
{
    // Traced: 59 gives "59 сек", 125 gives "2 мин 5 сек", and 7322 gives 7322 / 3600 = 2 h, then
    // 122 / 60 = 2 min and 2 s.
    if (s < 100)
        return FormatText(L"%d сек", {s});
    if (s < 6000)
        return FormatText(L"%d мин %d сек", {s / 60, s % 60});
    return FormatText(L"%d ч %d мин %d сек", {s / 3600, (s % 3600) / 60, s % 60});
}
