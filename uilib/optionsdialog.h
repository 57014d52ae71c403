#pragma once

// The options dialog: any of the program's option sets in a property grid,
// grouped by the options' groups, each option with the editor its kind
// gives (optionsdialogrules.h). The grid edits a working copy; only
// "Применить" and "Сохранить" carry it into the edited set, and only whole:
// the values are checked, the copy is written to the set's file, and only
// then is it assigned to the set and the caller's publish function called
// (the main window publishes the set's snapshot, so that a ride started
// while the dialog is open reads what was applied). "Экспорт" and "Импорт"
// write and read the copy through any file; "По умолчанию" resets the copy.
// Every box and chooser goes through the operator seam
// (GetOperatorPrompter).
//
// Threads: the GUI thread only.

#include <functional>

#include <wx/dialog.h>
#include <wx/propgrid/propgrid.h>

#include "calclib/options/optionset.h"

// The grid over a working copy of an option set; the copy is never written
// anywhere by the grid itself.
class VOptionsGrid : public wxPropertyGrid {
public:
    VOptionsGrid(wxWindow* parent, const VOptionSet& set);

    // Rebuilds every property from the working copy, categories collapsed.
    void Fill();
    // Writes every property's value into the working copy. A choice option
    // whose value is none of its choices keeps that value until a choice is
    // picked.
    void StoreValues();
    // False, after a warning "Ошибка настройки" over the grid, when a
    // property holds a value its option refuses.
    bool Validate() override;

    VOptionSet& GetCopy() { return copy_; }
    const VOptionSet& GetCopy() const { return copy_; }

private:
    VOptionSet copy_;
};

class VOptionsDialog : public wxDialog {
public:
    // The buttons' identifiers beyond the toolkit's Apply, OK and Cancel.
    static constexpr int ID_EXPORT = 101;
    static constexpr int ID_IMPORT = 102;
    static constexpr int ID_DEFAULTS = 103;

    // `set` stays the caller's; `publish` (may be empty) is called after
    // each successful apply.
    VOptionsDialog(wxWindow* parent, const wxString& title, VOptionSet* set, std::function<void()> publish);

    // True when the values were valid and the set and its file now hold
    // them; else nothing changed (a refused value or a failed write has been
    // shown to the operator).
    bool Apply();

    VOptionsGrid* GetGrid() const { return grid_; }

private:
    void OnApply(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnDefaults(wxCommandEvent& event);

    VOptionSet* set_;
    std::function<void()> publish_;
    VOptionsGrid* grid_;

    wxDECLARE_EVENT_TABLE();
};
