#include "calclib/aprinfo/keyedbudget.h"

#include <algorithm>

#include "baselib/datatree.h"

namespace record_io {

namespace {

// Whether a load of this thread holds a budget, and the records it may still
// make.
thread_local bool t_active = false;
thread_local uint64_t t_left = 0;

}  // namespace

KeyedLoadScope::KeyedLoadScope(const VDataTree& tree)
{
    if (t_active)
        return;
    t_left = tree.GetCount();
    t_active = true;
    installed_ = true;
}

KeyedLoadScope::~KeyedLoadScope()
{
    if (installed_)
        t_active = false;
}

uint64_t TakeKeyedItems(int64_t count, const VDataTree& tree)
{
    if (count <= 0)
        return 0;
    const uint64_t wanted = static_cast<uint64_t>(count);
    if (!t_active)
        return std::min<uint64_t>(wanted, tree.GetCount());
    return TakeDerivedItems(wanted);
}

uint64_t TakeDerivedItems(uint64_t wanted)
{
    if (!t_active)
        return wanted;
    const uint64_t granted = std::min(wanted, t_left);
    t_left -= granted;
    return granted;
}

}  // namespace record_io
