#pragma once

// The section-set tree: the named sets of way sections its host hands it,
// one level-1 node per set and one level-2 node per section of a set (the
// host makes both, each with its index as item data). Selecting a set
// makes the union of its sections' statements; selecting one section, the
// statements of that section; the root, those of the whole database with
// an empty caption. The tree works on copies: a selection never changes
// the sets. An index outside the sets selects nothing and throws nothing.
// Keys pressed in the tree, and right clicks after taking the focus, go to
// the window two levels up (the host's window around the tree's panel).
//
// Threads: the window's thread only.

#include <cstdint>
#include <vector>

#include <wx/treectrl.h>

#include "uilib/sectionselection.h"
#include "uilib/structurechoice.h"

class VSectionSetTree : public wxTreeCtrl {
public:
    // The index of a set (level 1) or of a section in its set (level 2).
    class VIndexItemData : public wxTreeItemData {
    public:
        explicit VIndexItemData(int32_t index) : index(index) {}
        int32_t index;
    };

    explicit VSectionSetTree(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE);

    void SetSets(std::vector<VSectionSelection> sets) { sets_ = std::move(sets); }
    const std::vector<VSectionSelection>& GetSets() const { return sets_; }

    // Builds the statements, caption and selection of the item.
    void ApplySelection(const wxTreeItemId& item);

    void OnSelChanged(wxTreeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);

    const VStructureChoice& GetChoice() const { return choice_; }
    const VSectionSelection& GetSectionSelection() const { return selection_; }

private:
    // The index the item carries; -1 without one.
    int32_t GetIndex(const wxTreeItemId& item) const;
    void PassToGrandparent(wxEvent& event);

    std::vector<VSectionSelection> sets_;
    VStructureChoice choice_;
    VSectionSelection selection_;
};
