/*
 * The full constructor binds key, focus and size handlers. Keys that pass IsForwardedTreeShortcut
 * go to each ancestor up to the top-level window instead of the tree, focus loss is swallowed, and
 * a resize scrolls the focused item back into view.
 */
#include "uilib/tree.h"

bool IsForwardedTreeShortcut(bool altDown, bool controlDown, int keyCode)
{
    return (altDown && (keyCode == 'A' || keyCode == 'D' || keyCode == 'S')) || (controlDown && keyCode == 'R');
}

VTree::VTree(wxWindow* parent, wxWindowID id, const wxString& rootText, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style)
{
    if (!rootText.empty())
        root_ = AddRoot(rootText);
    Bind(wxEVT_KEY_DOWN, &VTree::OnShortcutKey, this);
    Bind(wxEVT_KILL_FOCUS, &VTree::OnFocusLost, this);
    Bind(wxEVT_SIZE, &VTree::OnResize, this);
}

VTree::~VTree()
{
    if (GetHandle() == nullptr)
        return;  // never created
    // Freezing keeps the control from repainting after each removed item.
    Freeze();
    DeleteAllItems();
    Thaw();
}

bool VTree::HasSelectedItemData() const
{
    const wxTreeItemId item = GetSelection();
    return item.IsOk() && GetItemData(item) != nullptr;
}

void VTree::OnShortcutKey(wxKeyEvent& event)
{
    if (!IsForwardedTreeShortcut(event.AltDown(), event.ControlDown(), event.GetKeyCode())) {
        event.Skip();
        return;
    }
    // Each enclosing window gets the key whatever the one before did with
    // it, up to and including the top-level window.
    for (wxWindow* window = GetParent(); window != nullptr; window = window->GetParent()) {
        // Each window gets its own copy, so whatever one handler does to the event does not reach
        // the next.
        wxKeyEvent copy(event);
        window->GetEventHandler()->ProcessEvent(copy);
        if (window->IsTopLevel())
            break;
    }
}

// Because Skip is not called, the focus-loss event never reaches the native control.
void VTree::OnFocusLost(wxFocusEvent&) {}

void VTree::OnResize(wxSizeEvent& event)
{
    Freeze();
    const wxTreeItemId focused = GetFocusedItem();
    if (focused.IsOk())
        EnsureVisible(focused);
    event.Skip();
    Thaw();
}
