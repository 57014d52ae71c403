#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Printf-style texts with type-checked arguments, written as the program's
// messages, log lines and record comments have always been written. It is a
// plain function over a list of tagged values, not a template, so that the
// many files that format one line each compile in a fraction of the time a
// formatting library of templates takes.
//
// Directives:
//   %%                 a percent sign
//   %N%                argument N (from 1) in its plain form
//   %[N$][-][0][W][.P]C  argument N, or the next one in order; C is one of
//                      d i s f g x
//   -: left-aligned in the width W; 0: padded with zeros after the sign.
// Plain form and conversion, by the argument's kind:
//   integer: decimal digits, or lower-case hexadecimal ones for C = x (a
//            negative value as its 64-bit two's complement: pass the
//            unsigned type meant);
//   real:    C = f: fixed with P decimals (6 when no .P is given);
//            otherwise the shortest of fixed and exponent form with P
//            significant digits (6 when none), as printf's %g gives;
//   text:    as it is; .P keeps its first P characters.
// A format that names an argument that is not there, or leaves one unused,
// or a directive that is not one of the above, is a mistake of the caller:
// std::invalid_argument.

class VFormatArg {
public:
    VFormatArg(int v) : kind_(Kind::Signed), signed_(v) {}
    VFormatArg(long v) : kind_(Kind::Signed), signed_(v) {}
    VFormatArg(long long v) : kind_(Kind::Signed), signed_(v) {}
    VFormatArg(unsigned v) : kind_(Kind::Unsigned), unsigned_(v) {}
    VFormatArg(unsigned long v) : kind_(Kind::Unsigned), unsigned_(v) {}
    VFormatArg(unsigned long long v) : kind_(Kind::Unsigned), unsigned_(v) {}
    VFormatArg(double v) : kind_(Kind::Real), real_(v) {}
    // The text must outlive the call (a temporary of the calling expression does).
    VFormatArg(const wchar_t* v) : kind_(Kind::Text), text_(v) {}
    VFormatArg(const std::wstring& v) : kind_(Kind::Text), text_(v) {}
    VFormatArg(std::wstring_view v) : kind_(Kind::Text), text_(v) {}
    // A character would print as a number here and as a character in a
    // stream: convert it to what is meant.
    VFormatArg(char) = delete;
    VFormatArg(wchar_t) = delete;
    VFormatArg(const char*) = delete;

    // Appends the argument to the text as one directive asks.
    void AppendTo(std::wstring& out, wchar_t conversion, int precision) const;
    bool IsNumber() const { return kind_ != Kind::Text; }

private:
    enum class Kind { Signed, Unsigned, Real, Text };
    Kind kind_;
    union {
        long long signed_;
        unsigned long long unsigned_;
        double real_;
    };
    std::wstring_view text_;
};

std::wstring FormatText(std::wstring_view format, std::initializer_list<VFormatArg> args);
