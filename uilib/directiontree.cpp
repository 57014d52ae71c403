/*
 * Lazily fills a tree of way kinds, directions, way periods and distance sections from the base,
 * and turns the selected node into a structure choice and a section selection. Expanding or
 * selecting an unloaded node at depth 2 runs FillWaySections, and at depth 3
 * FillDistantionSections. Each fill builds a query, keeps its rows in small structs and makes the
 * children from them through FillNode. Section nodes carry their parent period's way code and
 * dates. Both fills read roadFilter_ when they run, so a changed filter shows only in nodes loaded
 * later.
 */
#include "uilib/directiontree.h"

#include <ctime>
#include <string>

#include "dblib/ibdatabase.h"

VDirectionTree::VDirectionTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : VStructureTree(parent, id, pos, size, style)
{
    Bind(wxEVT_TREE_ITEM_EXPANDING, &VDirectionTree::OnItemExpanding, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &VDirectionTree::OnSelChanged, this);
}

namespace {

// A date as the rows give it, kept small: a direction lists thousands of
// way periods, each with two.
struct VRowDate {
    // Keeps the std::tm fields as given, with the year counted from 1900 and a zero-based month,
    // so Iso can rebuild an equivalent std::tm without converting anything.
    explicit VRowDate(const std::tm& date) : year(date.tm_year), month(date.tm_mon), day(date.tm_mday) {}
    wxString Iso() const
    {
        // Value-initialised so every field Iso does not set, such as the time of day, is zero
        // before formatting.
        std::tm date{};
        date.tm_year = year;
        date.tm_mon = month;
        date.tm_mday = day;
        return FormatIsoDate(date);
    }
    int year;
    int month;
    int day;
};

// A way period's row: way code, range, start and end dates.
struct VWayPeriodRow {
    std::wstring wayCode;
    VRideSection range;
    VRowDate start;
    VRowDate end;
};

// A distance section's row: the distance's type name, code and name, the
// section's range.
struct VPeriodSectionRow {
    std::wstring typeName;
    std::wstring code;
    std::wstring name;
    VRideSection range;
};

}  // namespace

void VDirectionTree::FillWaySections(const wxTreeItemId& direction)
{
    const auto* directionData = GetDataAs<VDirectionItemData>(direction);
    // A node without direction data is not a direction, so nothing is loaded under it.
    if (!directionData)
        return;
    const std::wstring directionCode = directionData->code.ToStdWstring();
    const std::wstring filter = roadFilter_.ToStdWstring();
    FillNode(
        direction, [&] { return MakeWayPeriodsQuery(directionCode, filter); },
        KeepRows<VWayPeriodRow>(
            [](const VIBDataHandlerParameter& rows, uint64_t row) {
                // Column 0 is the way code, the range is read from column 1 on, and columns 5 and
                // 6 are the period's start and end dates.
                return VWayPeriodRow{rows.GetField(row, 0).GetString(), ReadWayRange(rows, row, 1),
                                     VRowDate(rows.GetField(row, 5).GetDateTime()),
                                     VRowDate(rows.GetField(row, 6).GetDateTime())};
            },
            [](const VWayPeriodRow& row) {
                VNewChild child;
                child.label = FormatWayPeriodLabel(row.wayCode, row.range);
                child.image = kItemImage;
                child.data =
                    std::make_unique<VWaySectionItemData>(row.wayCode, row.range, row.start.Iso(), row.end.Iso());
                // Marked expandable so the period shows an expander and its distance sections load
                // when it is first expanded.
                child.expandable = true;
                return child;
            }),
        VTransactionEnd::CommitGuard);
}

void VDirectionTree::FillDistantionSections(const wxTreeItemId& wayPeriod)
{
    const auto* period = GetDataAs<VWaySectionItemData>(wayPeriod);
    // The direction is the period's parent node; a period without data, or one under a node
    // without direction data, gets no children.
    const auto* directionData = GetDataAs<VDirectionItemData>(GetItemParent(wayPeriod));
    if (!period || !directionData)
        return;
    const std::wstring directionCode = directionData->code.ToStdWstring();
    const std::wstring filter = roadFilter_.ToStdWstring();
    // The sections' item data repeat the period's; copied, as children are
    // made after this returns.
    const VWaySectionItemData shared(period->wayCode, period->range, period->startDate, period->endDate);
    FillNode(
        wayPeriod,
        [&] {
            return MakeWayPeriodSectionsQuery(directionCode, period->wayCode.ToStdWstring(), period->range,
                                              period->startDate.ToStdWstring(), period->endDate.ToStdWstring(), filter);
        },
        KeepRows<VPeriodSectionRow>(
            [](const VIBDataHandlerParameter& rows, uint64_t row) {
                // Here column 6 is the distance's type name, columns 0 and 1 are its code and
                // name, and the range is read from column 2 on.
                return VPeriodSectionRow{rows.GetField(row, 6).GetString(), rows.GetField(row, 0).GetString(),
                                         rows.GetField(row, 1).GetString(), ReadWayRange(rows, row, 2)};
            },
            [wayCode = shared.wayCode, startDate = shared.startDate,
             endDate = shared.endDate](const VPeriodSectionRow& row) {
                VNewChild child;
                child.label = FormatWayPeriodSectionLabel(row.typeName, row.code, row.name, row.range);
                child.image = kItemImage;
                // Each section keeps the period's way code and dates but its own range, so Select
                // at depth 4 builds its choice from the period's way code and the section's range.
                child.data = std::make_unique<VWaySectionItemData>(wayCode, row.range, startDate, endDate);
                return child;
            }));
}

void VDirectionTree::OnItemExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    // Only nodes that IsUnloaded reports are filled, so expanding a node a second time does not
    // query the base again.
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
    // Skipped in every case, so the default expanding still happens after any fill.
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
    // Walks up depth minus 2 parents: depth 4 goes to its period and then to its direction, and
    // depth 2 stays on the node itself; an invalid id ends the walk early.
    for (int level = depth; level > 2 && direction.IsOk(); --level)
        direction = GetItemParent(direction);
    return GetDataAs<VDirectionItemData>(direction);
}

bool VDirectionTree::Select(const wxTreeItemId& item)
{
    // Cleared first, so every outcome, the whole-database fallback included, starts from an empty
    // selection.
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
    // Depths outside 2 to 4, or a node without direction data above it, fall through to the
    // whole-database choice.
    const VDirectionItemData* direction = depth >= 2 && depth <= 4 ? FindDirection(item, depth) : nullptr;
    if (direction) {
        const std::wstring directionCode = direction->code.ToStdWstring();
        selection_.SetWayType(direction->type);
        if (depth == 2) {
            // The direction is filled before its children are read, so selecting it while still
            // unexpanded still selects all its way periods.
            if (IsUnloaded(item))
                FillWaySections(item);
            choice_ = MakeDirectionChoice(directionCode, direction->type);
            std::vector<VSelectedSection> sections;
            for (const VWaySectionItemData* s : ChildrenDataAs<VWaySectionItemData>(item))
                sections.push_back({directionCode, s->wayCode.ToStdWstring(), s->range});
            selection_.Add(sections);
            return true;
        }
        // A level 3 or 4 node without way-section data ends in the whole-database choice.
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
