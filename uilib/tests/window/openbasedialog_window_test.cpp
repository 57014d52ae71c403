// The open-base dialog on a display over a ".databases" in a temporary
// folder: its list and buttons, the description dialog opened inside it
// (driven from inside its modal loop), deleting and opening.
#include <gtest/gtest.h>

#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "dblib/baselist.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/editbasedialog.h"
#include "uilib/openbasedialog.h"
#include "dblib/testing/baselistfixture.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace openbasedialog_window_test {

using testing_support::ClickButton;
using testing_support::ScriptedPrompter;

namespace {

// Adds helpers over the base-list fixture; scope_ is declared after prompter_, so it is built from
// a complete prompter and destroyed before it.
class OpenBaseDialog : public testing_support::BaseListFixture {
protected:

    static bool Enabled(wxDialog& dialog, int id)
    {
        // Update-UI handlers are run over the whole dialog first, since the buttons are read right
        // after a selection change with no event loop running.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(id)->IsEnabled();
    }
    static std::wstring Cell(wxListCtrl& list, long row, int column)
    {
        return list.GetItemText(row, column).ToStdWstring();
    }
    // Only the selected state is set; no selection event is sent.
    static void Select(wxListCtrl& list, long row) { list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED); }

    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

TEST_F(OpenBaseDialog, MissingFileShowsTitledColumnsAndOnlyNew)
{
    // ListPath has not been written, so the dialog opens over a file that does not exist.
    VBaseListFile file(ListPath());
    VOpenBaseDialog dialog(wxtestenv::Frame(), file, 1);
    EXPECT_EQ(dialog.GetTitle(), L"Открыть БД");
    wxListCtrl& list = *dialog.GetList();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.HasFlag(wxLC_SINGLE_SEL));
    EXPECT_TRUE(list.HasFlag(wxLC_VIRTUAL));
    ASSERT_EQ(list.GetColumnCount(), 3);
    const wchar_t* titles[] = {L"Название", L"База", L"Файлы"};
    for (int i = 0; i < 3; ++i) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list.GetColumn(i, column));
        EXPECT_EQ(column.GetText(), titles[i]);
        EXPECT_GT(list.GetColumnWidth(i), 0);
    }
    EXPECT_TRUE(Enabled(dialog, wxID_NEW));
    EXPECT_FALSE(Enabled(dialog, wxID_EDIT));
    EXPECT_FALSE(Enabled(dialog, wxID_DELETE));
    EXPECT_FALSE(Enabled(dialog, wxID_OPEN));
    EXPECT_TRUE(Enabled(dialog, wxID_CANCEL));
}

// "Новая" opens the description dialog with the new base's texts; saved,
// the base is the last row and in the file at once.
TEST_F(OpenBaseDialog, NewBaseIsAddedThroughTheDescriptionDialog)
{
    // One base is already listed, so the new one becomes Database2 and row 1.
    WriteList("Database1=A;s;/a.fdb;r\n");
    VBaseListFile file(ListPath());
    VOpenBaseDialog dialog(wxtestenv::Frame(), file, 1);
    const testing_support::ModalGuard guard;
    bool driven = false;
    // The lambda runs inside the description dialog's modal loop started by the New click; driven
    // shows that it ran at all.
    testing_support::CallInNextModalLoop([&] {
        auto* edit = testing_support::FindOpenDialog<VEditBaseDialog>();
        ASSERT_NE(edit, nullptr);
        driven = true;
        EXPECT_EQ(edit->GetNameField()->GetValue(), L"Новая база");
        EXPECT_EQ(edit->GetServerField()->GetValue(), L"localhost");
        // 2147483647, the largest int, is the default for both day counts of a new base.
        EXPECT_EQ(edit->GetEntry().backupDays, 2147483647);
        EXPECT_EQ(edit->GetEntry().checkDays, 2147483647);
        edit->GetServerField()->ChangeValue(L"");
        edit->GetDatabasePicker()->GetTextCtrl()->ChangeValue(StringToWString(path_));
        edit->GetFolderPicker()->GetTextCtrl()->ChangeValue(dir_.wpath());
        // Saving ends the description dialog, so ClickButton on New returns after that.
        ClickButton(*edit, wxID_SAVE);
    });
    ClickButton(dialog, wxID_NEW);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(prompter_.messages.empty());
    ASSERT_EQ(dialog.GetList()->GetItemCount(), 2);
    EXPECT_EQ(Cell(*dialog.GetList(), 1, 0), L"Новая база");
    EXPECT_EQ(Cell(*dialog.GetList(), 1, 1), StringToWString(path_));
    // The new key holds the fixture's line for the name with both day counts appended.
    EXPECT_EQ(KeyOnDisk(L"Database2"), StringToWString(FixtureLine("Новая база")) + L";2147483647;2147483647");
}

// A double click edits the row; it never opens the base.
TEST_F(OpenBaseDialog, DoubleClickEditsTheRow)
{
    WriteList("Database1=A;s;/a.fdb;r\nDatabase2=" + FixtureLine("B") + ";5;6\n");
    VBaseListFile file(ListPath());
    VOpenBaseDialog dialog(wxtestenv::Frame(), file, 1);
    Select(*dialog.GetList(), 1);
    const testing_support::ModalGuard guard;
    testing_support::CallInNextModalLoop([&] {
        auto* edit = testing_support::FindOpenDialog<VEditBaseDialog>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetNameField()->GetValue(), L"B");
        edit->GetNameField()->ChangeValue(L"B2");
        ClickButton(*edit, wxID_SAVE);
    });
    // An activation event on row 1, processed by the list as a double click would be.
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, dialog.GetList()->GetId());
    activated.SetEventObject(dialog.GetList());
    activated.SetIndex(1);
    dialog.GetList()->ProcessWindowEvent(activated);
    EXPECT_EQ(KeyOnDisk(L"Database2"), StringToWString(FixtureLine("B2")) + L";5;6");
    // The current-base key is still "-", the answer KeyOnDisk also gives below for the deleted
    // Database3 key.
    EXPECT_EQ(KeyOnDisk(L"Database"), L"-");
    EXPECT_EQ(Cell(*dialog.GetList(), 1, 0), L"B2");
    EXPECT_NE(dialog.GetReturnCode(), wxID_OPEN);
}

TEST_F(OpenBaseDialog, DeleteAndOpen)
{
    // Database2 has only the fixture's four fields, no day counts.
    WriteList("Database1=A;s;/a.fdb;r\nDatabase2=" + FixtureLine("B") + "\nDatabase3=C;s;/c.fdb;r\n");
    VBaseListFile file(ListPath());
    VOpenBaseDialog dialog(wxtestenv::Frame(), file, 1);
    wxListCtrl& list = *dialog.GetList();
    Select(list, 0);
    EXPECT_TRUE(Enabled(dialog, wxID_EDIT));
    EXPECT_TRUE(Enabled(dialog, wxID_DELETE));
    EXPECT_TRUE(Enabled(dialog, wxID_OPEN));
    // The first confirmation is answered yes.
    prompter_.answers = {true};
    ClickButton(dialog, wxID_DELETE);
    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0].text.rfind(L"Удалить базу \"A\"", 0), 0u);
    ASSERT_EQ(list.GetItemCount(), 2);
    // After the delete nothing is selected, so Open is disabled until a new choice.
    EXPECT_EQ(list.GetSelectedItemCount(), 0);
    EXPECT_FALSE(Enabled(dialog, wxID_OPEN));
    // Three rows become two and the keys are renumbered, so Database3 no longer exists on disk.
    EXPECT_EQ(KeyOnDisk(L"Database3"), L"-");

    // The four-field row of a base that opens becomes the current base with
    // six fields, and the dialog ends with wxID_OPEN.
    Select(list, 0);
    const testing_support::ModalGuard guard;
    // ShowModal starts the loop and the queued Open click inside it ends the dialog with
    // wxID_OPEN.
    testing_support::CallInNextModalLoop([&] { ClickButton(dialog, wxID_OPEN); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OPEN);
    EXPECT_EQ(KeyOnDisk(L"Database"), StringToWString(FixtureLine("B")) + L";7;2147483647");
    EXPECT_TRUE(prompter_.messages.empty());
}

// A base that does not open: said so, the dialog stays, nothing changes.
TEST_F(OpenBaseDialog, BaseThatDoesNotOpenKeepsTheDialog)
{
    // The current base has six fields; the listed one points to a file in the temporary folder
    // that is never created.
    WriteList("Database=Cur;;/c.fdb;r;1;2\nDatabase1=Gone;;" + dir_.file("gone.fdb") + ";r\n");
    VBaseListFile file(ListPath());
    VOpenBaseDialog dialog(wxtestenv::Frame(), file, 1);
    // Shown without a modal loop, so IsShown can tell whether the failed open closed it.
    dialog.Show();
    Select(*dialog.GetList(), 0);
    ClickButton(dialog, wxID_OPEN);
    EXPECT_TRUE(dialog.IsShown());
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text.rfind(L"Не удалось подключиться к базе: ", 0), 0u);
    EXPECT_EQ(KeyOnDisk(L"Database"), L"Cur;;/c.fdb;r;1;2");
    EXPECT_EQ(file.GetCurrentLine(), L"Cur;;/c.fdb;r;1;2");
    dialog.Hide();
}

}  // namespace

}  // namespace openbasedialog_window_test
