/*
 * Converts text between the program's wide and UTF-8 strings and the CP1251 bytes the connection
 * uses, choosing the conversion by content. Pure ASCII passes unchanged in both directions, and
 * narrow input counts as UTF-8 only when it is well-formed.
 */
#include "dblib/dbtext.h"

#include <stdexcept>

#include "baselib/encoding.h"

namespace dblib_detail {

namespace {
bool IsAscii(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
}  // namespace

std::string ToConnectionText(const std::string& text)
{
    if (IsAscii(text))
        return text;
    // The byte-order mark is stripped before conversion so it does not reach the connection as
    // text.
    if (IsUtf8Text(text))
        return WStringToCp1251(Utf8ToWString(StripUtf8Bom(text)));
    // Non-ASCII text that is not well-formed UTF-8 is taken as already CP1251.
    return text;
}

std::string ToConnectionText(const std::wstring& text) { return WStringToCp1251(text); }

std::wstring FromConnectionText(const std::string& bytes)
{
    if (IsAscii(bytes)) {
        std::wstring out;
        out.reserve(bytes.size());
        for (char c : bytes)
            out.push_back(static_cast<wchar_t>(c));
        return out;
    }
    // Byte by byte: a zero byte or a byte the code page lacks must not cut
    // or lose the rest of the text.
    std::wstring out;
    out.reserve(bytes.size());
    std::string run;
    auto flush = [&] {
        if (run.empty())
            return;
        // When a whole run fails, each of its bytes is converted alone, so one unconvertible byte
        // becomes U+FFFD instead of losing the run around it.
        try {
            out += Cp1251ToWString(run);
        } catch (const std::exception&) {
            for (char c : run) {
                try {
                    out += Cp1251ToWString(std::string(1, c));
                } catch (const std::exception&) {
                    out.push_back(L'\xFFFD');
                }
            }
        }
        run.clear();
    };
    for (char c : bytes) {
        // Zero bytes split the text into runs and are kept as L'\0'.
        if (c == '\0') {
            flush();
            out.push_back(L'\0');
        } else {
            run.push_back(c);
        }
    }
    flush();
    return out;
}

std::wstring FromServerText(const std::string& bytes)
{
    // UTF-8 is tried first; bytes that are not well-formed UTF-8 go to FromConnectionText.
    return IsUtf8Text(bytes) ? Utf8ToWString(bytes) : FromConnectionText(bytes);
}

}  // namespace dblib_detail
