/*
 * Shows a copy of the map in a one-column grid, with keys as row labels in map order. OK reads
 * each row back by its label, so only rows whose label still names a key change values_. Cancel
 * ends without touching the map.
 */
#include "uilib/valuegriddialog.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include "uilib/dialogsupport.h"

VValueGridDialog::VValueGridDialog(wxWindow* parent, std::map<std::wstring, std::wstring> values)
    : wxDialog(parent, wxID_ANY, L"Значения", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      values_(std::move(values))
{
    grid_ = new wxGrid(this, wxID_ANY);
    // The row count comes from the map; an empty map gives a grid with no rows.
    grid_->CreateGrid(static_cast<int>(values_.size()), 1);
    grid_->SetColLabelValue(0, L"Значение");
    int row = 0;
    for (const auto& [key, value] : values_) {
        grid_->SetRowLabelValue(row, key);
        grid_->SetCellValue(row, 0, value);
        ++row;
    }
    grid_->AutoSize();
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, border);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &VValueGridDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
}

void VValueGridDialog::OnOk(wxCommandEvent&)
{
    // Commits the cell still being edited; otherwise GetCellValue would not see its typed text.
    grid_->SaveEditControlValue();
    for (int row = 0; row < grid_->GetNumberRows(); ++row) {
        // A map holds each key once, so every key receives at most one row's text.
        const auto entry = values_.find(grid_->GetRowLabelValue(row).ToStdWstring());
        if (entry != values_.end())
            entry->second = grid_->GetCellValue(row, 0).ToStdWstring();
    }
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}
