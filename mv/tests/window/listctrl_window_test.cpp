// The ride list control under the virtual display: rows kept as a store
// the control reads, striped by item value, the separator, the colours the
// control draws, and following the new rows.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "mv/listctrl.h"
#include "uilib/testing/wxtestenv.h"

namespace listctrl_window_test {

// Exposes the protected OnGetItemAttr and OnGetItemText so the tests can ask for the texts and
// attributes the control reads when it draws; the three columns are given widths 50, 50 and 100.
class TestList : public VMvListCtrl {
public:
    explicit TestList(wxWindow* parent)
        : VMvListCtrl(parent, wxID_ANY, {{L"км", true, 50}, {L"м", true, 50}, {L"текст", false, 100}})
    {
    }
    using VMvListCtrl::OnGetItemAttr;
    using VMvListCtrl::OnGetItemText;
};

// Each test gets a new list on the shared test frame, and TearDown destroys it again.
class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_ = new TestList(wxtestenv::Frame());
        // A fixed size gives the list a page, so GetTopItem and GetCountPerPage in the scroll
        // tests have something to measure.
        list_->SetSize(300, 200);
    }
    void TearDown() override { list_->Destroy(); }

    TestList* list_ = nullptr;
};

// Worked case: the kilometres 12, 12, 12 take kind 5 and 13, 13 switch to 6. After the separator,
// the next row of kilometre 13 starts again at 5, although the run before it was also 13.
TEST_F(ListCtrlTest, RowsOfOneItemShareABackgroundAndASeparatorBreaksTheRun)
{
    const int64_t kms[] = {12, 12, 12, 13, 13};
    // The third argument 7 is kept as the row's record, checked below on row 0.
    for (int64_t km : kms)
        list_->AddStripedRow({std::to_wstring(km), L"1", L"x"}, km, 7);
    list_->AddSeparator();
    list_->AddStripedRow({L"13", L"2", L"y"}, 13);

    // Index 5 is the separator; its entry is only a placeholder, since the loop skips it.
    const int backs[] = {5, 5, 5, 6, 6, 5, 6};
    ASSERT_EQ(list_->GetRowCount(), std::size(backs));
    EXPECT_EQ(list_->GetItemCount(), 7);
    for (std::size_t i = 0; i < std::size(backs); ++i) {
        if (i == 5)
            continue;  // the separator, not striped
        EXPECT_EQ(list_->GetRowData(i).backKind, backs[i]) << i;
        wxItemAttr* attr = list_->OnGetItemAttr(static_cast<long>(i));
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->GetBackgroundColour(), GetListColour(list_->GetColours(), backs[i])) << i;
        // Striped rows draw their text in colour kind 3 until SetRowTextKind changes it.
        EXPECT_EQ(attr->GetTextColour(), GetListColour(list_->GetColours(), 3)) << i;
    }
    EXPECT_EQ(list_->GetRowData(0).record, 7u);
    for (long column = 0; column < 3; ++column)
        EXPECT_EQ(list_->OnGetItemText(5, column), L"-----");
    EXPECT_FALSE(list_->GetRowData(5).hasItemValue);
    EXPECT_EQ(list_->GetRowData(5).record, VListRow::kNoRecord);
    // Index 7 is past the last row; the control gets an empty text and no attribute rather than a
    // failure.
    EXPECT_EQ(list_->OnGetItemText(7, 0), L"");
    EXPECT_EQ(list_->OnGetItemAttr(7), nullptr);

    // Only the text colour of row 6 changes; its background kind stays as striped.
    list_->SetRowTextKind(6, 0);
    EXPECT_EQ(list_->OnGetItemAttr(6)->GetTextColour(), GetListColour(list_->GetColours(), 0));

    list_->Clear();
    EXPECT_EQ(list_->GetRowCount(), 0u);
    EXPECT_EQ(list_->GetItemCount(), 0);
}

// The kilometre is i / 1000, so 0 to 99, and the kinds alternate from 5 on kilometre 0. Even
// kilometres take 5 and odd ones 6: row 99999 and row 99000 are on kilometre 99 and take 6, while
// row 98999 is on kilometre 98 and takes 5.
TEST_F(ListCtrlTest, HundredThousandRowsAreKeptAsTextsOnly)
{
    for (int i = 0; i < 100000; ++i)
        list_->AddStripedRow({std::to_wstring(i / 1000), std::to_wstring(i % 1000), L"o"}, i / 1000);
    EXPECT_EQ(list_->GetItemCount(), 100000);
    EXPECT_EQ(list_->OnGetItemText(99999, 1), L"999");
    EXPECT_EQ(list_->GetRowData(99999).backKind, 6);
    EXPECT_EQ(list_->GetRowData(99000).backKind, 6);
    EXPECT_EQ(list_->GetRowData(98999).backKind, 5);
}

TEST_F(ListCtrlTest, NewRowIsScrolledIntoViewWithoutTheFocus)
{
    for (int i = 0; i < 200; ++i)
        list_->ScrollToNew(list_->AddStripedRow({std::to_wstring(i)}, i));
    ASSERT_FALSE(list_->HasFocus());
    // The predicate is never true, so the pump runs the whole 50 ms and lets the pending scroll
    // happen.
    wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    const long top = list_->GetTopItem();
    EXPECT_GT(top, 0);
    EXPECT_GE(top + list_->GetCountPerPage(), 199);
}

// The scroll to a burst's last row runs after the burst: a list cleared or
// destroyed before then is left alone.
TEST_F(ListCtrlTest, AScrollPendingForAListClearedOrGoneIsDropped)
{
    for (int i = 0; i < 200; ++i)
        list_->ScrollToNew(list_->AddStripedRow({std::to_wstring(i)}, i));
    // Cleared before the pending scroll runs, the list must stay at the top with no rows.
    list_->Clear();
    auto* gone = new TestList(wxtestenv::Frame());
    gone->SetSize(300, 200);
    for (int i = 0; i < 200; ++i)
        gone->ScrollToNew(gone->AddStripedRow({std::to_wstring(i)}, i));
    // Destroyed with its own scroll still pending; pumping afterwards must not reach it.
    gone->Destroy();
    wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(list_->GetItemCount(), 0);
    EXPECT_EQ(list_->GetTopItem(), 0);

    // The next burst scrolls again.
    for (int i = 0; i < 200; ++i)
        list_->ScrollToNew(list_->AddStripedRow({std::to_wstring(i)}, i));
    wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    // A clear does not block later scrolls: the last row of the new burst comes into view.
    EXPECT_GE(list_->GetTopItem() + list_->GetCountPerPage(), 199);
}

// With a selected row and the focus, new rows must not move the view away from the row the
// operator is on.
TEST_F(ListCtrlTest, SelectedRowOfAFocusedListStaysInView)
{
    for (int i = 0; i < 20; ++i)
        list_->ScrollToNew(list_->AddStripedRow({std::to_wstring(i)}, i));
    list_->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list_->EnsureVisible(0);
    list_->SetFocus();
    // Waits up to 2 s for the focus; without it the check below has no meaning.
    if (!wxtestenv::PumpUntil([this] { return list_->HasFocus(); }, std::chrono::milliseconds(2000)))
        GTEST_SKIP() << "the display gives no focus";
    const long top = list_->GetTopItem();
    for (int i = 20; i < 70; ++i)
        list_->ScrollToNew(list_->AddStripedRow({std::to_wstring(i)}, i));
    wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(list_->GetTopItem(), top);
}

}  // namespace listctrl_window_test
