#pragma once

// The keyed form of the curve records, from their one field list
// (WalkFields: visit(field, L"key") per field, in stored order). Included only
// by curve.cpp.
//
// A field is stored under MakeListKey(prefix, index, key): integers as 64-bit
// integers, flags as 0/1, doubles, texts and speed sets as they are; a list
// of marks as its count under "key.recCount" and mark j under the prefix
// MakeListKey(prefix, index, key) with index j. A missing key reads as 0,
// false, the empty text or the empty speed set; a negative count as none.

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/speeds.h"

namespace curve_fields {

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>> : std::true_type {};

class KeysWriteVisitor {
public:
    KeysWriteVisitor(VDataTree& tree, const std::wstring& prefix, uint64_t index)
        : tree_(tree), prefix_(prefix), index_(index)
    {
    }

    template <class T>
    bool operator()(const T& value, const wchar_t* key)
    {
        const std::wstring name = VDataTree::MakeListKey(prefix_, index_, key);
        if constexpr (std::is_same_v<T, bool>) {
            tree_.SetBool(name, value);
        } else if constexpr (std::is_floating_point_v<T>) {
            tree_.SetDouble(name, static_cast<double>(value));
        } else if constexpr (std::is_integral_v<T>) {
            tree_.SetInt64(name, static_cast<int64_t>(value));
        } else if constexpr (std::is_same_v<T, std::wstring>) {
            tree_.SetString(name, value);
        } else if constexpr (std::is_same_v<T, VSpeeds>) {
            tree_.SetSpeeds(name, value);
        } else {
            static_assert(IsList<T>::value, "a field is a number, a flag, a text, a speed set or a list");
            tree_.SetInt64(name + L".recCount", static_cast<int64_t>(value.size()));
            for (size_t j = 0; j < value.size(); ++j)
                if (!value[j].SaveKeys(tree_, name, j))
                    return false;
        }
        return true;
    }

private:
    VDataTree& tree_;
    const std::wstring& prefix_;
    uint64_t index_;
};

class KeysReadVisitor {
public:
    KeysReadVisitor(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
        : tree_(tree), prefix_(prefix), index_(index)
    {
    }

    template <class T>
    bool operator()(T& value, const wchar_t* key)
    {
        const std::wstring name = VDataTree::MakeListKey(prefix_, index_, key);
        if constexpr (std::is_same_v<T, bool>) {
            value = tree_.GetBool(name, false);
        } else if constexpr (std::is_floating_point_v<T>) {
            value = static_cast<T>(tree_.GetDouble(name, 0.0));
        } else if constexpr (std::is_integral_v<T>) {
            value = static_cast<T>(tree_.GetInt64(name, 0));
        } else if constexpr (std::is_same_v<T, std::wstring>) {
            value = tree_.GetString(name, std::wstring());
        } else if constexpr (std::is_same_v<T, VSpeeds>) {
            value = tree_.GetSpeeds(name);
        } else {
            static_assert(IsList<T>::value, "a field is a number, a flag, a text, a speed set or a list");
            value.clear();
            // Each stored item writes entries of its own: a count beyond the
            // tree's entries is cut there rather than allowed to exhaust memory.
            const int64_t count = tree_.GetInt64(name + L".recCount", 0);
            const int64_t limit = std::min<int64_t>(count, static_cast<int64_t>(tree_.GetCount()));
            for (int64_t j = 0; j < limit; ++j) {
                value.emplace_back();
                value.back().LoadKeys(tree_, name, static_cast<uint64_t>(j));
            }
        }
        return true;
    }

private:
    const VDataTree& tree_;
    const std::wstring& prefix_;
    uint64_t index_;
};

template <class R>
bool WriteKeys(const R& record, VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    KeysWriteVisitor visit(tree, prefix, index);
    return R::WalkFields(record, visit);
}

template <class R>
bool ReadKeys(R& record, const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    KeysReadVisitor visit(tree, prefix, index);
    return R::WalkFields(record, visit);
}

}  // namespace curve_fields
