/*
 * Shows the thirteen data checks as a check list whose ticks are read from the configuration under
 * kKeys and, on OK, written back and flushed before the dialog ends. Item i of the list is paired
 * with kKeys[i] both when reading and when writing, so the key and label tables must stay in the
 * same order. Select-all only ticks the items and saves nothing.
 */
#include "uilib/checkselectiondialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/config.h>
#include <wx/sizer.h>

// Key i belongs to list item i. After a key is renamed, its item starts unchecked, because Read
// falls back to false.
const wchar_t* const VCheckSelectionDialog::kKeys[kItemCount] = {
    L"Checked_KM",          L"Checked_Switches", L"Checked_Curves", L"Check_Speeds",   L"Check_Crosstie",
    L"Check_CheckSections", L"Check_ChamJoints", L"Check_Stations", L"Check_TestRuns", L"Check_ISSO",
    L"Check_NormaWidth",    L"Check_NormaLevel", L"Check_LSide"};

namespace {

// One label per key, in the key table's order. The array bound makes the compiler reject a table
// longer than kItemCount.
constexpr const wchar_t* kCheckSelectionLabels[VCheckSelectionDialog::kItemCount] = {L"Километры",
                                                                                     L"Стрелочные переводы",
                                                                                     L"Кривые",
                                                                                     L"Скорости",
                                                                                     L"Шпалы",
                                                                                     L"Контрольные участки",
                                                                                     L"Фаски стыков",
                                                                                     L"Станции",
                                                                                     L"Пробные поездки",
                                                                                     L"ИССО",
                                                                                     L"Норма ширины колеи",
                                                                                     L"Норма возвышения",
                                                                                     L"Сторона возвышения на прямых"};

}  // namespace

VCheckSelectionDialog::VCheckSelectionDialog(wxWindow* parent, wxConfigBase* config)
    : wxDialog(parent, wxID_ANY, L"Проверка данных", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      config_(config)
{
    wxArrayString labels;
    for (const wchar_t* label : kCheckSelectionLabels)
        labels.Add(label);
    checks_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels);
    for (int i = 0; i < kItemCount; ++i) {
        // Starts false, so a null configuration or a missing key leaves the item unchecked.
        bool checked = false;
        if (config_)
            config_->Read(kKeys[i], &checked, false);
        checks_->Check(static_cast<unsigned>(i), checked);
    }
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_SELECTALL, L"Выбрать все"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(checks_, 1, wxEXPAND | wxALL, border);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    // Cancel gets no handler here and is left to wxDialog's default handling, so it writes nothing
    // to the configuration.
    Bind(wxEVT_BUTTON, &VCheckSelectionDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VCheckSelectionDialog::OnCheckAll, this, wxID_SELECTALL);
}

void VCheckSelectionDialog::OnOk(wxCommandEvent&)
{
    // Without a configuration nothing is saved, but the dialog still ends with wxID_OK, and the
    // ticks stay readable through GetChecks.
    if (config_) {
        for (int i = 0; i < kItemCount; ++i)
            config_->Write(kKeys[i], checks_->IsChecked(static_cast<unsigned>(i)));
        // Flush writes the values to the store now rather than when the configuration object goes.
        config_->Flush();
    }
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

void VCheckSelectionDialog::OnCheckAll(wxCommandEvent&)
{
    // The ticks become stored only if OK is pressed afterwards.
    for (unsigned i = 0; i < checks_->GetCount(); ++i)
        checks_->Check(i, true);
}
