// The report parameter grid over builders of templates in a temporary
// folder and the fixture database: rows, choice editors, edits going into
// the builder, what is refused, and errors reaching the caller.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"
#include "reportlib/testing/reportdatabase.h"
#include "reportlib/testing/reporttemplatetext.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/reportparametersgrid.h"
#include "uilib/testing/wxtestenv.h"

namespace reportparametersgrid_window_test {

namespace {

using testing_support::MakeReportTemplateText;
using testing_support::ScriptedPrompter;
using testing_support::TemplateParameter;

// Each test gets report tables made with 3 for the query parameter to read, and a grid in its own
// shown frame.
class ReportParametersGrid : public testing_support::BaseFixture {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        testing_support::CreateReportTables(*db_, 3);
        frame_ = new wxFrame(nullptr, wxID_ANY, L"grid", wxDefaultPosition, wxSize(600, 400));
        grid_ = new VReportParametersGrid(frame_, wxID_ANY);
        frame_->Show();
    }
    void TearDown() override
    {
        // Destroying the frame also takes the grid. The short pump lets the pending destruction
        // run before the base fixture releases the database.
        frame_->Destroy();
        // The predicate is never true, so this only processes events for 10 ms.
        wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(10));
        BaseFixture::TearDown();
    }

    std::shared_ptr<VXMLReportBuilder> Load(const std::vector<TemplateParameter>& parameters)
    {
        // Each load writes a new file, t1.xml, t2.xml and so on, so two builders in one test never
        // share a template file.
        return testing_support::WriteAndLoadReportTemplate(
            dir_.file("t" + std::to_string(++count_) + ".xml"), MakeReportTemplateText({{"name", "Ведомость"}}, parameters));
    }
    // Opens the cell's editor and puts the text into its control.
    void Type(int row, const std::wstring& text)
    {
        // Opens the cell editor and puts text into its control without committing. Committing is
        // left to CommitEdit, or to a later SetReport.
        grid_->SetGridCursor(row, 0);
        grid_->EnableCellEditControl();
        ASSERT_TRUE(grid_->IsCellEditControlShown());
        wxGridCellEditor* editor = grid_->GetCellEditor(row, 0);
        wxControl* control = editor->GetControl();
        // A list parameter edits through a combo box and free text through a text field. Any other
        // control fails the test.
        if (auto* combo = dynamic_cast<wxComboBox*>(control))
            combo->SetValue(text);
        else if (auto* field = dynamic_cast<wxTextCtrl*>(control))
            field->SetValue(text);
        else
            ADD_FAILURE() << "no editor control";
        // GetCellEditor returns a reference-counted editor. DecRef releases the reference taken
        // here.
        editor->DecRef();
    }

    wxFrame* frame_ = nullptr;
    VReportParametersGrid* grid_ = nullptr;
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
    int count_ = 0;
};

TEST_F(ReportParametersGrid, RowsLabelsAndEditors)
{
    const auto report = Load({
        {"free", "Свободный", "текст", "", ""},
        {"list", "Из списка", "b", "a; b", ""},
        {"query", "Из базы", "Строка 2", "", "select name from report_rows order by id"},
    });
    // One row per parameter, labelled by its caption, in one unlabelled column at least 150 wide.
    // Each cell starts with the parameter's value.
    grid_->SetReport(report, db_);
    ASSERT_EQ(grid_->GetNumberRows(), 3);
    ASSERT_EQ(grid_->GetNumberCols(), 1);
    EXPECT_EQ(grid_->GetColLabelValue(0), L"");
    EXPECT_GE(grid_->GetColSize(0), 150);
    EXPECT_EQ(grid_->GetRowLabelValue(0), L"Свободный");
    EXPECT_EQ(grid_->GetRowLabelValue(2), L"Из базы");
    EXPECT_EQ(grid_->GetCellValue(0, 0), L"текст");
    EXPECT_EQ(grid_->GetCellValue(1, 0), L"b");
    EXPECT_EQ(grid_->GetSelectionMode(), wxGrid::wxGridSelectCells);
    EXPECT_TRUE(grid_->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(grid_->GetReport(), report);

    // CommitEdit writes the text into the builder and closes the editor.
    Type(2, L"Строка 3");
    grid_->CommitEdit();
    EXPECT_EQ(report->GetParameterValue(2), L"Строка 3");
    EXPECT_FALSE(grid_->IsCellEditControlShown());
    // A choice editor takes only its own values.
    Type(1, L"c");
    grid_->CommitEdit();
    wxtestenv::PumpUntil([&] { return !prompter_.messages.empty(); }, std::chrono::milliseconds(200));
    EXPECT_EQ(report->GetParameterValue(1), L"b");
    EXPECT_EQ(grid_->GetCellValue(1, 0), L"b");
    auto* choices = dynamic_cast<wxGridCellChoiceEditor*>(grid_->GetCellEditor(1, 0));
    ASSERT_NE(choices, nullptr);
    choices->DecRef();
    Type(1, L"a");
    grid_->CommitEdit();
    EXPECT_EQ(report->GetParameterValue(1), L"a");
    // Free text takes any text.
    Type(0, L"другой текст");
    grid_->CommitEdit();
    EXPECT_EQ(report->GetParameterValue(0), L"другой текст");
}

// The toolkit's one-line field holds fewer characters than the builder
// takes; the cell's own check stands behind it for any other way a value
// reaches the cell.
TEST_F(ReportParametersGrid, AValueLongerThanTheBuilderTakesIsRefusedAtTheCell)
{
    const auto report = Load({{"free", "Свободный", "old", "", ""}});
    grid_->SetReport(report, db_);
    const auto change = [this](const std::wstring& value) {
        // Raises the change event the grid checks before a new value is stored. Its result is
        // whether the change is allowed.
        wxGridEvent event(grid_->GetId(), wxEVT_GRID_CELL_CHANGING, grid_, 0, 0);
        event.SetString(value);
        grid_->GetEventHandler()->ProcessEvent(event);
        return event.IsAllowed();
    };
    // One character over kMaxParameterValue is vetoed with an error naming the row's label.
    // Exactly kMaxParameterValue passes the check without any message.
    EXPECT_FALSE(change(std::wstring(kMaxParameterValue + 1, L'x')));
    ASSERT_TRUE(wxtestenv::PumpUntil([&] { return !prompter_.messages.empty(); }, std::chrono::seconds(2)));
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_NE(prompter_.messages[0].text.find(L"Свободный"), std::wstring::npos);
    EXPECT_TRUE(change(std::wstring(kMaxParameterValue, L'x')));
    // Passing the check alone stores nothing, so the builder still holds "old".
    EXPECT_EQ(report->GetParameterValue(0), L"old");
    EXPECT_EQ(prompter_.messages.size(), 1u);
}

TEST_F(ReportParametersGrid, AnEditUnderWayBelongsToItsOwnReport)
{
    const auto first = Load({{"p", "Первый", "1", "", ""}});
    const auto second = Load({{"p", "Второй", "2", "", ""}});
    grid_->SetReport(first, db_);
    Type(0, L"набрано");
    // Switching reports commits the open edit into the report that was shown, not the new one. The
    // grid then shows the second report's rows.
    grid_->SetReport(second, db_);
    EXPECT_EQ(first->GetParameterValue(0), L"набрано");
    EXPECT_EQ(second->GetParameterValue(0), L"2");
    EXPECT_EQ(grid_->GetCellValue(0, 0), L"2");
    EXPECT_EQ(grid_->GetRowLabelValue(0), L"Второй");
}

TEST_F(ReportParametersGrid, ErrorsReachTheCallerAndLeaveNoHalfFilledGrid)
{
    const auto good = Load({{"a", "А", "1", "", ""}, {"b", "Б", "2", "", ""}});
    const auto bad = Load({{"a", "А", "1", "", ""}, {"bad", "Плохой", "", "", "select x from no_such_table"}});
    grid_->SetReport(good, db_);
    // The second parameter's query names a missing table, so loading throws. The grid is then left
    // empty with no report, not half filled.
    EXPECT_ANY_THROW(grid_->SetReport(bad, db_));
    EXPECT_EQ(grid_->GetNumberRows(), 0);
    EXPECT_FALSE(grid_->GetReport());

    grid_->SetReport(good, db_);
    try {
        // A null report throws runtime_error whose text starts with "Null pointer ", and also
        // empties the grid.
        grid_->SetReport(nullptr, db_);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Null pointer ", 0), 0u) << e.what();
    }
    EXPECT_EQ(grid_->GetNumberRows(), 0);
    EXPECT_FALSE(grid_->GetReport());
}

}  // namespace

}  // namespace reportparametersgrid_window_test
