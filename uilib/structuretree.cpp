/*
 * Carries out the common fill of a structure-tree node. FillNode builds the statement, runs it in
 * its own transaction, reads the rows into a child maker, and then either hands the children to
 * the batched appender or removes the node's expand button. It times each phase into fillTimes_.
 * The transaction ends by an explicit commit after reading or by VStructureCommitGuard on leaving
 * the scope, and after a failure it is rolled back.
 */
#include "uilib/structuretree.h"

#include <chrono>
#include <exception>
#include <utility>

#include "baselib/exception.h"
#include "dblib/ibdatabase.h"
#include "uilib/errorreport.h"

// Counts parent steps until an item has no valid parent. The root gives 0, its children 1, and an
// invalid item also 0.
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

// Metres are read as integers and stored as floats, so they are always whole.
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

// A failed fill also leaves the node childless, so it stays unloaded and the next expansion fills
// it again.
bool VStructureTree::IsUnloaded(const wxTreeItemId& node) const
{
    wxTreeItemIdValue cookie;
    return !GetFirstChild(node, cookie).IsOk();
}

namespace {

using VFillClock = std::chrono::steady_clock;

double MsBetween(VFillClock::time_point from, VFillClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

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
        // A zero handle is skipped, so the guard never commits a transaction that holds no handle.
        if (transaction_.GetHandle() == 0)
            return;
        try {
            database_.CommitOrRollback(transaction_);
        } catch (const std::exception&) {
            // The commit failure is caught here so that the destructor never throws, also while an
            // exception is unwinding.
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
                              const VRowsReader& readRows, VTransactionEnd end)
{
    if (!database_ || !node.IsOk())
        return;
    VIBDatabase& db = *database_;
    // Reset first, so a fill that fails partway reports only the phases it reached.
    fillTimes_ = {};
    // Frozen before the children are deleted, so the removal and the appends are redrawn once, at
    // Thaw.
    Freeze();
    DeleteChildren(node);
    VRowChildren children;
    VIBTransaction transaction;
    const bool read = RunReportingErrors([&] {
        const VBoundQuery query = makeQuery();
        db.StartTransaction(transaction);
        // The guard is made after StartTransaction and lives inside the lambda, so it commits
        // before RunReportingErrors returns.
        std::unique_ptr<VStructureCommitGuard> guard;
        if (end == VTransactionEnd::CommitGuard)
            guard = std::make_unique<VStructureCommitGuard>(db, transaction);
        VIBDataHandlerParameter rows;
        const auto started = VFillClock::now();
        db.ExecuteStatementW(transaction, query.text, rows, query.parameters);
        const auto fetched = VFillClock::now();
        fillTimes_.statement = MsBetween(started, fetched);
        // Only plain values are read here; labels and item data are made later, as each child is
        // appended or asked for.
        children = readRows(rows);
        fillTimes_.rows = MsBetween(fetched, VFillClock::now());
        // A throwing commit makes the lambda fail, and the transaction is then rolled back below.
        if (end == VTransactionEnd::Commit)
            db.CommitTransaction(transaction);
    });
    const auto appending = VFillClock::now();
    if (!read) {
        // After a failure the node keeps no children but keeps its expand button, so expanding it
        // asks again.
        db.RollbackAfterFailure(transaction);
    } else if (children.count == 0) {
        SetItemHasChildren(node, false);
    } else {
        // The maker is moved in together with the rows it keeps, so they live as long as children
        // are still pending.
        AppendChildren(node, children.count, std::move(children.make));
    }
    Thaw();
    // The appending time includes the Thaw, which redraws the first batch.
    fillTimes_.appending = MsBetween(appending, VFillClock::now());
}
