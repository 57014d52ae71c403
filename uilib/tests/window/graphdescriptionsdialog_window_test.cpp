// The manager of the graph descriptions over description files in two
// temporary folders: the buttons that follow the selection, and the tree's
// file operations run from its buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "dblib/testing/scriptedprompter.h"
#include "grlib/testing/graphfiles.h"
#include "uilib/graphdescriptionsdialog.h"
#include "uilib/graphsetupdialog.h"
#include "uilib/graphtreectrl.h"
#include "uilib/testing/wxtestenv.h"

namespace graphdescriptionsdialog_window_test {

namespace {

namespace fs = std::filesystem;
using testing_support::MakeGraphDescription;
using testing_support::ScriptedPrompter;
using testing_support::WriteGraphFile;

// The fixture writes one description file into the user folder and one into the program folder,
// and the dialog lists both.
class Manager : public ::testing::Test {
protected:
    Manager()
    {
        fs::create_directories(program_);
        fs::create_directories(user_);
        WriteGraphFile(user_ + "/a.xml", MakeGraphDescription(L"Геометрия", L"Путь", L"main"));
        WriteGraphFile(program_ + "/b.xml", MakeGraphDescription(L"Износ", L"Путь", L"main"));
    }

    void Click(wxDialog& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.ProcessWindowEvent(click);
    }

    // The enabled state of the buttons after the update-UI round, by id.
    std::wstring Enabled(wxDialog& dialog)
    {
        // Running the update-UI handlers here brings the buttons' enabled states up to date
        // without waiting for idle time.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        std::wstring states;
        // Ids 1 to 6 are the dialog's own buttons; each yields one character in this order,
        // followed by OK and Cancel.
        for (int id : {1, 2, 3, 4, 5, 6, int(wxID_OK), int(wxID_CANCEL)})
            states += dialog.FindWindow(id)->IsEnabled() ? L'+' : L'-';
        return states;
    }

    // The first graph is the first child of the root's first group. An invalid id is returned when
    // the root has no group.
    wxTreeItemId FirstGraph(VGraphTreeCtrl* tree)
    {
        wxTreeItemIdValue cookie;
        const wxTreeItemId group = tree->GetFirstChild(tree->GetRootItem(), cookie);
        wxTreeItemIdValue inner;
        return group.IsOk() ? tree->GetFirstChild(group, inner) : wxTreeItemId();
    }

    testing_support::TempDir dir_;
    std::string program_ = dir_.file("program");
    std::string user_ = dir_.file("user");
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

TEST_F(Manager, ButtonsFollowTheSelection)
{
    VGraphDescriptionsDialog dialog(wxtestenv::Frame(), L"main", Utf8ToWString(program_), Utf8ToWString(user_));
    VGraphTreeCtrl* tree = dialog.GetTree();
    // With no graph selected, only buttons 1 and 2 and Cancel are enabled; buttons 3 to 6 and OK
    // are not.
    EXPECT_EQ(Enabled(dialog), L"++-----+") << "no graph selected";
    const wxTreeItemId graph = FirstGraph(tree);
    ASSERT_TRUE(graph.IsOk());
    tree->SelectItem(graph);
    EXPECT_EQ(Enabled(dialog), L"++++++++");
    tree->Unselect();
    EXPECT_EQ(Enabled(dialog), L"++-----+");

    // The dialog is not modal here; each click still sets the return code of its button.
    Click(dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    Click(dialog, wxID_CANCEL);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
}

// Export, delete and import through the buttons act as the tree's
// operations; without a selection export and delete ask nothing.
TEST_F(Manager, FileOperations)
{
    VGraphDescriptionsDialog dialog(wxtestenv::Frame(), L"main", Utf8ToWString(program_), Utf8ToWString(user_));
    VGraphTreeCtrl* tree = dialog.GetTree();
    Click(dialog, VGraphDescriptionsDialog::ID_EXPORT);
    Click(dialog, VGraphDescriptionsDialog::ID_DELETE);
    EXPECT_TRUE(prompter_.fileDialogs.empty());
    EXPECT_TRUE(prompter_.questions.empty());

    tree->SelectItem(FirstGraph(tree));
    // The user's description "Геометрия" comes first in the tree.
    ASSERT_EQ(tree->GetItemText(tree->GetSelection()), L"Геометрия");
    // chosenFile answers the save dialog that export opens.
    prompter_.chosenFile = Utf8ToWString(dir_.file("out.xml"));
    Click(dialog, VGraphDescriptionsDialog::ID_EXPORT);
    EXPECT_TRUE(fs::exists(dir_.file("out.xml")));

    // The Yes confirms the delete. The user file goes, and the program folder's "Износ" becomes
    // the first graph.
    prompter_.answers = {true};
    Click(dialog, VGraphDescriptionsDialog::ID_DELETE);
    EXPECT_FALSE(fs::exists(user_ + "/a.xml"));
    EXPECT_EQ(tree->GetItemText(FirstGraph(tree)), L"Износ");

    // chosenOpenFile answers the open dialog of import, which brings the exported file back.
    prompter_.chosenOpenFile = Utf8ToWString(dir_.file("out.xml"));
    Click(dialog, VGraphDescriptionsDialog::ID_IMPORT);
    EXPECT_EQ(tree->GetItemText(FirstGraph(tree)), L"Геометрия") << "imported into the user's folder";
    EXPECT_TRUE(prompter_.messages.empty());
}

// New and edit open the setup dialog over the tree: a new description named
// in it is written into the user's folder and selected; a cancelled edit
// leaves its file as it was.
TEST_F(Manager, NewAndEditOpenTheSetupDialog)
{
    VGraphDescriptionsDialog dialog(wxtestenv::Frame(), L"main", Utf8ToWString(program_), Utf8ToWString(user_));
    VGraphTreeCtrl* tree = dialog.GetTree();
    // Acts on the setup dialog once its modal run has started, then
    // cancels it if it is still running.
    const auto inSetupDialog = [](std::function<void(VGraphSetupDialog&)> act) {
        // The queued call runs inside the setup dialog's modal loop, which the click below starts.
        // The dialog is found as the modal one among the top-level windows.
        wxTheApp->CallAfter([act] {
            VGraphSetupDialog* setup = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<VGraphSetupDialog*>(window); found && found->IsModal())
                    setup = found;
            ASSERT_NE(setup, nullptr);
            act(*setup);
            // The act may already have ended the dialog with OK; otherwise it is cancelled so that
            // the click below returns.
            if (setup->IsModal())
                setup->EndModal(wxID_CANCEL);
        });
    };

    inSetupDialog([](VGraphSetupDialog& setup) {
        dynamic_cast<wxTextCtrl*>(setup.FindWindow(VGraphSetupDialog::ID_NAME))->SetValue(L"Новый");
        auto* ok = dynamic_cast<wxButton*>(setup.FindWindow(wxID_OK));
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
    });
    // The click blocks in the setup dialog's modal run, where the queued lambda names the
    // description and presses OK.
    Click(dialog, VGraphDescriptionsDialog::ID_NEW);
    EXPECT_TRUE(fs::exists(user_ + "/Новый.xml"));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), L"Новый");

    tree->SelectItem(FirstGraph(tree));
    // The name is kept so that, after the cancelled edit, the selection can be shown to still
    // carry it.
    const std::wstring edited = tree->GetItemText(tree->GetSelection()).ToStdWstring();
    bool opened = false;
    inSetupDialog([&opened, edited](VGraphSetupDialog& setup) {
        opened = true;
        EXPECT_EQ(setup.GetDescription().name, edited);
        dynamic_cast<wxTextCtrl*>(setup.FindWindow(VGraphSetupDialog::ID_NAME))->SetValue(L"Другое");
    });
    // Returns the sorted file names of the user folder, so the listings before and after the edit
    // can be compared.
    const auto files = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(user_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    Click(dialog, VGraphDescriptionsDialog::ID_EDIT);
    EXPECT_TRUE(opened);
    // The cancelled edit wrote, renamed and removed no file, although the name was changed in the
    // dialog.
    EXPECT_EQ(files(), before);
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), edited);
    EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace

}  // namespace graphdescriptionsdialog_window_test
