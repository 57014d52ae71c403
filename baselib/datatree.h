#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <bit>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "baselib/picture.h"
#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"


// One typed value of a data tree. Only the field named by the type is
// meaningful; a value made by a setter or a reader has every other field at
// its default.
struct VDataValue {
    static constexpr int32_t Undefined = 0;
    static constexpr int32_t Double = 1;
    static constexpr int32_t Int64 = 2;
    static constexpr int32_t String = 3;
    static constexpr int32_t Speeds = 4;
    static constexpr int32_t Time = 5;
    static constexpr int32_t WayCoord = 6;
    static constexpr int32_t Picture = 7;

    int32_t type = Undefined;  // any value outside 1..7 means undefined
    double real = 0;
    int64_t integer = 0;       // also booleans: 0 or 1
    std::wstring text;
    VWayCoord coordinate;
    VSpeeds speeds;
    VTime time = ZeroTime();
    VPicture picture;

    VDataValue() = default;
    explicit VDataValue(bool value) : type(Int64), integer(value ? 1 : 0) {}

    bool IsDefined() const { return type >= Double && type <= Picture; }

    // The all-zero time (a VTime made by its default constructor is "now").
    static const VTime& ZeroTime();
};

// Where a keyed writer puts its values: a data tree, or a writer that lays
// the same entries out in a stored form without a tree in memory.
class VDataValueSink {
public:
    virtual void SetDouble(const std::wstring& name, double value) = 0;
    virtual void SetInt64(const std::wstring& name, int64_t value) = 0;
    virtual void SetBool(const std::wstring& name, bool value) = 0;
    virtual void SetString(const std::wstring& name, const std::wstring& value) = 0;
    virtual void SetSpeeds(const std::wstring& name, const VSpeeds& value) = 0;

protected:
    ~VDataValueSink() = default;
};

// A record of uniquely named typed values, one level deep. Structure lives in
// the names: list items under "<prefix>.<index>.<field>", imported documents
// under "section/key" paths. Entries keep the order in which their names were
// first stored; that order is the order of the stored block and file forms.
// No lock: one thread at a time, or shared read-only.
class VDataTree : public VDataValueSink {
public:
    using Entry = std::pair<const std::wstring, VDataValue>;

    VDataTree() = default;
    VDataTree(const VDataTree& other);
    VDataTree& operator=(const VDataTree& other);
    VDataTree(VDataTree&& other) noexcept;
    VDataTree& operator=(VDataTree&& other) noexcept;
    virtual ~VDataTree();

    size_t GetCount() const { return count_; }
    void ClearChildren();
    // Room for this many names in all, so that a tree whose size is known
    // (a list written item by item) fills without growing its look-up.
    void Reserve(size_t count);
    bool HasChild(const std::wstring& name) const;
    // The value under the name; an undefined value when the name is missing.
    const VDataValue& GetChild(const std::wstring& name) const;
    // All names, sorted ascending by their UTF-16 code units.
    std::vector<std::wstring> GetSortedNames() const;

    // Typed getters: a missing name or a value of another type gives the
    // default; nothing is converted between types.
    double GetDouble(const std::wstring& name, double def) const;
    int64_t GetInt64(const std::wstring& name, int64_t def) const;
    bool GetBool(const std::wstring& name, bool def) const;
    // A reference to the stored text, else to def (keep def alive while the
    // reference is used).
    // By value: the default is often a temporary of the caller.
    std::wstring GetString(const std::wstring& name, const std::wstring& def) const;
    const std::wstring& GetStringRef(const std::wstring& name) const;
    bool HasString(const std::wstring& name) const;
    // References to the stored value, else to a shared default: the empty
    // speed set, the all-zero time, the coordinate 0 km 0 m.
    const VSpeeds& GetSpeeds(const std::wstring& name) const;
    const VTime& GetTime(const std::wstring& name) const;
    const VWayCoord& GetWayCoord(const std::wstring& name) const;
    // The integer under "recCount"; 0 when there is none.
    int64_t GetRecCount() const;

    // Text getters for imported settings (every imported value is a text).
    // A text value: *out = the text, true. Otherwise *out = def, false.
    bool TryGetString(const std::wstring& name, std::wstring* out, const std::wstring& def) const;
    // A text that holds a decimal number (leading blanks allowed): *out = the
    // number, true. A missing name, another type, or a text that holds no
    // number: *out = def, false.
    bool TryGetInt(const std::wstring& name, int* out, int def) const;
    // As TryGetInt; 0 reads as false, any other number as true.
    bool TryGetBool(const std::wstring& name, bool* out, bool def) const;

    // Setters replace the whole value under the name (the name keeps its
    // place) or append the name.
    void SetDouble(const std::wstring& name, double value) override;
    void SetInt64(const std::wstring& name, int64_t value) override;
    void SetBool(const std::wstring& name, bool value) override;
    void SetString(const std::wstring& name, const std::wstring& value) override;
    void SetSpeeds(const std::wstring& name, const VSpeeds& value) override;
    void SetTime(const std::wstring& name, const VTime& value);
    void SetWayCoord(const std::wstring& name, const VWayCoord& value);
    void SetRecCount(int64_t count);

    // Lists. "prefix.index.field"; the prefix and its dot are left out for an
    // empty prefix, the dot and field for an empty field.
    static std::wstring MakeListKey(const std::wstring& prefix, uint64_t index, const std::wstring& field);
    // "prefix.field", made with one allocation (the keyed forms make a key
    // for every value they store or read).
    static std::wstring MakeFieldKey(const std::wstring& prefix, std::wstring_view field);
    // Stores each value of the item under "<index>.<name>" ("<index>" for an
    // empty name); a name already present keeps its value.
    void AddListItem(uint64_t index, const VDataTree& item);
    // The values whose names begin with "<index>.", with that beginning
    // removed; a value named "<index>" alone comes back under the empty name.
    VDataTree GetListItem(uint64_t index) const;

    // Imports of INI, JSON and XML documents: the record is replaced by the
    // flattened document. False after a parse error, with the parser's
    // message under "<errorMessage>".
    bool ImportIni(const std::wstring& text);
    bool ImportJson(const std::wstring& text);
    bool ImportXml(const std::wstring& text);

    // Walk in stored order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        const_iterator() = default;
        reference operator*() const { return tree_->At(place_); }
        pointer operator->() const { return &tree_->At(place_); }
        const_iterator& operator++() { ++place_; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++place_; return t; }
        bool operator==(const const_iterator& o) const { return place_ == o.place_; }
        bool operator!=(const const_iterator& o) const { return place_ != o.place_; }

    private:
        friend class VDataTree;
        const_iterator(const VDataTree* tree, size_t place) : tree_(tree), place_(place) {}
        const VDataTree* tree_ = nullptr;
        size_t place_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count_); }

    // Stores the value under the name (replacing or appending).
    void SetValue(const std::wstring& name, VDataValue value);

private:
    const VDataValue* Find(const std::wstring& name) const;
    // Inserts when missing; returns the value and whether it was inserted.
    std::pair<VDataValue*, bool> Emplace(const std::wstring& name);
    // The value under the name made anew (appended, or reset in its place)
    // for a setter to fill.
    VDataValue& Replace(const std::wstring& name);
    VDataValue* FindForWrite(const std::wstring& name, uint32_t hash);
    template <class... V>
    VDataValue& Add(const std::wstring& name, uint32_t hash, V&&... value);

    // The entries live in chunks that never move: chunk k holds
    // kFirstChunk << k entries, so that a small tree stays small and a large
    // one is made with a few allocations rather than one per value.
    static constexpr size_t kFirstChunk = 8;
    static size_t ChunkOf(size_t place) { return std::bit_width(place / kFirstChunk + 1) - 1; }
    static size_t ChunkStart(size_t chunk) { return kFirstChunk * ((size_t{1} << chunk) - 1); }
    Entry& At(size_t place) const
    {
        const size_t chunk = ChunkOf(place);
        return chunks_[chunk][place - ChunkStart(chunk)];
    }
    template <class... V>
    Entry& AppendEntry(const std::wstring& name, V&&... value);
    void FreeEntries();
    // A slot of the index: part of the name's hash and the entry's place + 1
    // (0: an empty slot).
    struct Slot {
        uint32_t hash = 0;
        uint32_t entry = 0;
    };
    static uint32_t HashName(std::wstring_view name);
    // The slot that holds the name, else the empty slot where it belongs.
    size_t FindSlot(std::wstring_view name, uint32_t hash) const;
    void GrowIndex();

    // The entries in their order of first insertion. The index is an open
    // addressing table over their places: a large tree is read and written
    // with about one cache miss a name, where a node-based map took several.
    std::vector<Entry*> chunks_;
    size_t count_ = 0;
    std::vector<Slot> index_;  // a power of two in size, at most half full
    // The place after the entry found last: readers mostly ask for the names
    // in stored order, and the next entry answers without the index. Atomic,
    // so that readers of a shared tree do not race on it.
    mutable std::atomic<size_t> next_{0};
};
