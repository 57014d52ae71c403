#pragma once

// The base of the library's own trees (the graph tree, the report template
// tree): a root made at construction, the shortcuts Alt+A, Alt+D, Alt+S and
// Ctrl+R handed to every enclosing window, the focused item kept in view
// when the tree is resized, the focus loss kept from the native control, and
// every item removed, frozen, when the tree goes.

#include <wx/treectrl.h>

// True for the keys handed on: Alt with A, D or S, Ctrl with R; other
// modifiers are not looked at.
bool IsForwardedTreeShortcut(bool altDown, bool controlDown, int keyCode);

class VTree : public wxTreeCtrl {
public:
    // No window yet (the host creates it) and no root; nothing is bound.
    VTree() = default;
    // The control with the style; a root with that text when it is not
    // empty. The key, focus and size handlers are bound here only.
    VTree(wxWindow* parent, wxWindowID id, const wxString& rootText, long style);
    ~VTree() override;

    // True when an item is selected and carries data.
    bool HasSelectedItemData() const;

protected:
    wxTreeItemId root_;

private:
    void OnShortcutKey(wxKeyEvent& event);
    void OnFocusLost(wxFocusEvent& event);
    void OnResize(wxSizeEvent& event);
};
