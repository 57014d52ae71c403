/*
 * Shows a graph description as a two-level wxTreeCtrl and carries out the context menu's commands
 * and those of the Insert and Delete keys. Each command first changes the description through the
 * graphicscommands functions, then adds, inserts or deletes the matching items. Where positions
 * shift, it renumbers the indexes stored in the items. The place of the selection is taken from
 * item positions, not stored indexes, so the items' order must keep following the description's
 * lists. Fill has to run once after the description is loaded.
 */
#include "uilib/graphicstree.h"

#include <wx/menu.h>

#include "baselib/exception.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/errorreport.h"

// clang-format off
wxBEGIN_EVENT_TABLE(VGraphicsTree, wxTreeCtrl)
    EVT_MENU(kMenuAddArea, VGraphicsTree::OnMenuCommand)
    EVT_MENU(kMenuAddEmptyAreas, VGraphicsTree::OnMenuCommand)
    EVT_MENU(kMenuDeleteArea, VGraphicsTree::OnMenuCommand)
    EVT_MENU(kMenuDeleteAllAreas, VGraphicsTree::OnMenuCommand)
    EVT_MENU(kMenuAddGraph, VGraphicsTree::OnMenuCommand)
    EVT_MENU(kMenuDeleteGraph, VGraphicsTree::OnMenuCommand)
    EVT_RIGHT_DOWN(VGraphicsTree::OnRightDown)
    EVT_KEY_DOWN(VGraphicsTree::OnKeyDown)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Lets the constructor check the pointer inside its initializer list, before description_ is set
// and the root is named from it.
VGraphDescription* RequireGraphicsDescription(VGraphDescription* description)
{
    if (description == nullptr)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return description;
}

}  // namespace

VGraphicsTree::VGraphicsTree(wxWindow* parent, VGraphDescription* description, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT),
      menu_(std::make_unique<wxMenu>()),
      description_(RequireGraphicsDescription(description))
{
    root_ = AddRoot(description_->name);
    menu_->Append(kMenuAddArea, L"Добавить область");
    menu_->Append(kMenuAddEmptyAreas, L"Добавить пустые области");
    menu_->Append(kMenuDeleteArea, L"Удалить область");
    menu_->Append(kMenuDeleteAllAreas, L"Удалить все области");
    // The separator splits the area entries from the graph entries; Enable and the event table
    // find entries by id, not by position.
    menu_->AppendSeparator();
    menu_->Append(kMenuAddGraph, L"Добавить график");
    menu_->Append(kMenuDeleteGraph, L"Удалить график");
}

VGraphicsTree::~VGraphicsTree() = default;

void VGraphicsTree::AppendAreaItem(int area)
{
    // wxTreeCtrl takes ownership of the item data, so the VAreaItemData lives and dies with its
    // item.
    const wxTreeItemId item =
        AppendItem(root_, description_->areas[area].name, -1, -1, new VAreaItemData(area));
    const auto& graphs = description_->areas[area].axes.graphs;
    // The area's existing graphs are added as children, so an area that already has graphs is
    // shown whole.
    for (std::size_t graph = 0; graph < graphs.size(); ++graph)
        AppendGraphItem(item, static_cast<int>(graph));
}

void VGraphicsTree::AppendGraphItem(const wxTreeItemId& areaItem, int graph)
{
    // The area item's data tells which area's graph list to read; the cast expects an item made by
    // AppendAreaItem or AddArea.
    const int area = static_cast<VAreaItemData*>(GetItemData(areaItem))->index;
    AppendItem(areaItem, description_->areas[area].axes.graphs[graph].name, -1, -1,
               new VGraphicsItemData(graph, true));
}

void VGraphicsTree::Fill()
{
    // Freeze and Thaw hold back redrawing while all items are appended. Fill only appends, so a
    // second call would list every area twice.
    Freeze();
    for (std::size_t area = 0; area < description_->areas.size(); ++area)
        AppendAreaItem(static_cast<int>(area));
    Expand(root_);
    Thaw();
}

int VGraphicsTree::GetItemDepth(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return -1;
    int depth = 0;
    // Each ancestor adds one: the root has none and gets 0, and a graph has its area and the root
    // and gets 2.
    for (wxTreeItemId parent = GetItemParent(item); parent.IsOk(); parent = GetItemParent(parent))
        ++depth;
    return depth;
}

int VGraphicsTree::GetItemIndex(const wxTreeItemId& item) const
{
    const int depth = GetItemDepth(item);
    if (depth != 1 && depth != 2)
        return -1;
    const auto* own = dynamic_cast<const VGraphicsItemData*>(GetItemData(item));
    int index = 0;
    wxTreeItemIdValue cookie;
    // Counts the siblings before the item. At depth 2 a sibling counts only when it and the item
    // both carry VGraphicsItemData with the same graph flag. Every item the tree makes has the
    // flag set, so all graph siblings count.
    for (wxTreeItemId child = GetFirstChild(GetItemParent(item), cookie); child.IsOk();
         child = GetNextChild(GetItemParent(item), cookie)) {
        if (child == item)
            return index;
        const auto* data = dynamic_cast<const VGraphicsItemData*>(GetItemData(child));
        if (depth == 1 || (own && data && data->graph == own->graph))
            ++index;
    }
    // Reached only when the item is not among its parent's children.
    return -1;
}

bool VGraphicsTree::IsGraphSelected() const
{
    const wxTreeItemId item = GetSelection();
    if (GetItemDepth(item) != 2)
        return false;
    const auto* data = dynamic_cast<const VGraphicsItemData*>(GetItemData(item));
    return data != nullptr && data->graph;
}

VGraphicsPlace VGraphicsTree::GetSelectedPlace() const
{
    const wxTreeItemId item = GetSelection();
    VGraphicsPlace place;
    place.depth = GetItemDepth(item);
    if (place.depth == 1) {
        place.area = GetItemIndex(item);
    } else if (place.depth == 2) {
        // A graph's area index is its parent's position under the root, found the same way as for
        // a selected area.
        place.area = GetItemIndex(GetItemParent(item));
        place.graph = GetItemIndex(item);
    }
    return place;
}

wxTreeItemId VGraphicsTree::GetAreaItem(int area) const
{
    wxTreeItemIdValue cookie;
    int index = 0;
    // A linear walk; a negative or too large index never matches and gives an invalid id.
    for (wxTreeItemId child = GetFirstChild(root_, cookie); child.IsOk(); child = GetNextChild(root_, cookie))
        if (index++ == area)
            return child;
    return wxTreeItemId();
}

wxTreeItemId VGraphicsTree::GetGraphItem(int area, int graph) const
{
    const wxTreeItemId areaItem = GetAreaItem(area);
    if (!areaItem.IsOk())
        return wxTreeItemId();
    wxTreeItemIdValue cookie;
    int index = 0;
    for (wxTreeItemId child = GetFirstChild(areaItem, cookie); child.IsOk(); child = GetNextChild(areaItem, cookie))
        if (index++ == graph)
            return child;
    return wxTreeItemId();
}

void VGraphicsTree::RenumberChildren(const wxTreeItemId& parent)
{
    wxTreeItemIdValue cookie;
    int index = 0;
    // After an insertion or deletion, the stored indexes of later items are stale. This writes
    // each child's position back into its data, so item n again carries index n.
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        if (auto* area = dynamic_cast<VAreaItemData*>(GetItemData(child)))
            area->index = index;
        else if (auto* graph = dynamic_cast<VGraphicsItemData*>(GetItemData(child)))
            graph->index = index;
        ++index;
    }
}

void VGraphicsTree::AddArea()
{
    // The selection is taken before the description changes, because the new item goes right after
    // it.
    const wxTreeItemId selected = GetSelection();
    const VGraphicsPlace place = GetSelectedPlace();
    const int area = AddAreaAfter(*description_, place.depth == 1 ? place.area : -1);
    if (!IsExpanded(root_))
        Expand(root_);
    // area equals place.area + 1 only when AddAreaAfter inserted after an existing area. Example:
    // with area 1 of 3 selected, the new area is 2, its item goes after the selected one, and
    // RenumberChildren moves the old area 2's item to index 3.
    if (place.depth == 1 && area == place.area + 1) {
        InsertItem(root_, selected, description_->areas[area].name, -1, -1, new VAreaItemData(area));
        RenumberChildren(root_);
    } else {
        // The new area has no graphs yet, so only its own item is appended.
        AppendAreaItem(area);
    }
}

void VGraphicsTree::AddEmptyAreas()
{
    // RunAddEmptyAreas asks and reports by itself; 0 covers a refusal, a cancel and a count of 0.
    const int added = RunAddEmptyAreas(*description_, GetOperatorPrompter());
    if (added == 0)
        return;
    if (!IsExpanded(root_))
        Expand(root_);
    const int count = static_cast<int>(description_->areas.size());
    // The added areas are the last ones. Example: with 2 areas before and 3 added, items for areas
    // 2, 3 and 4 are appended.
    for (int area = count - added; area < count; ++area)
        AppendAreaItem(area);
}

void VGraphicsTree::DeleteAllAreas()
{
    if (!AskDeleteAllAreas(GetOperatorPrompter()))
        return;
    DeleteChildren(root_);
    description_->areas.clear();
}

void VGraphicsTree::DeleteArea()
{
    const wxTreeItemId item = GetSelection();
    const VGraphicsPlace place = GetSelectedPlace();
    if (place.depth != 1 || !AskDeleteArea(GetOperatorPrompter()))
        return;
    // Taken before Delete, since the item's place among its siblings is gone afterwards.
    const wxTreeItemId previous = GetPrevSibling(item);
    RemoveArea(*description_, place.area);
    Delete(item);
    // The previous sibling, or the root, is selected, which is the same choice GetPlaceAfterDelete
    // makes.
    SelectItem(previous.IsOk() ? previous : root_);
    // The areas that followed the deleted one move down one index, and their items are renumbered
    // to match.
    RenumberChildren(root_);
}

void VGraphicsTree::AddGraph()
{
    const wxTreeItemId selected = GetSelection();
    const VGraphicsPlace place = GetSelectedPlace();
    if (place.depth != 1 && place.depth != 2)
        return;
    // With a graph selected, the new graph goes into that graph's area.
    const wxTreeItemId areaItem = place.depth == 1 ? selected : GetItemParent(selected);
    const int graph = AddGraphToArea(*description_, place.area);
    // -1 means the place's area is not in the description, so no item is added.
    if (graph < 0)
        return;
    AppendGraphItem(areaItem, graph);
    if (place.depth == 1 && !IsExpanded(areaItem))
        Expand(areaItem);
}

void VGraphicsTree::DeleteGraph()
{
    const wxTreeItemId item = GetSelection();
    const VGraphicsPlace place = GetSelectedPlace();
    if (place.depth != 2 || !AskDeleteGraph(GetOperatorPrompter()))
        return;
    const wxTreeItemId area = GetItemParent(item);
    const wxTreeItemId previous = GetPrevSibling(item);
    RemoveGraph(*description_, place.area, place.graph);
    Delete(item);
    SelectItem(previous.IsOk() ? previous : area);
    // Only this area's graphs after the deleted one are renumbered.
    RenumberChildren(area);
}

void VGraphicsTree::PrepareContextMenu(const wxPoint& point)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(point, flags);
    int depth = -1;
    if (item.IsOk()) {
        // Selecting the clicked item makes the chosen command act on it.
        SelectItem(item);
        depth = GetItemDepth(item);
    }
    // With false, GetChildrenCount counts only the root's direct children, which are the areas. A
    // nullopt state leaves every entry as it was last enabled.
    const std::optional<VGraphicsMenuState> state = GetGraphicsMenuState(depth, GetChildrenCount(root_, false) > 0);
    if (!state)
        return;
    menu_->Enable(kMenuAddArea, state->addArea);
    menu_->Enable(kMenuAddEmptyAreas, state->addEmptyAreas);
    menu_->Enable(kMenuDeleteArea, state->deleteArea);
    menu_->Enable(kMenuDeleteAllAreas, state->deleteAllAreas);
    menu_->Enable(kMenuAddGraph, state->addGraph);
    menu_->Enable(kMenuDeleteGraph, state->deleteGraph);
}

void VGraphicsTree::OnRightDown(wxMouseEvent& event)
{
    RunReportingErrors([&] {
        PrepareContextMenu(event.GetPosition());
        // The chosen entry comes back as a menu event, which the event table routes to
        // OnMenuCommand.
        PopupMenu(menu_.get(), event.GetPosition());
    });
}

void VGraphicsTree::RunCommand(int id)
{
    RunReportingErrors([this, id] {
        // Ids that are not menu entries fall through and do nothing.
        switch (id) {
        case kMenuAddArea:
            AddArea();
            break;
        case kMenuAddEmptyAreas:
            AddEmptyAreas();
            break;
        case kMenuDeleteArea:
            DeleteArea();
            break;
        case kMenuDeleteAllAreas:
            DeleteAllAreas();
            break;
        case kMenuAddGraph:
            AddGraph();
            break;
        case kMenuDeleteGraph:
            DeleteGraph();
            break;
        default:
            break;
        }
    });
}

void VGraphicsTree::OnMenuCommand(wxCommandEvent& event) { RunCommand(event.GetId()); }

void VGraphicsTree::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int depth = GetItemDepth(GetSelection());
    // With no selection, or with another key, Skip passes the event on to the control's default
    // handling.
    if (depth < 0 || (key != WXK_DELETE && key != WXK_INSERT)) {
        event.Skip();
        return;
    }
    // Delete removes all areas on the root, the area on an area, and the graph on a graph. Insert
    // adds an area on the root or an area, and a graph on a graph. The menu's enabled states are
    // not consulted here.
    if (key == WXK_DELETE)
        RunCommand(depth == 0 ? kMenuDeleteAllAreas : (depth == 1 ? kMenuDeleteArea : kMenuDeleteGraph));
    else
        RunCommand(depth <= 1 ? kMenuAddArea : kMenuAddGraph);
}
