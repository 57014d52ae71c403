/*
 * Parses ";"-separated key=value lists into maps and splits plain lists. One template serves both
 * the case-sensitive and the case-insensitive key order. map::emplace leaves an existing key in
 * place, which is why the first entry wins; under VCaseInsensitiveLess, "name" and "NAME" are one
 * key.
 */
#include "reportlib/keyvaluelist.h"

#include <cwctype>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"

namespace {

template <class Map>
Map ParsePairs(const std::wstring& text)
{
    Map pairs;
    std::size_t start = 0;
    // After the last token, start becomes size + 1 and the loop ends. An empty text yields one
    // empty token, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find(L';', start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring token = text.substr(start, end - start);
        start = end + 1;
        if (token.empty())
            continue;
        const std::size_t equals = token.find(L'=');
        // "a=b=c" and "a" throw; "=x" passes with an empty key after trimming.
        if (equals == std::wstring::npos || token.find(L'=', equals + 1) != std::wstring::npos)
            throw MakeRuntimeError(WStringToString(L"Ошибка разбора строки: " + text), __FILE__, __LINE__);
        pairs.emplace(TrimWString(token.substr(0, equals)), TrimWString(token.substr(equals + 1)));
    }
    return pairs;
}

}  // namespace

bool VCaseInsensitiveLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = std::towupper(static_cast<wint_t>(a[i]));
        const auto cb = std::towupper(static_cast<wint_t>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" comes before "ABC".
    return a.size() < b.size();
}

std::map<std::wstring, std::wstring> ParseKeyValueList(const std::wstring& text)
{
    return ParsePairs<std::map<std::wstring, std::wstring>>(text);
}

std::map<std::wstring, std::wstring, VCaseInsensitiveLess> ParseColumnCaptions(const std::wstring& text)
{
    return ParsePairs<std::map<std::wstring, std::wstring, VCaseInsensitiveLess>>(text);
}

std::vector<std::wstring> SplitList(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L';', start);
        // Here npos as the length takes the rest: "a;;b" gives "a", "", "b"; "a;" gives "a", "";
        // "" gives one empty piece.
        pieces.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos)
            return pieces;
        start = end + 1;
    }
}
