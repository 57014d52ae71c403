#pragma once

// The line builder of the program's semicolon-separated text dumps: every
// field is inserted into a wide text stream and followed by the separator,
// the last field included.
//
// Numbers follow the regional settings of the machine (the locale the
// environment names), because the dumps are read by people in a spreadsheet
// of the same machine. A machine whose environment names a locale it does not
// have writes in the classic locale instead: a dump is a diagnosis aid and
// must never stop the receiver that writes it.

#include <sstream>
#include <string>
#include <string_view>

class VCsvLineWriter {
public:
    // With a non-empty separator the stream takes the user's locale; with an
    // empty one it keeps the process's global locale.
    explicit VCsvLineWriter(std::wstring separator = L"; ");

    // The text, then the separator.
    void WriteText(std::wstring_view text);
    // The number in fixed notation with 6 decimals, then the separator.
    void WriteFixed(double value);
    // An integer in base 10, then the separator.
    template <class Int>
    void WriteDecimal(Int value)
    {
        stream_ << std::dec << value << separator_;
    }
    // "0x", the integer in lowercase hexadecimal without leading zeros, then
    // the separator.
    template <class Int>
    void WriteHex(Int value)
    {
        stream_ << L"0x" << std::hex << std::nouppercase << value << std::dec << separator_;
    }
    // Ends the line with a line feed.
    void EndLine() { stream_ << L'\n'; }

    std::wstring GetText() const { return stream_.str(); }
    // The locale the numbers are written in.
    std::locale GetLocale() const { return stream_.getloc(); }

private:
    std::wostringstream stream_;
    std::wstring separator_;
};
