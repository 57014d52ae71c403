/*
 * Escapes wide texts for JSON strings and XML character data. Each function walks the text once,
 * appends a replacement for every character its format reserves and copies the rest; EscapeXmlText
 * uses IsXmlChar to turn what XML 1.0 cannot carry into U+FFFD.
 */
#include "baselib/textescape.h"

#include <cstdint>

namespace {

const wchar_t kHexDigits[] = L"0123456789abcdef";

}  // namespace

std::wstring EscapeJsonString(const std::wstring& text)
{
    std::wstring out;
    // The extra 8 covers a few escapes without reallocating, and longer output grows as usual.
    out.reserve(text.size() + 8);
    for (const wchar_t c : text) {
        switch (c) {
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        case L'\b': out += L"\\b"; break;
        case L'\f': out += L"\\f"; break;
        default:
            if (static_cast<unsigned long>(c) < 0x20) {
                out += L"\\u00";
                out += kHexDigits[(c >> 4) & 0xF];
                out += kHexDigits[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

bool IsXmlChar(wchar_t c)
{
    // Going through uint32_t first turns a negative 32-bit wchar_t into a large value that fails
    // every range and is replaced.
    const auto u = static_cast<unsigned long>(static_cast<uint32_t>(c));
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

std::wstring EscapeXmlText(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + 8);
    for (const wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&apos;"; break;
        case L'\t': out += L"&#9;"; break;
        case L'\n': out += L"&#10;"; break;
        case L'\r': out += L"&#13;"; break;
        default: out += IsXmlChar(c) ? c : L'\uFFFD';
        }
    }
    return out;
}
