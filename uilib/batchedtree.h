#pragma once

// A tree control that appends a node's many children in batches.
//
// The tree control measures the label of every child it shows, about 10 µs
// a label, so a node of 10 000 children would stall the window for a tenth
// of a second when appended at once. AppendChildren appends the first batch
// of children at once and keeps the others pending; each idle event then
// appends the next batch, until none is left. A key pressed in the tree, a
// scroll or a turn of the mouse wheel appends every pending child first, so
// that keyboard moves, the type-ahead search and the scroll bar always reach
// every child. Deleting a node drops its pending children. What the children
// stand for is never partial: ChildrenDataAs gives the item data and
// ChildLabels the labels of every child, appended or pending, in order, and
// RevealChild appends the pending ones up to the child asked for.
//
// Children may also be given by their number and a maker: only those
// appended at once are made then, each other one when it is appended, or
// all the pending ones when their labels or data are asked for. Making ten
// thousand labels and item data, most of them for children appended later,
// would otherwise cost the first expansion as much again as showing them.
//
// Threads: the window's thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/treectrl.h>

class VBatchedTree : public wxTreeCtrl {
public:
    VBatchedTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // The children appended at once, and on each idle event after; at
    // least 1.
    static constexpr size_t kDefaultChildBatch = 250;

    void SetChildBatch(size_t count) { childBatch_ = count > 0 ? count : 1; }
    size_t GetChildBatch() const { return childBatch_; }

    // One child to append.
    // Moving one moves the label's text too (wxString itself would copy it).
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
        // Shown with an expand button before it has children.
        bool expandable = false;
    };
    // Appends the children after the node's own, in order: a batch now, the
    // others on idle (after those of the nodes given earlier).
    void AppendChildren(const wxTreeItemId& node, std::vector<VNewChild> children);
    // Makes the child at an index among those given together, from 0. Each
    // index is asked for once.
    using VChildMaker = std::function<VNewChild(size_t index)>;
    // The same for count children the maker makes: those appended now are
    // made now, the others when appended or asked for.
    void AppendChildren(const wxTreeItemId& node, size_t count, VChildMaker make);

    // Some node has children not appended yet.
    bool HasPendingChildren() const { return !pending_.empty(); }
    // Appends every pending child of every node now.
    void AppendPendingChildren();

    // The labels of the node's children, appended ones first, then the
    // pending ones, in order.
    std::vector<wxString> ChildLabels(const wxTreeItemId& node) const;
    // The node's child at the index among all its children (as
    // ChildLabels counts them), the pending ones up to it appended first;
    // invalid beyond the last.
    wxTreeItemId RevealChild(const wxTreeItemId& node, size_t index);

    // Deleting an item also drops the pending children of it and of the
    // items under it.
    void Delete(const wxTreeItemId& item) override;
    void DeleteChildren(const wxTreeItemId& item) override;
    void DeleteAllItems() override;

    // The item data of an item as the type asked for; null when the item
    // has none, or another kind.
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
        if (const VPendingChildren* pending = FindMadePending(node)) {
            for (size_t i = pending->next; i < pending->count; ++i) {
                if (const T* data = dynamic_cast<const T*>(pending->made[i - pending->madeFrom].data.get()))
                    result.push_back(data);
            }
        }
        return result;
    }

private:
    // The children of a node still to append, from the index next on: all
    // of them made, the child at index i in made[i - madeFrom], or, while
    // made is empty, made by make when their turn comes.
    struct VPendingChildren {
        wxTreeItemId node;
        size_t count = 0;
        size_t next = 0;
        VChildMaker make;
        std::vector<VNewChild> made;
        size_t madeFrom = 0;
    };

    // The children of the entry from its next on made (once); the maker
    // is let go.
    static void MakeAll(VPendingChildren& pending);
    // The pending child at the index, moved out.
    static VNewChild TakeChild(VPendingChildren& pending, size_t index);
    void AddPending(VPendingChildren children);
    // The node's pending children, all made; null when it has none.
    const VPendingChildren* FindMadePending(const wxTreeItemId& node) const;
    // Appends up to count pending children of the entry; true when it has
    // none left.
    bool AppendBatch(VPendingChildren& pending, size_t count);
    // Drops the pending children of the item and of the items under it.
    void DropPending(const wxTreeItemId& item);
    void OnIdle(wxIdleEvent& event);
    // Keys, scrolls and the wheel: every child appended first.
    void AppendPendingFirst(wxEvent& event);

    size_t childBatch_ = kDefaultChildBatch;
    // Mutable: asking for the labels or data of pending children makes
    // them, which changes nothing any caller sees.
    mutable std::vector<VPendingChildren> pending_;
};
