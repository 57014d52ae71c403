#pragma once

// The base of the railway-structure trees (roadtree.h, stationtree.h,
// directiontree.h): a tree control over a database connection that reads a
// node's children the first time they are needed, one statement per node.
//
// Filling a node: the tree is frozen, the node's children deleted, the
// statement run in a transaction of its own and every row read; only then,
// the transaction committed, are the new children appended (with their item
// data, and an expand button where their level has one), or, when there was
// no row, the node's expand button taken away. A failure of any step is
// shown (ReportException, ReportStdException), the transaction rolled back,
// and the node left without children but with its expand button, so that
// the next expansion asks again; nothing is thrown. The tree is thawed in
// every case.
//
// Appending in batches: the tree control measures the label of every child
// it shows, about 10 µs a label, so a node of 10 000 children would stall
// the window for a tenth of a second when opened. A fill appends the first
// batch of children at once and keeps the others pending; each idle event
// then appends the next batch, until none is left. A key pressed in the
// tree, a scroll or a turn of the mouse wheel appends every pending child
// first, so that keyboard moves, the type-ahead search and the scroll bar
// always reach every child. Deleting a node drops its pending children.
// What the children stand for is never partial: ChildrenDataAs gives the
// item data of every child, appended or pending, in order.
//
// Threads: the window's thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/treectrl.h>

#include "uilib/structurequeries.h"

class VIBDatabase;
class VIBDataHandlerParameter;

// The level of an item: the number of its ancestors (the root is 0).
int GetItemDepth(const wxTreeCtrl& tree, const wxTreeItemId& item);

// Four integer columns from the first one given: start km, start m, end
// km, end m.
VRideSection ReadWayRange(const VIBDataHandlerParameter& rows, uint64_t row, uint64_t firstColumn);

class VStructureTree : public wxTreeCtrl {
public:
    VStructureTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // The children appended at once when a node is filled, and on each idle
    // event after; at least 1.
    static constexpr size_t kDefaultChildBatch = 250;

    void SetDatabase(std::shared_ptr<VIBDatabase> database) { database_ = std::move(database); }
    const std::shared_ptr<VIBDatabase>& GetDatabase() const { return database_; }

    void SetChildBatch(size_t count) { childBatch_ = count > 0 ? count : 1; }
    size_t GetChildBatch() const { return childBatch_; }

    // Some node has children not appended yet.
    bool HasPendingChildren() const { return !pending_.empty(); }
    // Appends every pending child of every node now.
    void AppendPendingChildren();

    // Deleting an item also drops the pending children of it and of the
    // items under it.
    void Delete(const wxTreeItemId& item) override;
    void DeleteChildren(const wxTreeItemId& item) override;
    void DeleteAllItems() override;

protected:
    // One child a filler makes from a result row. Moving it moves the
    // label's text too (wxString itself would copy it).
    struct VNewChild {
        VNewChild() = default;
        VNewChild(VNewChild&& other) noexcept { *this = std::move(other); }
        VNewChild& operator=(VNewChild&& other) noexcept
        {
            label.swap(other.label);
            image = other.image;
            data = std::move(other.data);
            expandable = other.expandable;
            return *this;
        }
        VNewChild(const VNewChild&) = delete;
        VNewChild& operator=(const VNewChild&) = delete;
        ~VNewChild() = default;

        wxString label;
        int image = -1;
        std::unique_ptr<wxTreeItemData> data;
        bool expandable = false;
    };
    using VRowReader = std::function<VNewChild(const VIBDataHandlerParameter& rows, uint64_t row)>;

    // How the filler's transaction ends. Commit: committed after the rows
    // were read, rolled back on a failure. CommitGuard: held by a guard that
    // commits it whenever the filler is left (a failed commit is logged and
    // rolled back, the rows read stay good).
    enum class VTransactionEnd { Commit, CommitGuard };

    // Fills the node by the common steps above. The statement is made inside
    // the steps, so that a failure to make it is handled as the others. No
    // database: nothing happens.
    void FillNode(const wxTreeItemId& node, const std::function<VBoundQuery()>& makeQuery, const VRowReader& readRow,
                  VTransactionEnd end = VTransactionEnd::Commit);

    // The item data of an item as the type the level holds; null when the
    // item has none, or another kind.
    template <class T>
    T* GetDataAs(const wxTreeItemId& item) const
    {
        return item.IsOk() ? dynamic_cast<T*>(GetItemData(item)) : nullptr;
    }

    // The item data of the node's children of type T, appended ones first,
    // then the pending ones, in order; children with other data or none are
    // left out.
    template <class T>
    std::vector<const T*> ChildrenDataAs(const wxTreeItemId& node) const
    {
        std::vector<const T*> result;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie)) {
            if (const T* data = GetDataAs<T>(child))
                result.push_back(data);
        }
        if (const VPendingChildren* pending = FindPending(node)) {
            for (size_t i = pending->next; i < pending->children.size(); ++i) {
                if (const T* data = dynamic_cast<const T*>(pending->children[i].data.get()))
                    result.push_back(data);
            }
        }
        return result;
    }

    // The node has no child yet (its first child is not valid).
    bool IsUnloaded(const wxTreeItemId& node) const;

private:
    // The children of a node still to append, from the index next on.
    struct VPendingChildren {
        wxTreeItemId node;
        std::vector<VNewChild> children;
        size_t next = 0;
    };

    const VPendingChildren* FindPending(const wxTreeItemId& node) const;
    // Appends up to count pending children of the entry; true when it has
    // none left.
    bool AppendBatch(VPendingChildren& pending, size_t count);
    // Drops the pending children of the item and of the items under it.
    void DropPending(const wxTreeItemId& item);
    void OnIdle(wxIdleEvent& event);
    // Keys, scrolls and the wheel: every child appended first.
    void AppendPendingFirst(wxEvent& event);

    std::shared_ptr<VIBDatabase> database_;
    size_t childBatch_ = kDefaultChildBatch;
    std::vector<VPendingChildren> pending_;
};
