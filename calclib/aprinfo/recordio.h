#pragma once

// The stored forms of a record from its one field list (the a-priori records
// through VAprinfoFields below, the curve record of a ride directly).
//
// A record class lists its fields once, in stored order, in
//   static bool WalkFields(auto& r, auto& visit)
// (r the record, const for the writers), calling visit(field, L"key") or
// visit(field, L"key", form) per field and stopping at the first false. The
// visitors below turn that list into the binary form (fields packed one
// after another at a running position in a data block, little-endian, no
// gaps), its size, and the keyed form (one tree value per field under
// VDataTree::MakeListKey(prefix, index, key)).
//
// Binary items: a flag is one byte 0/1, a number its own width, a text, a
// time and a speed set the data-block items of vztlib/datablock.h, a list
// the nested-list tag, a uint32 count and the elements' own binary forms.
// Keyed values: integers as 64-bit integers, flags, doubles, texts, times and
// speed sets as they are, a list as its count under "key.recCount" and
// element j under the prefix MakeListKey(prefix, index, key) with index j. A
// missing key reads as 0, false, the empty text (or the form's default
// text), the zero time or the empty speed set; a negative count as none.

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/keyedbudget.h"
#include "calclib/aprinfo/recordform.h"
#include "vztlib/datablock.h"

namespace record_io {

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>> : std::true_type {};

// ------------------------------------------------------------ binary items

template <class T>
uint64_t ItemSize(const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return 1;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return sizeof(T);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return GetStringBlockSize(value);
    } else if constexpr (std::is_same_v<T, VTime>) {
        return kTimeFieldSize;
    } else if constexpr (std::is_same_v<T, VSpeeds>) {
        return kSpeedsFieldSize;
    } else {
        static_assert(IsList<T>::value, "a field is a number, a flag, a text, a time, a speed set or a list");
        uint64_t size = 8;
        for (const auto& e : value)
            size += e.GetSize();
        return size;
    }
}

template <class T>
bool WriteItem(const T& value, VDataBlock& block, uint64_t& position)
{
    if constexpr (std::is_same_v<T, bool>) {
        const uint8_t b = value ? 1 : 0;
        return block.Write(&b, 1, position);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return block.Write(&value, sizeof(T), position);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return WriteStringToBlock(value, block, position);
    } else if constexpr (std::is_same_v<T, VTime>) {
        return WriteTimeToBlock(value, block, position);
    } else if constexpr (std::is_same_v<T, VSpeeds>) {
        return WriteSpeedsToBlock(value, block, position);
    } else {
        static_assert(IsList<T>::value, "a field is a number, a flag, a text, a time, a speed set or a list");
        if (!WriteItem<uint32_t>(VAprinfoSignature::NestedListTag, block, position) ||
            !WriteItem(static_cast<uint32_t>(value.size()), block, position))
            return false;
        for (const auto& e : value)
            if (!e.Save(block, position))
                return false;
        return true;
    }
}

// A read never passes the end of the payload: a short payload fails it.
// List elements are appended; those read before a failing one stay. A count
// larger than the payload could hold fails at once.
template <class T>
bool ReadItem(T& value, const VDataBlock& block, uint64_t& position)
{
    if constexpr (std::is_same_v<T, bool>) {
        uint8_t b = 0;
        if (!block.Read(&b, 1, position))
            return false;
        value = b != 0;
        return true;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return block.Read(&value, sizeof(T), position);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return ReadStringFromBlock(value, block, position);
    } else if constexpr (std::is_same_v<T, VTime>) {
        return ReadTimeFromBlock(value, block, position);
    } else if constexpr (std::is_same_v<T, VSpeeds>) {
        return ReadSpeedsFromBlock(value, block, position);
    } else {
        static_assert(IsList<T>::value, "a field is a number, a flag, a text, a time, a speed set or a list");
        using E = typename T::value_type;
        uint32_t tag = 0, count = 0;
        if (!ReadItem(tag, block, position) || tag != VAprinfoSignature::NestedListTag)
            return false;
        if (!ReadItem(count, block, position))
            return false;
        const E prototype;
        if (count > block.Remaining(position) / prototype.GetSize())
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            E element;
            if (!element.Load(block, position))
                return false;
            value.push_back(std::move(element));
        }
        return true;
    }
}

// ---------------------------------------------------------- binary visitors

// Visits only the fields of the binary form, and of those in a record with
// packed slots only the one of the current slot.
class PackedVisitor {
public:
    int slot = -1;

protected:
    bool Takes(const Form& form) const { return form.packed && form.packedAt == slot; }
};

class PackedSizer : public PackedVisitor {
public:
    uint64_t size = 0;

    template <class T>
    bool operator()(const T& value, const wchar_t*, const Form& form = {})
    {
        if (Takes(form))
            size += ItemSize(value);
        return true;
    }
    template <class T>
    bool operator()(const OlderAbsent<T>& field, const wchar_t* key, const Form& form = {})
    {
        return (*this)(field.value, key, form);
    }
};

class PackedWriter : public PackedVisitor {
public:
    PackedWriter(VDataBlock& block, uint64_t& position) : block_(block), position_(position) {}

    template <class T>
    bool operator()(const T& value, const wchar_t*, const Form& form = {})
    {
        return !Takes(form) || WriteItem(value, block_, position_) || form.lenientWrite;
    }
    template <class T>
    bool operator()(const OlderAbsent<T>& field, const wchar_t* key, const Form& form = {})
    {
        return (*this)(field.value, key, form);
    }

private:
    VDataBlock& block_;
    uint64_t& position_;
};

class PackedReader : public PackedVisitor {
public:
    PackedReader(const VDataBlock& block, uint64_t& position) : block_(block), position_(position) {}

    template <class T>
    bool operator()(T& value, const wchar_t*, const Form& form = {})
    {
        return !Takes(form) || ReadItem(value, block_, position_) || form.lenientRead;
    }
    template <class T>
    bool operator()(const OlderAbsent<T>& field, const wchar_t* key, const Form& form = {})
    {
        if (Takes(form) && field.absent) {
            field.value = field.fallback;
            return true;
        }
        return (*this)(field.value, key, form);
    }

private:
    const VDataBlock& block_;
    uint64_t& position_;
};

// ----------------------------------------------------------- keyed visitors

class KeyedWriter {
public:
    KeyedWriter(VDataTree& tree, const std::wstring& prefix, uint64_t index)
        : tree_(tree), prefix_(prefix), index_(index)
    {
    }

    template <class T>
    bool operator()(const T& value, const wchar_t* key, const Form& form = {})
    {
        if (!form.keyed)
            return true;
        const std::wstring name = VDataTree::MakeListKey(prefix_, index_, key);
        if constexpr (std::is_same_v<T, bool>) {
            tree_.SetBool(name, value);
        } else if constexpr (std::is_floating_point_v<T>) {
            tree_.SetDouble(name, static_cast<double>(value));
        } else if constexpr (std::is_integral_v<T>) {
            tree_.SetInt64(name, static_cast<int64_t>(value));
        } else if constexpr (std::is_same_v<T, std::wstring>) {
            tree_.SetString(name, value);
        } else if constexpr (std::is_same_v<T, VTime>) {
            tree_.SetTime(name, value);
        } else if constexpr (std::is_same_v<T, VSpeeds>) {
            tree_.SetSpeeds(name, value);
        } else {
            static_assert(IsList<T>::value, "a field is a number, a flag, a text, a time, a speed set or a list");
            tree_.SetInt64(VDataTree::MakeFieldKey(name, L"recCount"), static_cast<int64_t>(value.size()));
            bool ok = true;
            for (size_t j = 0; j < value.size(); ++j)
                ok = value[j].SaveKeys(tree_, name, j) && ok;
            return ok;
        }
        return true;
    }
    template <class T>
    bool operator()(const OlderAbsent<T>& field, const wchar_t* key, const Form& form = {})
    {
        return (*this)(field.value, key, form);
    }

private:
    VDataTree& tree_;
    const std::wstring& prefix_;
    uint64_t index_;
};

class KeyedReader {
public:
    KeyedReader(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
        : tree_(tree), prefix_(prefix), index_(index)
    {
    }

    template <class T>
    bool operator()(T& value, const wchar_t* key, const Form& form = {})
    {
        if (!form.keyed)
            return true;
        const std::wstring name = VDataTree::MakeListKey(prefix_, index_, key);
        if constexpr (std::is_same_v<T, bool>) {
            value = tree_.GetBool(name, false);
        } else if constexpr (std::is_floating_point_v<T>) {
            value = static_cast<T>(tree_.GetDouble(name, 0.0));
        } else if constexpr (std::is_integral_v<T>) {
            value = static_cast<T>(tree_.GetInt64(name, 0));
        } else if constexpr (std::is_same_v<T, std::wstring>) {
            value = tree_.GetString(name, form.keyedDefault);
        } else if constexpr (std::is_same_v<T, VTime>) {
            value = tree_.GetTime(name);
        } else if constexpr (std::is_same_v<T, VSpeeds>) {
            value = tree_.GetSpeeds(name);
        } else {
            static_assert(IsList<T>::value, "a field is a number, a flag, a text, a time, a speed set or a list");
            value.clear();
            // A damaged count is cut to the load's budget (keyedbudget.h).
            const uint64_t count = TakeKeyedItems(tree_.GetInt64(VDataTree::MakeFieldKey(name, L"recCount"), 0), tree_);
            for (uint64_t j = 0; j < count; ++j) {
                value.emplace_back();
                value.back().LoadKeys(tree_, name, j);
            }
        }
        return true;
    }
    template <class T>
    bool operator()(const OlderAbsent<T>& field, const wchar_t* key, const Form& form = {})
    {
        return (*this)(field.value, key, form);
    }

private:
    const VDataTree& tree_;
    const std::wstring& prefix_;
    uint64_t index_;
};

// ------------------------------------------------------------------- walks

// A record whose binary order differs from its keyed order declares
// kPackedSlots and gives each binary field its PackedAt slot; the binary
// visitors then walk its list once per slot.
template <class R, class V>
bool WalkPacked(R& record, V& visit)
{
    using Record = std::remove_const_t<R>;
    if constexpr (requires { Record::kPackedSlots; }) {
        for (visit.slot = 0; visit.slot < Record::kPackedSlots; ++visit.slot)
            if (!Record::WalkFields(record, visit))
                return false;
        return true;
    } else {
        return Record::WalkFields(record, visit);
    }
}

template <class R>
uint64_t PackedSize(const R& record)
{
    PackedSizer visit;
    WalkPacked(record, visit);
    return visit.size;
}

template <class R>
bool SavePacked(const R& record, VDataBlock& block, uint64_t& position)
{
    PackedWriter visit(block, position);
    return WalkPacked(record, visit);
}

template <class R>
bool LoadPacked(R& record, const VDataBlock& block, uint64_t& position)
{
    PackedReader visit(block, position);
    return WalkPacked(record, visit);
}

template <class R>
bool SaveKeyed(const R& record, VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    KeyedWriter visit(tree, prefix, index);
    return R::WalkFields(record, visit);
}

template <class R>
bool LoadKeyed(R& record, const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    KeyedReader visit(tree, prefix, index);
    return R::WalkFields(record, visit);
}

}  // namespace record_io

// ------------------------------------------- the a-priori records' forms

// Each form first handles the base's fields (the root writes and checks the
// type code and has no keyed form), then the class's own.
template <class Derived, class Base>
uint64_t VAprinfoFields<Derived, Base>::GetSize() const
{
    return Base::GetSize() + record_io::PackedSize(static_cast<const Derived&>(*this));
}

template <class Derived, class Base>
bool VAprinfoFields<Derived, Base>::Save(VDataBlock& block, uint64_t& position) const
{
    return Base::Save(block, position) && record_io::SavePacked(static_cast<const Derived&>(*this), block, position);
}

template <class Derived, class Base>
bool VAprinfoFields<Derived, Base>::Load(const VDataBlock& block, uint64_t& position)
{
    return Base::Load(block, position) && record_io::LoadPacked(static_cast<Derived&>(*this), block, position);
}

template <class Derived, class Base>
bool VAprinfoFields<Derived, Base>::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if constexpr (!std::is_same_v<Base, VAprinfoObjectBasis>)
        if (!Base::SaveKeys(tree, prefix, index))
            return false;
    return record_io::SaveKeyed(static_cast<const Derived&>(*this), tree, prefix, index);
}

template <class Derived, class Base>
bool VAprinfoFields<Derived, Base>::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if constexpr (!std::is_same_v<Base, VAprinfoObjectBasis>)
        if (!Base::LoadKeys(tree, prefix, index))
            return false;
    return record_io::LoadKeyed(static_cast<Derived&>(*this), tree, prefix, index);
}
