#pragma once

// The question whether the structure of an older base is to be updated to
// the version the program needs, with the two choices to check and to back
// up the base first, remembered in ".update_dialog". "Да" remembers them,
// checks the base when asked to (ConfirmDatabaseUpdate) and ends the dialog
// with wxID_YES when the update may run, else wxID_NO; "Нет" and the close
// box end it with wxID_NO and write nothing. The dialog changes nothing in
// the base: the update runs after it (UpdateDatabaseStructure below), its
// scripts on a worker thread behind a progress window.
//
// The window's thread only; boxes and questions go through the operator
// seam.

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "dblib/dbupdate.h"

class VIBDatabase;
class wxCheckBox;
class wxStaticText;

class VUpdateDBDialog : public wxDialog {
public:
    // Reads the base's schema version; the base is connected.
    VUpdateDBDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database);
    // With the version read by the caller while it was connected (the
    // caller disconnects for the dialog). An empty configuration folder is
    // the program's.
    VUpdateDBDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database, int version,
                    const std::wstring& configFolder = std::wstring());
    ~VUpdateDBDialog() override;

    int GetVersion() const { return request_.version; }
    // What the update reads: the base, the version, the two choices, whether
    // the check passed, and the worker that runs the scripts.
    const VUpdateDBRequest& GetRequest() const { return request_; }

    void OnYes(wxCommandEvent& event);

    // For tests: the controls.
    wxStaticText* GetMessage() const { return message_; }
    wxCheckBox* GetCheckBox() const { return check_; }
    wxCheckBox* GetBackupBox() const { return backup_; }

private:
    VUpdateDBRequest request_;
    wxStaticText* message_ = nullptr;
    wxCheckBox* check_ = nullptr;
    wxCheckBox* backup_ = nullptr;
};

// The update behind a dialog that ended with wxID_YES: the backup it asks
// for, then the scripts on a worker thread, then the messages of a failure,
// all on the GUI thread. True when the base has reached the version the
// program needs. The dialog's base is connected again.
bool UpdateDatabaseStructure(VUpdateDBDialog& dialog);
