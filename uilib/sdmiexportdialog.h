#pragma once

// The export of ride files for the SDMI system and the confirmation of the
// settings the export carries. The export dialog's OK opens the
// confirmation over its files: "Подтвердить" (5103) ends the export dialog
// with OK, anything else with Cancel. The confirmation shows one read-only
// row per file (exportsettingsrows.h), the car identifier's cell red where
// it holds anything but Latin letters and digits.
//
// Threads: the window's thread only.

#include <string>
#include <vector>

#include <wx/dialog.h>

class wxCheckListBox;
class wxGrid;

class VSDMI_ExportDialog : public wxDialog {
public:
    class VSettingsConfirmationDialog : public wxDialog {
    public:
        // Reads the decoding options' values once; when the options are not
        // loaded or lack one, their error is thrown from here.
        VSettingsConfirmationDialog(wxWindow* parent, const std::vector<std::wstring>& files);

        wxGrid* GetGrid() const { return grid_; }

    private:
        const std::vector<std::wstring>& files_;
        wxGrid* grid_ = nullptr;
    };

    VSDMI_ExportDialog(wxWindow* parent, std::vector<std::wstring> files);

    const std::vector<std::wstring>& GetFiles() const { return files_; }
    wxCheckListBox* GetFileList() const { return fileList_; }

    void OnOk(wxCommandEvent& event);
    void OnCheckAll(wxCommandEvent& event);

private:
    std::vector<std::wstring> files_;
    wxCheckListBox* fileList_ = nullptr;
};
