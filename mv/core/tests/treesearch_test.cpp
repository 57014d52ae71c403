/*
 * Tests the letter case folding and the wrap-around label search of the tree search.
 */
#include "mv/core/treesearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace treesearch_test {

namespace {

TEST(TreeSearch, LettersOfBothAlphabetsWithoutCase)
{
    // Ё and the Latin capitals fold. Digits, spaces and '-' are kept as they are.
    EXPECT_EQ(FoldLetterCase(L"НИЖНЕОЗЁРСК Abc-Я 12"), L"нижнеозёрск abc-я 12");
    // Ѐ and Џ are the two ends of the range folded by 80.
    EXPECT_EQ(FoldLetterCase(L"ЀЏ"), L"ѐџ");
}

TEST(TreeSearch, NextMatchWrapsAndSkipsTheSelectedOne)
{
    const std::vector<std::wstring> labels = {L"90001-1 (Нижнеозёрск - Верхнеозёрск)", L"90002-1 (Озёрная)",
                                              L"90003-1 (нижнеозёрск-2)", L"90004-1 (Lake)"};
    struct Case {
        std::optional<size_t> selected;
        const wchar_t* text;
        std::optional<size_t> found;
    };
    // With label 3 selected, "lake" finds nothing, because only the selected label holds it.
    // Selection 9 lies past the end and counts as no selection, so label 0 is found.
    const Case cases[] = {
        {std::nullopt, L"нижне", 0}, {0, L"нижне", 2},  {2, L"нижне", 0},     {std::nullopt, L"LAKE", 3},
        {3, L"lake", std::nullopt},  {1, L"ОЗЁР", 2},    {3, L"озёрная", 1},  {std::nullopt, L"нет", std::nullopt},
        {9, L"90001", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNextLabel(labels, c.selected, c.text), c.found)
            << (c.selected ? static_cast<int>(*c.selected) : -1);
}

}  // namespace

}  // namespace treesearch_test
