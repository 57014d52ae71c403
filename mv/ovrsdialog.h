#pragma once

// A deviation dialog: two deviation lists side by side in a resizable
// window that the main window keeps for its whole life ("Отступления",
// "Экспресс-оценка"), so that the operator sees both lists of a kind at
// once in any layout. The lists collect whether the dialog is shown or
// not; they have no context menu and no stored column widths.
//
// Threads: the window's thread only.

#include <wx/dialog.h>

class VMvOvrList;

class VMvOvrsDialog : public wxDialog {
public:
    VMvOvrsDialog(wxWindow* parent, const wxString& title);

    // 0 the first list, 1 the second.
    VMvOvrList* GetList(int index) const { return index == 0 ? first_ : second_; }
    // Shows the dialog, not modal, maximised.
    void ShowMaximized();

private:
    VMvOvrList* first_;
    VMvOvrList* second_;
};
