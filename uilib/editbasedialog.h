#pragma once

// The description of one known base: its name, server, base file and rides
// folder. "Сохранить" checks them (SaveBaseDescription) and ends the dialog
// with wxID_SAVE once they pass; "Отмена" ends it with wxID_CANCEL and the
// entry as it came. The caller reads GetEntry after wxID_SAVE.
//
// The window's thread only; its boxes and questions go through the operator
// seam.

#include <memory>

#include <wx/dialog.h>

#include "dblib/baselist.h"

class VBaseSite;
class wxDirPickerCtrl;
class wxFilePickerCtrl;
class wxTextCtrl;
struct VBaseDescriptionTexts;

class VEditBaseDialog : public wxDialog {
public:
    // Test connections wait for a silent server at most connectTimeout
    // seconds.
    VEditBaseDialog(wxWindow* parent, const VBaseListEntry& entry, int connectTimeout);
    VEditBaseDialog(wxWindow* parent, const VBaseListEntry& entry);
    ~VEditBaseDialog() override;

    const VBaseListEntry& GetEntry() const { return entry_; }

    // The texts as the controls hold them, a path typed into a picker
    // included.
    VBaseDescriptionTexts GetTexts() const;

    void OnSave(wxCommandEvent& event);

    // For tests: the controls.
    wxTextCtrl* GetNameField() const { return name_; }
    wxTextCtrl* GetServerField() const { return server_; }
    wxFilePickerCtrl* GetDatabasePicker() const { return database_; }
    wxDirPickerCtrl* GetFolderPicker() const { return folder_; }

private:
    VBaseListEntry entry_;
    std::unique_ptr<VBaseSite> site_;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* server_ = nullptr;
    wxFilePickerCtrl* database_ = nullptr;
    wxDirPickerCtrl* folder_ = nullptr;
};
