// The report selection dialog over templates in temporary folders and the
// fixture base: "Выполнить" follows the ticks, the ticked reports in the
// tree's order, a failing parameter query shown with the dialog still
// usable, and a value left in the grid's editor reaching its report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/grid.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"
#include "reportlib/testing/reportdatabase.h"
#include "reportlib/testing/reporttemplatetext.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/reportparametersgrid.h"
#include "uilib/reportselectdialog.h"
#include "uilib/reporttemplatetree.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace reportselectdialog_window_test {

namespace {

using testing_support::ClickButton;
using testing_support::MakeReportTemplateText;
using testing_support::ScriptedPrompter;
using testing_support::TemplateParameter;

// Fixture for the dialog tests: BaseFixture provides db_ and dir_, SetUp adds the report tables
// and the two template folders, and the ScriptedPrompter scope lives as long as the fixture, so
// message boxes raised by the dialog are recorded in prompter_.messages for the tests to check.
class ReportSelectDialog : public testing_support::BaseFixture {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        testing_support::CreateReportTables(*db_, 3);
        std::filesystem::create_directories(First());
        std::filesystem::create_directories(Second());
    }

    // First and Second are the two folders handed to the dialog; the first test puts templates in
    // both and finds them all in one tree.
    std::string First() const { return dir_.file("own"); }
    std::string Second() const { return dir_.file("user"); }
    static void Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& attributes,
                      const std::vector<TemplateParameter>& parameters = {})
    {
        testing_support::WriteBytes(path, MakeReportTemplateText(attributes, parameters));
    }
    // The dialog shown without a modal run of its own.
    std::unique_ptr<VReportSelectDialog> Open()
    {
        // The filter L"mv" is passed here; each template in these tests lists its filters in a
        // "filter" attribute, separated by ';'.
        auto dialog = std::make_unique<VReportSelectDialog>(wxtestenv::Frame(), L"Проверка априорных данных",
                                                            Utf8ToWString(First()), Utf8ToWString(Second()), db_,
                                                            L"mv", true);
        // Shown without a modal loop so the test thread keeps control; the pump then runs for 20
        // ms with a condition that never holds, so pending layout and idle events run before the
        // controls are inspected.
        dialog->Show();
        wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(20));
        return dialog;
    }

    // Walks two levels, groups under the root and then the reports in each group, matching on item
    // text, so it also finds reports in closed groups; on no match it adds a non-fatal failure and
    // returns an invalid id, and the test fails at its later checks.
    static wxTreeItemId Find(VReportTemplateTree& tree, const std::wstring& name)
    {
        wxTreeItemIdValue groups;
        for (wxTreeItemId g = tree.GetFirstChild(tree.GetRootItem(), groups); g.IsOk();
             g = tree.GetNextChild(tree.GetRootItem(), groups)) {
            wxTreeItemIdValue reports;
            for (wxTreeItemId r = tree.GetFirstChild(g, reports); r.IsOk(); r = tree.GetNextChild(g, reports))
                if (tree.GetItemText(r) == name)
                    return r;
        }
        ADD_FAILURE() << "no report " << WStringToUtf8(name);
        return wxTreeItemId();
    }
    static void Tick(VReportTemplateTree& tree, const std::wstring& name)
    {
        // Ticks through the item's VTreeItemReport data rather than a press on its picture, so no
        // group has to be expanded and no screen position is needed.
        static_cast<VTreeItemReport*>(tree.GetItemData(Find(tree, name)))->SetTicked(true);
    }
    static bool RunEnabled(wxDialog& dialog)
    {
        // Runs the update-UI handlers at once, so the OK button's state reflects the ticks just
        // set instead of waiting for idle time.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(wxID_OK)->IsEnabled();
    }
    static std::vector<std::wstring> Names(const std::vector<std::shared_ptr<VXMLReportBuilder>>& reports)
    {
        std::vector<std::wstring> names;
        for (const auto& report : reports)
            names.push_back(report->GetName());
        return names;
    }

    // Members are built in declaration order, so scope_ is made after prompter_ and destroyed
    // before it.
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

TEST_F(ReportSelectDialog, RunFollowsTheTicksInTreeOrder)
{
    Write(First() + "/a.xml", {{"name", "Кривые"}, {"group", "Путь"}, {"filter", "mv"}});
    Write(Second() + "/b.xml", {{"name", "Станции"}, {"group", "Общие"}, {"filter", "mv;other"}});
    Write(Second() + "/c.xml", {{"name", "Стрелки"}, {"group", "Путь"}, {"filter", "mv"}});
    Write(Second() + "/d.xml", {{"name", "Чужой"}, {"group", "Путь"}, {"filter", "other"}});
    const auto dialog = Open();
    EXPECT_EQ(dialog->GetTitle(), L"Проверка априорных данных");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog->GetMinSize(), wxSize(640, 480));
    auto* splitter = dynamic_cast<wxSplitterWindow*>(dialog->FindWindow(L"splitter"));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetWindow1(), dialog->GetTree());
    EXPECT_EQ(splitter->GetWindow2(), dialog->GetGrid());
    EXPECT_EQ(splitter->GetMinimumPaneSize(), 250);
    EXPECT_EQ(dialog->FindWindow(wxID_OK)->GetLabel(), L"Выполнить");
    EXPECT_EQ(dialog->FindWindow(wxID_CANCEL)->GetLabel(), L"Закрыть");

    // With nothing ticked the OK button is disabled and the selection is empty; a single tick
    // below is enough to enable it.
    EXPECT_FALSE(RunEnabled(*dialog));
    EXPECT_TRUE(dialog->GetSelectedReports().empty());
    // Ticked against the shown order; every group closed.
    VReportTemplateTree& tree = *dialog->GetTree();
    Tick(tree, L"Стрелки");
    EXPECT_TRUE(RunEnabled(*dialog));
    Tick(tree, L"Станции");
    Tick(tree, L"Кривые");
    // The result follows the tree, not the tick order Стрелки, Станции, Кривые: group Общие comes
    // before Путь, and inside Путь Кривые comes before Стрелки.
    EXPECT_EQ(Names(dialog->GetSelectedReports()), (std::vector<std::wstring>{L"Станции", L"Кривые", L"Стрелки"}));

    ASSERT_TRUE(ClickButton(*dialog, wxID_CANCEL));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_TRUE(prompter_.messages.empty());
}

// A report whose parameter query fails: the error box, an empty grid; the
// next report is shown as ever.
TEST_F(ReportSelectDialog, FailingParameterQueryIsShownAndTheDialogGoesOn)
{
    // The fifth parameter field is a query on a table that does not exist, so loading this
    // report's parameters fails.
    Write(First() + "/a.xml", {{"name", "Сломанный"}, {"filter", "mv"}},
          {{"p", "Из базы", "", "", "select name from no_such_table"}});
    Write(First() + "/b.xml", {{"name", "Целый"}, {"filter", "mv"}},
          {{"p", "Из базы", "Строка 2", "", "select name from report_rows order by id"}});
    const auto dialog = Open();
    VReportTemplateTree& tree = *dialog->GetTree();
    // Neither template names a group, so both share one; expanding it through Целый's parent makes
    // both selectable.
    tree.Expand(tree.GetItemParent(Find(tree, L"Целый")));
    tree.SelectItem(Find(tree, L"Сломанный"));
    // The error box may appear only after event processing, so the test pumps for up to 5 s until
    // the prompter has a message.
    ASSERT_TRUE(wxtestenv::PumpUntil([&] { return !prompter_.messages.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_NE(prompter_.messages[0].text.find(L"NO_SUCH_TABLE"), std::wstring::npos)
        << WStringToUtf8(prompter_.messages[0].text);
    EXPECT_EQ(dialog->GetGrid()->GetNumberRows(), 0);

    tree.SelectItem(Find(tree, L"Целый"));
    // Selecting the working report fills one row holding its third field, "Строка 2", and no
    // second message appears, so the earlier failure did not carry over.
    EXPECT_EQ(dialog->GetGrid()->GetNumberRows(), 1);
    EXPECT_EQ(dialog->GetGrid()->GetCellValue(0, 0), L"Строка 2");
    EXPECT_EQ(prompter_.messages.size(), 1u);
}

// "Выполнить" with a value still in the editor: the report has it.
TEST_F(ReportSelectDialog, RunTakesTheValueLeftInTheEditor)
{
    Write(First() + "/a.xml", {{"name", "Ведомость"}, {"filter", "mv"}}, {{"p", "Примечание", "было", "", ""}});
    const auto dialog = Open();
    VReportTemplateTree& tree = *dialog->GetTree();
    const wxTreeItemId item = Find(tree, L"Ведомость");
    tree.Expand(tree.GetItemParent(item));
    tree.SelectItem(item);
    Tick(tree, L"Ведомость");
    VReportParametersGrid& grid = *dialog->GetGrid();
    ASSERT_EQ(grid.GetNumberRows(), 1);
    grid.SetGridCursor(0, 0);
    // The editor's text control is written directly, as typing would do, so the grid cell still
    // holds "было" until the edit is committed.
    grid.EnableCellEditControl();
    ASSERT_TRUE(grid.IsCellEditControlShown());
    // GetCellEditor returns a reference the caller must release, which is why DecRef follows once
    // the control has been written.
    wxGridCellEditor* editor = grid.GetCellEditor(0, 0);
    auto* field = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    ASSERT_NE(field, nullptr);
    field->SetValue(L"стало");
    editor->DecRef();

    // Pressing "Выполнить" while the editor is still open must carry "стало" into the parameter of
    // the selected report.
    ASSERT_TRUE(ClickButton(*dialog, wxID_OK));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    const auto reports = dialog->GetSelectedReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetParameterValue(0), L"стало");
    EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace

}  // namespace reportselectdialog_window_test
