// The list that shows rows it holds: cells asked by the control, the
// selection dropped with the rows, cells outside the rows empty.
#include <gtest/gtest.h>

#include "uilib/testing/wxtestenv.h"
#include "uilib/textrowslist.h"

namespace textrowslist_window_test {

namespace {

TEST(TextRowsList, ShowsItsRows)
{
    auto* list = new VTextRowsList(wxtestenv::Frame(), wxID_ANY, wxSize(300, 200), wxLC_SINGLE_SEL);
    list->AppendColumn(L"a");
    list->AppendColumn(L"b");
    EXPECT_TRUE(list->HasFlag(wxLC_VIRTUAL));
    list->SetRows({{L"1", L"один"}, {L"2"}, {L"3", L"три"}});
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 1), L"один");
    // The row {"2"} has one cell, so column 1 past its end reads as empty instead of failing.
    EXPECT_EQ(list->GetItemText(1, 1), L"") << "a short row";
    EXPECT_EQ(list->GetCell(3, 0), L"") << "past the last row";
    EXPECT_EQ(list->GetCell(-1, 0), L"");
    EXPECT_EQ(list->GetCell(0, 2), L"");

    list->SetCell(1, 2, L"x");
    EXPECT_EQ(list->GetRows()[1], (VTextRowsList::Row{L"2", L"", L"x"}));
    list->SetCell(3, 0, L"y");
    EXPECT_EQ(list->GetRows().size(), 3u);

    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    // New rows drop the selection: index 2 exists again yet nothing is selected, so the search
    // gives -1.
    list->SetRows({{L"4"}, {L"5"}, {L"6"}});
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
    EXPECT_EQ(list->GetItemText(2, 0), L"6");
    list->SetRows({});
    EXPECT_EQ(list->GetItemCount(), 0);
    list->Destroy();
}

}  // namespace

}  // namespace textrowslist_window_test
