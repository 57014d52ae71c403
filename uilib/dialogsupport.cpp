/*
 * Maps a dialog kind to a share of the display size, and ends dialogs, modal or not, with a given
 * code, including from button events.
 */
#include "uilib/dialogsupport.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/gdicmn.h>

double GetDialogSizeFraction(int kind)
{
    switch (kind) {
    case 1:
        return 0.7;
    case 2:
        return 0.9;
    default:
        return 0.5;
    }
}

wxSize GetDialogSize(int kind)
{
    wxSize size = wxGetDisplaySize();
    const double fraction = GetDialogSizeFraction(kind);
    // For example, a 1920 by 1080 display and kind 1 give 1344 by 756.
    size.Scale(fraction, fraction);
    return size;
}

void EndDialogWith(wxDialog& dialog, int code)
{
    if (dialog.IsModal()) {
        dialog.EndModal(code);
    } else {
        dialog.SetReturnCode(code);
        dialog.Hide();
    }
}

namespace {

void EndEventDialogWith(wxCommandEvent& event, int code)
{
    // The event's object, such as a button, is walked up to its top-level window. When either cast
    // fails, nothing happens.
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (auto* dialog = window ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(window)) : nullptr)
        EndDialogWith(*dialog, code);
}

}  // namespace

void EndModalOk(wxCommandEvent& event) { EndEventDialogWith(event, wxID_OK); }

void EndModalCancel(wxCommandEvent& event) { EndEventDialogWith(event, wxID_CANCEL); }

void EndModalNo(wxCommandEvent& event) { EndEventDialogWith(event, wxID_NO); }
