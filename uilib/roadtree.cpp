/*
 * Fills the road tree from database queries, loading each level only when it is needed, and turns
 * each selection into a structure choice and a section selection. Expanding or selecting a road or
 * distance that is still unloaded runs its query through FillNode. Each row of the result is read
 * into a plain struct and then mapped to a VNewChild. The child's item data keeps the codes that
 * lower levels and Select need. Select goes by depth (1 road, 2 distance, 3 section) and reads
 * codes from the item and its ancestors; any mismatch falls back to the whole-database choice.
 */
#include "uilib/roadtree.h"

#include <string>

#include "dblib/ibdatabase.h"

VRoadTree::VRoadTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : VStructureTree(parent, id, pos, size, style)
{
    // EXPANDING fires before the tree opens the node, so children filled here are already there
    // when it is shown.
    Bind(wxEVT_TREE_ITEM_EXPANDING, &VRoadTree::OnItemExpanding, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &VRoadTree::OnSelChanged, this);
}

namespace {

// A distance's row: code, name, type name.
struct VDistantionRow {
    // Fields 0, 1 and 2 of a distance row, in that order, each read as a string.
    std::wstring code;
    std::wstring name;
    std::wstring typeName;
};

// A distance section's row: direction code, way code, range.
struct VDistantionSectionRow {
    std::wstring directionCode;
    std::wstring wayCode;
    // Read by ReadWayRange starting at field 2 of the row.
    VRideSection range;
};

}  // namespace

void VRoadTree::FillDistantions(const wxTreeItemId& road)
{
    // Nothing is filled when the item does not carry road data.
    const auto* roadData = GetDataAs<VRoadItemData>(road);
    if (!roadData)
        return;
    const std::wstring roadCode = roadData->code.ToStdWstring();
    FillNode(road, [&] { return MakeDistantionsQuery(roadCode); },
             KeepRows<VDistantionRow>(
                 [](const VIBDataHandlerParameter& rows, uint64_t row) {
                     return VDistantionRow{rows.GetField(row, 0).GetString(), rows.GetField(row, 1).GetString(),
                                           rows.GetField(row, 2).GetString()};
                 },
                 [](const VDistantionRow& row) {
                     VNewChild child;
                     child.label = FormatDistantionLabel(row.code, row.name);
                     child.data = std::make_unique<VDistantionItemData>(row.typeName, row.code, row.name);
                     // Distances are marked expandable so they show an expand button before their
                     // sections are read; sections are built without this flag.
                     child.expandable = true;
                     return child;
                 }));
}

void VRoadTree::FillDistantionSections(const wxTreeItemId& distantion)
{
    const auto* distantionData = GetDataAs<VDistantionItemData>(distantion);
    // The road code comes from the parent, so a distance must sit directly under a road item;
    // otherwise nothing is filled.
    const auto* roadData = GetDataAs<VRoadItemData>(GetItemParent(distantion));
    if (!distantionData || !roadData)
        return;
    const std::wstring roadCode = roadData->code.ToStdWstring();
    const std::wstring distantionCode = distantionData->code.ToStdWstring();
    FillNode(distantion, [&] { return MakeDistantionSectionsQuery(roadCode, distantionCode); },
             KeepRows<VDistantionSectionRow>(
                 [](const VIBDataHandlerParameter& rows, uint64_t row) {
                     return VDistantionSectionRow{rows.GetField(row, 0).GetString(),
                                                  rows.GetField(row, 1).GetString(), ReadWayRange(rows, row, 2)};
                 },
                 [](const VDistantionSectionRow& row) {
                     VNewChild child;
                     child.label = FormatDistantionSectionLabel(row.directionCode, row.wayCode, row.range);
                     child.data =
                         std::make_unique<VDistantionSectionItemData>(row.directionCode, row.wayCode, row.range);
                     return child;
                 }));
}

void VRoadTree::OnItemExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    // Only unloaded items are filled, so collapsing and re-expanding queries nothing again. The
    // depth picks the level: at 1 a road gets its distances, at 2 a distance gets its sections,
    // and deeper items load nothing.
    if (IsUnloaded(item)) {
        switch (GetItemDepth(*this, item)) {
        case 1:
            FillDistantions(item);
            break;
        case 2:
            FillDistantionSections(item);
            break;
        default:
            break;
        }
    }
    // Skip lets the default expansion go on after the children are filled.
    event.Skip();
}

void VRoadTree::OnSelChanged(wxTreeEvent& event)
{
    Select(event.GetItem());
    event.Skip();
}

void VRoadTree::Select(const wxTreeItemId& item)
{
    // The selection is cleared first, so every path, the fallback included, leaves only the
    // sections of the new item.
    selection_.Clear();
    const int depth = GetItemDepth(*this, item);
    // A road yields a choice but no sections; selection_ stays empty.
    if (depth == 1) {
        if (const auto* road = GetDataAs<VRoadItemData>(item)) {
            choice_ = MakeRoadChoice(road->code.ToStdWstring(), road->name.ToStdWstring());
            return;
        }
    } else if (depth == 2) {
        const auto* distantion = GetDataAs<VDistantionItemData>(item);
        const auto* road = GetDataAs<VRoadItemData>(GetItemParent(item));
        if (distantion && road) {
            choice_ = MakeDistantionChoice(road->code.ToStdWstring(), road->name.ToStdWstring(),
                                           distantion->typeName.ToStdWstring(), distantion->code.ToStdWstring());
            // A distance selected without ever being expanded is loaded here, because its
            // selection needs all of its section children.
            if (IsUnloaded(item))
                FillDistantionSections(item);
            std::vector<VSelectedSection> sections;
            // Each section child becomes one entry. For example, a distance with three sections
            // adds three entries in a single call.
            for (const VDistantionSectionItemData* s : ChildrenDataAs<VDistantionSectionItemData>(item))
                sections.push_back({s->directionCode.ToStdWstring(), s->wayCode.ToStdWstring(), s->range});
            selection_.Add(sections);
            return;
        }
    } else if (depth == 3) {
        const auto* section = GetDataAs<VDistantionSectionItemData>(item);
        const wxTreeItemId distantionItem = GetItemParent(item);
        const auto* distantion = GetDataAs<VDistantionItemData>(distantionItem);
        const auto* road = GetDataAs<VRoadItemData>(GetItemParent(distantionItem));
        if (section && distantion && road) {
            choice_ = MakeDistantionSectionChoice(
                road->name.ToStdWstring(), distantion->typeName.ToStdWstring(), distantion->code.ToStdWstring(),
                section->directionCode.ToStdWstring(), section->wayCode.ToStdWstring(), section->range);
            // A section selects just itself.
            selection_.Add({section->directionCode.ToStdWstring(), section->wayCode.ToStdWstring(), section->range});
            return;
        }
    }
    // Reached for any other depth, or when any item data the depth needs is missing; the selection
    // then stays empty.
    choice_ = MakeWholeDatabaseChoice(kWholeDatabaseCaption);
}
