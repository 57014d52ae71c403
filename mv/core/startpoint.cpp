#include "mv/core/startpoint.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "mv/core/fixednumber.h"
#include "mv/core/wholenumber.h"

bool ParseStartMetres(const std::wstring& text, float& value)
{
    // Digits and points only, after a sign: no exponent, no "nan" or "inf",
    // no blanks, no other script's digits.
    std::string narrow;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const bool sign = i == 0 && (c == L'-' || c == L'+');
        if (!sign && c != L'.' && (c < L'0' || c > L'9'))
            return false;
        narrow += static_cast<char>(c);
    }
    // from_chars reads "." whatever the process locale, and the whole text
    // must be one number; it takes no "+".
    const char* first = narrow.c_str() + (narrow.starts_with('+') ? 1 : 0);
    const char* last = narrow.c_str() + narrow.size();
    double parsed = 0.0;
    const std::from_chars_result read = std::from_chars(first, last, parsed);
    if (read.ec != std::errc() || read.ptr != last)
        return false;
    // Beyond the largest float the metres would be infinite.
    if (!(std::fabs(parsed) <= std::numeric_limits<float>::max()))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

std::wstring FormatWholeMetres(double metres)
{
    return FormatFixed(metres, 0);
}

void VStartPointEdit::SetKmText(const std::wstring& text)
{
    int32_t km = 0;
    kmValid_ = ParseWholeNumber(text, km);
    if (kmValid_)
        point_.km = km;
}

void VStartPointEdit::SetMetreText(const std::wstring& text)
{
    float m = 0.0f;
    metreValid_ = ParseStartMetres(text, m);
    if (metreValid_)
        point_.m = m;
}
