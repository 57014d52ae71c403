#pragma once

// The direction tree: two kinds of way and the directions of each (made by
// the host), the ways of a direction with one node per period of a way's
// coordinate system, and the distance sections inside each way period, read
// when first expanded or selected (structuretree.h). A road filter, "Все
// дороги" or the name of one road, restricts the ways and sections to that
// road. Selecting a node makes the statements of its way sections and
// rides, a caption, the selection of its sections and its way type: the
// way kind's or the direction's type number (structurechoice.h).
//
// Threads: the window's thread only.

#include <cstdint>

#include "uilib/sectionselection.h"
#include "uilib/structurechoice.h"
#include "uilib/structuretree.h"

class VDirectionTree : public VStructureTree {
public:
    // A kind of way, made by the host at level 1: 1 station ways, another
    // number main ways.
    class VWayKindItemData : public wxTreeItemData {
    public:
        explicit VWayKindItemData(int32_t kind) : kind(kind) {}
        int32_t kind;
    };
    // A direction, made by the host at level 2; type 1 or 2: station ways.
    class VDirectionItemData : public wxTreeItemData {
    public:
        VDirectionItemData(const wxString& code, const wxString& name, int32_t type)
            : code(code), name(name), type(type)
        {
        }
        wxString code;
        wxString name;
        int32_t type;
    };
    // A way over one period of its coordinate system, or one distance
    // section inside such a period (the period's way code and dates, the
    // section's range). Dates are ISO "YYYY-MM-DD".
    class VWaySectionItemData : public wxTreeItemData {
    public:
        // The texts are taken over, not copied: a direction lists thousands.
        VWaySectionItemData(wxString wayCode, const VRideSection& range, wxString startDate, wxString endDate)
            : range(range)
        {
            this->wayCode.swap(wayCode);
            this->startDate.swap(startDate);
            this->endDate.swap(endDate);
        }
        wxString wayCode;
        VRideSection range;
        wxString startDate;
        wxString endDate;
    };

    // The image of the items the tree makes.
    static constexpr int kItemImage = 1;

    explicit VDirectionTree(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE);

    // kAllRoadsFilter (the start) or a road's name; it acts on the levels
    // read afterwards.
    void SetRoadFilter(const wxString& filter) { roadFilter_ = filter; }
    const wxString& GetRoadFilter() const { return roadFilter_; }

    void FillWaySections(const wxTreeItemId& direction);
    void FillDistantionSections(const wxTreeItemId& wayPeriod);

    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);

    const VStructureChoice& GetChoice() const { return choice_; }
    const VSectionSelection& GetSectionSelection() const { return selection_; }

private:
    // False for a way kind without item data: the event then stops here.
    bool Select(const wxTreeItemId& item);
    // The direction of a node of levels 2 to 4: the node or its ancestor.
    const VDirectionItemData* FindDirection(const wxTreeItemId& item, int depth) const;

    wxString roadFilter_ = kAllRoadsFilter;
    VStructureChoice choice_;
    VSectionSelection selection_;
};
