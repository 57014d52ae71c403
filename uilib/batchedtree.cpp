/*
 * A tree control that appends children in batches. AddPending appends one batch at once and keeps
 * the rest as a pending entry, with at most one entry per node, because later additions for the
 * same node are merged. Idle events append further batches, front entry first, while keys, the
 * mouse wheel and scrolls flush every pending child. Children are either given made or made on
 * demand by a maker; MakeAll turns a maker entry into a made one when its labels or data are asked
 * for. The delete overrides drop the entries under the deleted item so that no pending node
 * outlives its item.
 */
#include "uilib/batchedtree.h"

#include <algorithm>
#include <iterator>
#include <utility>

// Each bound handler calls Skip, so the control's own handling of keys and scrolls still runs
// after the flush.
VBatchedTree::VBatchedTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style)
{
    Bind(wxEVT_IDLE, &VBatchedTree::OnIdle, this);
    Bind(wxEVT_KEY_DOWN, &VBatchedTree::AppendPendingFirst, this);
    Bind(wxEVT_CHAR, &VBatchedTree::AppendPendingFirst, this);
    Bind(wxEVT_MOUSEWHEEL, &VBatchedTree::AppendPendingFirst, this);
    for (const wxEventType type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(wxEventTypeTag<wxScrollWinEvent>(type), &VBatchedTree::AppendPendingFirst, this);
}

void VBatchedTree::MakeAll(VPendingChildren& pending)
{
    // Made entries and exhausted ones are left as they are. Example: count 1000, next 250 gives
    // made with 750 children, where made[0] is child 250 and madeFrom is 250.
    if (!pending.made.empty() || pending.next >= pending.count)
        return;
    pending.made.reserve(pending.count - pending.next);
    for (size_t i = pending.next; i < pending.count; ++i)
        pending.made.push_back(pending.make(i));
    pending.madeFrom = pending.next;
    // Clearing the maker makes TakeChild read from made from now on; a non-empty made means every
    // child from madeFrom on is in it.
    pending.make = nullptr;
}

VBatchedTree::VNewChild VBatchedTree::TakeChild(VPendingChildren& pending, size_t index)
{
    if (!pending.made.empty())
        return std::move(pending.made[index - pending.madeFrom]);
    return pending.make(index);
}

const VBatchedTree::VPendingChildren* VBatchedTree::FindMadePending(const wxTreeItemId& node) const
{
    // Pending_ is mutable, so this const method can make the entry's children.
    for (VPendingChildren& pending : pending_) {
        if (pending.node == node) {
            MakeAll(pending);
            return &pending;
        }
    }
    return nullptr;
}

bool VBatchedTree::AppendBatch(VPendingChildren& pending, size_t count)
{
    // Example: next 900, count 1000 and a batch of 250 give end 1000.
    const size_t end = std::min(pending.count, pending.next + count);
    for (; pending.next < end; ++pending.next) {
        VNewChild child = TakeChild(pending, pending.next);
        const wxTreeItemId item =
            AppendItem(pending.node, child.label, child.image, child.image, child.data.release());
        if (child.expandable)
            SetItemHasChildren(item, true);
    }
    return pending.next == pending.count;
}

void VBatchedTree::AddPending(VPendingChildren children)
{
    // An invalid node or no children adds nothing.
    if (!children.node.IsOk() || children.count == 0)
        return;
    // After the children still pending for the node, all made: the order
    // stays.
    for (VPendingChildren& earlier : pending_) {
        if (earlier.node == children.node) {
            MakeAll(earlier);
            MakeAll(children);
            // The new children's indices continue after the earlier ones. For example, an earlier
            // entry with count 1000, next 250 and 750 made gets 100 more: count becomes 1100, and
            // child 1050 is made[800].
            std::move(children.made.begin(), children.made.end(), std::back_inserter(earlier.made));
            earlier.count += children.count;
            return;
        }
    }
    // Freezing keeps the control from redrawing after each appended item.
    Freeze();
    const bool done = AppendBatch(children, childBatch_);
    Thaw();
    // Only unfinished entries are kept, so a node given no more than one batch never becomes
    // pending.
    if (!done)
        pending_.push_back(std::move(children));
}

void VBatchedTree::AppendChildren(const wxTreeItemId& node, std::vector<VNewChild> children)
{
    const size_t count = children.size();
    AddPending(VPendingChildren{node, count, 0, nullptr, std::move(children), 0});
}

void VBatchedTree::AppendChildren(const wxTreeItemId& node, size_t count, VChildMaker make)
{
    AddPending(VPendingChildren{node, count, 0, std::move(make), {}, 0});
}

void VBatchedTree::AppendPendingChildren()
{
    if (pending_.empty())
        return;
    // Moved out first: appending may run handlers that delete items.
    std::vector<VPendingChildren> all = std::move(pending_);
    // A moved-from vector is only valid, not surely empty; clearing it gives a known empty state.
    pending_.clear();
    Freeze();
    for (VPendingChildren& pending : all)
        AppendBatch(pending, pending.count);
    Thaw();
}

std::vector<wxString> VBatchedTree::ChildLabels(const wxTreeItemId& node) const
{
    std::vector<wxString> labels;
    if (!node.IsOk())
        return labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie))
        labels.push_back(GetItemText(child));
    if (const VPendingChildren* pending = FindMadePending(node)) {
        for (size_t i = pending->next; i < pending->count; ++i)
            labels.push_back(pending->made[i - pending->madeFrom].label);
    }
    return labels;
}

wxTreeItemId VBatchedTree::RevealChild(const wxTreeItemId& node, size_t index)
{
    if (!node.IsOk())
        return {};
    const size_t appended = GetChildrenCount(node, false);
    if (index < appended) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = GetFirstChild(node, cookie);
        for (size_t i = 0; i < index && child.IsOk(); ++i)
            child = GetNextChild(node, cookie);
        return child;
    }
    const auto entry = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const VPendingChildren& pending) { return pending.node == node; });
    // Example: 250 appended and 750 pending; index 999 is pending child 749 and is revealed, while
    // index 1000 is invalid.
    if (entry == pending_.end() || index - appended >= entry->count - entry->next)
        return {};
    // Moved out first, as when appending everything; put back in its place
    // when children are left.
    const auto place = entry - pending_.begin();
    VPendingChildren pending = std::move(*entry);
    pending_.erase(entry);
    Freeze();
    // Appending exactly up to the asked child makes it the node's last child, which GetLastChild
    // returns.
    const bool done = AppendBatch(pending, index - appended + 1);
    Thaw();
    if (!done)
        pending_.insert(pending_.begin() + std::min<std::ptrdiff_t>(place, std::ssize(pending_)), std::move(pending));
    return GetLastChild(node);
}

void VBatchedTree::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (pending_.empty())
        return;
    // The front entry is finished before the next one starts, because an unfinished entry goes
    // back to the front.
    VPendingChildren batch = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (!AppendBatch(batch, childBatch_))
        pending_.insert(pending_.begin(), std::move(batch));
    // More idle events are requested while anything is pending, even if the application is
    // otherwise idle.
    if (!pending_.empty())
        event.RequestMore();
}

void VBatchedTree::AppendPendingFirst(wxEvent& event)
{
    AppendPendingChildren();
    event.Skip();
}

void VBatchedTree::DropPending(const wxTreeItemId& item)
{
    if (pending_.empty() || !item.IsOk())
        return;
    std::erase_if(pending_, [&](const VPendingChildren& pending) {
        // An entry is dropped when the item is its node or any ancestor of its node.
        for (wxTreeItemId node = pending.node; node.IsOk(); node = GetItemParent(node)) {
            if (node == item)
                return true;
        }
        return false;
    });
}

void VBatchedTree::Delete(const wxTreeItemId& item)
{
    DropPending(item);
    wxTreeCtrl::Delete(item);
}

void VBatchedTree::DeleteChildren(const wxTreeItemId& item)
{
    // The children's own pending children; the item keeps none either.
    DropPending(item);
    wxTreeCtrl::DeleteChildren(item);
}

void VBatchedTree::DeleteAllItems()
{
    // No pending node can survive the deletion of every item.
    pending_.clear();
    wxTreeCtrl::DeleteAllItems();
}
