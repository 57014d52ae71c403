/*
 * Formats a printf-style text from a list of VFormatArg values. FormatText scans the format once
 * and copies ordinary characters. For each directive it reads an optional argument number, flags,
 * width and precision with ReadNumber, has the chosen argument append itself through AppendTo,
 * then pads the appended part to the width. A bitmask records which arguments were taken, so a
 * list of at most 64 can be checked for unused ones at the end; every mistake in the format or the
 * list goes to Fail, which throws std::invalid_argument.
 */
#include "baselib/textformat.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace {

// The message names the reason and quotes the format, with each non-ASCII character written as '?'
// because the narrow text takes it one character at a time.
[[noreturn]] void Fail(std::wstring_view format, const char* what)
{
    std::string text = "FormatText: ";
    text += what;
    text += " in \"";
    for (const wchar_t c : format)
        text += c < 0x80 ? static_cast<char>(c) : '?';
    text += '"';
    throw std::invalid_argument(text);
}

// Digits and signs are ASCII, so the narrow text of std::to_chars widens by
// value. std::to_chars prints as printf does in the "C" locale, whatever
// locale the process runs in.
void AppendAscii(std::wstring& out, const char* first, const char* last)
{
    out.append(first, last);
}

int ReadNumber(std::wstring_view format, std::size_t& i)
{
    int n = 0;
    // Stops at the first non-digit and leaves i there, so no digits gives 0 with i unmoved. The
    // check before each digit keeps n at most 10009, well inside int.
    while (i < format.size() && format[i] >= L'0' && format[i] <= L'9') {
        if (n > 1000)
            Fail(format, "a number too large");
        n = n * 10 + (format[i] - L'0');
        ++i;
    }
    return n;
}

}  // namespace

void VFormatArg::AppendTo(std::wstring& out, wchar_t conversion, int precision) const
{
    // 400 characters hold any integer in base 10 or 16 and any double in general or scientific
    // form.
    char digits[400];
    std::to_chars_result r{};
    switch (kind_) {
    case Kind::Signed:
        // A negative value in hexadecimal is its 64-bit two's complement: -1 prints as
        // ffffffffffffffff.
        if (conversion == L'x')
            r = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(signed_), 16);
        else
            r = std::to_chars(digits, digits + sizeof digits, signed_);
        break;
    case Kind::Unsigned:
        r = std::to_chars(digits, digits + sizeof digits, unsigned_, conversion == L'x' ? 16 : 10);
        break;
    case Kind::Real:
        if (conversion == L'f')
            r = std::to_chars(digits, digits + sizeof digits, real_, std::chars_format::fixed,
                              precision < 0 ? 6 : precision);
        else
            r = std::to_chars(digits, digits + sizeof digits, real_, std::chars_format::general,
                              precision < 0 ? 6 : precision);
        // Only a fixed form of a huge value with many decimals could not fit.
        if (r.ec != std::errc())
            r = std::to_chars(digits, digits + sizeof digits, real_, std::chars_format::scientific);
        break;
    case Kind::Text:
        // The conversion letter is not looked at for a text, so a text under %d still prints as it
        // is.
        out.append(precision < 0 ? text_ : text_.substr(0, static_cast<std::size_t>(precision)));
        return;
    }
    AppendAscii(out, digits, r.ptr);
}

std::wstring FormatText(std::wstring_view format, std::initializer_list<VFormatArg> args)
{
    std::wstring out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t next = 0;         // the argument of the next directive without a number
    std::size_t used = 0;         // a bit per argument that a directive took
    const std::size_t count = args.size();
    // Checked before any directive, so the shifts by index below stay under 64.
    if (count > 64)
        Fail(format, "more than 64 arguments");
    std::size_t i = 0;
    while (i < format.size()) {
        const wchar_t c = format[i++];
        if (c != L'%') {
            out += c;
            continue;
        }
        if (i < format.size() && format[i] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        // %N% or %N$...: a numbered argument.
        std::size_t index = next;
        bool numbered = false;
        const std::size_t start = i;
        int n = ReadNumber(format, i);
        // Digits make an argument number only when '%' or '$' follows them; otherwise i goes back
        // and the digits are read again as flags and width, so in "%3d" the 3 is a width and in
        // "%3$d" it picks argument 3.
        if (i > start && i < format.size() && (format[i] == L'%' || format[i] == L'$')) {
            if (n < 1)
                Fail(format, "argument number 0");
            index = static_cast<std::size_t>(n - 1);
            numbered = true;
            if (format[i++] == L'%') {
                if (index >= count)
                    Fail(format, "too few arguments");
                // %N% takes the plain form with no width: conversion s with no precision, which
                // prints an integer in decimal and a real in general form with 6 digits; the
                // sequence of unnumbered directives does not move.
                args.begin()[index].AppendTo(out, L's', -1);
                used |= std::size_t{1} << index;
                continue;
            }
        } else {
            i = start;
        }
        bool left = false;
        bool zeros = false;
        // A 0 counts as a flag only before the width's first nonzero digit; later zeros belong to
        // the width.
        for (; i < format.size() && (format[i] == L'-' || format[i] == L'0'); ++i)
            (format[i] == L'-' ? left : zeros) = true;
        const int width = ReadNumber(format, i);
        int precision = -1;
        if (i < format.size() && format[i] == L'.') {
            ++i;
            precision = ReadNumber(format, i);
        }
        if (i >= format.size())
            Fail(format, "a directive without its conversion");
        const wchar_t conversion = format[i++];
        if (conversion != L'd' && conversion != L'i' && conversion != L's' && conversion != L'f' &&
            conversion != L'g' && conversion != L'x')
            Fail(format, "an unknown conversion");
        // Only an unnumbered directive moves the sequence on, so "%2$s %s" takes argument 2 and
        // then argument 1.
        if (!numbered)
            ++next;
        if (index >= count)
            Fail(format, "too few arguments");
        const VFormatArg& arg = args.begin()[index];
        used |= std::size_t{1} << index;
        const std::size_t at = out.size();
        arg.AppendTo(out, conversion, precision);
        const std::size_t length = out.size() - at;
        if (length >= static_cast<std::size_t>(width))
            continue;
        const std::size_t pad = static_cast<std::size_t>(width) - length;
        // '-' wins over '0' and pads with spaces after the value. Zeros go after a leading '-'
        // only for numbers: %04d of -5 appends "-5", length 2, and inserts two zeros at at + 1,
        // giving "-005". A text with '0' gets zeros in front.
        if (left)
            out.append(pad, L' ');
        else if (zeros && arg.IsNumber())
            out.insert(at + (out[at] == L'-' ? 1 : 0), pad, L'0');
        else
            out.insert(at, pad, zeros ? L'0' : L' ');
    }
    // Every argument must be taken at least once: with 3 arguments, used must be 0b111; with 64,
    // the shift would be undefined, so the all-ones mask is spelled out.
    if (count > 0 && used != (count == 64 ? ~std::size_t{0} : (std::size_t{1} << count) - 1))
        Fail(format, "an argument no directive takes");
    return out;
}
