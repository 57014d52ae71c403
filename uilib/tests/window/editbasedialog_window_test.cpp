// The base description dialog on a display: its controls, "Сохранить" over
// a real embedded base with the boxes answered through the operator seam,
// a silent server bounded, and "Отмена".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"
#include "reportlib/testing/timedsocket.h"
#include "uilib/basedescription.h"
#include "uilib/editbasedialog.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace editbasedialog_window_test {

using testing_support::ClickButton;
using testing_support::ScriptedPrompter;

namespace {

class EditBaseDialog : public testing_support::BaseFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so dir_ and path_ exist before the entry refers to them.
        BaseFixture::SetUp();
        // The rides folder is created so that the entry's folder names an existing directory.
        std::filesystem::create_directories(dir_.file("rides"));
        entry_.name = L"Дорога";
        entry_.server = L"";
        // The server is empty and the database is the embedded base's path, with backup and check
        // periods of 30 and 90.
        entry_.database = StringToWString(path_);
        entry_.ridesFolder = dir_.wfile(L"rides");
        entry_.backupDays = 30;
        entry_.checkDays = 90;
    }

    // ChangeValue sets the text without emitting a text-change event, like text already present
    // when the button is pressed.
    static void Type(wxTextCtrl* field, const std::wstring& text) { field->ChangeValue(text); }

    VBaseListEntry entry_;
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

TEST_F(EditBaseDialog, ControlsShowTheEntry)
{
    VEditBaseDialog dialog(wxtestenv::Frame(), entry_);
    EXPECT_EQ(dialog.GetTitle(), L"База данных");
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog.GetNameField()->GetValue(), L"Дорога");
    EXPECT_EQ(dialog.GetServerField()->GetValue(), L"");
    EXPECT_EQ(dialog.GetDatabasePicker()->GetPath(), StringToWString(path_));
    EXPECT_EQ(dialog.GetDatabasePicker()->GetTextCtrl()->GetValue(), StringToWString(path_));
    EXPECT_EQ(dialog.GetFolderPicker()->GetPath(), dir_.wfile(L"rides"));
    // The database picker is given a fixed width of 400.
    EXPECT_EQ(dialog.GetDatabasePicker()->GetSize().GetWidth(), 400);
    auto* save = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_SAVE));
    // Cancel carries wxID_CLOSE, yet the modal run it ends returns wxID_CANCEL, as the last test
    // shows.
    auto* cancel = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CLOSE));
    ASSERT_NE(save, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(save->GetLabel(), L"Сохранить");
    EXPECT_EQ(cancel->GetLabel(), L"Отмена");
}

// In its modal run: a refusal keeps the dialog open, the corrected texts
// end it with wxID_SAVE and the entry keeps its periods.
TEST_F(EditBaseDialog, SaveInTheModalRun)
{
    VEditBaseDialog dialog(wxtestenv::Frame(), entry_);
    const testing_support::ModalGuard guard;
    std::size_t messagesAfterRefusal = 0;
    // The lambda runs once ShowModal's loop is going, so both clicks act on a modal dialog.
    testing_support::CallInNextModalLoop([&] {
        // An empty name is refused with one message, and the dialog stays modal.
        Type(dialog.GetNameField(), L"");
        ClickButton(dialog, wxID_SAVE);
        messagesAfterRefusal = prompter_.messages.size();
        EXPECT_TRUE(dialog.IsModal());
        // Three spaces count as a name and are not trimmed, so they appear as the first field of
        // ToString.
        Type(dialog.GetNameField(), L"   ");
        ClickButton(dialog, wxID_SAVE);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_SAVE);
    EXPECT_EQ(messagesAfterRefusal, 1u);
    EXPECT_EQ(prompter_.messages.at(0).text, L"Необходимо ввести название базы");
    // Fields are joined by ';' as name, server, database, folder and the two periods; the empty
    // server gives ";;".
    EXPECT_EQ(dialog.GetEntry().ToString(),
              L"   ;;" + StringToWString(path_) + L";" + dir_.wfile(L"rides") + L";30;90");
}

// A path typed into a picker counts, even one that names nothing here.
TEST_F(EditBaseDialog, TypedPathsAreTheOnesChecked)
{
    VEditBaseDialog dialog(wxtestenv::Frame(), entry_);
    const std::wstring missing = dir_.wfile(L"нет.fdb");
    // Only the picker's text control is changed, and GetTexts reads that text.
    Type(dialog.GetDatabasePicker()->GetTextCtrl(), missing);
    EXPECT_EQ(dialog.GetTexts().database, missing);
    // The file named by the typed path does not exist, so saving is refused with a message naming
    // that path.
    ClickButton(dialog, wxID_SAVE);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, L"Файл базы данных не найден: " + missing);

    // With a server set, the same missing path is saved as the database. The one Yes answer goes
    // to the question that ends with the missing folder being created.
    Type(dialog.GetServerField(), L"trackserver");
    Type(dialog.GetFolderPicker()->GetTextCtrl(), dir_.wfile(L"новая"));
    prompter_.answers = {true};
    ClickButton(dialog, wxID_SAVE);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_SAVE);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("новая")));
    EXPECT_EQ(dialog.GetEntry().server, L"trackserver");
    EXPECT_EQ(dialog.GetEntry().database, missing);
}

// A server that accepts and never answers: the error box comes within the
// bound, the dialog stays open with what was typed.
TEST_F(EditBaseDialog, SilentServerFailsWithinTheBound)
{
    testing_support::TimedListener silent;
    // The dialog is built with 1 as its third argument, and the save below must return within two
    // seconds.
    VEditBaseDialog dialog(wxtestenv::Frame(), entry_, 1);
    // The server field holds host and port joined by '/'.
    Type(dialog.GetServerField(), L"127.0.0.1/" + std::to_wstring(silent.Port()));
    const auto start = std::chrono::steady_clock::now();
    ClickButton(dialog, wxID_SAVE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    // rfind with position 0 checks only that the text starts with this sentence; the rest is shown
    // on failure.
    EXPECT_EQ(prompter_.messages[0].text.rfind(L"Сервер Firebird не найден.", 0), 0u) << prompter_.messages[0].text;
    EXPECT_NE(dialog.GetReturnCode(), wxID_SAVE);
    // The typed server text stays in the field after the failure.
    EXPECT_EQ(dialog.GetServerField()->GetValue(), L"127.0.0.1/" + std::to_wstring(silent.Port()));
}

TEST_F(EditBaseDialog, CancelLeavesTheEntry)
{
    VEditBaseDialog dialog(wxtestenv::Frame(), entry_);
    const testing_support::ModalGuard guard;
    testing_support::CallInNextModalLoop([&] {
        Type(dialog.GetNameField(), L"Другая");
        ClickButton(dialog, wxID_CLOSE);
    });
    // The typed name is dropped: the entry keeps its original fields and no box is raised.
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(dialog.GetEntry().ToString(), entry_.ToString());
    EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace

}  // namespace editbasedialog_window_test
