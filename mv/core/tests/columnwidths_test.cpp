/*
 * Tests how column widths are stored under keys of the form "<prefix>_<index>". Reading starts at
 * index 0 and stops at the first missing key or at the list's column count. Values below 25, and
 * values that are not numbers, read as 25; large values are capped. Writing stores one key per
 * width, and the widths read back unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "baselib/datatree.h"
#include "mv/core/columnwidths.h"

namespace columnwidths_test {

namespace {

TEST(ColumnWidthsTest, ReadStopsAtTheFirstMissingKeyAndKeepsTheMinimum)
{
    VDataTree layout;
    layout.SetString(L"KmList_0", L"10");
    // "10" is below the minimum, so it reads as 25.
    EXPECT_EQ(ReadColumnWidths(layout, kKmListLayout, 10), std::vector<int>{25});
    layout.SetString(L"KmList_1", L"25");
    layout.SetString(L"KmList_2", L"24");
    layout.SetString(L"KmList_3", L"x");
    layout.SetString(L"KmList_5", L"300");  // after a gap: not read
    // 10, 25, 24 and "x" all give 25. Key 4 is missing, so key 5 is never reached.
    EXPECT_EQ(ReadColumnWidths(layout, kKmListLayout, 10), (std::vector<int>{25, 25, 25, 25}));
    // No more columns than the list has.
    EXPECT_EQ(ReadColumnWidths(layout, kKmListLayout, 2), (std::vector<int>{25, 25}));
    // Another layout's prefix finds none of the KmList keys.
    EXPECT_TRUE(ReadColumnWidths(layout, kOvrMainLayout, 10).empty());
}

TEST(ColumnWidthsTest, DamagedWidthIsKeptWithinAScreen)
{
    VDataTree layout;
    for (const auto& [text, width] : std::vector<std::pair<std::wstring, int>>{
             {L"99999999999", kMaxColumnWidth}, {L"100001", 100000}, {L"100000", 100000}, {L"99999", 99999}}) {
        layout.SetString(L"ZazorList_0", text);
        EXPECT_EQ(ReadColumnWidths(layout, kZazorListLayout, 6), std::vector<int>{width});
    }
}

TEST(ColumnWidthsTest, WrittenWidthsReadBack)
{
    VDataTree layout;
    const std::vector<int> widths = {50, 26, 250};
    WriteColumnWidths(layout, kOvrAddLayout, widths);
    EXPECT_EQ(layout.GetString(L"OvrAdd_2", L""), L"250");
    // Only as many keys as there are widths are written.
    EXPECT_FALSE(layout.HasChild(L"OvrAdd_3"));
    EXPECT_EQ(ReadColumnWidths(layout, kOvrAddLayout, 3), widths);
    // The index is written in decimal after the prefix and an underscore.
    EXPECT_EQ(ColumnWidthKey(kZazorListLayout, 12), L"ZazorList_12");
}

}  // namespace

}  // namespace columnwidths_test
