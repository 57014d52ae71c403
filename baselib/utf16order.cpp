/*
 * Orders wide texts by their UTF-16 code units rather than by their wchar_t values. A
 * Utf16UnitReader converts each text lazily, one unit at a time, and CompareUtf16 compares the two
 * unit streams lexicographically. The result differs from a plain wide comparison where a
 * character above U+FFFF, whose pair starts with a unit from 0xD800, meets one in U+E000–U+FFFF.
 */
#include "baselib/utf16order.h"

#include <cstddef>

namespace {

// The UTF-16 units of a text one by one, as WStringToUtf16 writes them.
class Utf16UnitReader {
public:
    explicit Utf16UnitReader(std::wstring_view text) : text_(text) {}

    bool Next(char16_t& unit)
    {
        // The second half of a pair is handed out before the next character is read.
        if (pending_ != 0) {
            unit = pending_;
            pending_ = 0;
            return true;
        }
        if (index_ == text_.size())
            return false;
        char32_t cp = static_cast<char32_t>(text_[index_++]);
        // A value above U+10FFFF has no UTF-16 form and becomes a single U+FFFD unit. For U+1F600,
        // cp becomes 0xF600, giving 0xD83D and then 0xDE00.
        if (cp > 0x10FFFF) {
            unit = u'\uFFFD';
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            unit = static_cast<char16_t>(0xD800 | (cp >> 10));
            pending_ = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            unit = static_cast<char16_t>(cp);
        }
        return true;
    }

private:
    std::wstring_view text_;
    std::size_t index_ = 0;
    char16_t pending_ = 0;
};

}  // namespace

int CompareUtf16(std::wstring_view a, std::wstring_view b)
{
    Utf16UnitReader left(a), right(b);
    for (;;) {
        char16_t x = 0, y = 0;
        const bool hasX = left.Next(x);
        const bool hasY = right.Next(y);
        // A text that runs out first is a prefix of the other and sorts before it; two texts that
        // run out together are equal.
        if (!hasX || !hasY)
            return hasX ? 1 : (hasY ? -1 : 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
}
