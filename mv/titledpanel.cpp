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
    // Wide enough for its title, so that a notebook sized by its pages
    // still has room for the page's tab.
    SetMinSize(wxSize(GetTextExtent(title).GetWidth() + 80, 60));
}
