#pragma once

// The line builder of the program's semicolon-separated text dumps: every
// field is written and followed by the separator, the last field included.
//
// Numbers follow the regional settings of the machine (the locale the
// environment names), because the dumps are read by people in a spreadsheet
// of the same machine. A machine whose environment names a locale it does not
// have writes in the classic locale instead: a dump is a diagnosis aid and
// must never stop the receiver that writes it.
//
// A line is built for every frame the receiver takes, so nothing here makes
// a locale or a stream per line: the user's locale is made once per thread
// (again only when the environment names another), and the numbers are
// written as a wide stream in that locale writes them (its decimal point,
// its thousands separator and grouping) without one.

#include <cstdint>
#include <locale>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class VCsvLineWriter {
public:
    // With a non-empty separator the numbers take the user's locale; with an
    // empty one the process's global locale.
    explicit VCsvLineWriter(std::wstring separator = L"; ");
    // It may point at its own locale.
    VCsvLineWriter(const VCsvLineWriter&) = delete;
    VCsvLineWriter& operator=(const VCsvLineWriter&) = delete;

    // The text, then the separator.
    void WriteText(std::wstring_view text);
    // The number in fixed notation with 6 decimals, then the separator.
    void WriteFixed(double value);
    // An integer in base 10, then the separator.
    template <class Int>
    void WriteDecimal(Int value)
    {
        static_assert(std::is_integral_v<Int> && sizeof(Int) > 1, "a number, not a character");
        if constexpr (std::is_signed_v<Int>)
            WriteInteger(static_cast<int64_t>(value) < 0, Magnitude(static_cast<int64_t>(value)), 10);
        else
            WriteInteger(false, static_cast<uint64_t>(value), 10);
    }
    // "0x", the integer in lowercase hexadecimal without leading zeros, then
    // the separator; a negative number as the stream writes it, its bits of
    // its own width.
    template <class Int>
    void WriteHex(Int value)
    {
        static_assert(std::is_integral_v<Int> && sizeof(Int) > 1, "a number, not a character");
        text_ += L"0x";
        WriteInteger(false, static_cast<std::make_unsigned_t<Int>>(value), 16);
    }
    // Ends the line with a line feed.
    void EndLine() { text_ += L'\n'; }

    const std::wstring& GetText() const { return text_; }
    // The line, moved out; the writer is empty after it.
    std::wstring TakeText() { return std::move(text_); }
    // The locale the numbers are written in.
    const std::locale& GetLocale() const { return *locale_; }

    // How a locale writes numbers, read once from its facet.
    struct NumberForm {
        wchar_t decimalPoint = L'.';
        wchar_t thousandsSeparator = L',';
        std::string grouping;  // empty: no grouping
    };

private:
    static uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }
    void WriteInteger(bool negative, uint64_t magnitude, int base);
    // The digits, grouped by the locale's rule, put at out; the end.
    wchar_t* PutGrouped(wchar_t* out, std::string_view digits) const;

    std::wstring text_;
    std::wstring separator_;
    const std::locale* locale_;
    const NumberForm* form_;
    // The global locale of a writer without separator, and its form.
    std::locale ownLocale_;
    NumberForm ownForm_;
};
