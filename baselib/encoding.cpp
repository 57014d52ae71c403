/*
 * Converts text between wide strings and byte encodings: UTF-8 and UTF-16 by hand, the current C
 * locale's multibyte encoding through the C library, and CP1251 through iconv. UTF-8 output is
 * built in two passes over one shared code-point walk, the first counting bytes and the second
 * writing them, so the buffer is sized exactly once. The hand-written UTF conversions never fail:
 * each malformed piece becomes U+FFFD, while the locale conversions put '?' in its place.
 * TextToWString chooses UTF-8 when the bytes start with a byte-order mark or are structurally
 * valid UTF-8, and CP1251 otherwise.
 */
#include "baselib/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <clocale>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ostream>
#include <vector>

#include "baselib/exception.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Owns one iconv conversion descriptor: opening it throws on failure, and destruction closes it.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw MakeRuntimeError("iconv_open error", __FILE__, __LINE__);
    }
    ~Iconv() { iconv_close(cd_); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

}  // namespace

namespace {

// The code points of a wide text as UTF-8 encodes them: a surrogate pair
// that came from UTF-16 data is joined; a broken pair consumes both units and
// gives one replacement, as do a lone surrogate and a value past U+10FFFF.
template <class Emit>
void ForEachCodePoint(std::wstring_view text, Emit emit)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = static_cast<char32_t>(text[i]);
        // A low unit with no high unit before it, or a high unit that ends the text, has no
        // partner to join with.
        if (IsLow(u) || (IsHigh(u) && i + 1 == text.size())) {
            emit(kReplacement);
        } else if (IsHigh(u)) {
            char32_t second = static_cast<char32_t>(text[++i]);
            // Example: D83D DE00 gives ((0x3D << 10) | 0x200) + 0x10000 = 0x1F600.
            if (IsLow(second))
                emit((((u & 0x3FF) << 10) | (second & 0x3FF)) + 0x10000);
            else
                emit(kReplacement);
        } else if (u > 0x10FFFF) {
            emit(kReplacement);
        } else {
            emit(u);
        }
    }
}

// Must match the branches of EncodeUtf8 exactly, or WStringToUtf8 would size its buffer wrongly; a
// replacement U+FFFD counts 3 bytes.
size_t Utf8Units(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp <= 0xFFFF ? 3 : 4; }

}  // namespace

std::string WStringToUtf8(const std::wstring& text)
{
    // Utf8Length and EncodeUtf8 run the same walk, so the byte count is exact and the encoder
    // writes straight into the string's storage.
    std::string out(Utf8Length(text), '\0');
    EncodeUtf8(text, out.data());
    return out;
}

size_t Utf8Length(std::wstring_view text)
{
    size_t n = 0;
    ForEachCodePoint(text, [&n](char32_t cp) { n += Utf8Units(cp); });
    return n;
}

// The caller must supply at least Utf8Length(text) bytes; the returned pointer is one past the
// last byte written. Example: U+0416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
char* EncodeUtf8(std::wstring_view text, char* out)
{
    ForEachCodePoint(text, [&out](char32_t cp) {
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp <= 0xFFFF) {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (cp >> 18));
            *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    });
    return out;
}

std::wstring Utf8ToWString(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        const size_t leadPos = i++;
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        int need;
        char32_t cp;
        // Leads 0xC0, 0xC1 and 0xF5 and above, and continuation bytes met where a lead is
        // expected, each fall to the final branch and give one replacement per byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
        } else {
            out.push_back(kReplacement);
            continue;
        }
        bool broken = false;
        bool ended = false;
        for (int k = 0; k < need; ++k) {
            if (i >= n) {
                ended = true;
                break;
            }
            const unsigned char c = static_cast<unsigned char>(bytes[i++]);
            if ((c & 0xC0) != 0x80) {
                broken = true;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // A sequence cut off by the end of the input gives one replacement, and decoding stops
        // because no bytes remain.
        if (ended) {
            out.push_back(kReplacement);
            break;
        }
        if (broken) {
            out.push_back(kReplacement);
            continue;
        }
        const int used = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        // Overlong forms, surrogates and values past U+10FFFF restart decoding right after the
        // lead. Example: ED A0 80 decodes to 0xD800 and gives a replacement, then A0 and 80 each
        // give one more.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || used != need + 1) {
            out.push_back(kReplacement);
            i = leadPos + 1;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
    }
    return out;
}

std::string WStringToString(const std::wstring& text)
{
    std::string out;
    // Reserves the locale's worst case of MB_CUR_MAX bytes per character.
    out.reserve(text.size() * MB_CUR_MAX);
    std::mbstate_t state{};
    char buf[MB_LEN_MAX];
    for (wchar_t w : text) {
        size_t r = std::wcrtomb(buf, w, &state);
        // A character the locale cannot encode becomes '?', and the shift state is reset so the
        // next character starts fresh.
        if (r == static_cast<size_t>(-1)) {
            out.push_back('?');
            state = std::mbstate_t{};
        } else {
            out.append(buf, r);
        }
    }
    return out;
}

std::string CWStringToString(const wchar_t* text) { return WStringToString(text ? std::wstring(text) : std::wstring()); }

std::wstring StringToWString(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    std::mbstate_t state{};
    size_t i = 0;
    while (i < bytes.size()) {
        wchar_t w = 0;
        size_t r = std::mbrtowc(&w, bytes.data() + i, bytes.size() - i, &state);
        // A decoded NUL character ends the conversion, so bytes after an embedded NUL are dropped.
        if (r == 0)
            break;
        if (r == static_cast<size_t>(-1)) {
            out.push_back(L'?');
            state = std::mbstate_t{};
            ++i;
        } else if (r == static_cast<size_t>(-2)) {
            state = std::mbstate_t{};
            ++i;
        } else {
            out.push_back(w);
            i += r;
        }
    }
    return out;
}

std::wstring CStringToWString(const char* text) { return StringToWString(text ? std::string(text) : std::string()); }

std::wstring Cp1251ToWString(const std::string& bytes)
{
    // CP1251 maps every byte to one character, so the output never needs more
    // than one wide character per input byte. Opening a converter costs far
    // more than a short text: each thread keeps its own, reset before use.
    thread_local const Iconv cv("WCHAR_T", "CP1251");
    iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
    // The appended NUL makes the converter write a wide terminator, and the result is read up to
    // the first wide NUL, so an embedded NUL byte also ends the text. The last element of the
    // output is kept out of dstLeft, so a terminator is always there.
    std::string in(bytes);
    in.push_back('\0');
    std::vector<wchar_t> out(bytes.size() + 2, L'\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t dstLeft = (out.size() - 1) * sizeof(wchar_t);
    while (srcLeft > 0) {
        // A byte iconv cannot convert throws; TextToWStringLenient catches this.
        if (iconv(cv.get(), &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
            throw MakeRuntimeError("iconv error", __FILE__, __LINE__);
    }
    return std::wstring(out.data());
}

std::string WStringToCp1251(const std::wstring& text)
{
    thread_local const Iconv cv("CP1251", "WCHAR_T");
    iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(text.size());
    // Each character is converted alone, so one without a single-byte CP1251 form becomes '?' in
    // its own place; the state is reset after a failure so the next character is unaffected.
    for (wchar_t w : text) {
        char c = '?';
        char* src = reinterpret_cast<char*>(&w);
        size_t srcLeft = sizeof(wchar_t);
        char* dst = &c;
        size_t dstLeft = 1;
        if (iconv(cv.get(), &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            c = '?';
            iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
        }
        out.push_back(c);
    }
    return out;
}

bool IsUtf8Text(const std::string& bytes)
{
    // A mark at the start settles the question without checking the rest of the bytes.
    const size_t n = bytes.size();
    if (n >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
        static_cast<unsigned char>(bytes[2]) == 0xBF)
        return true;
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t len;
        // Only lead patterns and continuation-byte counts are checked; overlong forms such as C0
        // 80 pass here and are later replaced by Utf8ToWString. Empty or pure ASCII text counts as
        // UTF-8.
        if (c < 0x80)
            len = 1;
        else if ((c & 0xE0) == 0xC0)
            len = 2;
        else if ((c & 0xF0) == 0xE0)
            len = 3;
        else if ((c & 0xF8) == 0xF0)
            len = 4;
        else
            return false;
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

std::wstring TextToWString(const std::string& bytes)
{
    return IsUtf8Text(bytes) ? Utf8ToWString(bytes) : Cp1251ToWString(bytes);
}

std::wstring TextToWStringLenient(const std::string& bytes)
{
    try {
        return TextToWString(bytes);
    } catch (const std::exception&) {
    }
    // Byte-by-byte fallback, reached when the whole-text conversion throws: every byte that fails
    // alone becomes U+FFFD.
    std::wstring decoded;
    for (char c : bytes) {
        try {
            decoded += Cp1251ToWString(std::string(1, c));
        } catch (const std::exception&) {
            decoded += L'\uFFFD';
        }
    }
    return decoded;
}

static bool StartsWithBom(const std::string& b)
{
    return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF && static_cast<unsigned char>(b[1]) == 0xBB &&
           static_cast<unsigned char>(b[2]) == 0xBF;
}

std::string StripUtf8Bom(const std::string& bytes)
{
    // A text that is only the mark is returned unchanged here, while RemoveUtf8Bom empties it.
    if (bytes.size() > 3 && StartsWithBom(bytes))
        return bytes.substr(3);
    return bytes;
}

void RemoveUtf8Bom(std::string& bytes)
{
    if (StartsWithBom(bytes))
        bytes.erase(0, 3);
}

void WriteUtf8Bom(std::ostream& out)
{
    out.put(static_cast<char>(0xEF));
    out.put(static_cast<char>(0xBB));
    out.put(static_cast<char>(0xBF));
}

std::u16string WStringToUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t cp = static_cast<char32_t>(w);
        if (cp > 0x10FFFF) {
            out.push_back(u'\uFFFD');
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::wstring Utf16ToWString(const std::u16string& units)
{
    std::wstring out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
            out.push_back(static_cast<wchar_t>((((u & 0x3FF) << 10) | (units[i + 1] & 0x3FF)) + 0x10000));
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}
