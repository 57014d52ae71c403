// The export-settings confirmation over data files generated for the test
// and the export dialog whose OK follows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/checklst.h>
#include <wx/grid.h>
#include <wx/modalhook.h>

#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/sdmiexportdialog.h"
#include "uilib/testing/wxtestenv.h"

namespace sdmiexportdialog_window_test {

using testing_support::ScriptedPrompter;
using Texts = std::vector<std::wstring>;

namespace {

// A ride file with the car's texts in its header add-on.
std::wstring RideFile(const testing_support::TempDir& dir, const std::wstring& name, const std::wstring& vendor,
                      const std::wstring& vps, const std::wstring& carId)
{
    const auto ride = testing_support::MakeSmallRide(200, 1.0);
    ride->SetCarDescription(vps, L"001", carId, vendor, L"М1", L"Иванов", L"");
    const std::wstring path = dir.wfile(name);
    EXPECT_TRUE(testing_support::SaveGeneratedDataFile(*ride, path));
    return path;
}

// Answers every modal dialog with the code, looking at it first.
class Answer : public wxModalDialogHook {
public:
    Answer(int code, std::function<void(wxDialog*)> look = nullptr) : code_(code), look_(std::move(look))
    {
        Register();
    }
    ~Answer() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        if (look_)
            look_(dialog);
        return code_;
    }
    void Exit(wxDialog*) override {}

private:
    int code_;
    std::function<void(wxDialog*)> look_;
};

class Export : public ::testing::Test {
protected:
    Export()
    {
        testing_support::SetDetectOption(L"VPS", L"ВПС-опция");
        testing_support::SetDetectOption(L"VPS_EKASUI", L"OPT1");
        testing_support::SetDetectOption(L"WIDTH_SOURCE", L"спереди");
    }
    Texts Cells(wxGrid* grid, int row)
    {
        Texts cells;
        for (int column = 0; column < grid->GetNumberCols(); ++column)
            cells.push_back(grid->GetCellValue(row, column).ToStdWstring());
        return cells;
    }
    bool Red(wxGrid* grid, int row, int column) { return grid->GetCellBackgroundColour(row, column) == wxColour(255, 0, 0); }

    testing_support::ScopedOptions options_;
    testing_support::TempDir dir_;
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

// The file's texts where it has them, else the options'; a car id with a
// Cyrillic letter or a hyphen red in its cell only; the sources the same
// in every row.
TEST_F(Export, ConfirmationRows)
{
    const std::vector<std::wstring> files = {RideFile(dir_, L"a.vzt", L"Вагонзавод", L"ЦНИИ-4", L"АБВ-1"),
                                             RideFile(dir_, L"b.vzt", L"", L"", L"Car7"),
                                             dir_.wfile(L"missing.vzt")};
    VSDMI_ExportDialog::VSettingsConfirmationDialog dialog(wxtestenv::Frame(), files);
    EXPECT_EQ(dialog.GetTitle(), L"Подтвердите настройки экспорта");
    wxGrid* grid = dialog.GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    ASSERT_EQ(grid->GetNumberCols(), 7);
    EXPECT_EQ(grid->GetColLabelValue(3), L"ID вагона");
    EXPECT_EQ(grid->GetColLabelValue(6), L"Источник температуры");
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    EXPECT_FALSE(grid->IsEditable());
    const std::wstring vendor = VSingleton<VDetectOptions>::Instance().GetOption(L"VPS_VENDOR").GetValue();
    const std::wstring zazor = grid->GetCellValue(0, 5).ToStdWstring();
    const std::wstring temperature = grid->GetCellValue(0, 6).ToStdWstring();
    EXPECT_EQ(Cells(grid, 0), (Texts{L"a.vzt", L"Вагонзавод", L"ЦНИИ-4", L"АБВ-1", L"спереди", zazor, temperature}));
    EXPECT_EQ(Cells(grid, 1), (Texts{L"b.vzt", vendor, L"ВПС-опция", L"Car7", L"спереди", zazor, temperature}));
    EXPECT_EQ(Cells(grid, 2), (Texts{L"missing.vzt", vendor, L"ВПС-опция", L"OPT1", L"спереди", zazor, temperature}));
    EXPECT_TRUE(Red(grid, 0, 3));
    EXPECT_FALSE(Red(grid, 0, 2));
    EXPECT_FALSE(Red(grid, 1, 3));
    EXPECT_FALSE(Red(grid, 2, 3));
}

// OK of the export dialog: 5103 from the confirmation ends it with OK,
// anything else with Cancel; so with no file at all.
TEST_F(Export, OkFollowsTheConfirmation)
{
    for (const bool withFiles : {true, false}) {
        std::vector<std::wstring> files;
        if (withFiles)
            files = {RideFile(dir_, L"c.vzt", L"", L"", L"Z-1")};
        for (const auto& [answer, result] : {std::pair{wxID_YES, wxID_OK}, std::pair{wxID_CANCEL, wxID_CANCEL}}) {
            VSDMI_ExportDialog dialog(wxtestenv::Frame(), files);
            int rows = -1;
            const Answer hook(answer, [&rows](wxDialog* shown) {
                auto* confirmation = dynamic_cast<VSDMI_ExportDialog::VSettingsConfirmationDialog*>(shown);
                if (confirmation)
                    rows = confirmation->GetGrid()->GetNumberRows();
            });
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            dialog.ProcessWindowEvent(ok);
            EXPECT_EQ(hook.shown, 1);
            EXPECT_EQ(rows, withFiles ? 1 : 0);
            EXPECT_EQ(dialog.GetReturnCode(), result);
        }
    }
}

// Without the decoding options the confirmation cannot be built: shown,
// and the export dialog stays open. 5037 checks every file.
TEST_F(Export, MissingOptionsAndCheckAll)
{
    testing_support::ScopedOptions none;
    VSDMI_ExportDialog dialog(wxtestenv::Frame(), {L"/x/1.vzt", L"/x/2.vzt"});
    dialog.Show();
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog.ProcessWindowEvent(ok);
    EXPECT_EQ(prompter_.messages.size(), 1u);
    EXPECT_TRUE(dialog.IsShown());

    wxCommandEvent all(wxEVT_BUTTON, wxID_SELECTALL);
    dialog.ProcessWindowEvent(all);
    EXPECT_TRUE(dialog.GetFileList()->IsChecked(0));
    EXPECT_TRUE(dialog.GetFileList()->IsChecked(1));
    dialog.Hide();
}

}  // namespace

}  // namespace sdmiexportdialog_window_test
