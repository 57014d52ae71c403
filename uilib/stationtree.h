#pragma once

// The station tree: stations (made by the host), the parks of each station
// and the ways of each park, read when first expanded or selected
// (structuretree.h). A selection makes no statement: it holds one empty
// section, and loads the children of a station or park that has none yet.
//
// Threads: the window's thread only.

#include "uilib/sectionselection.h"
#include "uilib/structuretree.h"

class VStationTree : public VStructureTree {
public:
    // A station, made by the host at level 1: its code first.
    class VStationItemData : public wxTreeItemData {
    public:
        explicit VStationItemData(const wxString& code, const wxString& name = wxString()) : code(code), name(name) {}
        wxString code;
        wxString name;
    };
    class VParkItemData : public wxTreeItemData {
    public:
        explicit VParkItemData(const wxString& name) : name(name) {}
        wxString name;
    };
    class VStationWayItemData : public wxTreeItemData {
    public:
        explicit VStationWayItemData(const wxString& code) : code(code) {}
        wxString code;
    };

    // The image of the parks and ways the tree makes.
    static constexpr int kItemImage = 1;

    explicit VStationTree(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE);

    void FillParks(const wxTreeItemId& station);
    void FillWays(const wxTreeItemId& park);

    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);

    const VSectionSelection& GetSectionSelection() const { return selection_; }

private:
    // A station or park without children yet gets them.
    void LoadChildren(const wxTreeItemId& item);

    VSectionSelection selection_;
};
