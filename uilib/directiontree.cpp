#include "uilib/directiontree.h"

#include "dblib/ibdatabase.h"

VDirectionTree::VDirectionTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : VStructureTree(parent, id, pos, size, style)
{
    Bind(wxEVT_TREE_ITEM_EXPANDING, &VDirectionTree::OnItemExpanding, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &VDirectionTree::OnSelChanged, this);
}

void VDirectionTree::FillWaySections(const wxTreeItemId& direction)
{
    const auto* directionData = GetDataAs<VDirectionItemData>(direction);
    if (!directionData)
        return;
    const std::wstring directionCode = directionData->code.ToStdWstring();
    const std::wstring filter = roadFilter_.ToStdWstring();
    FillNode(
        direction, [&] { return MakeWayPeriodsQuery(directionCode, filter); },
        [](const VIBDataHandlerParameter& rows, uint64_t row) {
            const std::wstring wayCode = rows.GetField(row, 0).GetString();
            const VRideSection range = ReadWayRange(rows, row, 1);
            VNewChild child;
            child.label = FormatWayPeriodLabel(wayCode, range);
            child.image = kItemImage;
            child.data = std::make_unique<VWaySectionItemData>(wayCode, range,
                                                               FormatIsoDate(rows.GetField(row, 5).GetDateTime()),
                                                               FormatIsoDate(rows.GetField(row, 6).GetDateTime()));
            child.expandable = true;
            return child;
        },
        VTransactionEnd::CommitGuard);
}

void VDirectionTree::FillDistantionSections(const wxTreeItemId& wayPeriod)
{
    const auto* period = GetDataAs<VWaySectionItemData>(wayPeriod);
    const auto* directionData = GetDataAs<VDirectionItemData>(GetItemParent(wayPeriod));
    if (!period || !directionData)
        return;
    const std::wstring directionCode = directionData->code.ToStdWstring();
    const std::wstring filter = roadFilter_.ToStdWstring();
    FillNode(
        wayPeriod,
        [&] {
            return MakeWayPeriodSectionsQuery(directionCode, period->wayCode.ToStdWstring(), period->range,
                                              period->startDate.ToStdWstring(), period->endDate.ToStdWstring(), filter);
        },
        [period](const VIBDataHandlerParameter& rows, uint64_t row) {
            const VRideSection range = ReadWayRange(rows, row, 2);
            VNewChild child;
            child.label =
                FormatWayPeriodSectionLabel(rows.GetField(row, 6).GetString(), rows.GetField(row, 0).GetString(),
                                            rows.GetField(row, 1).GetString(), range);
            child.image = kItemImage;
            child.data =
                std::make_unique<VWaySectionItemData>(period->wayCode, range, period->startDate, period->endDate);
            return child;
        });
}

void VDirectionTree::OnItemExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (IsUnloaded(item)) {
        switch (GetItemDepth(*this, item)) {
        case 2:
            FillWaySections(item);
            break;
        case 3:
            FillDistantionSections(item);
            break;
        default:
            break;
        }
    }
    event.Skip();
}

void VDirectionTree::OnSelChanged(wxTreeEvent& event)
{
    if (Select(event.GetItem()))
        event.Skip();
}

const VDirectionTree::VDirectionItemData* VDirectionTree::FindDirection(const wxTreeItemId& item, int depth) const
{
    wxTreeItemId direction = item;
    for (int level = depth; level > 2 && direction.IsOk(); --level)
        direction = GetItemParent(direction);
    return GetDataAs<VDirectionItemData>(direction);
}

bool VDirectionTree::Select(const wxTreeItemId& item)
{
    selection_.Clear();
    const int depth = GetItemDepth(*this, item);
    if (depth == 1) {
        const auto* kind = GetDataAs<VWayKindItemData>(item);
        if (!kind)
            return false;
        selection_.SetWayType(kind->kind);
        choice_ = MakeWayKindChoice(kind->kind);
        return true;
    }
    const VDirectionItemData* direction = depth >= 2 && depth <= 4 ? FindDirection(item, depth) : nullptr;
    if (direction) {
        const std::wstring directionCode = direction->code.ToStdWstring();
        selection_.SetWayType(direction->type);
        if (depth == 2) {
            if (IsUnloaded(item))
                FillWaySections(item);
            choice_ = MakeDirectionChoice(directionCode, direction->type);
            std::vector<VSelectedSection> sections;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
                if (const auto* s = GetDataAs<VWaySectionItemData>(child))
                    sections.push_back({directionCode, s->wayCode.ToStdWstring(), s->range});
            }
            selection_.Add(sections);
            return true;
        }
        if (const auto* section = GetDataAs<VWaySectionItemData>(item)) {
            const std::wstring wayCode = section->wayCode.ToStdWstring();
            if (depth == 3) {
                if (IsUnloaded(item))
                    FillDistantionSections(item);
                choice_ = MakeWayPeriodChoice(directionCode, direction->type, wayCode, section->range);
            } else {
                choice_ = MakeDirectionSectionChoice(directionCode, direction->type, wayCode, section->range);
            }
            selection_.Add({directionCode, wayCode, section->range});
            return true;
        }
    }
    choice_ = MakeWholeDatabaseChoice(kWholeDatabaseCaption);
    return true;
}
