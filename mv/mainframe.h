#pragma once

// The program's one main window.

#include <wx/frame.h>

class VMvMainFrame : public wxFrame {
public:
    explicit VMvMainFrame(wxWindow* parent);
};
