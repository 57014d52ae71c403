// The text encodings at the program's edges on any bytes: UTF-8, CP1251,
// UTF-16, undeclared text, the database connection's code page and the text
// fields of a data block. Decoding never fails except where the converter's
// contract says (a byte CP1251 leaves undefined), and whatever was decoded
// encodes back to the bytes it came from, or to the replacement the format
// defines.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "dblib/dbtext.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"

using fuzz_support::Require;

namespace encoding_fuzz {

void Utf8(const std::string& bytes)
{
    // Each character takes at least one byte, so the decoded text can never be longer than the
    // bytes.
    const std::wstring text = Utf8ToWString(bytes);
    Require(text.size() <= bytes.size(), "UTF-8: more characters than bytes");
    Require(Utf8ToWString(WStringToUtf8(text)) == text, "UTF-8: decoded text encodes back to itself");
    // With no U+FFFD, nothing was replaced, so the bytes must come back byte for byte; with it,
    // only the round trip of the decoded text above is checked.
    if (text.find(L'\xFFFD') == std::wstring::npos)
        Require(WStringToUtf8(text) == bytes, "UTF-8: well-formed bytes come back alike");
    const std::string bom = StripUtf8Bom(bytes);
    Require(bom.size() == bytes.size() || bom.size() + 3 == bytes.size(), "BOM: three bytes or none");
}

void CodePage(const std::string& bytes)
{
    // The part up to the first zero byte (all of it when there is none) is what the round trip has
    // to return.
    const std::string head = bytes.substr(0, bytes.find('\0'));
    // The converter reads past a zero byte, so 0x98 anywhere fails it.
    const bool undefined = bytes.find('\x98') != std::string::npos;
    try {
        const std::wstring text = Cp1251ToWString(bytes);
        Require(!undefined, "CP1251: 0x98 decoded");
        Require(text.size() == head.size(), "CP1251: one character per byte up to a zero");
        Require(WStringToCp1251(text) == head, "CP1251: bytes come back alike");
    } catch (const std::runtime_error&) {
        Require(undefined, "CP1251: only 0x98 fails");
    }
    try {
        const std::wstring text = TextToWString(bytes);
        if (IsUtf8Text(bytes))
            Require(text == Utf8ToWString(bytes), "undeclared: UTF-8 when it is UTF-8");
    } catch (const std::runtime_error&) {
        // A failure of the undeclared decoding is allowed only for bytes that are not UTF-8 and
        // hold 0x98, the byte the CP1251 path rejects.
        Require(!IsUtf8Text(bytes) && undefined, "undeclared: only 0x98 of CP1251 fails");
    }
}

void Connection(const std::string& bytes)
{
    const std::wstring text = dblib_detail::FromConnectionText(bytes);
    Require(text.size() == bytes.size(), "connection: one character per byte");
    // On the way back, 0x98 is expected as '?', while every other byte returns as itself.
    std::string expected = bytes;
    for (char& c : expected)
        if (c == '\x98')
            c = '?';
    Require(dblib_detail::ToConnectionText(text) == expected, "connection: bytes come back alike");
}

void Utf16(const std::string& bytes)
{
    // Units are little-endian byte pairs; an odd last byte is dropped, so 5 bytes give 2 units.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    const std::wstring text = Utf16ToWString(units);
    Require(text.size() <= units.size(), "UTF-16: more characters than units");
    Require(Utf16ToWString(WStringToUtf16(text)) == text, "UTF-16: decoded text encodes back to itself");
    if (text.find(L'\xFFFD') == std::wstring::npos)
        Require(WStringToUtf16(text) == units, "UTF-16: well-formed units come back alike");
}

void BlockField(const uint8_t* data, size_t size)
{
    VDataBlock block;
    if (!block.Allocate(1, 10, size, 1, 0, 0, false, false))
        return;
    uint64_t position = 0;
    block.Write(data, size, position);
    position = 0;
    std::wstring text;
    // Even a refused field must not move the position past the payload.
    if (!ReadStringFromBlock(text, block, position)) {
        Require(position <= size, "text field: read past the payload");
        return;
    }
    Require(position <= size, "text field: read past the payload");
    VDataBlock again;
    // The copy's block is exactly the field's computed size, and writing must advance by exactly
    // that much, so the size and the writer agree.
    const uint64_t need = GetStringBlockSize(text);
    Require(again.Allocate(1, 10, need, 1, 0, 0, false, false), "text field: block for the copy");
    uint64_t w = 0;
    Require(WriteStringToBlock(text, again, w) && w == need, "text field: written in its size");
    uint64_t r = 0;
    std::wstring back;
    Require(ReadStringFromBlock(back, again, r) && back == text && r == need, "text field: reads back alike");
}

}  // namespace encoding_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace encoding_fuzz;
    fuzz_support::KeepLogSmall();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Every check runs on the same input, so one input tests all of the encodings.
    Utf8(bytes);
    CodePage(bytes);
    Connection(bytes);
    Utf16(bytes);
    BlockField(data, size);
    return 0;
}
