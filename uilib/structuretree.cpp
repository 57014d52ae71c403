#include "uilib/structuretree.h"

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
    : VBatchedTree(parent, id, pos, size, style)
{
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
        AppendChildren(node, std::move(children));
    }
    Thaw();
}
