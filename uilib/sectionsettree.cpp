/*
 * Rebuilds the selection and the statement choice on every selection change, based on the selected
 * item's depth and index data. Depth 1 copies a whole set and makes its union choice. Depth 2 adds
 * one section of the parent set. Any other item gives the whole-database choice. Keys and right
 * clicks are forwarded two windows up.
 */
#include "uilib/sectionsettree.h"

#include "uilib/structuretree.h"

VSectionSetTree::VSectionSetTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style)
{
    Bind(wxEVT_TREE_SEL_CHANGED, &VSectionSetTree::OnSelChanged, this);
    Bind(wxEVT_KEY_DOWN, &VSectionSetTree::OnKeyDown, this);
    Bind(wxEVT_RIGHT_DOWN, &VSectionSetTree::OnRightDown, this);
}

int32_t VSectionSetTree::GetIndex(const wxTreeItemId& item) const
{
    // An invalid item, or data of another type, yields -1.
    const auto* data = item.IsOk() ? dynamic_cast<VIndexItemData*>(GetItemData(item)) : nullptr;
    return data ? data->index : -1;
}

void VSectionSetTree::ApplySelection(const wxTreeItemId& item)
{
    const int depth = GetItemDepth(*this, item);
    if (depth == 1) {
        const int32_t set = GetIndex(item);
        // Out of range: the selection stays cleared from OnSelChanged, and choice_ keeps whatever
        // the previous selection built.
        if (set < 0 || static_cast<size_t>(set) >= sets_.size())
            return;
        selection_ = sets_[static_cast<size_t>(set)];
        choice_ = MakeSectionSetChoice(selection_);
    } else if (depth == 2) {
        const int32_t set = GetIndex(GetItemParent(item));
        const int32_t section = GetIndex(item);
        if (set < 0 || static_cast<size_t>(set) >= sets_.size() || section < 0 ||
            static_cast<size_t>(section) >= sets_[static_cast<size_t>(set)].sections.size())
            return;
        const VSectionSelection& source = sets_[static_cast<size_t>(set)];
        const VSelectedSection& chosen = source.sections[static_cast<size_t>(section)];
        // The selection was cleared just before, so it now holds only this section.
        selection_.Add(chosen);
        choice_ = MakeSetSectionChoice(source.name, chosen);
    } else {
        choice_ = MakeWholeDatabaseChoice(L"");
    }
}

void VSectionSetTree::OnSelChanged(wxTreeEvent& event)
{
    // Clearing first ensures each call to ApplySelection starts from an empty selection.
    selection_.Clear();
    ApplySelection(event.GetItem());
    event.Skip();
}

void VSectionSetTree::PassToGrandparent(wxEvent& event)
{
    wxWindow* parent = GetParent();
    wxWindow* grandparent = parent ? parent->GetParent() : nullptr;
    if (grandparent)
        grandparent->GetEventHandler()->ProcessEvent(event);
}

void VSectionSetTree::OnKeyDown(wxKeyEvent& event) { PassToGrandparent(event); }

void VSectionSetTree::OnRightDown(wxMouseEvent& event)
{
    // Takes the focus first, so the right-clicked tree is the focused window when the grandparent
    // handles the click.
    SetFocus();
    PassToGrandparent(event);
}
