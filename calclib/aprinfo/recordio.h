#pragma once

// Field helpers shared by the a-priori record classes: checked fixed-width
// reads and writes at a running position, nested lists in both forms, and the
// keyed-form accessors.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/datatree.h"
#include "vztlib/datablock.h"

namespace aprinfo_io {

template <class V>
void Put(VDataBlock& block, const V& value, uint64_t& position)
{
    static_assert(std::is_arithmetic_v<V>);
    block.Write(&value, sizeof(V), position);
}

inline void PutFlag(VDataBlock& block, bool value, uint64_t& position)
{
    const uint8_t b = value ? 1 : 0;
    block.Write(&b, 1, position);
}

// A read never passes the end of the payload: a short payload fails the read.
template <class V>
bool Get(VDataBlock& block, V& value, uint64_t& position)
{
    static_assert(std::is_arithmetic_v<V>);
    return block.Read(&value, sizeof(V), position);
}

inline bool GetFlag(VDataBlock& block, bool& value, uint64_t& position)
{
    uint8_t b = 0;
    if (!Get(block, b, position))
        return false;
    value = b != 0;
    return true;
}

template <class E>
uint64_t NestedSize(const std::vector<E>& list)
{
    uint64_t size = 8;
    for (const auto& e : list)
        size += e.GetSize();
    return size;
}

template <class E>
bool SaveNested(const std::vector<E>& list, VDataBlock& block, uint64_t& position)
{
    Put<uint32_t>(block, VAprinfoSignature::NestedListTag, position);
    Put<uint32_t>(block, static_cast<uint32_t>(list.size()), position);
    for (const auto& e : list)
        if (!e.Save(block, position))
            return false;
    return true;
}

// Elements are appended to what the list holds; the elements read before a
// failing one stay. A count larger than the payload could hold fails at once.
template <class E>
bool LoadNested(std::vector<E>& list, VDataBlock& block, uint64_t& position)
{
    uint32_t tag = 0, count = 0;
    if (!Get(block, tag, position) || tag != VAprinfoSignature::NestedListTag)
        return false;
    if (!Get(block, count, position))
        return false;
    const E prototype;
    if (count > block.Remaining(position) / prototype.GetSize())
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        E element;
        if (!element.Load(block, position))
            return false;
        list.push_back(std::move(element));
    }
    return true;
}

inline std::wstring Key(const std::wstring& prefix, uint64_t index, const wchar_t* name)
{
    return VDataTree::MakeListKey(prefix, index, name);
}

template <class E>
void SaveNestedKeys(const std::vector<E>& list, const wchar_t* name, VDataTree& tree, const std::wstring& prefix,
                    uint64_t index, bool* allOk = nullptr)
{
    tree.SetInt64(Key(prefix, index, (std::wstring(name) + L".recCount").c_str()), static_cast<int64_t>(list.size()));
    const std::wstring listPrefix = Key(prefix, index, name);
    for (size_t j = 0; j < list.size(); ++j) {
        const bool ok = list[j].SaveKeys(tree, listPrefix, j);
        if (allOk && !ok)
            *allOk = false;
    }
}

template <class E>
void LoadNestedKeys(std::vector<E>& list, const wchar_t* name, const VDataTree& tree, const std::wstring& prefix,
                    uint64_t index)
{
    list.clear();
    const int64_t count = tree.GetInt64(Key(prefix, index, (std::wstring(name) + L".recCount").c_str()), 0);
    const std::wstring listPrefix = Key(prefix, index, name);
    // Every stored item writes at least one value, so a count above the number
    // of values in the tree can only come from damage: it is cut there rather
    // than allowed to exhaust memory.
    const int64_t limit = std::min<int64_t>(count, static_cast<int64_t>(tree.GetCount()));
    for (int64_t j = 0; j < limit; ++j) {
        list.emplace_back();
        list.back().LoadKeys(tree, listPrefix, static_cast<uint64_t>(j));
    }
}

}  // namespace aprinfo_io
