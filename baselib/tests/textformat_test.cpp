#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "baselib/textformat.h"

namespace textformat_test {

// The forms the program's texts use, each with the text a wide stream
// formatter gave them before this one took over (the log lines, record
// comments and file names compared by other tests depend on every byte).
TEST(TextFormat, FormsTable)
{
    const std::wstring name = L"Путь";
    struct Case {
        std::wstring got;
        const wchar_t* expected;
    };
    const Case cases[] = {
        // Integers in every form: decimal whatever the conversion says.
        {FormatText(L"%d сек", {42}), L"42 сек"},
        {FormatText(L"%d", {std::int64_t{-7}}), L"-7"},
        {FormatText(L"%i;%s", {5u, 6}), L"5;6"},
        {FormatText(L"%1%", {std::uint64_t{18446744073709551615ull}}), L"18446744073709551615"},
        {FormatText(L"%d", {std::numeric_limits<long long>::min()}), L"-9223372036854775808"},
        {FormatText(L"%0.0f", {12}), L"12"},
        {FormatText(L"%1$.2f", {3}), L"3"},
        {FormatText(L"%d", {std::uint16_t{2024}}), L"2024"},
        {FormatText(L"%d", {true}), L"1"},
        {FormatText(L"0x%x с координатой %0.0f м", {0xdeadbeefu, 12.5}), L"0xdeadbeef с координатой 12 м"},
        {FormatText(L"%x", {std::uint32_t{0}}), L"0"},
        {FormatText(L"%x", {255}), L"ff"},
        {FormatText(L"%x", {1.5}), L"1.5"},
        // Zero-padded widths: padding after the sign, none when the value is wider.
        {FormatText(L"%04d%02d%02d", {2024, 3, 5}), L"20240305"},
        {FormatText(L"%02i.%02i.%04i", {1, 12, 987}), L"01.12.0987"},
        {FormatText(L"%04d", {-5}), L"-005"},
        {FormatText(L"%02d", {12345}), L"12345"},
        {FormatText(L"[%5d|%-5d]", {42, 42}), L"[   42|42   ]"},
        {FormatText(L"[%5s]", {L"ab"}), L"[   ab]"},
        // Fixed reals: rounding of halves as the binary value lies.
        {FormatText(L"%0.0f", {2.5}), L"2"},
        {FormatText(L"%0.0f", {3.5}), L"4"},
        {FormatText(L"%0.0f", {-0.4}), L"-0"},
        {FormatText(L"%0.0f", {1e20}), L"100000000000000000000"},
        {FormatText(L"%.2f", {1.005}), L"1.00"},
        {FormatText(L"%1$.2f", {-12.345}), L"-12.35"},
        {FormatText(L"%0.1f", {0.05}), L"0.1"},
        {FormatText(L"%0.3f", {0.0004}), L"0.000"},
        {FormatText(L"%.10f", {1.0 / 3}), L"0.3333333333"},
        {FormatText(L"%f", {1.5}), L"1.500000"},
        {FormatText(L"%07.2f", {-1.5}), L"-001.50"},
        // Reals in the plain form: six significant digits, exponent form
        // for large and small values, no trailing zeros.
        {FormatText(L"%1%", {123.456789}), L"123.457"},
        {FormatText(L"%1%", {100.0}), L"100"},
        {FormatText(L"%1%", {1234567.0}), L"1.23457e+06"},
        {FormatText(L"%1%", {0.0001}), L"0.0001"},
        {FormatText(L"%1%", {0.00001}), L"1e-05"},
        {FormatText(L"%d", {12.5}), L"12.5"},
        {FormatText(L"%s", {-0.0}), L"-0"},
        {FormatText(L"%1%", {1.5f}), L"1.5"},
        {FormatText(L"%1%", {std::numeric_limits<double>::infinity()}), L"inf"},
        {FormatText(L"%1%", {-std::numeric_limits<double>::infinity()}), L"-inf"},
        {FormatText(L"%1%", {std::nan("")}), L"nan"},
        // Texts: wide, from a literal, a string or a view; .P keeps a prefix.
        {FormatText(L"%s-%s", {name, L"б"}), L"Путь-б"},
        {FormatText(L"%1% (%2%)", {L"авто", std::wstring_view(L"сзади")}), L"авто (сзади)"},
        {FormatText(L"%.2s", {name}), L"Пу"},
        {FormatText(L"%1%", {std::wstring()}), L""},
        // Numbered arguments in any order, one used twice; a percent sign.
        {FormatText(L"%2%:%1%:%2%", {1, L"x"}), L"x:1:x"},
        {FormatText(L"%1% %%", {50}), L"50 %"},
        {FormatText(L"100%%", {}), L"100%"},
        {FormatText(L"без аргументов", {}), L"без аргументов"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// A format that does not match its arguments is refused, never printed
// half-way or read past its end.
TEST(TextFormat, MismatchesRefused)
{
    const wchar_t* const bad[] = {
        L"%d %d", L"%3%", L"%0%", L"%1$d %2$d", L"%", L"%5", L"%.2", L"%e", L"100%",
    };
    for (const wchar_t* format : bad)
        EXPECT_THROW(FormatText(format, {1}), std::invalid_argument) << format;
    EXPECT_THROW(FormatText(L"%d", {1, 2}), std::invalid_argument);
    EXPECT_THROW(FormatText(L"%2%", {1, 2}), std::invalid_argument);
    EXPECT_THROW(FormatText(L"нет", {1}), std::invalid_argument);
}

}  // namespace textformat_test
