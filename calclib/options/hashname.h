#pragma once

#include <cstdint>
#include <string_view>

// The key of the option store: 64-bit FNV-1a over the UTF-16 code units of a
// text, each unit mixed in whole as a 16-bit number. Option names are looked
// up and option values compared by it, so it must give the same numbers as
// the files and programs that share these keys.

inline constexpr uint64_t kHashNameBasis = 0xcbf29ce484222325ull;
inline constexpr uint64_t kHashNamePrime = 0x100000001b3ull;

constexpr uint64_t HashNameStep(uint64_t hash, char16_t unit)
{
    return (hash ^ static_cast<uint64_t>(unit)) * kHashNamePrime;
}

constexpr uint64_t HashNameUtf16(std::u16string_view units)
{
    uint64_t hash = kHashNameBasis;
    for (char16_t u : units)
        hash = HashNameStep(hash, u);
    return hash;
}

// The wide text is taken through its UTF-16 form, unit by unit as
// WStringToUtf16 gives it (a code point above U+FFFF as its surrogate pair,
// one beyond U+10FFFF as U+FFFD), without building that form: constant keys
// hash at compile time and a query allocates nothing.
constexpr uint64_t HashName(std::wstring_view text)
{
    uint64_t hash = kHashNameBasis;
    for (wchar_t w : text) {
        char32_t cp = static_cast<char32_t>(w);
        if (cp > 0x10FFFF) {
            hash = HashNameStep(hash, u'\uFFFD');
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            hash = HashNameStep(hash, static_cast<char16_t>(0xD800 | (cp >> 10)));
            hash = HashNameStep(hash, static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
        } else {
            hash = HashNameStep(hash, static_cast<char16_t>(cp));
        }
    }
    return hash;
}

// The two texts of every yes/no option.
inline constexpr std::wstring_view kOptionYes = L"Да";
inline constexpr std::wstring_view kOptionNo = L"Нет";
inline constexpr uint64_t kOptionYesHash = HashName(kOptionYes);
inline constexpr uint64_t kOptionNoHash = HashName(kOptionNo);
