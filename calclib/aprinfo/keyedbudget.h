#pragma once

// How many records a keyed load may make. The lists of the keyed form carry
// their counts as values of the tree, so a damaged count could ask for any
// number of records. Every record that is stored, inner items included,
// writes at least one key of its own, so one load never needs more records
// than the tree has entries: the outermost load of a tree takes that many as
// its budget, and every list (or map) it reads draws its items from it. A
// damaged count then costs at most the tree's size in time and memory, and a
// missing record inside a stored count still reads as a default one.

#include <cstdint>

class VDataTree;

namespace record_io {

// Installs a budget of tree.GetCount() records for the calling thread unless
// a load of this thread already holds one (nested loads draw from the
// outermost). Removed when the object goes.
class KeyedLoadScope {
public:
    explicit KeyedLoadScope(const VDataTree& tree);
    ~KeyedLoadScope();
    KeyedLoadScope(const KeyedLoadScope&) = delete;
    KeyedLoadScope& operator=(const KeyedLoadScope&) = delete;

private:
    bool installed_ = false;
};

// The number of items a list whose stored count is `count` may read: 0 for a
// count of 0 or less, else the count cut to what the budget has left, which
// it takes. Without a budget in place the cut is the tree's size.
uint64_t TakeKeyedItems(int64_t count, const VDataTree& tree);

// Items that a record derives while it is loaded rather than reads (the
// pickets of a kilometre beyond the stored ones): the number of the `wanted`
// the budget still covers, which it takes; all of them when no load holds a
// budget.
uint64_t TakeDerivedItems(uint64_t wanted);

}  // namespace record_io
