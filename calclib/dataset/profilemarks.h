#pragma once

// The profile marking of a ride (PROF_MARKS, block 17, kProfileMarksBlockType
// of blockloaders.h): marks set on the
// longitudinal profile that divide it into elements; a vertical-curve mark
// starts a vertical curve.
//
// Block: element type 10, the header's tag is the record version. Versions 0
// and 1 (read only) hold 16-byte records {i32 kilometre, f32 metre, f64
// height cm}; version 2 (read and written) 64-byte records {u32 point index,
// i32 kind (1 ordinary, 2 vertical curve), f32 height cm, 52 zero bytes}.
//
// Errors: Load and Save return false with their status text; nothing a block
// holds makes them throw or read past its payload.

#include <cstdint>
#include <string>

#include "vztlib/indexlist.h"

class VAbsCoordData;
class VAprinfo;
class VBaseDataFile;
class VDataBlock;

struct VProfileMark {
    uint64_t index = 0;
    double coord = 0;   // m
    double height = 0;  // cm
    bool verticalCurve = false;

    bool operator==(const VProfileMark&) const = default;
};

class VProfileMarkList : public VIndexList<VProfileMark> {
public:
    static constexpr uint64_t kOldRecordSize = 16;
    static constexpr uint64_t kRecordSize = 64;
    static constexpr int32_t kVersion = 2;
    static constexpr int32_t kOrdinary = 1;
    static constexpr int32_t kVerticalCurve = 2;

    // Interprets the block the data set has opened. Old records are placed
    // by their railway coordinate (the point nearest to it); version-2
    // records take the coordinate of their point. A version-2 record of
    // another kind, or whose point is not one of the ride's, stops the
    // reading with "Некорректная запись в файле" (the marks before it stay,
    // not loaded); a payload shorter than its records gives "Некорректный
    // блок данных". Another version or record size leaves the list empty
    // and loaded.
    bool Load(const VDataBlock& block, const VAbsCoordData& abs, const VAprinfo& aprinfo);
    // Writes the marks as version-2 records (an empty list deletes the block);
    // false, writing nothing, without the coordinates.
    bool Save(VBaseDataFile& file, int32_t blockType, const VAbsCoordData& abs);

    void Clear() { Reset(); }
    void SetLoaded()
    {
        this->loaded_ = true;
        this->status_ = VDataStatusText::Ok;
    }
};
