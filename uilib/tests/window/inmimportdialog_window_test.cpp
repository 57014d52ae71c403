// The INM import set-up over the railway structure of the fixture: the
// cascade of road, station, park and way, the target name it proposes, and
// OK once both the name and the INM file are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "baselib/testing/tempdir.h"
#include "dblib/ibdatabase.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/inmimportdialog.h"
#include "uilib/testing/structurefixture.h"
#include "uilib/testing/wxtestenv.h"

namespace inmimportdialog_window_test {

using testing_support::ScriptedPrompter;
using Texts = std::vector<std::wstring>;

namespace {

Texts Entries(wxComboBox* list)
{
    Texts entries;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        entries.push_back(list->GetString(i).ToStdWstring());
    return entries;
}

class Import : public testing_support::StructureFixture {
protected:
    std::unique_ptr<VInmImportDialog> Make()
    {
        auto dialog = std::make_unique<VInmImportDialog>(wxtestenv::Frame(), db_, inm_.wpath(), target_.wpath());
        dialog->GetTarget().clock = [] { return int64_t{36 * 36}; };
        return dialog;
    }
    static void Choose(VInmImportDialog& dialog, wxComboBox* list, const wxString& entry)
    {
        list->SetStringSelection(entry);
        wxCommandEvent chosen(wxEVT_COMBOBOX, list->GetId());
        chosen.SetEventObject(list);
        chosen.SetString(entry);
        list->ProcessWindowEvent(chosen);
    }
    static void ChooseFile(VInmImportDialog& dialog)
    {
        wxCommandEvent click(wxEVT_BUTTON, VInmImportDialog::ID_INM_FILE);
        dialog.ProcessWindowEvent(click);
    }

    testing_support::TempDir inm_;
    testing_support::TempDir target_;
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

// A road fills every level down to its first way and proposes the target
// name at once; OK waits for the INM file.
TEST_F(Import, RoadFillsTheCascade)
{
    const auto dialog = Make();
    EXPECT_EQ(Entries(dialog->GetRoads()), (Texts{L"17 - Северная 'А'", L"28 - Свердловская", L"35 - Южная"}));
    EXPECT_FALSE(dialog->GetStations()->IsEnabled());

    Choose(*dialog, dialog->GetRoads(), L"17 - Северная 'А'");
    EXPECT_EQ(Entries(dialog->GetStations()), (Texts{L"1001 - Берёзовка", L"1002 - Светлогорск"}));
    EXPECT_EQ(Entries(dialog->GetParks()), (Texts{L"Парк 'Б'", L"Чётный"}));
    EXPECT_EQ(Entries(dialog->GetWays()), (Texts{L"1", L"2"}));
    EXPECT_TRUE(dialog->GetWays()->IsEnabled());
    EXPECT_EQ(dialog->GetTargetName()->GetValue(), L"St1001_1_100.vzq");
    const VStationTrackFile& target = dialog->GetTarget();
    EXPECT_EQ(target.roadCode, L"17");
    EXPECT_EQ(target.stationCode, L"1001");
    EXPECT_EQ(target.stationName, L"Берёзовка");
    EXPECT_EQ(target.parkName, L"Парк 'Б'");
    EXPECT_EQ(target.wayCode, L"1");
    EXPECT_EQ(target.file.GetFolder(), target_.wpath() + L"/");
    EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());

    Choose(*dialog, dialog->GetParks(), L"Чётный");
    EXPECT_EQ(Entries(dialog->GetWays()), Texts{L"4"});
    EXPECT_EQ(dialog->GetTargetName()->GetValue(), L"St1001_4_100.vzq");
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

// OK only with both the target name and the INM file, in either order;
// the chooser leaves the working folder alone.
TEST_F(Import, OkNeedsNameAndFile)
{
    const std::filesystem::path folder = std::filesystem::current_path();
    prompter_.chosenOpenFile = inm_.wfile(L"ride.inm");
    {
        const auto dialog = Make();
        Choose(*dialog, dialog->GetRoads(), L"28 - Свердловская");
        EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
        ChooseFile(*dialog);
        EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
        EXPECT_EQ(dialog->GetInmFile().GetPath(), inm_.wfile(L"ride.inm"));
        ASSERT_EQ(prompter_.openFileDialogs.size(), 1u);
        EXPECT_EQ(prompter_.openFileDialogs[0].title, L"Открыть");
        EXPECT_EQ(prompter_.openFileDialogs[0].folder, inm_.wpath());
        EXPECT_EQ(prompter_.openFileDialogs[0].filter, L"Файлы INM (*.inm)|*.inm");
    }
    {
        const auto dialog = Make();
        ChooseFile(*dialog);
        EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
        Choose(*dialog, dialog->GetRoads(), L"17 - Северная 'А'");
        EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
        Choose(*dialog, dialog->GetRoads(), L"35 - Южная");
        EXPECT_FALSE(dialog->GetOkButton()->IsEnabled()) << "a road without a station with a park";
    }
    EXPECT_EQ(std::filesystem::current_path(), folder);
}

// A road with no station that has a park leaves the lists below empty
// and disabled, and no target name.
TEST_F(Import, RoadWithoutParks)
{
    const auto dialog = Make();
    Choose(*dialog, dialog->GetRoads(), L"17 - Северная 'А'");
    Choose(*dialog, dialog->GetRoads(), L"35 - Южная");
    for (wxComboBox* list : {dialog->GetStations(), dialog->GetParks(), dialog->GetWays()}) {
        EXPECT_TRUE(Entries(list).empty());
        EXPECT_FALSE(list->IsEnabled());
    }
    EXPECT_TRUE(dialog->GetTargetName()->IsEmpty());
    EXPECT_TRUE(dialog->GetTarget().roadCode.empty());
    EXPECT_TRUE(prompter_.messages.empty());
}

// A failing statement is shown and rolled back; the cascade stops there.
TEST_F(Import, DatabaseErrorStopsTheCascade)
{
    const auto dialog = Make();
    Exec(L"alter table stw_way drop code");
    Choose(*dialog, dialog->GetRoads(), L"17 - Северная 'А'");
    EXPECT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(Entries(dialog->GetParks()), (Texts{L"Парк 'Б'", L"Чётный"}));
    EXPECT_TRUE(Entries(dialog->GetWays()).empty());
    EXPECT_FALSE(dialog->GetWays()->IsEnabled());
    EXPECT_TRUE(dialog->GetTargetName()->IsEmpty());
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

}  // namespace

}  // namespace inmimportdialog_window_test
