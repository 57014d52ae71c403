#pragma once

// The tree of the graph setup dialog: the description it edits as the root,
// its areas under it and the graphs of each area under those. Its context
// menu and the Insert and Delete keys add and remove areas and graphs in the
// description at once (graphicscommands.h) and keep the items in step: item
// n of the root carries area index n and shows area n, item n of an area
// carries graph index n and shows graph n of that area. The dialog follows
// the selection through the depth and index accessors and renames items
// itself; the tree has no rename command.

#include <memory>

#include <wx/treectrl.h>

#include "uilib/graphicscommands.h"

class wxMenu;

class VGraphicsTree : public wxTreeCtrl {
public:
    class VAreaItemData : public wxTreeItemData {
    public:
        explicit VAreaItemData(int areaIndex) : index(areaIndex) {}
        int index;
    };
    class VGraphicsItemData : public wxTreeItemData {
    public:
        VGraphicsItemData(int graphIndex, bool isGraph) : index(graphIndex), graph(isGraph) {}
        int index;
        // Set on every item the tree makes: it stands for an entry of the
        // area's graph list.
        bool graph;
    };

    // The root shows the description's name; the description, owned by the
    // dialog, must outlive the tree (null throws "Null pointer").
    VGraphicsTree(wxWindow* parent, VGraphDescription* description, wxWindowID id);
    ~VGraphicsTree() override;

    // The items of the areas and graphs, once, after the description was
    // loaded; the root ends expanded.
    void Fill();

    // 0 the root, 1 an area, 2 a graph; -1 for no item.
    int GetItemDepth(const wxTreeItemId& item) const;
    // An area's position among the root's items, a graph's among its
    // area's; -1 for the root, deeper items and no item.
    int GetItemIndex(const wxTreeItemId& item) const;
    // True only while a graph item is selected.
    bool IsGraphSelected() const;
    // The selection as a place of the description.
    VGraphicsPlace GetSelectedPlace() const;
    // The item of an area, of a graph of an area; invalid when there is none.
    wxTreeItemId GetAreaItem(int area) const;
    wxTreeItemId GetGraphItem(int area, int graph) const;

    // The commands on the selection. "Добавить область" on the root, a
    // graph or nothing appends the area after the last one.
    void AddArea();
    void AddEmptyAreas();
    void DeleteArea();
    void DeleteAllAreas();
    void AddGraph();
    void DeleteGraph();

    // What a right click does before the menu pops up: selects the item at
    // the point (on empty space the selection stays) and enables the
    // entries for its depth, for empty space those of the root.
    void PrepareContextMenu(const wxPoint& point);
    wxMenu& GetContextMenu() { return *menu_; }

private:
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void RunCommand(int id);
    void AppendAreaItem(int area);
    void AppendGraphItem(const wxTreeItemId& areaItem, int graph);
    void RenumberChildren(const wxTreeItemId& parent);

    wxTreeItemId root_;
    std::unique_ptr<wxMenu> menu_;
    VGraphDescription* description_;

    wxDECLARE_EVENT_TABLE();
};
