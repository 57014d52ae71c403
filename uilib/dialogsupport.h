#pragma once

// What the program's dialogs share: their sizes by kind and the handlers
// that close them.

class wxCommandEvent;
class wxDialog;
class wxSize;

// The share of the display a dialog of a kind takes: 0.7 for kind 1, 0.9
// for kind 2, 0.5 for 0 and any other kind.
double GetDialogSizeFraction(int kind);
// The display size scaled by the kind's share in both directions.
wxSize GetDialogSize(int kind);

// Ends the dialog's modal run with the code, or, shown without one, hides it
// with that return code.
void EndDialogWith(wxDialog& dialog, int code);

// Handlers bound to a dialog's buttons: they end the dialog that holds the
// control the event came from as EndDialogWith does, with wxID_OK (5100),
// wxID_CANCEL (5101) or wxID_NO.
void EndModalOk(wxCommandEvent& event);
void EndModalCancel(wxCommandEvent& event);
void EndModalNo(wxCommandEvent& event);
