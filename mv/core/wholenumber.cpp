/*
 * Parses an optional sign and decimal digits into a 32-bit value, leaving value untouched on any
 * refusal.
 */
#include "mv/core/wholenumber.h"

#include <limits>

bool ParseWholeNumber(const std::wstring& text, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    if (i == text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        v = v * 10 + (text[i] - L'0');
        // The bound is one above the maximum so "-2147483648" gets through the loop; "2147483648"
        // is then refused once the sign is applied.
        if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(v);
    return true;
}
