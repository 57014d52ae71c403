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
// Appending in batches (batchedtree.h): a fill appends the first batch of
// children at once and the others on idle; ChildrenDataAs gives the item
// data of every child, appended or pending. The rows are read into plain
// values first, and a child's label and item data made from its row only
// when the child is appended or asked for: a direction of ten thousand way
// periods makes the first batch at once, not all of them.
//
// Threads: the window's thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "uilib/batchedtree.h"
#include "uilib/structurequeries.h"

class VIBDatabase;
class VIBDataHandlerParameter;

// The level of an item: the number of its ancestors (the root is 0).
int GetItemDepth(const wxTreeCtrl& tree, const wxTreeItemId& item);

// Four integer columns from the first one given: start km, start m, end
// km, end m.
VRideSection ReadWayRange(const VIBDataHandlerParameter& rows, uint64_t row, uint64_t firstColumn);

class VStructureTree : public VBatchedTree {
public:
    VStructureTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    void SetDatabase(std::shared_ptr<VIBDatabase> database) { database_ = std::move(database); }
    const std::shared_ptr<VIBDatabase>& GetDatabase() const { return database_; }

    // Where the last fill's time went, in ms: running the statement (the
    // engine and the fetched values), reading its rows, and making and
    // appending the children shown at once (the tree thawed included).
    struct VFillTimes {
        double statement = 0;
        double rows = 0;
        double appending = 0;
    };
    const VFillTimes& GetLastFillTimes() const { return fillTimes_; }

protected:
    // The children a statement's rows make: their number and their maker,
    // which keeps the values read from the rows until its last child is
    // made.
    struct VRowChildren {
        size_t count = 0;
        VChildMaker make;
    };
    using VRowsReader = std::function<VRowChildren(const VIBDataHandlerParameter& rows)>;

    // A reader that reads every row into a Row by readRow(rows, row) and
    // makes the child of a row by makeChild(row) when it is asked for.
    template <class Row, class ReadRow, class MakeChild>
    static VRowsReader KeepRows(ReadRow readRow, MakeChild makeChild)
    {
        return [readRow, makeChild](const auto& rows) {
            auto kept = std::make_shared<std::vector<Row>>();
            kept->reserve(static_cast<size_t>(rows.GetRowCount()));
            for (uint64_t row = 0; row < rows.GetRowCount(); ++row)
                kept->push_back(readRow(rows, row));
            const size_t count = kept->size();
            return VRowChildren{count, [kept = std::move(kept), makeChild](size_t index) {
                                    return makeChild((*kept)[index]);
                                }};
        };
    }

    // How the filler's transaction ends. Commit: committed after the rows
    // were read, rolled back on a failure. CommitGuard: held by a guard that
    // commits it whenever the filler is left (a failed commit is logged and
    // rolled back, the rows read stay good).
    enum class VTransactionEnd { Commit, CommitGuard };

    // Fills the node by the common steps above. The statement is made inside
    // the steps, so that a failure to make it is handled as the others. No
    // database: nothing happens.
    void FillNode(const wxTreeItemId& node, const std::function<VBoundQuery()>& makeQuery, const VRowsReader& readRows,
                  VTransactionEnd end = VTransactionEnd::Commit);

    // The node has no child yet (its first child is not valid).
    bool IsUnloaded(const wxTreeItemId& node) const;

private:
    std::shared_ptr<VIBDatabase> database_;
    VFillTimes fillTimes_;
};
