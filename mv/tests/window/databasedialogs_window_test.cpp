// The database dialogs as the program's main window opens them: the base
// dialog from "Подключить БД" and the update dialog behind the structure
// check, each driven from inside its modal loop.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "dblib/dbupdate.h"
#include "dblib/ibdatabase.h"
#include "dblib/testing/fbtest.h"
#include "mv/core/commands.h"
#include "mv/mainframe.h"
#include "mv/tests/window/mainwindowfixture.h"
#include "uilib/openbasedialog.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/updatedbdialog.h"

namespace databasedialogs_window_test {

namespace {

using mainwindowfixture::MainWindowFixture;
using testing_support::ClickButton;
using testing_support::FindOpenDialog;

class DatabaseDialogs : public MainWindowFixture {};

// "Подключить БД" shows the base dialog over the configuration's
// ".databases": "Открыть" on a base that opens connects the window to it and
// names it in the title; "Отмена" changes nothing.
TEST_F(DatabaseDialogs, ConnectDatabaseMenuOpensTheBaseDialog)
{
    testing_support::TempDir dir;
    const std::string base = dir.file("base.fdb");
    testing_support::CopyScriptDatabase({"create_base.sql"}, base);
    const std::string row = "Опытная;;" + base + ";" + dir.path();

    struct Case {
        int button;
        bool opened;
    };
    for (const Case& c : {Case{wxID_CANCEL, false}, Case{wxID_OPEN, true}}) {
        SCOPED_TRACE(c.button);
        SetUp();
        WriteConfig(".databases", "Database1=" + row + "\r\n");
        VMvFrameSetup setup = Setup();
        setup.chooseBase = MakeProgramFrameSetup().chooseBase;
        Open(std::move(setup));
        ASSERT_TRUE(IsItemEnabled(kIdConnectDatabase));
        EXPECT_FALSE(frame_->GetDatabase()->IsConnected());

        long rows = -1;
        const testing_support::ModalGuard guard;
        testing_support::CallInNextModalLoop([&] {
            VOpenBaseDialog* dialog = FindOpenDialog<VOpenBaseDialog>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetParent(), frame_);
            rows = dialog->GetList()->GetItemCount();
            dialog->GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            EXPECT_TRUE(ClickButton(*dialog, c.button));
        });
        wxCommandEvent menu(wxEVT_MENU, kIdConnectDatabase);
        frame_->GetEventHandler()->ProcessEvent(menu);

        EXPECT_EQ(rows, 1);
        EXPECT_EQ(FindOpenDialog<VOpenBaseDialog>(), nullptr);
        EXPECT_EQ(frame_->GetDatabase()->IsConnected(), c.opened);
        EXPECT_EQ(frame_->GetTitle(), c.opened ? L"Мирвал [Опытная]" : L"Мирвал []");
        const std::string list = testing_support::ReadBytes(ConfigPath(".databases"));
        EXPECT_EQ(list.find("Database=" + row + ";7;2147483647") != std::string::npos, c.opened) << list;
        EXPECT_TRUE(prompter_.messages.empty());
        Close();
    }
}

// The structure check's update dialog is the program's: the question for the
// base's version, "Нет" declines, "Да" hands back the dialog's request for
// the base, whose scripts run on the dialog's worker.
TEST_F(DatabaseDialogs, UpdateSeamShowsTheUpdateDialog)
{
    const VDatabaseSeams seams = MakeProgramFrameSetup().database;
    ASSERT_TRUE(seams.updateDialog);
    // The structure check closes the connection before it asks.
    auto db = std::make_shared<VIBDatabase>();

    for (const int button : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(button);
        std::wstring question;
        bool boxesClear = false;
        const testing_support::ModalGuard guard;
        testing_support::CallInNextModalLoop([&] {
            VUpdateDBDialog* dialog = FindOpenDialog<VUpdateDBDialog>();
            ASSERT_NE(dialog, nullptr);
            question = dialog->GetMessage()->GetLabel().ToStdWstring();
            boxesClear = !dialog->GetCheckBox()->GetValue() && !dialog->GetBackupBox()->GetValue();
            EXPECT_TRUE(ClickButton(*dialog, button));
        });
        const std::optional<VUpdateDBRequest> request = seams.updateDialog(db, 1200);

        EXPECT_EQ(question, L"Текущая версия БД - 1200. Обновить до версии 1396?");
        EXPECT_TRUE(boxesClear);
        EXPECT_EQ(FindOpenDialog<VUpdateDBDialog>(), nullptr);
        ASSERT_EQ(request.has_value(), button == wxID_YES);
        if (request) {
            EXPECT_EQ(request->db, db);
            EXPECT_EQ(request->version, 1200);
            EXPECT_FALSE(request->checkBeforeUpdate);
            EXPECT_FALSE(request->backupBeforeUpdate);
            EXPECT_TRUE(request->runScripts);
        }
    }
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(prompter_.questions.empty());
}

}  // namespace

}  // namespace databasedialogs_window_test
