/*
 * Checks that CompareUtf16 returns -1, 0 or 1 by comparing UTF-16 code units rather than code
 * points. It also checks that VUtf16Less sorts a list in that same order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/utf16order.h"

namespace utf16order_test {

TEST(CompareUtf16, OrdersByCodeUnits)
{
    // U+1F600 is encoded as the surrogate pair D83D DE00. Its first unit is below 0xE000, so it
    // sorts before U+E000 even though its code point is larger.
    const std::wstring astral(1, wchar_t(0x1F600));
    const struct {
        std::wstring a, b;
        int expected;
    } cases[] = {
        {L"A", L"A", 0},
        {L"", L"", 0},
        {L"", L"a", -1},
        {L"VPS", L"VPS_EKASUI", -1},  // a prefix first
        {L"B", L"a", -1},             // upper case first
        {L"z", L"а", -1},             // Latin before Cyrillic
        {L"Я", L"а", -1},
        {astral, std::wstring(1, wchar_t(0xE000)), -1},  // by its surrogates
        {std::wstring(1, wchar_t(0xD7FF)), astral, -1},
        {astral + L"a", astral, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareUtf16(c.a, c.b), c.expected) << WStringToUtf8(c.a) << " " << WStringToUtf8(c.b);
        // Swapping the arguments must negate the result.
        EXPECT_EQ(CompareUtf16(c.b, c.a), -c.expected);
        // The same order as the UTF-16 forms themselves.
        const std::u16string x = WStringToUtf16(c.a), y = WStringToUtf16(c.b);
        EXPECT_EQ(CompareUtf16(c.a, c.b), x < y ? -1 : (y < x ? 1 : 0));
    }
}

TEST(CompareUtf16, SortsGroupNamesAsTheTreesShowThem)
{
    std::vector<std::wstring> names{L"b", L"а", L"B", L"A"};
    std::sort(names.begin(), names.end(), VUtf16Less());
    // By code units, 'A' (0x41) comes before 'B' (0x42), then 'b' (0x62), then Cyrillic 'а'
    // (0x430).
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B", L"b", L"а"}));
}

}  // namespace utf16order_test
