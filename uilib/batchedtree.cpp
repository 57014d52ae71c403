#include "uilib/batchedtree.h"

#include <algorithm>
#include <iterator>
#include <utility>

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

const VBatchedTree::VPendingChildren* VBatchedTree::FindPending(const wxTreeItemId& node) const
{
    for (const VPendingChildren& pending : pending_) {
        if (pending.node == node)
            return &pending;
    }
    return nullptr;
}

bool VBatchedTree::AppendBatch(VPendingChildren& pending, size_t count)
{
    const size_t end = std::min(pending.children.size(), pending.next + count);
    for (; pending.next < end; ++pending.next) {
        VNewChild& child = pending.children[pending.next];
        const wxTreeItemId item =
            AppendItem(pending.node, child.label, child.image, child.image, child.data.release());
        if (child.expandable)
            SetItemHasChildren(item, true);
    }
    return pending.next == pending.children.size();
}

void VBatchedTree::AppendChildren(const wxTreeItemId& node, std::vector<VNewChild> children)
{
    if (!node.IsOk() || children.empty())
        return;
    // After the children still pending for the node: the order stays.
    for (VPendingChildren& earlier : pending_) {
        if (earlier.node == node) {
            std::move(children.begin(), children.end(), std::back_inserter(earlier.children));
            return;
        }
    }
    VPendingChildren pending{node, std::move(children), 0};
    Freeze();
    const bool done = AppendBatch(pending, childBatch_);
    Thaw();
    if (!done)
        pending_.push_back(std::move(pending));
}

void VBatchedTree::AppendPendingChildren()
{
    if (pending_.empty())
        return;
    // Moved out first: appending may run handlers that delete items.
    std::vector<VPendingChildren> all = std::move(pending_);
    pending_.clear();
    Freeze();
    for (VPendingChildren& pending : all)
        AppendBatch(pending, pending.children.size());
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
    if (const VPendingChildren* pending = FindPending(node)) {
        for (size_t i = pending->next; i < pending->children.size(); ++i)
            labels.push_back(pending->children[i].label);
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
    if (entry == pending_.end() || index - appended >= entry->children.size() - entry->next)
        return {};
    // Moved out first, as when appending everything; put back in its place
    // when children are left.
    const auto place = entry - pending_.begin();
    VPendingChildren pending = std::move(*entry);
    pending_.erase(entry);
    Freeze();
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
    VPendingChildren batch = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (!AppendBatch(batch, childBatch_))
        pending_.insert(pending_.begin(), std::move(batch));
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
    pending_.clear();
    wxTreeCtrl::DeleteAllItems();
}
