/*
 * Builds a dialog with two deviation lists sharing one horizontal sizer equally, and shows it
 * maximised on request.
 */
#include "mv/ovrsdialog.h"

#include <wx/sizer.h>

#include "mv/ovrlist.h"

VMvOvrsDialog::VMvOvrsDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(600, 1000),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    first_ = new VMvOvrList(this, wxID_ANY);
    second_ = new VMvOvrList(this, wxID_ANY);
    row->Add(first_, 1, wxEXPAND | wxALL, 1);
    row->Add(second_, 1, wxEXPAND | wxALL, 1);
    SetSizer(row);
    // Fit sizes the dialog to the lists in place of the initial 600 by 1000, and SetSizeHints
    // keeps it from shrinking below that size.
    row->Fit(this);
    row->SetSizeHints(this);
}

void VMvOvrsDialog::ShowMaximized()
{
    Show();
    Maximize();
    Raise();
}
