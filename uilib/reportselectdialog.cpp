/*
 * Lays out the report choice: the template tree and the parameter grid side by side in a splitter,
 * with the run and close buttons below. Selecting a report in the tree hands that report to the
 * grid. The run button is enabled only while some report is ticked, and running commits the grid's
 * pending edit before ending the modal loop with OK. The dialog keeps the database, so every
 * report shown in the grid asks its parameter choices on the same connection.
 */
#include "uilib/reportselectdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include "uilib/dialogsupport.h"
#include "uilib/errorreport.h"
#include "uilib/reportparametersgrid.h"
#include "uilib/reporttemplatetree.h"

VReportSelectDialog::VReportSelectDialog(wxWindow* parent, const std::wstring& title, const std::wstring& firstFolder,
                                         const std::wstring& secondFolder, std::shared_ptr<VIBDatabase> database,
                                         const std::wstring& programCode, bool protect)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, GetDialogSize(1), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database_(std::move(database))
{
    SetMinSize(wxSize(640, 480));
    splitter_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, L"splitter");
    splitter_->SetMinimumPaneSize(250);
    tree_ = new VReportTemplateTree(splitter_, wxID_ANY);
    grid_ = new VReportParametersGrid(splitter_, wxID_ANY);
    // The program code is passed as the tree's filter text, so only templates whose filter
    // attribute contains it are listed.
    tree_->LoadTemplates(firstFolder, secondFolder, programCode, protect);

    auto* run = new wxButton(this, wxID_OK, L"Выполнить");
    auto* close = new wxButton(this, wxID_CANCEL, L"Закрыть");
    // The button starts disabled; OnUpdateUI then enables it whenever the tree has a ticked
    // report.
    run->Disable();
    splitter_->SplitVertically(tree_, grid_);
    // A gravity of 0.5 shares any resize equally between the tree and the grid.
    splitter_->SetSashGravity(0.5);

    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(run, 0, wxALL, border);
    buttons->Add(close, 0, wxALL, border);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(splitter_, 1, wxEXPAND | wxALL, border);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(main);
    Layout();
    Centre(wxBOTH);

    Bind(wxEVT_BUTTON, &VReportSelectDialog::OnRun, this, wxID_OK);
    Bind(wxEVT_BUTTON, EndModalCancel, wxID_CANCEL);
    // Bound on the dialog, not the tree: the tree takes its current report
    // from the event first and passes it on.
    Bind(wxEVT_TREE_SEL_CHANGED, &VReportSelectDialog::OnTreeSelChanged, this);
    Bind(wxEVT_UPDATE_UI, &VReportSelectDialog::OnUpdateUI, this, wxID_OK);
}

VReportSelectDialog::~VReportSelectDialog() = default;

std::vector<std::shared_ptr<VXMLReportBuilder>> VReportSelectDialog::GetSelectedReports() const
{
    return tree_->GetTickedReports();
}

void VReportSelectDialog::OnTreeSelChanged(wxTreeEvent& event)
{
    event.Skip();
    // Only the tree's current report is used. When none has been recorded yet, the grid is left as
    // it is.
    const std::shared_ptr<VXMLReportBuilder> report = tree_->GetCurrentReport();
    if (!report)
        return;
    // An error from SetReport is handed to RunReportingErrors instead of leaving the event
    // handler; by then the grid has already emptied itself.
    RunReportingErrors([this, &report] { grid_->SetReport(report, database_); }, this);
}

// Each update builds the full list of ticked reports just to test whether it is empty, so the cost
// grows with the tree's size.
void VReportSelectDialog::OnUpdateUI(wxUpdateUIEvent& event) { event.Enable(tree_->HasTickedReports()); }

void VReportSelectDialog::OnRun(wxCommandEvent& event)
{
    // Without this commit, a value still in the cell editor would not reach its report before the
    // dialog returns OK.
    grid_->CommitEdit();
    EndModalOk(event);
}
