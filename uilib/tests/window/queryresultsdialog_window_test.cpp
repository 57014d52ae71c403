// The query results dialog on a display over results of the embedded
// fixture base: captioned columns, all rows selected at first, the count as
// rows are deselected one by one and by ranges the list reports by no
// per-row event (Shift+click, Ctrl+A), and the classic number format.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "dblib/testing/fbtest.h"
#include "uilib/queryresultsdialog.h"
#include "uilib/testing/listdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace queryresultsdialog_window_test {

using wxtestenv::PumpUntil;

namespace {

class QueryResultsDialog : public testing_support::BaseFixture {
protected:
    // Rows 0..n-1 of three columns: ROAD_NAME, KM (n + 0.5) and X.
    std::unique_ptr<VIBDataHandlerParameter> Rows(int n)
    {
        return Query(L"execute block returns (road_name varchar(20), km numeric(9, 1), x integer) as "
                     L"declare i integer = 0; begin while (i < " +
                     std::to_wstring(n) +
                     L") do begin road_name = 'Дорога ' || i; km = i + 0.5; x = -i; suspend; i = i + 1; end end");
    }

    static std::wstring Status(VQueryResultsDialog& dialog) { return dialog.GetStatus()->GetLabel().ToStdWstring(); }

    static void Click(wxListCtrl& list, long row, bool shift)
    {
        ASSERT_TRUE(testing_support::ClickListRow(list, row, shift)) << row;
    }
};

TEST_F(QueryResultsDialog, CaptionedColumnsAndEveryRowSelected)
{
    auto rows = Rows(3);
    VQueryResultsDialog dialog(wxtestenv::Frame(), L"Выбор строк", *rows, L"road_name=Дорога;KM=Км");
    EXPECT_EQ(dialog.GetTitle(), L"Выбор строк");
    wxListCtrl& list = *dialog.GetList();
    EXPECT_TRUE(list.HasFlag(wxLC_VIRTUAL));
    EXPECT_FALSE(list.HasFlag(wxLC_SINGLE_SEL));
    ASSERT_EQ(list.GetColumnCount(), 2);
    const wchar_t* titles[] = {L"Дорога", L"Км"};
    for (int i = 0; i < 2; ++i) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list.GetColumn(i, column));
        EXPECT_EQ(column.GetText(), titles[i]);
    }
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(2, 0), L"Дорога 2");
    EXPECT_EQ(list.GetItemText(2, 1), L"2.5");
    EXPECT_EQ(Status(dialog), L"Выбрано 3 из 3");
    EXPECT_EQ(dialog.GetSelection(), (std::vector<bool>{true, true, true}));

    list.SetItemState(1, 0, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(PumpUntil([&] { return Status(dialog) == L"Выбрано 2 из 3"; }, std::chrono::seconds(5)))
        << Status(dialog);
    EXPECT_EQ(dialog.GetSelection(), (std::vector<bool>{true, false, true}));
}

TEST_F(QueryResultsDialog, ResultsWithoutShownColumns)
{
    auto rows = Rows(3);
    VQueryResultsDialog uncaptioned(wxtestenv::Frame(), L"t", *rows, L"other=Другое");
    EXPECT_EQ(uncaptioned.GetList()->GetColumnCount(), 0);
    EXPECT_EQ(uncaptioned.GetList()->GetItemCount(), 0);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(Status(uncaptioned), L"Выбрано 3 из 3");
    EXPECT_TRUE(uncaptioned.GetSelection().empty());

    auto none = Rows(0);
    VQueryResultsDialog empty(wxtestenv::Frame(), L"t", *none, L"x=X");
    EXPECT_EQ(empty.GetList()->GetColumnCount(), 0);
    EXPECT_EQ(Status(empty), L"Выбрано 0 из 0");

    EXPECT_THROW(VQueryResultsDialog(wxtestenv::Frame(), L"t", *rows, L"road_name"), std::runtime_error);
}

// Whatever number format the program's locale has, a cell is written with
// a point.
TEST_F(QueryResultsDialog, NumbersInTheClassicFormat)
{
    struct Comma : std::numpunct<wchar_t> {
        wchar_t do_decimal_point() const override { return L','; }
    };
    struct Comma8 : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    auto rows = Rows(2);
    // Setting the C++ locale back would set the C library's to its name:
    // the C library's is kept apart.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    const std::locale before = std::locale::global(
        std::locale(std::locale(std::locale::classic(), new Comma), new Comma8));
    VQueryResultsDialog dialog(wxtestenv::Frame(), L"t", *rows, L"KM=Км");
    const std::wstring text = dialog.GetList()->GetItemText(1, 0).ToStdWstring();
    std::locale::global(before);
    std::setlocale(LC_ALL, cLocale.c_str());
    EXPECT_EQ(text, L"1.5");
}

// Ranges selected with the mouse and the keys are counted without a per-row
// event: a click on one row, Shift+click far below it, Ctrl+A.
TEST_F(QueryResultsDialog, RangesAreCountedOverAHundredThousandRows)
{
    auto rows = Rows(100000);
    VQueryResultsDialog dialog(wxtestenv::Frame(), L"t", *rows, L"road_name=Дорога;x=X");
    dialog.Show();
    wxListCtrl& list = *dialog.GetList();
    EXPECT_EQ(Status(dialog), L"Выбрано 100000 из 100000");

    Click(list, 10, false);
    ASSERT_TRUE(PumpUntil([&] { return Status(dialog) == L"Выбрано 1 из 100000"; }, std::chrono::seconds(5)))
        << Status(dialog);
    Click(list, 60009, true);
    ASSERT_TRUE(PumpUntil([&] { return Status(dialog) == L"Выбрано 60000 из 100000"; }, std::chrono::seconds(5)))
        << Status(dialog);
    const std::vector<bool> selection = dialog.GetSelection();
    ASSERT_EQ(selection.size(), 100000u);
    EXPECT_FALSE(selection[9]);
    EXPECT_TRUE(selection[10]);
    EXPECT_TRUE(selection[60009]);
    EXPECT_FALSE(selection[60010]);

    ASSERT_TRUE(testing_support::PressListKey(list, 'A', wxMOD_CONTROL));
    ASSERT_TRUE(PumpUntil([&] { return Status(dialog) == L"Выбрано 100000 из 100000"; }, std::chrono::seconds(5)))
        << Status(dialog);
    dialog.Hide();
}

}  // namespace

}  // namespace queryresultsdialog_window_test
