#pragma once

// The grid of the parameters of one report template beside the report
// template tree: a row per parameter labelled with its description, a
// choice editor where the parameter lists its values (the rows of its query
// on the dialog's connection, or its fixed list), free text elsewhere. An
// edit goes straight into the report's builder.

#include <memory>
#include <vector>

#include <wx/grid.h>

#include "uilib/reportparameters.h"

class VIBDatabase;
class VXMLReportBuilder;

class VReportParametersGrid : public wxGrid {
public:
    VReportParametersGrid(wxWindow* parent, wxWindowID id);

    // Shows the report's parameters. A value still in the editor is first
    // written into the report shown before. An empty report throws "Null
    // pointer"; it, and any error of a parameter's query, leaves the grid
    // empty (no report shown) and reaches the caller.
    void SetReport(std::shared_ptr<VXMLReportBuilder> report, std::shared_ptr<VIBDatabase> database);
    const std::shared_ptr<VXMLReportBuilder>& GetReport() const { return report_; }

    // Writes a value still in the cell editor into the report; the dialog
    // calls it before it runs the reports.
    void CommitEdit();

private:
    void ShowRows(std::vector<VReportParameterRow> rows);
    void OnCellChanging(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);

    std::shared_ptr<VXMLReportBuilder> report_;
    std::shared_ptr<VIBDatabase> database_;
    std::vector<VReportParameterRow> rows_;

    wxDECLARE_EVENT_TABLE();
};
