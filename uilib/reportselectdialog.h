#pragma once

// The choice of the reports to build from a database: the report templates
// of two folders as a tree (those the program code lists), the parameters of
// the report selected in it in a grid beside, "Выполнить" (wxID_OK) once a
// report is ticked, "Закрыть" (wxID_CANCEL). An error of the parameters (a
// failing query of a parameter's values) is shown and leaves the dialog
// usable. "Выполнить" first writes a value still in the grid's editor into
// its report, so that what was typed reaches the report.
//
// The window's thread only; boxes go through the operator seam.

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

class VIBDatabase;
class VReportParametersGrid;
class VReportTemplateTree;
class VXMLReportBuilder;
class wxSplitterWindow;
class wxTreeEvent;
class wxUpdateUIEvent;

class VReportSelectDialog : public wxDialog {
public:
    // Loads the templates of both folders (builders made with protect) that
    // the program code lists; the parameters' queries run on the database.
    VReportSelectDialog(wxWindow* parent, const std::wstring& title, const std::wstring& firstFolder,
                        const std::wstring& secondFolder, std::shared_ptr<VIBDatabase> database,
                        const std::wstring& programCode, bool protect);
    ~VReportSelectDialog() override;

    // The ticked reports in the tree's order, closed groups included.
    std::vector<std::shared_ptr<VXMLReportBuilder>> GetSelectedReports() const;

    void OnTreeSelChanged(wxTreeEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnRun(wxCommandEvent& event);

    VReportTemplateTree* GetTree() const { return tree_; }
    VReportParametersGrid* GetGrid() const { return grid_; }

private:
    std::shared_ptr<VIBDatabase> database_;
    wxSplitterWindow* splitter_ = nullptr;
    VReportTemplateTree* tree_ = nullptr;
    VReportParametersGrid* grid_ = nullptr;
};
