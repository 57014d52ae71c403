#pragma once

// The road tree: roads (made by the host), the track distances of each
// road, and the way sections each distance maintains in the latest
// distance period of each way period. Levels are read when first expanded
// or selected (structuretree.h). Selecting a node makes the statements of
// its way sections and rides, a caption and the selection of its sections
// (structurechoice.h); the way type stays -1.
//
// Threads: the window's thread only.

#include <string>

#include "uilib/sectionselection.h"
#include "uilib/structurechoice.h"
#include "uilib/structuretree.h"

class VRoadTree : public VStructureTree {
public:
    // A road, made by the host at level 1.
    class VRoadItemData : public wxTreeItemData {
    public:
        VRoadItemData(const wxString& code, const wxString& name) : code(code), name(name) {}
        wxString code;
        wxString name;
    };
    // A track distance.
    class VDistantionItemData : public wxTreeItemData {
    public:
        VDistantionItemData(const wxString& typeName, const wxString& code, const wxString& name)
            : typeName(typeName), code(code), name(name)
        {
        }
        wxString typeName;
        wxString code;
        wxString name;
    };
    // One section a distance maintains.
    class VDistantionSectionItemData : public wxTreeItemData {
    public:
        // The texts are taken over, not copied: a distance lists thousands.
        VDistantionSectionItemData(wxString directionCode, wxString wayCode, const VRideSection& range) : range(range)
        {
            this->directionCode.swap(directionCode);
            this->wayCode.swap(wayCode);
        }
        wxString directionCode;
        wxString wayCode;
        VRideSection range;
    };

    explicit VRoadTree(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE);

    // The children of a road, of a distance.
    void FillDistantions(const wxTreeItemId& road);
    void FillDistantionSections(const wxTreeItemId& distantion);

    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);

    const VStructureChoice& GetChoice() const { return choice_; }
    const VSectionSelection& GetSectionSelection() const { return selection_; }

private:
    void Select(const wxTreeItemId& item);

    VStructureChoice choice_;
    VSectionSelection selection_;
};
