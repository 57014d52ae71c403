/*
 * Converts 0xRRGGBBAA colour words into a cairo source and parses colours and palettes from text
 * one hex digit at a time.
 */
#include "grlib/colour.h"

namespace {

// Gives the value 0-15 of an ASCII hex digit in either letter case, or -1 for anything else.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

}  // namespace

void SetSourceColour(cairo_t* context, uint32_t colour)
{
    // Each byte is scaled to 0..1; 0x00FF0050 gives red 0, green 1, blue 0 and alpha 80/255, about
    // 0.31.
    cairo_set_source_rgba(context, GetRed(colour) / 255.0, GetGreen(colour) / 255.0, GetBlue(colour) / 255.0,
                          GetAlpha(colour) / 255.0);
}

uint32_t ParseColour(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // "0x" counts as a prefix only when a digit follows; otherwise the "0"
    // alone is the number.
    if (i + 2 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    // A 64-bit accumulator holds one digit past 32 bits without wrapping, so the check after each
    // digit catches overflow: "0x1FFFFFFFF" returns 0xFFFFFFFF.
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        // Parsing stops at the first non-hex character, so "0x12zz" gives 0x12 and the rest is
        // ignored.
        if (d < 0)
            break;
        value = value * 16 + static_cast<uint64_t>(d);
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

VColourPalette ParsePalette(const std::wstring& text)
{
    VColourPalette palette;
    size_t begin = 0;
    // The <= lets the piece after the last ";" be read; once begin passes the end by one the loop
    // stops, and an empty text yields an empty palette.
    while (begin <= text.size()) {
        size_t end = text.find(L';', begin);
        if (end == std::wstring::npos)
            end = text.size();
        // Empty pieces, as in "a;;b" or after a trailing ";", add nothing.
        if (end > begin)
            palette.colours.push_back(ParseColour(text.substr(begin, end - begin)));
        begin = end + 1;
    }
    return palette;
}

VColourPalette GetDefaultPalette()
{
    return ParsePalette(
        L"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;0x33ffffff;0x000000ff");
}
