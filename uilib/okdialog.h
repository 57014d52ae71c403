#pragma once

// A message in a dialog of its own whose only button, OK, closes it.
//
// Threads: the window's thread only.

#include <wx/dialog.h>

class VOkDialog : public wxDialog {
public:
    VOkDialog(wxWindow* parent, const wxString& title, const wxString& text);
};
