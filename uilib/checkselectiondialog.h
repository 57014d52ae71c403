#pragma once

// The choice of 13 kinds of a-priori data to check, kept in a
// configuration: OK writes each item's state under its key ("Checked_KM"
// to "Check_LSide", in item order) and flushes the configuration; 5037
// checks every item.
//
// Threads: the window's thread only.

#include <wx/dialog.h>

class wxCheckListBox;
class wxConfigBase;

class VCheckSelectionDialog : public wxDialog {
public:
    static constexpr int kItemCount = 13;
    // The configuration's key of each item.
    static const wchar_t* const kKeys[kItemCount];

    // The items start as the configuration holds them (unchecked where it
    // holds nothing). The configuration must outlive the dialog.
    VCheckSelectionDialog(wxWindow* parent, wxConfigBase* config);

    wxCheckListBox* GetChecks() const { return checks_; }

    void OnOk(wxCommandEvent& event);
    void OnCheckAll(wxCommandEvent& event);

private:
    wxCheckListBox* checks_ = nullptr;
    wxConfigBase* config_ = nullptr;
};
