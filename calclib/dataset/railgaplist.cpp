#include "calclib/dataset/railgaplist.h"

#include "calclib/dataset/dataset.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"

namespace {

// The item number at the head of a key "<n>" or "<n>.<name>", and the rest;
// false for a key of another form.
bool SplitItemKey(const std::wstring& key, uint64_t limit, uint64_t& number, std::wstring& rest)
{
    size_t i = 0;
    number = 0;
    while (i < key.size() && key[i] >= L'0' && key[i] <= L'9') {
        number = number * 10 + static_cast<uint64_t>(key[i] - L'0');
        if (number >= limit)
            return false;
        ++i;
    }
    if (i == 0 || (i < key.size() && key[i] != L'.'))
        return false;
    rest = i < key.size() ? key.substr(i + 1) : std::wstring();
    return true;
}

}  // namespace

bool VRaRailgapList::ReadTree(const VDataTree& tree)
{
    Reset();
    const int64_t stored = tree.GetRecCount();
    // Every item holds at least one value, so a count beyond the values is damage.
    const bool whole = stored >= 0 && static_cast<uint64_t>(stored) <= tree.GetCount();
    const uint64_t count = stored <= 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(stored), tree.GetCount());
    // One pass over the values, so that a long list reads in linear time.
    std::vector<VDataTree> values(count);
    std::vector<bool> present(count, false);
    for (const auto& [name, value] : tree) {
        uint64_t number = 0;
        std::wstring rest;
        if (!SplitItemKey(name, count, number, rest))
            continue;
        values[number].SetValue(rest, value);
        present[number] = true;
    }
    for (uint64_t i = 0; i < count; ++i) {
        if (!present[i])
            continue;
        VRaRailgap gap;
        gap.index = values[i].GetInt64(L"index", 0);
        gap.values = std::move(values[i]);
        Add(gap);
    }
    return whole;
}

void VRaRailgapList::WriteTree(VDataTree& tree) const
{
    for (uint64_t i = 0; i < items_.size(); ++i) {
        tree.AddListItem(i, items_[i].values);
        tree.SetInt64(VDataTree::MakeListKey(std::wstring(), i, L"index"), items_[i].index);
    }
    tree.SetRecCount(static_cast<int64_t>(items_.size()));
}

bool VRaRailgapList::Load(VBaseDataFile& file)
{
    VDataBlock block;
    if (!block.Load(file, kRailgapBlockType, false)) {
        lastMessage_ = GetMissingBlockText();
        return false;
    }
    VDataTree tree;
    const bool read = ReadDataTreeFromBlock(tree, block);
    block.ReleaseFileBlock(file, kRailgapBlockType);
    // A damaged block gives the gaps before the damage, and false.
    const bool whole = ReadTree(tree) && read;
    lastMessage_ = whole ? std::wstring() : GetMissingBlockText();
    return whole;
}

bool VRaRailgapList::Load(VDataSet& dataSet)
{
    return Load(dataSet.GetFile());
}

bool VRaRailgapList::Save(VBaseDataFile& file)
{
    VDataTree tree;
    WriteTree(tree);
    if (!WriteDataTreeToFile(tree, file, kRailgapBlockType)) {
        lastMessage_ = GetMissingBlockText();
        return false;
    }
    lastMessage_.clear();
    return true;
}

bool VRaRailgapList::Save(VDataSet& dataSet)
{
    return Save(dataSet.GetFile());
}
