/*
 * Formats a double in fixed notation with std::to_chars, returning empty when the text overflows
 * the buffer.
 */
#include "mv/core/fixednumber.h"

#include <charconv>

std::wstring FormatFixed(double value, int decimals)
{
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (end.ec != std::errc())
        return {};
    return std::wstring(buffer, end.ptr);
}
