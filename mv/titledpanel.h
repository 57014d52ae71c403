#pragma once

// A panel framed by a titled box, the body its holder fills.

#include <string>

#include <wx/panel.h>

class wxSizer;

class VTitledPanel : public wxPanel {
public:
    VTitledPanel(wxWindow* parent, wxWindowID id, const std::wstring& title);

    // The sizer inside the frame.
    wxSizer* GetBody() const { return body_; }
    const std::wstring& GetTitle() const { return title_; }

private:
    std::wstring title_;
    wxSizer* body_;
};
