/*
 * Builds the comment editor as a multi-line field, prefilled from the ride, above OK and Cancel
 * buttons. Cancel ends the dialog at once. OK goes through OnOk, which writes the text back, marks
 * the comment changed and saves the ride. The dialog closes only when the save succeeds.
 */
#include "uilib/ridecommentdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "baselib/log.h"
#include "calclib/dataset/dataset.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/dialogsupport.h"
#include "vztlib/paramtypes.h"

VRideCommentDialog::VRideCommentDialog(wxWindow* parent, std::shared_ptr<VDataSet> ride)
    : wxDialog(parent, wxID_ANY, L"Комментарий", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      ride_(std::move(ride))
{
    // Without a ride the field starts empty, and OnOk returns at once, so OK leaves the dialog
    // open and only Cancel closes it.
    text_ = new wxTextCtrl(this, wxID_ANY, ride_ ? ride_->GetComment().GetText() : std::wstring(), wxDefaultPosition,
                           wxSize(400, 150), wxTE_MULTILINE);
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text_, 1, wxEXPAND | wxALL, border);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);

    // Because wxID_OK has its own handler, the dialog ends only where OnOk calls EndDialog, after
    // a successful save.
    Bind(wxEVT_BUTTON, &VRideCommentDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
}

void VRideCommentDialog::OnOk(wxCommandEvent&)
{
    if (!ride_)
        return;
    ride_->GetComment().SetText(text_->GetValue().ToStdWstring());
    ride_->MarkChanged(COMMENT);
    // On failure the ride's last message is logged as an error and shown to the operator; the
    // return keeps the dialog open, so the user can retry or cancel.
    if (!ride_->Save(std::wstring())) {
        const std::wstring message = ride_->GetLastMessage();
        VLog::Instance().Write(VLogRecord(message, VLOG_ERROR));
        GetOperatorPrompter().ShowMessage(L"Ошибка", message, VPromptIcon::Error);
        return;
    }
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}
