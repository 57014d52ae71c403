#pragma once

#include <string_view>

// The order of texts by their UTF-16 code units, the order that stored
// blocks, the graph and report trees and their name sets keep: letter case
// counts, upper-case Latin before lower-case, Latin before Cyrillic, and a
// character above the basic plane sorts by its surrogates (below U+E000).

// Compares the WStringToUtf16 forms unit by unit, a text first that is a
// prefix of the other: -1, 0 or 1.
int CompareUtf16(std::wstring_view a, std::wstring_view b);

// CompareUtf16 as the ordering of sets and maps.
struct VUtf16Less {
    bool operator()(std::wstring_view a, std::wstring_view b) const { return CompareUtf16(a, b) < 0; }
};
