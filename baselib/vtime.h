#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// A count of seconds since 1970-01-01 00:00:00 UTC, 64 bits wide.
using time64_t = std::int64_t;

// The program's calendar time: a local date and time to the millisecond.
// Eight unsigned 16-bit fields in this order; data-file blocks store the
// record byte for byte, so neither the order nor the widths may change.
// The all-zero record stands for a time that is not set.
struct VTime {
    std::uint16_t year;         // full year, such as 2024
    std::uint16_t month;        // 1 to 12
    std::uint16_t dayOfWeek;    // 0 = Sunday to 6
    std::uint16_t day;          // 1 to 31
    std::uint16_t hour;         // 0 to 23
    std::uint16_t minute;       // 0 to 59
    std::uint16_t second;       // 0 to 59
    std::uint16_t millisecond;  // 0 to 999

    // The current local time with milliseconds.
    VTime();
    // The local time of a count of seconds since 1970, millisecond 0; all
    // zero when the count cannot be converted (negative, or beyond year 9999).
    explicit VTime(const time64_t& seconds);
    explicit VTime(unsigned seconds);
    // The local time of a count of seconds with a fraction. A fraction that
    // rounds to a whole second carries into the seconds, so the millisecond
    // stays below 1000.
    explicit VTime(double seconds);
    // The fields of a broken-down time (year + 1900, month + 1), millisecond 0.
    explicit VTime(const std::tm& t);

    // Sets the fields from a count as the constructor does; leaves the
    // record unchanged when the count cannot be converted.
    void Assign(const time64_t& seconds);
    void Clear();

    // 9999-12-31 00:00:00.000 and 1970-01-01 00:00:00.000 (day of week 0):
    // the open ends of a date range.
    static VTime Max();
    // The all-zero record: a time that is not set.
    static VTime Zero();
    static VTime Min();

    // Seconds since 1970 of the record read as local standard time; -1 when
    // the time cannot be represented. Out-of-range fields are normalised.
    time64_t ToTimeT() const;
    // ToTimeT() plus the milliseconds as a fraction.
    double ToSeconds() const;
    // True for the all-zero record and for 1900-01-00 00:00:00.000.
    bool IsEmpty() const;
    // True when the two differ in year, month, day, hour or minute.
    bool DiffersToMinute(const VTime& other) const;

    bool operator==(const VTime& other) const = default;
};

static_assert(sizeof(VTime) == 16, "VTime is stored as eight 16-bit fields");

// Seconds from a to b within a week: b - a, plus 604800 when b is before a.
double WeekTimeDiff(double a, double b);

// Text forms. The modes of the time forms: 1 up to the minute, 3 with
// milliseconds, anything else up to the second.
std::string FormatDateIso(const VTime& t);       // 2024-03-05
std::wstring FormatDateIsoW(const VTime& t);     // 2024-03-05
std::wstring FormatDateRuW(const VTime& t);      // 05.03.2024
std::string FormatMonthYear(const VTime& t);     // 03-2024
std::wstring FormatTimeOfDayW(const VTime& t);   // 07:08:09
std::string FormatTimeIso(const VTime& t, int mode);    // 2024-03-05 07:08:09.010
std::wstring FormatTimeIsoW(const VTime& t, int mode);
std::string FormatTimeRu(const VTime& t, int mode);     // 05.03.2024 07:08:09:010
std::wstring FormatTimeRuW(const VTime& t, int mode);

// A duration in seconds as "N сек", "M мин S сек" (from 100 s) or
// "H ч M мин S сек" (from 6000 s).
std::wstring FormatDuration(std::int64_t seconds);
