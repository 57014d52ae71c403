/*
 * A base dialog builds the type check list and a source choice that lists the fixed sources and
 * then the named ones, and keeps the named sources. Each derived dialog appends its buttons to the
 * base's sizer, calls Fit and binds its handlers. Every accepting handler first calls
 * AcceptSource. AcceptSource refuses with a message when no type is checked; otherwise
 * ResolveSourceChoice turns the selected index into source_. The load dialog also records whether
 * it loads or updates and whether HRONODATE is ignored.
 */
#include "uilib/datasourcedialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/sizer.h>

#include "dblib/maintenanceprompter.h"
#include "uilib/dialogsupport.h"

VDataSourceDialog::VDataSourceDialog(wxWindow* parent, const wxString& title,
                                     const std::vector<std::wstring>& dataTypes,
                                     const std::vector<std::wstring>& fixedSources, std::vector<VNamedSource> sources)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      sources_(std::move(sources))
{
    wxArrayString types;
    for (const std::wstring& type : dataTypes)
        types.Add(type);
    types_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(300, 200), types);
    wxArrayString entries;
    for (const std::wstring& fixed : fixedSources)
        entries.Add(fixed);
    // Named sources follow the fixed ones, so with three fixed entries, entry 3 shows
    // sources_[0].name.
    for (const VNamedSource& source : sources_)
        entries.Add(source.name);
    sourceChoice_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, entries);
    const int border = wxSizerFlags::GetDefaultBorder();
    sizer_ = new wxBoxSizer(wxVERTICAL);
    sizer_->Add(types_, 1, wxEXPAND | wxALL, border);
    sizer_->Add(sourceChoice_, 0, wxEXPAND | wxALL, border);
    // Only SetSizer here. The derived constructors add their buttons to this sizer and then call
    // Fit, so the dialog's size includes them.
    SetSizer(sizer_);
}

bool VDataSourceDialog::AcceptSource(const std::wstring& noTypeMessage)
{
    wxArrayInt checked;
    if (types_->GetCheckedItems(checked) == 0) {
        GetOperatorPrompter().ShowDefaultMessage(noTypeMessage);
        return false;
    }
    // GetSelection gives wxNOT_FOUND while nothing is chosen, and that index is passed on as it
    // is.
    return ResolveSourceChoice(sourceChoice_->GetSelection(), sources_, source_);
}

VCompareDataDialog::VCompareDataDialog(wxWindow* parent, const std::vector<std::wstring>& dataTypes,
                                       std::vector<VNamedSource> sources)
    : VDataSourceDialog(parent, L"Сравнение данных", dataTypes,
                        {L"Текущая поездка", L"Эталонная поездка", L"Паспорт пути"}, std::move(sources))
{
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);
    GetMainSizer()->Add(buttons, 0, wxALIGN_RIGHT);
    Fit();
    Bind(wxEVT_BUTTON, &VCompareDataDialog::OnOk, this, wxID_OK);
}

void VCompareDataDialog::OnOk(wxCommandEvent&)
{
    if (!AcceptSource(L"Необходимо выбрать типы данных для сравнения."))
        return;
    // The map is emptied on each accept, so nothing from an earlier run remains in it.
    results_.clear();
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

VLoadDataDialog::VLoadDataDialog(wxWindow* parent, const std::vector<std::wstring>& dataTypes,
                                 std::vector<VNamedSource> sources)
    : VDataSourceDialog(parent, L"Загрузка данных", dataTypes, {L"База данных", L"Файл БПД", L"ЕКАСУИ"},
                        std::move(sources))
{
    ignoreBox_ = new wxCheckBox(this, wxID_IGNORE, L"Игнорировать HRONODATE");
    const int border = wxSizerFlags::GetDefaultBorder();
    GetMainSizer()->Add(ignoreBox_, 0, wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_SELECTALL, L"Обратить выбор"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_OPEN, L"Загрузить"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_REFRESH, L"Обновить"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_NETWORK, L"Закрыть"), 0, wxALL, border);
    GetMainSizer()->Add(buttons, 0, wxALIGN_RIGHT);
    Fit();
    Bind(wxEVT_BUTTON, &VLoadDataDialog::OnLoad, this, wxID_OPEN);
    Bind(wxEVT_BUTTON, &VLoadDataDialog::OnUpdate, this, wxID_REFRESH);
    Bind(wxEVT_BUTTON, &VLoadDataDialog::OnClose, this, wxID_NETWORK);
    Bind(wxEVT_BUTTON, &VLoadDataDialog::OnInvertChecks, this, wxID_SELECTALL);
    Bind(wxEVT_CHECKBOX, &VLoadDataDialog::OnIgnoreChecked, this, wxID_IGNORE);
}

namespace {

constexpr const wchar_t* kNoLoadTypeMessage = L"Необходимо выбрать типы загружаемых данных.";

}  // namespace

void VLoadDataDialog::OnLoad(wxCommandEvent&)
{
    if (!AcceptSource(kNoLoadTypeMessage))
        return;
    // Load and update both end with wxID_OPEN, and only update_ tells which button was pressed. A
    // plain load does not read the check box.
    update_ = false;
    SetReturnCode(wxID_OPEN);
    EndDialog(wxID_OPEN);
}

void VLoadDataDialog::OnUpdate(wxCommandEvent&)
{
    if (!AcceptSource(kNoLoadTypeMessage))
        return;
    update_ = true;
    ignoreHronodate_ = ignoreBox_->GetValue();
    SetReturnCode(wxID_OPEN);
    EndDialog(wxID_OPEN);
}

void VLoadDataDialog::OnClose(wxCommandEvent&)
{
    // Close ends with its own code and needs no checked type or chosen source.
    SetReturnCode(wxID_NETWORK);
    EndDialog(wxID_NETWORK);
}

void VLoadDataDialog::OnInvertChecks(wxCommandEvent&)
{
    wxCheckListBox* types = GetTypeList();
    // Each item is flipped. For example, with items 0 and 2 of three checked, only item 1 is
    // checked afterwards.
    for (unsigned i = 0; i < types->GetCount(); ++i)
        types->Check(i, !types->IsChecked(i));
}

void VLoadDataDialog::OnIgnoreChecked(wxCommandEvent& event)
{
    // Unchecking needs no confirmation; Skip passes the event on.
    if (!ignoreBox_->GetValue()) {
        event.Skip();
        return;
    }
    const bool sure = GetOperatorPrompter().AskYesNo(
        L"Вы уверены?",
        L"Вы точно уверены, что хотите игнорировать HRONODATE при обновлении БПД ЕКАСУИ?\nЭта настройка - "
        L"экспериментальная!",
        true);
    // On No the box is unchecked in code. wxCheckBox::SetValue raises no event, so this handler is
    // not entered again.
    if (sure)
        event.Skip();
    else
        ignoreBox_->SetValue(false);
}
