/*
 * Lays out the graph manager: a graph tree on the left, a column of six command buttons on the
 * right, and OK and Cancel below. Each command handler runs the matching tree operation inside
 * RunReportingErrors, so a thrown error becomes an error box and the dialog stays open. OnUpdateUi
 * enables the selection-bound buttons from the tree's state.
 */
#include "uilib/graphdescriptionsdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "uilib/dialogsupport.h"
#include "uilib/errorreport.h"
#include "uilib/graphtreectrl.h"

namespace {

struct VManagerButton {
    int id;
    const wchar_t* label;
};

// Listed in display order, top to bottom; the ids are the dialog's own constants, so the handlers
// and OnUpdateUi recognise the buttons by them.
constexpr VManagerButton kManagerButtons[] = {
    {VGraphDescriptionsDialog::ID_NEW, L"Новый"},       {VGraphDescriptionsDialog::ID_IMPORT, L"Импорт"},
    {VGraphDescriptionsDialog::ID_EXPORT, L"Экспорт"},  {VGraphDescriptionsDialog::ID_COPY, L"Копировать"},
    {VGraphDescriptionsDialog::ID_EDIT, L"Изменить"},   {VGraphDescriptionsDialog::ID_DELETE, L"Удалить"}};

}  // namespace

VGraphDescriptionsDialog::VGraphDescriptionsDialog(wxWindow* parent, const wxString& filter,
                                                   const std::wstring& programFolder, const std::wstring& userFolder)
    : wxDialog(parent, wxID_ANY, L"Графики", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    const int border = wxSizerFlags::GetDefaultBorder();
    tree_ = new VGraphTreeCtrl();
    tree_->Create(this, wxID_ANY, wxDefaultPosition, wxSize(350, 400), wxTR_HAS_BUTTONS | wxTR_SINGLE);
    tree_->SetFilter(filter);
    // Both folders must be given; one alone is ignored.
    if (!programFolder.empty() && !userFolder.empty())
        tree_->SetFolders(programFolder, userFolder);

    auto* commands = new wxBoxSizer(wxVERTICAL);
    for (const VManagerButton& button : kManagerButtons)
        commands->Add(new wxButton(this, button.id, button.label), 0, wxEXPAND | wxALL, border);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(tree_, 1, wxEXPAND | wxALL, border);
    body->Add(commands, 0, wxALL, border);
    auto* closing = new wxBoxSizer(wxHORIZONTAL);
    closing->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALL, border);
    closing->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, 1, wxEXPAND);
    sizer->Add(closing, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);

    // ID_COPY gets no handler here, so the copy button does nothing unless the host binds it.
    Bind(wxEVT_BUTTON, &VGraphDescriptionsDialog::OnNew, this, ID_NEW);
    Bind(wxEVT_BUTTON, &VGraphDescriptionsDialog::OnImport, this, ID_IMPORT);
    Bind(wxEVT_BUTTON, &VGraphDescriptionsDialog::OnEdit, this, ID_EDIT);
    Bind(wxEVT_BUTTON, &VGraphDescriptionsDialog::OnExport, this, ID_EXPORT);
    Bind(wxEVT_BUTTON, &VGraphDescriptionsDialog::OnDelete, this, ID_DELETE);
    Bind(wxEVT_BUTTON, &EndModalOk, wxID_OK);
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
    Bind(wxEVT_UPDATE_UI, &VGraphDescriptionsDialog::OnUpdateUi, this);
    // The first fill runs after binding and inside RunReportingErrors, so a tree that cannot be
    // read shows an error box and the dialog still opens.
    RunReportingErrors([this] { tree_->Update(); });
}

void VGraphDescriptionsDialog::OnNew(wxCommandEvent&)
{
    RunReportingErrors([this] { tree_->NewGraph(); });
}

void VGraphDescriptionsDialog::OnEdit(wxCommandEvent&)
{
    RunReportingErrors([this] { tree_->EditGraph(); });
}

void VGraphDescriptionsDialog::OnImport(wxCommandEvent&)
{
    RunReportingErrors([this] { tree_->ImportGraph(); });
}

void VGraphDescriptionsDialog::OnExport(wxCommandEvent&)
{
    RunReportingErrors([this] { tree_->ExportGraph(); });
}

void VGraphDescriptionsDialog::OnDelete(wxCommandEvent&)
{
    RunReportingErrors([this] { tree_->DeleteGraph(); });
}

void VGraphDescriptionsDialog::OnUpdateUi(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case ID_EXPORT:
    case ID_COPY:
    case ID_EDIT:
    case ID_DELETE:
    case wxID_OK:
        // These ids need a selected graph, so OK too stays disabled until a graph is selected.
        event.Enable(tree_->HasSelectedItemData());
        break;
    default:
        // Other ids, including New, Import and Cancel, are left to default handling.
        event.Skip();
        break;
    }
}
