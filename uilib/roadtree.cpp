#include "uilib/roadtree.h"

#include "dblib/ibdatabase.h"

VRoadTree::VRoadTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : VStructureTree(parent, id, pos, size, style)
{
    Bind(wxEVT_TREE_ITEM_EXPANDING, &VRoadTree::OnItemExpanding, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &VRoadTree::OnSelChanged, this);
}

void VRoadTree::FillDistantions(const wxTreeItemId& road)
{
    const auto* roadData = GetDataAs<VRoadItemData>(road);
    if (!roadData)
        return;
    const std::wstring roadCode = roadData->code.ToStdWstring();
    FillNode(
        road, [&] { return MakeDistantionsQuery(roadCode); },
        [](const VIBDataHandlerParameter& rows, uint64_t row) {
            const std::wstring code = rows.GetField(row, 0).GetString();
            const std::wstring name = rows.GetField(row, 1).GetString();
            const std::wstring typeName = rows.GetField(row, 2).GetString();
            VNewChild child;
            child.label = FormatDistantionLabel(code, name);
            child.data = std::make_unique<VDistantionItemData>(typeName, code, name);
            child.expandable = true;
            return child;
        });
}

void VRoadTree::FillDistantionSections(const wxTreeItemId& distantion)
{
    const auto* distantionData = GetDataAs<VDistantionItemData>(distantion);
    const auto* roadData = GetDataAs<VRoadItemData>(GetItemParent(distantion));
    if (!distantionData || !roadData)
        return;
    const std::wstring roadCode = roadData->code.ToStdWstring();
    const std::wstring distantionCode = distantionData->code.ToStdWstring();
    FillNode(
        distantion, [&] { return MakeDistantionSectionsQuery(roadCode, distantionCode); },
        [](const VIBDataHandlerParameter& rows, uint64_t row) {
            const std::wstring directionCode = rows.GetField(row, 0).GetString();
            const std::wstring wayCode = rows.GetField(row, 1).GetString();
            const VRideSection range = ReadWayRange(rows, row, 2);
            VNewChild child;
            child.label = FormatDistantionSectionLabel(directionCode, wayCode, range);
            child.data = std::make_unique<VDistantionSectionItemData>(directionCode, wayCode, range);
            return child;
        });
}

void VRoadTree::OnItemExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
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
    event.Skip();
}

void VRoadTree::OnSelChanged(wxTreeEvent& event)
{
    Select(event.GetItem());
    event.Skip();
}

void VRoadTree::Select(const wxTreeItemId& item)
{
    selection_.Clear();
    const int depth = GetItemDepth(*this, item);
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
            if (IsUnloaded(item))
                FillDistantionSections(item);
            std::vector<VSelectedSection> sections;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
                if (const auto* s = GetDataAs<VDistantionSectionItemData>(child))
                    sections.push_back({s->directionCode.ToStdWstring(), s->wayCode.ToStdWstring(), s->range});
            }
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
            selection_.Add({section->directionCode.ToStdWstring(), section->wayCode.ToStdWstring(), section->range});
            return;
        }
    }
    choice_ = MakeWholeDatabaseChoice(kWholeDatabaseCaption);
}
