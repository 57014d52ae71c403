/*
 * Folds letter case by fixed code offsets and finds labels in circular order, starting just after
 * the selection.
 */
#include "mv/core/treesearch.h"

std::wstring FoldLetterCase(const std::wstring& text)
{
    std::wstring folded = text;
    for (wchar_t& c : folded) {
        // Latin A–Z and Cyrillic А–Я lie 32 below their small letters; Ѐ–Џ, Ё among them, lie 80
        // below.
        if ((c >= L'A' && c <= L'Z') || (c >= L'А' && c <= L'Я'))
            c += 32;
        else if (c >= L'Ѐ' && c <= L'Џ')
            c += 80;
    }
    return folded;
}

std::optional<size_t> FindNextLabel(const std::vector<std::wstring>& labels, std::optional<size_t> selected,
                                    const std::wstring& text)
{
    const std::wstring part = FoldLetterCase(text);
    // Each label is folded again on every check.
    auto holds = [&](size_t i) { return FoldLetterCase(labels[i]).find(part) != std::wstring::npos; };
    // A selection past the end is treated as no selection.
    const size_t from = selected && *selected < labels.size() ? *selected + 1 : 0;
    for (size_t i = from; i < labels.size(); ++i)
        if (holds(i))
            return i;
    // The second pass stops before the selected label, so that label is never returned. Without a
    // selection the end is 0 and this pass does nothing.
    const size_t end = selected && *selected < labels.size() ? *selected : 0;
    for (size_t i = 0; i < end; ++i)
        if (holds(i))
            return i;
    return std::nullopt;
}
