/*
 * Builds a dialog with the text stretched above a right-aligned OK button and sized to fit both;
 * OK ends the modal run with the OK result.
 */
#include "uilib/okdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "uilib/dialogsupport.h"

VOkDialog::VOkDialog(wxWindow* parent, const wxString& title, const wxString& text)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, text), 1, wxEXPAND | wxALL, border);
    sizer->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALIGN_RIGHT | wxALL, border);
    SetSizerAndFit(sizer);
    // The handler is a free function, so no object is passed; the id filter keeps other buttons'
    // events away from it.
    Bind(wxEVT_BUTTON, &EndModalOk, wxID_OK);
}
