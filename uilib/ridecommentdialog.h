#pragma once

// The editor of a ride's comment: OK stores the text as the ride's
// comment and saves the ride into its own file; a failed save shows the
// ride's message and the dialog stays open. Cancel changes nothing.
//
// Threads: the window's thread only.

#include <memory>

#include <wx/dialog.h>

class VDataSet;
class wxTextCtrl;

class VRideCommentDialog : public wxDialog {
public:
    VRideCommentDialog(wxWindow* parent, std::shared_ptr<VDataSet> ride);

    wxTextCtrl* GetTextField() const { return text_; }

    void OnOk(wxCommandEvent& event);

private:
    wxTextCtrl* text_ = nullptr;
    std::shared_ptr<VDataSet> ride_;
};
