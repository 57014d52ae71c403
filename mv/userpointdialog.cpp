/*
 * Builds the start-point dialog: km and m rows, OK and Отмена, and text handlers that reparse both
 * rows on each edit. Edits go to data_'s own point copy, and OnCoordChanged enables OK only when
 * both rows parse.
 */
#include "mv/userpointdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "mv/core/wholenumber.h"
#include "uilib/dialogsupport.h"
#include "uilib/screenbox.h"

// A null data.point starts the copy from a default VWayPoint.
VMvUserPointDialog::VMvUserPointDialog(wxWindow* parent, const VMvStartRideDialog::TreePointsData& data)
    : wxDialog(parent, wxID_ANY, L"Точка старта", wxDefaultPosition, wxSize(600, 1000),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      data_(data.way, std::make_shared<VWayPoint>(data.point ? *data.point : VWayPoint()))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    box_ = new VScreenBox(this, L"Коорд. точки старта", 1);
    box_->AddRow(L"км", 100, ID_KM, true);
    box_->AddRow(L"м", 100, ID_M, true);
    box_->ApplySizer();
    sizer->Add(box_, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    ok_ = new wxButton(this, wxID_OK, L"OK");
    cancel_ = new wxButton(this, wxID_CANCEL, L"Отмена");
    buttons->Add(ok_, 0, wxALL, 5);
    buttons->Add(cancel_, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALL, 5);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
    ok_->Bind(wxEVT_BUTTON, EndModalOk);
    cancel_->Bind(wxEVT_BUTTON, EndModalCancel);
    for (int id : {ID_KM, ID_M})
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnCoordChanged(); }, id);
    // Sets OK for the rows' initial text before any edit.
    OnCoordChanged();
}

void VMvUserPointDialog::OnCoordChanged()
{
    if (!ok_)
        return;
    ok_->Enable(false);
    int32_t km = 0, m = 0;
    // The km is stored before the m is parsed, so a bad metre value leaves the new km in the copy
    // with OK disabled.
    if (!ParseWholeNumber(box_->GetText(0), km))
        return;
    data_.point->coord.km = km;
    if (!ParseWholeNumber(box_->GetText(1), m))
        return;
    data_.point->coord.m = static_cast<float>(m);
    ok_->Enable(true);
}
