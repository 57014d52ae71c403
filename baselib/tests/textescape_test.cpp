/*
 * Checks the wide-string escapers for JSON strings and XML text, and the predicate that tells
 * which characters XML can carry. The second test compares both against one table. A character
 * counts as carried when escaping leaves it unchanged, or when it is tab, line feed or carriage
 * return.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/textescape.h"

namespace textescape_test {

namespace {

TEST(TextEscape, JsonAndXmlCharacters)
{
    EXPECT_EQ(EscapeJsonString(L"a\"b\\c/d\n\r\t\b\f\x01\x1f\x20я"), L"a\\\"b\\\\c/d\\n\\r\\t\\b\\f\\u0001\\u001f я");
    EXPECT_EQ(EscapeXmlText(L"a&b<c>d\"e'fя"), L"a&amp;b&lt;c&gt;d&quot;e&apos;fя");
    // Empty input gives empty output in both escapers.
    EXPECT_EQ(EscapeJsonString(L""), L"");
    EXPECT_EQ(EscapeXmlText(L""), L"");
}

// What XML 1.0 can carry, at the edges of each range: a character it
// cannot carry becomes U+FFFD; tab, line feed and carriage return become
// character references.
TEST(TextEscape, XmlCharactersAtTheEdgesOfTheRanges)
{
    const struct {
        unsigned long code;
        const wchar_t* escaped;
    } cases[] = {
        {0x0, L"\uFFFD"},         {0x1, L"\uFFFD"},           {0x8, L"\uFFFD"},
        {0x9, L"&#9;"},           {0xA, L"&#10;"},            {0xB, L"\uFFFD"},
        {0xC, L"\uFFFD"},         {0xD, L"&#13;"},            {0x1F, L"\uFFFD"},
        {0x20, L" "},             {0x7F, L"\x7F"},            {0xD7FF, L"\uD7FF"},
        {0xD800, L"\uFFFD"},      {0xDBFF, L"\uFFFD"},        {0xDC00, L"\uFFFD"},
        {0xDFFF, L"\uFFFD"},      {0xE000, L"\uE000"},        {0xFFFD, L"\uFFFD"},
        {0xFFFE, L"\uFFFD"},      {0xFFFF, L"\uFFFD"},        {0x10000, L"\U00010000"},
        {0x10FFFF, L"\U0010FFFF"}, {0x110000, L"\uFFFD"},     {0x7FFFFFFF, L"\uFFFD"},
        {0xFFFFFFFF, L"\uFFFD"},
    };
    for (const auto& c : cases) {
        const std::wstring one(1, static_cast<wchar_t>(c.code));
        EXPECT_EQ(EscapeXmlText(one), c.escaped) << std::hex << c.code;
        // U+FFFD is itself carried, since it escapes to itself. This is why equality with the
        // input decides, not a comparison with U+FFFD.
        const bool carried = c.escaped == one || c.code == 0x9 || c.code == 0xA || c.code == 0xD;
        EXPECT_EQ(IsXmlChar(static_cast<wchar_t>(c.code)), carried) << std::hex << c.code;
    }
    // Replacement and references happen in place inside a longer string, and the characters around
    // them stay untouched.
    EXPECT_EQ(EscapeXmlText(L"a\x01" L"b\tc.vzt"), L"a\uFFFDb&#9;c.vzt");
}

}  // namespace

}  // namespace textescape_test
