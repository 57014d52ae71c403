/*
 * Two spin fields hold the kilometre and the metre, their ranges taken from waycoordinateranges.
 * With a ride, a kilometre change narrows the metre field to that kilometre. Only OK writes the
 * fields into coordinate_, which otherwise keeps the start.
 */
#include "uilib/waycoordinatedialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "uilib/dialogsupport.h"
#include "uilib/waycoordinateranges.h"

VWayCoordinateDialog::VWayCoordinateDialog(wxWindow* parent, const VWayCoord& start, std::shared_ptr<VDataSet> ride)
    : wxDialog(parent, wxID_ANY, L"Координата", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      coordinate_(start),
      ride_(std::move(ride))
{
    // Without a ride both ranges stay kFreeWayCoordinateRange, 0 to 10000.
    const VWayCoordinateRanges ranges = ride_ ? GetRideCoordinateRanges(*ride_) : VWayCoordinateRanges();
    // The range goes in with the control, before its value.
    km_ = new wxSpinCtrl(this, ID_KM, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, ranges.km.min,
                         ranges.km.max, start.km);
    // VWayCoord keeps the metre as float, and the cast cuts it to a whole metre: 512.6 shows as
    // 512.
    metre_ = new wxSpinCtrl(this, ID_METRE, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                            ranges.metre.min, ranges.metre.max, static_cast<int>(start.m));

    const int border = wxSizerFlags::GetDefaultBorder();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(km_, 0, wxALL, border);
    row->Add(new wxStaticText(this, wxID_ANY, L"км"), 0, wxALL, border);
    row->Add(metre_, 0, wxALL, border);
    row->Add(new wxStaticText(this, wxID_ANY, L"м"), 0, wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, border);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);

    Bind(wxEVT_SPINCTRL, &VWayCoordinateDialog::OnKmChanged, this, ID_KM);
    Bind(wxEVT_BUTTON, &VWayCoordinateDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
}

void VWayCoordinateDialog::OnKmChanged(wxSpinEvent&)
{
    // Without a ride the metre field keeps its first range whatever kilometre is chosen.
    if (!ride_)
        return;
    // For example, a kilometre with start metre 0 and length 1200 in the a-priori data makes the
    // metre field 0 to 1200.
    const VSpinRange range = GetKmMetreRange(*ride_, km_->GetValue());
    metre_->SetRange(range.min, range.max);
}

void VWayCoordinateDialog::OnOk(wxCommandEvent&)
{
    // The whole metre from the field goes back to float for VWayCoord.
    coordinate_ = VWayCoord(km_->GetValue(), static_cast<float>(metre_->GetValue()));
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}
