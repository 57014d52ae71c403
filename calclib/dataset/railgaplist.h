#pragma once

// The rail gaps of the external rail-gap system (RA_RAILGAP, block 300): each
// gap is the data tree that system describes it with, stored unchanged, and
// its index. The block holds one data tree: "recCount" and one list item per
// gap, each carrying its "index" besides the gap's own values.

#include <cstdint>
#include <string>

#include "baselib/datatree.h"
#include "vztlib/indexlist.h"

class VBaseDataFile;
class VDataSet;

inline constexpr int32_t kRailgapBlockType = 300;

struct VRaRailgap {
    VDataTree values;
    int64_t index = -1;
};

class VRaRailgapList : public VIndexList<VRaRailgap> {
public:
    // Reads block 300. False, with the last message "Отсутствует блок данных
    // в файле", when it is missing or does not read; false, keeping the gaps
    // read before the damage, when its count promises more items than the
    // tree holds.
    bool Load(VDataSet& dataSet);
    bool Load(VBaseDataFile& file);
    // Writes the gaps as block 300 in place of the older one.
    bool Save(VDataSet& dataSet);
    bool Save(VBaseDataFile& file);
    // Empty, not loaded.
    void Clear() { Reset(); }

    // The gaps of a tree as stored; false when the tree's count is more than
    // its values can hold (the items that are there are taken).
    bool ReadTree(const VDataTree& tree);
    void WriteTree(VDataTree& tree) const;

    const std::wstring& GetLastMessage() const { return lastMessage_; }

private:
    std::wstring lastMessage_;
};
