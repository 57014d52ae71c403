// Colour and palette texts of the graph descriptions on any input: nothing
// is thrown, a palette holds one colour per non-empty piece between ";",
// each the colour its piece reads as alone, and a colour written back in its
// text form reads as itself.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "baselib/encoding.h"
#include "fuzz_support.h"
#include "grlib/colour.h"

using fuzz_support::Require;

namespace colour_fuzz {

void Check(const std::wstring& text)
{
    const uint32_t colour = ParseColour(text);
    const VColourPalette palette = ParsePalette(text);
    size_t piece = 0, begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find(L';', begin);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > begin) {
            Require(piece < palette.colours.size(), "every non-empty piece gives a colour");
            Require(palette.colours[piece] == ParseColour(text.substr(begin, end - begin)),
                    "a piece reads as it reads alone");
            ++piece;
        }
        begin = end + 1;
    }
    Require(piece == palette.colours.size(), "no colour without its piece");
    Require(palette.index == 0 && palette.colour == 0x000000ffu, "a read palette starts at its beginning");

    char form[16];
    std::snprintf(form, sizeof form, "0x%08x", colour);
    Require(ParseColour(Utf8ToWString(form)) == colour, "the text form reads back");
    const size_t first = text.find_first_not_of(L" \t\n\v\f\r");
    if (first != std::wstring::npos && std::wstring(L"0123456789abcdefABCDEF").find(text[first]) == std::wstring::npos)
        Require(colour == 0, "a text that does not start with a number gives 0");
}

}  // namespace colour_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace colour_fuzz;
    Check(Utf8ToWString(std::string(reinterpret_cast<const char*>(data), size)));
    // The same bytes as wide characters of any value.
    std::wstring wide(size / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
    Check(wide);
    return 0;
}
