// The small dialogs of the library: the ride comment saved into its file
// (and a failed save kept open), the 13 check flags in a configuration,
// the value table stored by its keys, and the dialog that OK closes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <wx/checklst.h>
#include <wx/fileconf.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "baselib/filename.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/checkselectiondialog.h"
#include "uilib/okdialog.h"
#include "uilib/ridecommentdialog.h"
#include "uilib/testing/wxtestenv.h"
#include "uilib/valuegriddialog.h"
#include "vztlib/paramtypes.h"

namespace librarydialogs_window_test {

using testing_support::ScriptedPrompter;

namespace {

// Sends a button event with this id straight to the dialog, with the child window of that id as
// the event object, so the dialog's handler for the id runs as on a real press.
void Click(wxWindow* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->ProcessWindowEvent(click);
}

class SmallDialogs : public ::testing::Test {
protected:
    testing_support::TempDir dir_;
    testing_support::ScopedOptions options_;
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

TEST_F(SmallDialogs, RideCommentIsSaved)
{
    // Marked as set up before the ride file is written, since that write uses these options.
    VSingleton<VDetectOptions>::SetInitialized();  // the ride's file is written with them
    const std::wstring path = dir_.wfile(L"ride.vzt");
    {
        const auto ride = testing_support::MakeSmallRide(100, 1.0);
        ASSERT_TRUE(testing_support::SaveGeneratedDataFile(*ride, path));
    }
    auto ride = std::make_shared<VDataSet>();
    ASSERT_TRUE(ride->Open(VFileName(path), VDataSet::OpenedForReading));
    VRideCommentDialog dialog(wxtestenv::Frame(), ride);
    dialog.GetTextField()->SetValue(L"Путь 'А', км 12");
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_TRUE(prompter_.messages.empty());
    // The test drops its own handle to the ride before the file is read back to check the saved
    // comment.
    ride.reset();

    VDataSet back;
    ASSERT_TRUE(back.Open(VFileName(path), VDataSet::OpenedForReading));
    ASSERT_TRUE(back.Load(COMMENT));
    EXPECT_EQ(back.GetComment().GetText(), L"Путь 'А', км 12");
}

// A ride without a file cannot be saved: its message is shown and the
// dialog stays open.
TEST_F(SmallDialogs, FailedCommentSaveStaysOpen)
{
    // The ride has no file behind it, so the save on OK fails.
    auto ride = std::make_shared<VDataSet>();
    VRideCommentDialog dialog(wxtestenv::Frame(), ride);
    // The dialog is shown so that IsShown can tell whether the failed OK left it open.
    dialog.Show();
    dialog.GetTextField()->SetValue(L"текст");
    Click(&dialog, wxID_OK);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text, ride->GetLastMessage());
    EXPECT_FALSE(ride->GetLastMessage().empty());
    EXPECT_TRUE(dialog.IsShown());
    Click(&dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog.IsShown());
}

// The 13 keys in item order in a configuration file; 5037 checks all.
TEST_F(SmallDialogs, CheckSelection)
{
    const wxString file = dir_.wfile(L"checks.ini");
    {
        // Check_Speeds is stored as true beforehand; it is item 3, so that item starts checked.
        wxFileConfig config(wxEmptyString, wxEmptyString, file, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        config.Write(L"Check_Speeds", true);
        VCheckSelectionDialog dialog(wxtestenv::Frame(), &config);
        wxCheckListBox* checks = dialog.GetChecks();
        ASSERT_EQ(checks->GetCount(), 13u);
        EXPECT_TRUE(checks->IsChecked(3)) << "as the configuration held it";
        EXPECT_FALSE(checks->IsChecked(0));
        checks->Check(12);
        checks->Check(3, false);
        Click(&dialog, wxID_OK);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    wxFileConfig back(wxEmptyString, wxEmptyString, file, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    // Index i here is check item i; after the changes above, only item 12 is checked.
    const wchar_t* keys[] = {L"Checked_KM",         L"Checked_Switches", L"Checked_Curves", L"Check_Speeds",
                             L"Check_Crosstie",     L"Check_CheckSections", L"Check_ChamJoints",
                             L"Check_Stations",     L"Check_TestRuns",   L"Check_ISSO",     L"Check_NormaWidth",
                             L"Check_NormaLevel",   L"Check_LSide"};
    for (int i = 0; i < 13; ++i) {
        // Starts true, so the comparison checks the value read back rather than a leftover
        // default.
        bool value = true;
        ASSERT_TRUE(back.Read(keys[i], &value)) << keys[i];
        EXPECT_EQ(value, i == 12) << keys[i];
    }

    VCheckSelectionDialog dialog(wxtestenv::Frame(), &back);
    // Select-all checks every one of the 13 items, whatever the configuration held.
    Click(&dialog, wxID_SELECTALL);
    for (unsigned i = 0; i < 13; ++i)
        EXPECT_TRUE(dialog.GetChecks()->IsChecked(i));
}

// Rows named by the table's keys are stored; a row under another label is
// left out.
TEST_F(SmallDialogs, ValueGridStoresRowsByKey)
{
    VValueGridDialog dialog(wxtestenv::Frame(), {{L"A", L"1"}, {L"B", L"2"}, {L"C", L"3"}});
    wxGrid* grid = dialog.GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetRowLabelValue(1), L"B");
    grid->SetCellValue(0, 0, L"один");
    grid->SetCellValue(1, 0, L"два");
    // Row 1 is relabelled "Z", which is not a key. Traced: its new value "два" is dropped and key
    // "B" keeps its first value "2", while row 0 stores "один" under "A".
    grid->SetRowLabelValue(1, L"Z");
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    const std::map<std::wstring, std::wstring> expected = {{L"A", L"один"}, {L"B", L"2"}, {L"C", L"3"}};
    EXPECT_EQ(dialog.GetValues(), expected);
}

TEST_F(SmallDialogs, OkDialog)
{
    VOkDialog dialog(wxtestenv::Frame(), L"Сообщение", L"Готово");
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}

}  // namespace

}  // namespace librarydialogs_window_test
