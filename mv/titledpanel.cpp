#include "mv/titledpanel.h"

#include <wx/sizer.h>

VTitledPanel::VTitledPanel(wxWindow* parent, wxWindowID id, const std::wstring& title)
    : wxPanel(parent, id), title_(title)
{
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, this, title);
    body_ = frame;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(frame, 1, wxEXPAND | wxALL, 1);
    SetSizer(top);
}
