#include "uilib/structuretree.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "baselib/exception.h"
#include "dblib/ibdatabase.h"
#include "uilib/errorreport.h"

int GetItemDepth(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    int depth = 0;
    wxTreeItemId current = item;
    while (current.IsOk()) {
        const wxTreeItemId parent = tree.GetItemParent(current);
        if (!parent.IsOk())
            break;
        current = parent;
        ++depth;
    }
    return depth;
}

VRideSection ReadWayRange(const VIBDataHandlerParameter& rows, uint64_t row, uint64_t firstColumn)
{
    VRideSection range;
    range.start.km = static_cast<int32_t>(rows.GetField(row, firstColumn).GetInteger());
    range.start.m = static_cast<float>(rows.GetField(row, firstColumn + 1).GetInteger());
    range.end.km = static_cast<int32_t>(rows.GetField(row, firstColumn + 2).GetInteger());
    range.end.m = static_cast<float>(rows.GetField(row, firstColumn + 3).GetInteger());
    return range;
}

VStructureTree::VStructureTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style)
{
    Bind(wxEVT_IDLE, &VStructureTree::OnIdle, this);
    Bind(wxEVT_KEY_DOWN, &VStructureTree::AppendPendingFirst, this);
    Bind(wxEVT_CHAR, &VStructureTree::AppendPendingFirst, this);
    Bind(wxEVT_MOUSEWHEEL, &VStructureTree::AppendPendingFirst, this);
    for (const wxEventType type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(wxEventTypeTag<wxScrollWinEvent>(type), &VStructureTree::AppendPendingFirst, this);
}

const VStructureTree::VPendingChildren* VStructureTree::FindPending(const wxTreeItemId& node) const
{
    for (const VPendingChildren& pending : pending_) {
        if (pending.node == node)
            return &pending;
    }
    return nullptr;
}

bool VStructureTree::AppendBatch(VPendingChildren& pending, size_t count)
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

void VStructureTree::AppendPendingChildren()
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

void VStructureTree::OnIdle(wxIdleEvent& event)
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

void VStructureTree::AppendPendingFirst(wxEvent& event)
{
    AppendPendingChildren();
    event.Skip();
}

void VStructureTree::DropPending(const wxTreeItemId& item)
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

void VStructureTree::Delete(const wxTreeItemId& item)
{
    DropPending(item);
    wxTreeCtrl::Delete(item);
}

void VStructureTree::DeleteChildren(const wxTreeItemId& item)
{
    // The children's own pending children; the item keeps none either.
    DropPending(item);
    wxTreeCtrl::DeleteChildren(item);
}

void VStructureTree::DeleteAllItems()
{
    pending_.clear();
    wxTreeCtrl::DeleteAllItems();
}

bool VStructureTree::IsUnloaded(const wxTreeItemId& node) const
{
    wxTreeItemIdValue cookie;
    return !GetFirstChild(node, cookie).IsOk();
}

namespace {

// Commits the transaction when the scope is left, also through an
// exception; a failed commit is logged and rolled back, never thrown.
class VStructureCommitGuard {
public:
    VStructureCommitGuard(VIBDatabase& database, VIBTransaction& transaction)
        : database_(database), transaction_(transaction)
    {
    }
    ~VStructureCommitGuard()
    {
        if (transaction_.GetHandle() == 0)
            return;
        try {
            database_.CommitOrRollback(transaction_);
        } catch (const std::exception&) {
            database_.RollbackAfterFailure(transaction_);
        }
    }
    VStructureCommitGuard(const VStructureCommitGuard&) = delete;
    VStructureCommitGuard& operator=(const VStructureCommitGuard&) = delete;

private:
    VIBDatabase& database_;
    VIBTransaction& transaction_;
};

}  // namespace

void VStructureTree::FillNode(const wxTreeItemId& node, const std::function<VBoundQuery()>& makeQuery,
                              const VRowReader& readRow, VTransactionEnd end)
{
    if (!database_ || !node.IsOk())
        return;
    VIBDatabase& db = *database_;
    Freeze();
    DeleteChildren(node);
    std::vector<VNewChild> children;
    VIBTransaction transaction;
    const bool read = RunReportingErrors([&] {
        const VBoundQuery query = makeQuery();
        db.StartTransaction(transaction);
        std::unique_ptr<VStructureCommitGuard> guard;
        if (end == VTransactionEnd::CommitGuard)
            guard = std::make_unique<VStructureCommitGuard>(db, transaction);
        VIBDataHandlerParameter rows;
        db.ExecuteStatementW(transaction, query.text, rows, query.parameters);
        children.reserve(static_cast<size_t>(rows.GetRowCount()));
        for (uint64_t row = 0; row < rows.GetRowCount(); ++row)
            children.push_back(readRow(rows, row));
        if (end == VTransactionEnd::Commit)
            db.CommitTransaction(transaction);
    });
    if (!read) {
        db.RollbackAfterFailure(transaction);
    } else if (children.empty()) {
        SetItemHasChildren(node, false);
    } else {
        VPendingChildren pending{node, std::move(children), 0};
        if (!AppendBatch(pending, childBatch_))
            pending_.push_back(std::move(pending));
    }
    Thaw();
}
