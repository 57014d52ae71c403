#pragma once

// The straight marks of a ride (LINE_MARKS, block 22): points at which the
// operator splits a long straight of the plan.
//
// Block written: element type 2, 64-byte records {u32 point index, u32 kind
// 3, 56 zero bytes}, the header's tag 10. Older files hold a grouped form
// (element type 0 or 1, record size at most 12), read but never written:
// per group a 44-byte header whose u32 at 32 counts the 12-byte entries that
// follow, each with a railway coordinate (i32 km, f32 metre) at 4; the
// header's record count is the number of groups.

#include <cstdint>
#include <string>
#include <vector>

#include "vztlib/indexlist.h"

class VAbsCoordData;
class VAprinfo;
class VBaseDataFile;

inline constexpr int32_t kLineMarksBlockType = 22;

struct VLineMark {
    uint64_t index = 0;

    bool operator==(const VLineMark&) const = default;
};

class VLineMarkList : public VIndexList<VLineMark> {
public:
    static constexpr uint64_t kRecordSize = 64;
    static constexpr uint32_t kRecordKind = 3;
    static constexpr uint64_t kGroupHeaderSize = 44;
    static constexpr uint64_t kGroupEntrySize = 12;

    // Reads the first block of the type once; the grouped form turns its
    // railway coordinates into points through the file's a-priori data.
    // "Необходимый параметр не загружен" without the coordinates or the
    // a-priori data, "Файл данных не загружен" without an open file, the
    // block reader's text without the block. A 64-byte record of another
    // kind, or whose point is not one of the ride's, stops the reading with
    // "Некорректная запись в файле" (the marks before it stay, not loaded);
    // groups that run past the payload give "Некорректный блок данных".
    bool Load(VBaseDataFile& file, int32_t blockType, const VAbsCoordData& abs, const VAprinfo& aprinfo);
    // Writes the marks in list order (an empty list deletes the block); a
    // list never loaded is refused with "Загрузка не производилась".
    bool Save(VBaseDataFile& file, int32_t blockType);
    // The marks strictly between from and to, in list order.
    std::vector<VLineMark> GetMarksBetween(uint64_t from, uint64_t to) const;

    void Clear() { Reset(); }
    void SetLoaded()
    {
        this->loaded_ = true;
        this->status_ = VDataStatusText::Ok;
    }

private:
    bool ReadGroups(const unsigned char* payload, uint64_t size, uint64_t groups, const VAbsCoordData& abs,
                    const VAprinfo& aprinfo);
};
