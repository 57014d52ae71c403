#pragma once

// The search of the start-of-ride dialog's trees: the next way whose label
// holds the text, Latin and Cyrillic letters compared without their case,
// from the item after the selected one round to the one before it.
//
// Errors: nothing here throws.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The text with Latin and Cyrillic capitals (Ё included) made small.
std::wstring FoldLetterCase(const std::wstring& text);

// The index of the first label after selected that holds the text, else of
// the first from the start up to, not including, the selected one; none
// when no other label holds it. Without a selection the search starts at
// the first label.
std::optional<size_t> FindNextLabel(const std::vector<std::wstring>& labels, std::optional<size_t> selected,
                                    const std::wstring& text);
