/*
 * Tests the kind table shared through Instance(). Lookups work both ways, from display name to
 * code and from code to name. A lookup that finds no row gives an empty string. The rows must also
 * keep a fixed count and order, and no two rows may share a code or a name.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "grlib/graphkinds.h"

namespace graphkinds_test {

TEST(GraphKindTable, LooksUpBothWaysWithAnEmptyFallback)
{
    const VGraphKindTable& table = VGraphKindTable::Instance();
    // Only exact matches are found. A lowercase first letter, one lookalike letter from another
    // script, a code passed in as a name, or an empty name each give an empty code.
    const struct {
        std::wstring name, code;
    } byName[] = {
        {L"Линия", L"LINE"},
        {L"Константа", L"CONSTANT"},
        {L"Плети бесстыкового пути", L"LONG_RAILS"},
        {L"Точки соединенные линиями", L"POINT_LINE"},
        {L"Текст на оси X", L"XTEXT"},  // a Latin X
        {L"линия", L""},
        {L"Текст на оси Х", L""},  // a Cyrillic Х
        {L"LINE", L""},
        {L"", L""},
    };
    for (const auto& c : byName) {
        EXPECT_EQ(table.GetCode(c.name), c.code) << c.name;
    }
    // Reverse lookups are exact too. A lowercase code misses like an unknown one.
    const struct {
        std::wstring code, name;
    } byCode[] = {
        {L"LONG_RAILS", L"Плети бесстыкового пути"},
        {L"XMARK", L"Метки"},
        {L"XYZ", L""},
        {L"line", L""},
        {L"", L""},
    };
    for (const auto& c : byCode) {
        EXPECT_EQ(table.GetName(c.code), c.name) << c.code;
    }
}

TEST(GraphKindTable, TwentyThreeDistinctRowsInTheirOrder)
{
    const auto& rows = VGraphKindTable::Instance().GetRows();
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows.front().code, L"CONSTANT");
    EXPECT_EQ(rows[2].name, L"Линия");
    EXPECT_EQ(rows[8].name, L"Прямоугольная область");
    EXPECT_EQ(rows[16].code, L"SLOPE");
    EXPECT_EQ(rows.back().code, L"LONG_RAILS");
    // The sets hold views into the table's own strings, which stay valid because the table
    // outlives the loop.
    std::set<std::wstring_view> codes, names;
    for (const auto& row : rows) {
        codes.insert(row.code);
        names.insert(row.name);
        // Every name maps back to its own row's code. Together with the 23 distinct names, this
        // means no name can shadow another row.
        EXPECT_EQ(VGraphKindTable::Instance().GetCode(row.name), row.code);
    }
    EXPECT_EQ(codes.size(), 23u);
    EXPECT_EQ(names.size(), 23u);
}

}  // namespace graphkinds_test
