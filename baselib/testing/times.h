/*
 * Builds a VTime for tests by clearing it and then setting each field from an int. dayOfWeek is
 * taken as given and is not worked out from the date.
 */
#pragma once

#include <cstdint>

#include "baselib/vtime.h"

namespace testing_support {

// A time with every field as given; the fields left out are 0.
inline VTime MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0, int dayOfWeek = 0)
{
    VTime t;
    t.Clear();
    // Each int is cast to uint16_t, so a value outside 0..65535 wraps; for example, -1 becomes
    // 65535.
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.dayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    t.millisecond = static_cast<std::uint16_t>(millisecond);
    return t;
}

}  // namespace testing_support
