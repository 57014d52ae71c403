#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/exception.h"
#include "baselib/picture.h"
#include "baselib/version.h"
#include "vztlib/parameters.h"

class VBaseDataFile;

// Items of the indexed lists: data that belongs to a few measurement frames
// only, each item carrying the index of its frame.

// A rail gap (or a rail length in the rail-length lists).
struct VZazor {
    uint64_t index = 0;
    float value = 0;
    bool corrupt = false;
};

// Raises std::runtime_error "Некорректная величина зазора." for a gap value
// below -1 (-1 itself means "no gap").
inline void CheckZazorValue(float value)
{
    if (value < -1.0f)
        throw MakeRuntimeError("Некорректная величина зазора.", __FILE__, __LINE__);
}

// Creep, beacon shift or sleeper.
struct VUgon {
    uint64_t index = 0;
    float value = 0;
    bool corrupt = false;
};

// A magnetic gap and its two flags.
struct VMagZazor {
    uint64_t index = 0;
    bool first = false;
    bool second = false;
};

// An operator's mark: the buttons pressed at a frame.
struct VOpMark {
    uint64_t index = 0;
    VFlags15 flags;

    // Takes the frame index and the flags of a frame's "buttons" word; true
    // when one of the flags after the first is set.
    bool SetFromButtons(uint16_t buttons, uint64_t frameIndex);
};

// A sleeper mark.
struct VSpalaMarker {
    uint64_t index = 0;
    int32_t value = 0;
};

// The common base of the indexed lists: items in ascending frame order, the
// number of frames they refer to, the load status.
template <class T>
class VIndexList : public VParameterProto<T> {
public:
    uint64_t GetCount() const override { return items_.size(); }
    T& GetItem(uint64_t position) override
    {
        if (position >= items_.size())
            throw std::out_of_range("VIndexList::GetItem");
        return items_[position];
    }
    const T& GetItem(uint64_t position) const override
    {
        if (position >= items_.size())
            throw std::out_of_range("VIndexList::GetItem");
        return items_[position];
    }

    // Appends a copy after the last item (the caller keeps the frame order)
    // and marks the list loaded; frame count and status stay.
    void Add(const T& item)
    {
        items_.push_back(item);
        this->loaded_ = true;
    }

    uint64_t GetKadrCount() const { return kadrCount_; }
    void SetKadrCount(uint64_t count) { kadrCount_ = count; }
    std::vector<T>& GetItems() { return items_; }
    const std::vector<T>& GetItems() const { return items_; }

protected:
    // Empty, not loaded, frame count 0, status "not loaded".
    void Reset()
    {
        items_.clear();
        kadrCount_ = 0;
        this->loaded_ = false;
        this->status_ = VDataStatusText::NotLoaded;
    }
    // Position of the first item with the frame index; -1 when none.
    int64_t FindFrame(uint64_t index) const;

    uint64_t kadrCount_ = 0;
    std::vector<T> items_;
};

// Rail gaps: stored as a data tree; older files hold one value per frame.
class VZazorList : public VIndexList<VZazor> {
public:
    bool Load(VBaseDataFile& file, int typeCode);
    // As Load; in the per-frame form the corrupt flags are the given ones.
    bool LoadWithCorrupt(VBaseDataFile& file, int typeCode, const std::shared_ptr<VParameterCorrupt>& flags);
    // Writes the data tree, also for an empty list; false for a list that was
    // never loaded. The status is not changed.
    bool Save(VBaseDataFile& file, int typeCode) const;

    // Items from per-frame values: one item at the first frame of each run of
    // equal values that are not negative. Corrupt flags from the parameter,
    // or the given ones; an index past non-empty flags raises std::out_of_range.
    bool FromFrameValues(const VParameter& values);
    bool FromFrameValuesWithCorrupt(const VParameter& values, const std::shared_ptr<VParameterCorrupt>& flags);
    // The same from plain values, the corrupt flag of frame i being
    // corrupt[i] (clear past its end).
    bool FromFrameValues(const std::vector<float>& values, const std::vector<bool>& corrupt);

    int64_t FindIndex(uint64_t index) const { return FindFrame(index); }
    // False for a position at or past the count.
    bool IsCorrupt(uint64_t position) const;

private:
    bool LoadAny(VBaseDataFile& file, int typeCode, const std::shared_ptr<VParameterCorrupt>* flags);
    template <class CorruptAt>
    bool FromValues(const std::vector<float>& values, CorruptAt corruptAt);
};

// Creep, beacon and sleeper lists: written as a data tree, read as a tree or
// as 8-byte records.
class VUgonList : public VIndexList<VUgon> {
public:
    bool Load(VBaseDataFile& file, int typeCode, uint64_t frameCount);
    bool Save(VBaseDataFile& file, int typeCode);
};

// Magnetic gaps, 8-byte records.
class VMagZazorList : public VIndexList<VMagZazor> {
public:
    bool Load(VBaseDataFile& file, int typeCode, uint64_t frameCount);
    bool Save(VBaseDataFile& file, int typeCode);
};

// Operator marks, 8-byte records.
class VOpMarkList : public VIndexList<VOpMark> {
public:
    bool Load(VBaseDataFile& file, int typeCode, uint64_t frameCount);
    bool Save(VBaseDataFile& file, int typeCode);
    int64_t FindIndex(uint64_t index) const { return FindFrame(index); }
};

// Sleeper marks, 8-byte records.
class VSpalaMarkerList : public VIndexList<VSpalaMarker> {
public:
    bool Load(VBaseDataFile& file, int typeCode, uint64_t frameCount);
    bool Save(VBaseDataFile& file, int typeCode);
};

// Pictures: their records one after another.
class VPictureList : public VIndexList<VPicture> {
public:
    // A list already loaded reads nothing, so loading twice never doubles
    // the pictures.
    bool Load(VBaseDataFile& file, int typeCode);
    // Writes the pictures that have image bytes; with none, the block of the
    // type is removed.
    bool Save(VBaseDataFile& file, int typeCode);
    // The first picture of the frame (its index taken as unsigned 32-bit) and
    // the channel; -1 when there is none.
    int64_t Find(uint64_t frameIndex, int32_t channel) const;
    // Sum of the record sizes of the pictures that have image bytes.
    uint64_t GetBlockSize() const;
};

template <class T>
int64_t VIndexList<T>::FindFrame(uint64_t index) const
{
    // Bisection for the first item not below the index; it is the one when
    // its index is equal.
    size_t lo = 0, hi = items_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (items_[mid].index < index)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < items_.size() && items_[lo].index == index ? static_cast<int64_t>(lo) : -1;
}
