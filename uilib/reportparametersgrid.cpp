/*
 * Shows one report's parameters in a one-column grid and writes accepted edits into that report's
 * builder. SetReport reads the rows and ShowRows lays them out. OnCellChanging vetoes values that
 * CheckReportParameterValue refuses, and OnCellChanged writes the accepted value to the builder
 * and copies it into rows_. rows_ and report_ must stay in step, because a row index that passes
 * the range check on rows_ is used as the builder's parameter index.
 */
#include "uilib/reportparametersgrid.h"

#include "baselib/exception.h"
#include "dblib/maintenanceprompter.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/errorreport.h"

// clang-format off
wxBEGIN_EVENT_TABLE(VReportParametersGrid, wxGrid)
    EVT_GRID_CELL_CHANGING(VReportParametersGrid::OnCellChanging)
    EVT_GRID_CELL_CHANGED(VReportParametersGrid::OnCellChanged)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

constexpr int kParameterColumnWidth = 150;
constexpr int kGridMargin = 20;

}  // namespace

VReportParametersGrid::VReportParametersGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS)
{
    // One column and no rows until a report is set.
    CreateGrid(0, 1, wxGridSelectCells);
    SetColLabelValue(0, wxString());
    SetColMinimalWidth(0, kParameterColumnWidth);
    SetColSize(0, kParameterColumnWidth);
    SetMargins(kGridMargin, kGridMargin);
}

void VReportParametersGrid::CommitEdit()
{
    // Closing the editor saves its value first.
    if (IsCellEditControlEnabled())
        DisableCellEditControl();
}

void VReportParametersGrid::SetReport(std::shared_ptr<VXMLReportBuilder> report, std::shared_ptr<VIBDatabase> database)
{
    // Committing first sends a pending edit to the previous report while report_ still points at
    // it.
    CommitEdit();
    std::vector<VReportParameterRow> rows;
    try {
        if (!report)
            throw MakeNullPointerError(__FILE__, __LINE__);
        rows = ReadReportParameterRows(*report, database);
    } catch (...) {
        report_.reset();
        database_.reset();
        ShowRows({});
        throw;
    }
    report_ = std::move(report);
    database_ = std::move(database);
    ShowRows(std::move(rows));
}

void VReportParametersGrid::ShowRows(std::vector<VReportParameterRow> rows)
{
    rows_ = std::move(rows);
    BeginBatch();
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    // The rows are rebuilt from scratch inside one batch, so the grid redraws once.
    AppendRows(static_cast<int>(rows_.size()));
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        const VReportParameterRow& parameter = rows_[row];
        SetRowLabelValue(row, parameter.label);
        if (!parameter.choices.empty()) {
            wxArrayString choices;
            for (const std::wstring& choice : parameter.choices)
                choices.Add(choice);
            // Only rows with choices get a choice editor. The false argument keeps that editor
            // from taking text outside the list.
            SetCellEditor(row, 0, new wxGridCellChoiceEditor(choices, false));
        }
        SetCellValue(row, 0, parameter.value);
    }
    // The label width is sized after every label is set, so the longest description fits.
    SetRowLabelSize(wxGRID_AUTOSIZE);
    EndBatch();
}

void VReportParametersGrid::OnCellChanging(wxGridEvent& event)
{
    const int row = event.GetRow();
    // Events can come with no report shown (after a failed SetReport) or for a row out of range;
    // both are ignored.
    if (!report_ || row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const std::optional<std::wstring> refusal = CheckReportParameterValue(rows_[row], event.GetString().ToStdWstring());
    if (refusal) {
        // The cell keeps the builder's value; the box comes once the grid
        // has closed its editor.
        event.Veto();
        // The text is captured by value, so it outlives this handler until the deferred call shows
        // it.
        CallAfter([text = *refusal] { GetOperatorPrompter().ShowMessage(L"Ошибка", text, VPromptIcon::Error); });
    }
}

void VReportParametersGrid::OnCellChanged(wxGridEvent& event)
{
    const int row = event.GetRow();
    if (!report_ || row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    // The cached value changes only after the builder accepts it, so a throw from
    // SetParameterValue leaves rows_ unchanged.
    RunReportingErrors([this, row] {
        const std::wstring value = GetCellValue(row, 0).ToStdWstring();
        report_->SetParameterValue(static_cast<std::size_t>(row), value);
        rows_[row].value = value;
    });
}
