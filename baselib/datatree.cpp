/*
 * Implements a flat record of named typed values. Entries sit in insertion order in chunks that
 * never move, and an open-addressing index of hash and place finds them by name. Readers go
 * through Find, which first tries the entry after the last one found and only then the index.
 * Writers go through FindForWrite and Add; Add grows the index before appending, so the index
 * stays at most half full. Typed getters give the caller's default, or a shared static, on a
 * missing name or another type. List helpers keep item structure in "<index>.<field>" names.
 */
#include "baselib/datatree.h"

#include <algorithm>
#include <climits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "baselib/encoding.h"

namespace {

const VDataValue& UndefinedValue()
{
    // A shared undefined value, so that GetChild can return a reference even for a missing name.
    static const VDataValue value;
    return value;
}

const std::wstring& EmptyText()
{
    static const std::wstring text;
    return text;
}

// Reads a decimal number the way a wide stream does (leading white space
// skipped, trailing text ignored). False when no number can be read.
bool ReadLeadingNumber(const std::wstring& text, long long& value)
{
    std::wistringstream in(text);
    // The classic locale keeps the user's locale from changing how digits are read. For example, "
    // 42abc" reads 42, while "abc" fails.
    in.imbue(std::locale::classic());
    long long v = 0;
    in >> v;
    if (in.fail())
        return false;
    value = v;
    return true;
}

}  // namespace

const VTime& VDataValue::ZeroTime()
{
    static const VTime zero = VTime::Zero();
    return zero;
}

// The index is copied as it is, because entries are appended in the same order and so every slot's
// place + 1 still holds. If a copy throws, the entries made so far are freed here, since no
// destructor runs for a half-built object.
VDataTree::VDataTree(const VDataTree& other) : index_(other.index_)
{
    try {
        for (size_t i = 0; i < other.count_; ++i)
            AppendEntry(other.At(i).first, other.At(i).second);
    } catch (...) {
        FreeEntries();
        throw;
    }
}

VDataTree::VDataTree(VDataTree&& other) noexcept
    : chunks_(std::move(other.chunks_)), count_(other.count_), index_(std::move(other.index_))
{
    // A moved-from vector is left unspecified, so it is cleared so that other's destructor frees
    // nothing. ClearChildren then empties other's index and resets its hint.
    other.chunks_.clear();
    other.count_ = 0;
    other.ClearChildren();
}

VDataTree::~VDataTree()
{
    FreeEntries();
}

VDataTree& VDataTree::operator=(VDataTree&& other) noexcept
{
    if (this != &other) {
        FreeEntries();
        chunks_ = std::move(other.chunks_);
        count_ = other.count_;
        index_ = std::move(other.index_);
        // next_ is not taken from other: it is only a hint, and starting again at 0 costs at most
        // one index look-up.
        next_.store(0, std::memory_order_relaxed);
        other.chunks_.clear();
        other.count_ = 0;
        other.ClearChildren();
    }
    return *this;
}

VDataTree& VDataTree::operator=(const VDataTree& other)
{
    if (this != &other) {
        // The copy is made first and then moved in, so a copy that throws leaves this tree
        // unchanged.
        VDataTree copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void VDataTree::ClearChildren()
{
    index_.clear();
    FreeEntries();
    next_.store(0, std::memory_order_relaxed);
}

void VDataTree::FreeEntries()
{
    // The entries were placement-constructed in raw chunks, so each is destroyed by hand, last to
    // first, before the memory is handed back.
    for (size_t i = count_; i > 0; --i)
        At(i - 1).~Entry();
    for (size_t k = 0; k < chunks_.size(); ++k)
        // Unsized: clang declares the sized forms only with -fsized-deallocation.
        ::operator delete(chunks_[k], std::align_val_t{alignof(Entry)});
    chunks_.clear();
    count_ = 0;
}

// Constructs the entry in the next place from the name and the arguments of
// its value.
template <class... V>
VDataTree::Entry& VDataTree::AppendEntry(const std::wstring& name, V&&... value)
{
    // The chunk equals the number of chunks only when all chunks are full. For example, count_ 8
    // gives chunk 1, which holds places 8..23 and must be allocated now.
    const size_t chunk = ChunkOf(count_);
    if (chunk == chunks_.size()) {
        // Reserving first means push_back cannot throw after the memory is taken, which would lose
        // the new chunk.
        chunks_.reserve(chunk + 1);
        chunks_.push_back(static_cast<Entry*>(
            ::operator new((kFirstChunk << chunk) * sizeof(Entry), std::align_val_t{alignof(Entry)})));
    }
    // This is the offset inside the chunk; place 10, for example, is slot 2 of chunk 1.
    Entry* entry = chunks_[chunk] + (count_ - ChunkStart(chunk));
    // count_ rises only after this construction succeeds, so a throwing value constructor leaves
    // no half-made entry for FreeEntries to destroy.
    new (entry) Entry(std::piecewise_construct, std::forward_as_tuple(name),
                      std::forward_as_tuple(std::forward<V>(value)...));
    ++count_;
    return *entry;
}

void VDataTree::Reserve(size_t count)
{
    // Doubles the index until it has at least two slots per name. Reserve(20) on an empty tree
    // goes 0, 16, 32, 64 and stops there, since 40 ≤ 64.
    while (count * 2 > index_.size())
        GrowIndex();
}

uint32_t VDataTree::HashName(std::wstring_view name)
{
    // Mixes the upper bits of the hash into the 32 bits that a slot keeps.
    const size_t h = std::hash<std::wstring_view>()(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

size_t VDataTree::FindSlot(std::wstring_view name, uint32_t hash) const
{
    // Linear probing starts at hash & mask. Callers make sure the index is not empty, and because
    // the index is at most half full an empty slot ends the loop. The stored hash is compared
    // before the name, so names are compared only on a likely match.
    const size_t mask = index_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = index_[i];
        if (slot.entry == 0 || (slot.hash == hash && At(slot.entry - 1).first == name))
            return i;
    }
}

void VDataTree::GrowIndex()
{
    // The index starts at 16 slots and doubles. Slots are placed again by their stored hash, so no
    // name is hashed anew.
    std::vector<Slot> grown(index_.empty() ? 16 : index_.size() * 2);
    const size_t mask = grown.size() - 1;
    for (const Slot& slot : index_) {
        if (slot.entry == 0)
            continue;
        size_t i = slot.hash & mask;
        while (grown[i].entry != 0)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    index_.swap(grown);
}

const VDataValue* VDataTree::Find(const std::wstring& name) const
{
    // This is the fast path for reads in stored order: when the entry after the last one found has
    // this name, the index is skipped. Relaxed order suffices because the hint only chooses where
    // to look, never what is returned.
    const size_t next = next_.load(std::memory_order_relaxed);
    if (next < count_) {
        const Entry& e = At(next);
        if (e.first == name) {
            next_.store(next + 1, std::memory_order_relaxed);
            return &e.second;
        }
    }
    if (index_.empty())
        return nullptr;
    const Slot& slot = index_[FindSlot(name, HashName(name))];
    if (slot.entry == 0)
        return nullptr;
    // slot.entry is the place + 1, which is exactly the place after the found entry, so it becomes
    // the next hint.
    next_.store(slot.entry, std::memory_order_relaxed);
    return &At(slot.entry - 1).second;
}

VDataValue* VDataTree::FindForWrite(const std::wstring& name, uint32_t hash)
{
    if (index_.empty())
        return nullptr;
    const Slot& slot = index_[FindSlot(name, hash)];
    return slot.entry != 0 ? &At(slot.entry - 1).second : nullptr;
}

template <class... V>
VDataValue& VDataTree::Add(const std::wstring& name, uint32_t hash, V&&... value)
{
    // A slot keeps place + 1 in 32 bits, with 0 meaning empty, so every place + 1 must fit below
    // that limit.
    if (count_ >= UINT32_MAX - 1)
        throw std::length_error("VDataTree: too many names");
    // Growing before the append keeps the index at most half full even with the new name, so
    // probing still finds an empty slot.
    if ((count_ + 1) * 2 > index_.size())
        GrowIndex();
    Entry& entry = AppendEntry(name, std::forward<V>(value)...);
    // The name is missing at this point, so FindSlot returns the empty slot where it belongs, and
    // count_ now equals the new place + 1.
    index_[FindSlot(name, hash)] = Slot{hash, static_cast<uint32_t>(count_)};
    return entry.second;
}

std::pair<VDataValue*, bool> VDataTree::Emplace(const std::wstring& name)
{
    const uint32_t hash = HashName(name);
    if (VDataValue* v = FindForWrite(name, hash))
        return {v, false};
    return {&Add(name, hash), true};
}

VDataValue& VDataTree::Replace(const std::wstring& name)
{
    const uint32_t hash = HashName(name);
    if (VDataValue* v = FindForWrite(name, hash)) {
        *v = VDataValue();
        return *v;
    }
    return Add(name, hash);
}

void VDataTree::SetValue(const std::wstring& name, VDataValue value)
{
    const uint32_t hash = HashName(name);
    if (VDataValue* v = FindForWrite(name, hash))
        *v = std::move(value);
    else
        Add(name, hash, std::move(value));
}

bool VDataTree::HasChild(const std::wstring& name) const
{
    return Find(name) != nullptr;
}

const VDataValue& VDataTree::GetChild(const std::wstring& name) const
{
    const VDataValue* v = Find(name);
    return v ? *v : UndefinedValue();
}

std::vector<std::wstring> VDataTree::GetSortedNames() const
{
    // Sorted by UTF-16 code units, as the stored files of other programs
    // order their names: characters above U+FFFF come before U+E000..U+FFFF.
    std::vector<std::pair<std::u16string, const std::wstring*>> keys;
    keys.reserve(count_);
    // Each name is converted once rather than in every comparison. The pointers refer to the
    // stored names, which never move.
    for (const Entry& e : *this)
        keys.emplace_back(WStringToUtf16(e.first), &e.first);
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::wstring> names;
    names.reserve(keys.size());
    for (const auto& k : keys)
        names.push_back(*k.second);
    return names;
}

double VDataTree::GetDouble(const std::wstring& name, double def) const
{
    const VDataValue* v = Find(name);
    return v && v->type == VDataValue::Double ? v->real : def;
}

int64_t VDataTree::GetInt64(const std::wstring& name, int64_t def) const
{
    const VDataValue* v = Find(name);
    return v && v->type == VDataValue::Int64 ? v->integer : def;
}

bool VDataTree::GetBool(const std::wstring& name, bool def) const
{
    const VDataValue* v = Find(name);
    // SetBool stores booleans as Int64, so only an Int64 value is read; a Double gives def.
    return v && v->type == VDataValue::Int64 ? v->integer != 0 : def;
}

std::wstring VDataTree::GetString(const std::wstring& name, const std::wstring& def) const
{
    const VDataValue* v = Find(name);
    return v && v->type == VDataValue::String ? v->text : def;
}

const std::wstring& VDataTree::GetStringRef(const std::wstring& name) const
{
    const VDataValue* v = Find(name);
    return v && v->type == VDataValue::String ? v->text : EmptyText();
}

bool VDataTree::HasString(const std::wstring& name) const
{
    const VDataValue* v = Find(name);
    return v && v->type == VDataValue::String;
}

const VSpeeds& VDataTree::GetSpeeds(const std::wstring& name) const
{
    // Shared empty defaults let these getters return references when the name is missing.
    static const VSpeeds empty;
    const VDataValue* v = Find(name);
    return v && v->type == VDataValue::Speeds ? v->speeds : empty;
}

const VWayCoord& VDataTree::GetWayCoord(const std::wstring& name) const
{
    static const VWayCoord zero;
    const VDataValue* v = Find(name);
    return v && v->type == VDataValue::WayCoord ? v->coordinate : zero;
}

const VTime& VDataTree::GetTime(const std::wstring& name) const
{
    const VDataValue* v = Find(name);
    return v && v->type == VDataValue::Time ? v->time : VDataValue::ZeroTime();
}

int64_t VDataTree::GetRecCount() const
{
    return GetInt64(L"recCount", 0);
}

bool VDataTree::TryGetString(const std::wstring& name, std::wstring* out, const std::wstring& def) const
{
    const VDataValue* v = Find(name);
    if (v && v->type == VDataValue::String) {
        if (out)
            *out = v->text;
        return true;
    }
    // Skips the copy when out is def itself, because that would copy def onto itself.
    if (out && out != &def)
        *out = def;
    return false;
}

bool VDataTree::TryGetInt(const std::wstring& name, int* out, int def) const
{
    const VDataValue* v = Find(name);
    long long n = 0;
    // The number must fit an int, so "3000000000" gives def and false. Trailing text is ignored,
    // so "12px" reads 12.
    if (v && v->type == VDataValue::String && ReadLeadingNumber(v->text, n) && n >= INT_MIN && n <= INT_MAX) {
        if (out)
            *out = static_cast<int>(n);
        return true;
    }
    // A text that holds no number is not a setting that was read: the caller
    // keeps its default rather than a 0 that nobody wrote.
    if (out)
        *out = def;
    return false;
}

bool VDataTree::TryGetBool(const std::wstring& name, bool* out, bool def) const
{
    const VDataValue* v = Find(name);
    long long n = 0;
    // There is no range check here: any number that reads, however large, counts, and only 0 is
    // false.
    if (v && v->type == VDataValue::String && ReadLeadingNumber(v->text, n)) {
        if (out)
            *out = n != 0;
        return true;
    }
    if (out)
        *out = def;
    return false;
}

void VDataTree::SetDouble(const std::wstring& name, double value)
{
    VDataValue& v = Replace(name);
    v.type = VDataValue::Double;
    v.real = value;
}

void VDataTree::SetInt64(const std::wstring& name, int64_t value)
{
    VDataValue& v = Replace(name);
    v.type = VDataValue::Int64;
    v.integer = value;
}

void VDataTree::SetBool(const std::wstring& name, bool value)
{
    VDataValue& v = Replace(name);
    v.type = VDataValue::Int64;
    v.integer = value ? 1 : 0;
}

void VDataTree::SetString(const std::wstring& name, const std::wstring& value)
{
    VDataValue& v = Replace(name);
    v.type = VDataValue::String;
    v.text = value;
}

void VDataTree::SetSpeeds(const std::wstring& name, const VSpeeds& value)
{
    VDataValue& v = Replace(name);
    v.type = VDataValue::Speeds;
    v.speeds = value;
}

void VDataTree::SetWayCoord(const std::wstring& name, const VWayCoord& value)
{
    VDataValue& v = Replace(name);
    v.type = VDataValue::WayCoord;
    v.coordinate = value;
}

void VDataTree::SetTime(const std::wstring& name, const VTime& value)
{
    VDataValue& v = Replace(name);
    v.type = VDataValue::Time;
    v.time = value;
}

void VDataTree::SetRecCount(int64_t count)
{
    SetInt64(L"recCount", count);
}

std::wstring VDataTree::MakeListKey(const std::wstring& prefix, uint64_t index, const std::wstring& field)
{
    // The digits backwards, then the key in one allocation.
    wchar_t digits[20];
    // The do-while writes "0" for index 0. Twenty places hold all the digits of the largest
    // uint64_t.
    size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + index % 10);
        index /= 10;
    } while (index != 0);
    std::wstring key;
    // The reservation covers the longest key with both dots, so appending never reallocates. For
    // example, prefix "a", index 12 and field "b" give "a.12.b".
    key.reserve(prefix.size() + 1 + count + 1 + field.size());
    key = prefix;
    if (!prefix.empty())
        key += L'.';
    while (count > 0)
        key += digits[--count];
    if (!field.empty()) {
        key += L'.';
        key += field;
    }
    return key;
}

std::wstring VDataTree::MakeFieldKey(const std::wstring& prefix, std::wstring_view field)
{
    std::wstring key;
    key.reserve(prefix.size() + 1 + field.size());
    key = prefix;
    // The dot is written whatever the prefix, so an empty prefix gives ".field".
    key += L'.';
    key += field;
    return key;
}

void VDataTree::AddListItem(uint64_t index, const VDataTree& item)
{
    // For example, an item with the names "" and "x" at index 3 is stored under "3" and "3.x".
    const std::wstring head = std::to_wstring(index);
    for (const Entry& e : item) {
        std::wstring key = e.first.empty() ? head : head + L'.' + e.first;
        // Emplace leaves an existing value untouched, so only names that were missing take the
        // item's value.
        auto [value, inserted] = Emplace(key);
        if (inserted)
            *value = e.second;
    }
}

VDataTree VDataTree::GetListItem(uint64_t index) const
{
    // "<index>" alone is the item's value of the empty name (AddListItem).
    const std::wstring number = std::to_wstring(index);
    // The trailing dot keeps index 1 from taking the names of items 10, 11 and so on.
    const std::wstring head = number + L'.';
    VDataTree item;
    // Every entry of the tree is scanned, so each call costs time in proportion to the whole tree.
    for (const Entry& e : *this) {
        if (e.first == number)
            item.SetValue(std::wstring(), e.second);
        else if (e.first.compare(0, head.size(), head) == 0)
            item.SetValue(e.first.substr(head.size()), e.second);
    }
    return item;
}
