#pragma once

// The control areas of a ride (CONTROL_AREA, block 157): records carried
// between the file and memory unchanged but for the kilometres, which the
// block keeps in 16 bits.
//
// Block: element type 10, version 1, 128-byte unaligned records,
// little-endian: i32 at 0, 8 bytes at 4, i32 at 12, 8 bytes at 16, i32 at 24,
// i16 begin km at 28, f32 begin metre at 30, i16 end km at 34, f32 end metre
// at 36, zeros to 128.

#include <cstdint>
#include <string>

#include "calclib/dataset/description.h"
#include "vztlib/indexlist.h"

class VBaseDataFile;

inline constexpr int32_t kControlAreaBlockType = 157;

struct VControlArea {
    // The five leading fields: written by whoever makes the block, read by
    // nobody here, passed through unchanged.
    int32_t first = 0;
    double second = 0;
    int32_t third = 0;
    double fourth = 0;
    int32_t fifth = 0;
    VRideSection section;

    bool operator==(const VControlArea& o) const;
};

class VControlAreaList : public VIndexList<VControlArea> {
public:
    static constexpr uint64_t kRecordSize = 128;

    // Reads the first block of the type once. A block of another record size
    // or whose payload is not the records' is refused with "Некорректная
    // версия или размер записи".
    bool Load(VBaseDataFile& file, int32_t blockType, uint64_t pointCount);
    // Writes the records (an empty list deletes the block). A list never
    // loaded is refused with "Загрузка не производилась"; a kilometre that
    // does not fit the record's 16 bits is refused, the block in the file
    // staying as it was.
    bool Save(VBaseDataFile& file, int32_t blockType);

    void Clear() { Reset(); }
    void SetLoaded()
    {
        this->loaded_ = true;
        this->status_ = VDataStatusText::Ok;
    }
};

// The record's bytes and back (the 88 trailing bytes zero).
void StoreControlArea(const VControlArea& area, unsigned char* record);
VControlArea ReadControlArea(const unsigned char* record);
