#pragma once

// The manager of the graph descriptions: the graph tree of the program's
// and the user's graphics folders with the buttons of its file operations.
// New (1) and import (2) work without a selection; export (3), edit (5),
// delete (6), button 4 and OK are enabled only while a graph is selected.
// New and edit open the graph setup dialog; button 4 (copy) has no command
// of its own here: the host binds it to what it offers.
// Every error of an operation is shown by the tree; nothing escapes a
// handler.
//
// Threads: the window's thread only.

#include <string>

#include <wx/dialog.h>

class VGraphTreeCtrl;
class wxUpdateUIEvent;

class VGraphDescriptionsDialog : public wxDialog {
public:
    static constexpr int ID_NEW = 1;
    static constexpr int ID_IMPORT = 2;
    static constexpr int ID_EXPORT = 3;
    static constexpr int ID_COPY = 4;
    static constexpr int ID_EDIT = 5;
    static constexpr int ID_DELETE = 6;

    // The tree lists the descriptions the filter names, from the two
    // folders when both are given, else from the program's own.
    VGraphDescriptionsDialog(wxWindow* parent, const wxString& filter, const std::wstring& programFolder = {},
                             const std::wstring& userFolder = {});

    VGraphTreeCtrl* GetTree() const { return tree_; }

    void OnNew(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    // Buttons 3, 4, 5, 6 and OK follow the selection; other ids are left
    // alone.
    void OnUpdateUi(wxUpdateUIEvent& event);

private:
    VGraphTreeCtrl* tree_ = nullptr;
};
