#pragma once

// The editor of a table of named values: one row per key, the key as the
// row's label and the value in its only column. OK stores the text of each
// row whose label is a key of the table under that key (any other row is
// left out) and closes.
//
// Threads: the window's thread only.

#include <map>
#include <string>

#include <wx/dialog.h>

class wxGrid;

class VValueGridDialog : public wxDialog {
public:
    VValueGridDialog(wxWindow* parent, std::map<std::wstring, std::wstring> values);

    const std::map<std::wstring, std::wstring>& GetValues() const { return values_; }
    wxGrid* GetGrid() const { return grid_; }

    void OnOk(wxCommandEvent& event);

private:
    wxGrid* grid_ = nullptr;
    std::map<std::wstring, std::wstring> values_;
};
