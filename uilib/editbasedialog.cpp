/*
 * Builds the edit dialog for one base entry: two text fields and two path pickers filled from the
 * entry, laid out in a two-column grid above the save and cancel buttons. Save gathers the four
 * texts, including paths typed into a picker that the picker has not accepted. It passes them, the
 * entry and the test-connection site to SaveBaseDescription, and the dialog ends with wxID_SAVE
 * only when that call succeeds.
 */
#include "uilib/editbasedialog.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dblib/maintenanceprompter.h"
#include "uilib/basedescription.h"
#include "uilib/dialogsupport.h"

namespace {

// What the picker's text field holds: a path typed there that names no
// file (or no folder) is not taken into the picker, but it is what the
// operator entered.
template <typename Picker>
std::wstring PickerText(Picker& picker)
{
    if (const wxTextCtrl* text = picker.GetTextCtrl())
        return text->GetValue().ToStdWstring();
    return picker.GetPath().ToStdWstring();
}

}  // namespace

// Delegates with kBaseTestConnectTimeout as the wait for test connections.
VEditBaseDialog::VEditBaseDialog(wxWindow* parent, const VBaseListEntry& entry)
    : VEditBaseDialog(parent, entry, kBaseTestConnectTimeout)
{
}

VEditBaseDialog::VEditBaseDialog(wxWindow* parent, const VBaseListEntry& entry, int connectTimeout)
    : wxDialog(parent, wxID_ANY, L"База данных", wxDefaultPosition, GetDialogSize(0),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      entry_(entry),
      site_(std::make_unique<VLocalBaseSite>(connectTimeout))
{
    name_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    server_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    // wxFLP_FILE_MUST_EXIST and wxDIRP_DIR_MUST_EXIST make the pickers refuse paths that name
    // nothing, which is why GetTexts reads their text fields instead of GetPath.
    database_ = new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, wxFileSelectorPromptStr,
                                     L"Файлы Interbase(*.fdb;*.gdb)|*.fdb;*.gdb", wxDefaultPosition,
                                     wxSize(400, -1), wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL | wxFLP_SMALL);
    folder_ = new wxDirPickerCtrl(this, wxID_ANY, wxEmptyString, wxDirSelectorPromptStr, wxDefaultPosition,
                                  wxSize(400, -1), wxDIRP_DIR_MUST_EXIST | wxDIRP_USE_TEXTCTRL | wxDIRP_SMALL);
    name_->SetValue(entry_.name);
    server_->SetValue(entry_.server);
    database_->SetPath(entry_.database);
    folder_->SetPath(entry_.ridesFolder);

    // Two columns, labels in column 0 and controls in column 1; column 1 and all four rows grow
    // with the dialog.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    const struct {
        const wchar_t* label;
        wxWindow* control;
    } rows[] = {{L"Название базы", name_}, {L"Сервер", server_}, {L"База данных", database_}, {L"Файлы поездок", folder_}};
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                  wxSizerFlags::GetDefaultBorder());
        grid->Add(row.control, 0, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    }
    grid->AddGrowableCol(1);
    for (int i = 0; i < 4; ++i)
        grid->AddGrowableRow(i);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_SAVE, L"Сохранить"), 0, wxALL, wxSizerFlags::GetDefaultBorder());
    buttons->Add(new wxButton(this, wxID_CLOSE, L"Отмена"), 0, wxALL, wxSizerFlags::GetDefaultBorder());

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    main->Add(buttons, 0, wxALIGN_RIGHT | wxALL, wxSizerFlags::GetDefaultBorder());
    SetSizerAndFit(main);
    Centre(wxBOTH);

    Bind(wxEVT_BUTTON, &VEditBaseDialog::OnSave, this, wxID_SAVE);
    // Cancel does not pass through OnSave, so nothing is checked or saved.
    Bind(wxEVT_BUTTON, EndModalCancel, wxID_CLOSE);
}

// Defined here rather than in the header because VBaseSite, held by the unique_ptr, is only
// forward-declared there.
VEditBaseDialog::~VEditBaseDialog() = default;

VBaseDescriptionTexts VEditBaseDialog::GetTexts() const
{
    return VBaseDescriptionTexts{name_->GetValue().ToStdWstring(), server_->GetValue().ToStdWstring(),
                                 PickerText(*database_), PickerText(*folder_)};
}

void VEditBaseDialog::OnSave(wxCommandEvent&)
{
    // When SaveBaseDescription returns false the dialog stays open, so the operator can correct
    // the texts and press save again.
    if (SaveBaseDescription(GetTexts(), entry_, *site_, GetOperatorPrompter()))
        EndDialogWith(*this, wxID_SAVE);
}
