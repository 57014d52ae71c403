/*
 * Fills station subtrees lazily through VStructureTree's FillNode, pairing a query with a
 * row-to-child mapper. Parks under a station need the station's code from its item data. Ways
 * under a park need the park's name and its parent station's code. Expanding or selecting an item
 * loads children only while IsUnloaded holds. A selection always leaves exactly one default-built
 * section.
 */
#include "uilib/stationtree.h"

#include <string>

#include "dblib/ibdatabase.h"

VStationTree::VStationTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : VStructureTree(parent, id, pos, size, style)
{
    Bind(wxEVT_TREE_ITEM_EXPANDING, &VStationTree::OnItemExpanding, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &VStationTree::OnSelChanged, this);
}

void VStationTree::FillParks(const wxTreeItemId& station)
{
    // Nothing is loaded for an item without station data.
    const auto* stationData = GetDataAs<VStationItemData>(station);
    if (!stationData)
        return;
    const std::wstring stationCode = stationData->code.ToStdWstring();
    // Each row's first field is a park name. The park becomes an expandable child carrying that
    // name, so FillWays can run when it opens.
    FillNode(station, [&] { return MakeParksQuery(stationCode); },
             KeepRows<std::wstring>([](const VIBDataHandlerParameter& rows,
                                       uint64_t row) { return rows.GetField(row, 0).GetString(); },
                                    [](const std::wstring& name) {
                                        VNewChild child;
                                        child.label = name;
                                        child.image = kItemImage;
                                        child.data = std::make_unique<VParkItemData>(name);
                                        child.expandable = true;
                                        return child;
                                    }));
}

void VStationTree::FillWays(const wxTreeItemId& park)
{
    const auto* parkData = GetDataAs<VParkItemData>(park);
    // A park's parent must carry station data, because the ways query needs the station code as
    // well.
    const auto* stationData = GetDataAs<VStationItemData>(GetItemParent(park));
    if (!parkData || !stationData)
        return;
    const std::wstring parkName = parkData->name.ToStdWstring();
    const std::wstring stationCode = stationData->code.ToStdWstring();
    FillNode(park, [&] { return MakeParkWaysQuery(parkName, stationCode); },
             KeepRows<std::wstring>([](const VIBDataHandlerParameter& rows,
                                       uint64_t row) { return rows.GetField(row, 0).GetString(); },
                                    [](const std::wstring& code) {
                                        VNewChild child;
                                        child.label = code;
                                        child.image = kItemImage;
                                        // Ways are not marked expandable, so the tree stops at the
                                        // third level.
                                        child.data = std::make_unique<VStationWayItemData>(code);
                                        return child;
                                    }));
}

void VStationTree::LoadChildren(const wxTreeItemId& item)
{
    if (!IsUnloaded(item))
        return;
    // Level 1 holds stations and level 2 holds parks; other depths load nothing.
    const int depth = GetItemDepth(*this, item);
    if (depth == 1)
        FillParks(item);
    else if (depth == 2)
        FillWays(item);
}

void VStationTree::OnItemExpanding(wxTreeEvent& event)
{
    LoadChildren(event.GetItem());
    event.Skip();
}

void VStationTree::OnSelChanged(wxTreeEvent& event)
{
    selection_.Clear();
    // A single default section, with empty codes and a default range, stands for the choice; no
    // statement is built.
    selection_.Add(VSelectedSection{});
    // Selecting also loads, so a station or park picked before being expanded already has its
    // children.
    LoadChildren(event.GetItem());
    event.Skip();
}
