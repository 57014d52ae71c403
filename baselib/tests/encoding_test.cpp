/*
 * Table tests for text conversion between wide strings, UTF-8, UTF-16, a single-byte code page and
 * the process code page, plus the location and message formatting of the exception types. B and W
 * build byte and code-unit strings from integer lists, so each table spells exact values,
 * including input that is out of range or malformed and the replacement output expected for it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "baselib/encoding.h"
#include "baselib/exception.h"

namespace encoding_test {

namespace {

// Each int is cast to char, so values from 0x80 to 0xFF become the same raw bytes whether char is
// signed or not.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// Values are cast to wchar_t unchecked, so lone surrogates and values past 0x10FFFF can be used as
// input.
std::wstring W(std::initializer_list<unsigned> units)
{
    std::wstring s;
    for (unsigned u : units)
        s.push_back(static_cast<wchar_t>(u));
    return s;
}

struct ToUtf8Case {
    std::wstring in;
    std::string out;
};

TEST(Utf8Encoding, WideToUtf8Table)
{
    // Per the table, a lone surrogate and a value past 0x10FFFF each become the same three bytes.
    // In the {0xD800, 0x41} case the 0x41 does not appear in the output.
    const ToUtf8Case cases[] = {
        {W({}), B({})},
        {W({0x41}), B({0x41})},
        {W({0x430}), B({0xD0, 0xB0})},
        {W({0x20AC}), B({0xE2, 0x82, 0xAC})},
        {W({0x1F600}), B({0xF0, 0x9F, 0x98, 0x80})},
        {W({0xD83D, 0xDE00}), B({0xF0, 0x9F, 0x98, 0x80})},  // a pair carried over from UTF-16
        {W({0xDC00}), B({0xEF, 0xBF, 0xBD})},
        {W({0xD800}), B({0xEF, 0xBF, 0xBD})},
        {W({0xD800, 0x41}), B({0xEF, 0xBF, 0xBD})},
        {W({0x110000}), B({0xEF, 0xBF, 0xBD})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WStringToUtf8(c.in), c.out);
        // The counting and in-place forms agree with the string form.
        EXPECT_EQ(Utf8Length(c.in), c.out.size());
        // out is one byte longer and filled with '#', so a write past the counted length would
        // change the guard byte and fail the comparison.
        std::string out(c.out.size() + 1, '#');
        EXPECT_EQ(EncodeUtf8(c.in, out.data()), out.data() + c.out.size());
        EXPECT_EQ(out, c.out + "#");
    }
}

TEST(Utf8Encoding, Utf8ToWideTable)
{
    // The same cases are reused with out as the input. Per the table, rejected three- and
    // four-byte sequences give one 0xFFFD per byte, the cut-short {0xE2, 0x82} gives a single one,
    // and a following 0x41 survives.
    const ToUtf8Case cases[] = {
        {W({}), B({})},
        {W({0x1F600}), B({0xF0, 0x9F, 0x98, 0x80})},
        {W({0xFFFD}), B({0xC3, 0x41})},
        {W({0xFFFD, 0xFFFD, 0xFFFD}), B({0xE0, 0x80, 0x80})},
        {W({0xFFFD, 0xFFFD, 0xFFFD}), B({0xED, 0xA0, 0x80})},
        {W({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}), B({0xF4, 0x90, 0x80, 0x80})},
        {W({0xFFFD}), B({0xC0})},
        {W({0xFFFD}), B({0xC1})},
        {W({0xFFFD}), B({0xE2, 0x82})},
        {W({0x430}), B({0xD0, 0xB0})},
        {W({0xFFFD, 0x41}), B({0xF5, 0x41})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToWString(c.out), c.in) << testing::PrintToString(c.out);
}

TEST(Utf8Encoding, DetectionAndCp1251)
{
    // These six bytes fail the UTF-8 structure check, so TextToWString falls back to CP1251.
    const std::string privet = B({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2});
    EXPECT_FALSE(IsUtf8Text(privet));
    EXPECT_EQ(TextToWString(privet), W({0x41F, 0x440, 0x438, 0x432, 0x435, 0x442}));
    EXPECT_TRUE(IsUtf8Text(B({0xD0, 0xB0})));
    EXPECT_EQ(TextToWString(B({0xD0, 0xB0})), W({0x430}));
    EXPECT_TRUE(IsUtf8Text(""));
    // {0xC0, 0x80} passes this check even though Utf8ToWString replaces 0xC0 in the table above.
    EXPECT_TRUE(IsUtf8Text(B({0xC0, 0x80})));  // structural test only
    // The leading three bytes make the text decode as UTF-8: they are kept as 0xFEFF, and 0xFF
    // becomes 0xFFFD instead of being read through CP1251.
    const std::wstring bomBroken = TextToWString(B({0xEF, 0xBB, 0xBF, 0xFF}));
    EXPECT_EQ(bomBroken, W({0xFEFF, 0xFFFD}));
    EXPECT_EQ(WStringToCp1251(W({0x41F, 0x440, 0x438, 0x432, 0x435, 0x442})), privet);
    EXPECT_EQ(WStringToCp1251(W({0x1F600})), "?");
    // Decoding stops at the zero byte, so three bytes give only "a".
    EXPECT_EQ(Cp1251ToWString(B({0x61, 0x00, 0x62})), L"a");
    // 0x98 has no character in CP1251: the strict form fails, the lenient
    // one keeps the rest.
    EXPECT_THROW(TextToWString(B({0xCF, 0x98, 0xF0})), std::exception);
    EXPECT_EQ(TextToWStringLenient(B({0xCF, 0x98, 0xF0})), W({0x41F, 0xFFFD, 0x440}));
    EXPECT_EQ(TextToWStringLenient(privet), TextToWString(privet));
}

TEST(Utf8Encoding, ByteOrderMark)
{
    std::string s = B({0xEF, 0xBB, 0xBF});
    // StripUtf8Bom returns a string made only of these three bytes unchanged, while RemoveUtf8Bom
    // empties it in place; with a byte after them StripUtf8Bom removes them, as the "A" case
    // shows.
    EXPECT_EQ(StripUtf8Bom(s), s);
    RemoveUtf8Bom(s);
    EXPECT_EQ(s, "");
    std::string two = B({0xEF, 0xBB});
    // Two of the three bytes are not enough, so nothing is removed.
    RemoveUtf8Bom(two);
    EXPECT_EQ(two, B({0xEF, 0xBB}));
    EXPECT_EQ(StripUtf8Bom(B({0xEF, 0xBB, 0xBF, 0x41})), "A");
    std::ostringstream os;
    WriteUtf8Bom(os);
    EXPECT_EQ(os.str(), B({0xEF, 0xBB, 0xBF}));
}

TEST(CodePage, ProcessCodePageIsUtf8)
{
    // Conversion through the process code page stops at the zero byte and turns the unconvertible
    // 0xFF into '?'.
    EXPECT_EQ(StringToWString(B({0x61, 0x62, 0x00, 0x63, 0x64})), L"ab");
    EXPECT_EQ(WStringToString(L"\u0430b"), B({0xD0, 0xB0, 0x62}));
    EXPECT_EQ(StringToWString(B({0x61, 0xFF, 0x62})), L"a?b");
    EXPECT_EQ(CWStringToString(L"x"), "x");
    EXPECT_EQ(CStringToWString("x"), L"x");
}

TEST(Utf16, RoundTrip)
{
    // A code point above 0xFFFF becomes a surrogate pair and comes back whole; a lone low
    // surrogate becomes 0xFFFD.
    EXPECT_EQ(WStringToUtf16(W({0x1F600, 0x41})), std::u16string({0xD83D, 0xDE00, 0x41}));
    EXPECT_EQ(Utf16ToWString(std::u16string({0xD83D, 0xDE00, 0x41})), W({0x1F600, 0x41}));
    EXPECT_EQ(Utf16ToWString(std::u16string({0xDC00})), W({0xFFFD}));
}

TEST(Exceptions, LocationAndFormats)
{
    struct Case {
        std::wstring path;
        std::wstring location;
    };
    // GetLocation keeps the text after the last '\\' or '/' and appends ":" and the line number,
    // so a path that ends in a separator gives ":42".
    const Case cases[] = {
        {L"D:\\src\\calc\\mod.cpp", L"mod.cpp:42"},
        {L"src/calc//mod.cpp", L"mod.cpp:42"},
        {L"mod.cpp", L"mod.cpp:42"},
        {L"D:\\src\\", L":42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VSimpleException(L"m", L"d", c.path, 42).GetLocation(), c.location);

    VSimpleException noLoc(L"Ошибка", L"деталь");
    EXPECT_EQ(noLoc.GetLocation(), L"");
    // Without a path, FormatFull joins the description, the details and an empty location with
    // single blanks, which leaves a trailing blank.
    EXPECT_EQ(noLoc.FormatFull(), L"Ошибка деталь ");
    EXPECT_EQ(VSimpleException(L"a", L"").Format(), L"a ");

    try {
        // V_THROW records this source file and line, so the location starts with
        // "encoding_test.cpp:", and what() is the UTF-8 form of FormatFull.
        V_THROW(L"desc", L"det");
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"desc");
        EXPECT_EQ(e.GetDetails(), L"det");
        EXPECT_EQ(e.GetLocation().substr(0, 18), L"encoding_test.cpp:");
        EXPECT_STREQ(e.what(), WStringToUtf8(e.FormatFull()).c_str());
    }
    EXPECT_EQ(GetFileNameFromPath(std::string("a/b\\c.cpp")), "c.cpp");
    // The Make* helpers append the file name, without its folders, and ":line" after their
    // message.
    EXPECT_STREQ(MakeRuntimeError("iconv error", "x/y.cpp", 7).what(), "iconv error y.cpp:7");
    EXPECT_STREQ(MakeOutOfBoundsError("y.cpp", 3).what(), "Out of bounds y.cpp:3");
    EXPECT_STREQ(MakeExceptionRaisedError("y.cpp", 3).what(), "Exception raised at y.cpp:3");
}

}  // namespace

}  // namespace encoding_test
