#pragma once

// The side-track sections of a ride (SIDEWAYS, block 131): stretches where
// the car left the measured track. Sections of the blocking kinds forbid
// marking curves and straight marks across them; the statistics and some
// deviation lists skip the points of the sections other software declared.
//
// Block: version 1, record size 12, not compressed, one record per section
// {u32 begin, u32 end, u32 kind}, little-endian.

#include <cstdint>
#include <string>
#include <vector>

#include "vztlib/indexlist.h"

class VAbsCoordData;
class VBaseDataFile;

inline constexpr int32_t kSidewaysBlockType = 131;

struct VSideway {
    // Point indices, begin < end.
    uint64_t begin = 0;
    uint64_t end = 0;
    // 1 declared by other software, 2 automatic at a ride end, 3 recorded
    // from the measuring computer's side-track flag.
    int32_t kind = 0;

    bool operator==(const VSideway&) const = default;
    // Kinds 1 and 2 forbid marking across the section.
    bool IsBlocking() const { return IsBlockingKind(kind); }
    static bool IsBlockingKind(int32_t kind) { return kind == 1 || kind == 2; }
};

class VSidewayList : public VIndexList<VSideway> {
public:
    static constexpr uint64_t kRecordSize = 12;

    // Reads the first block of the type once: records outside the ride's
    // points or with begin >= end are dropped; a block of another record
    // size, or whose payload is not the records', is refused with
    // "Некорректная версия или размер записи". The sections are sorted by
    // their begin.
    bool Load(VBaseDataFile& file, int32_t blockType, uint64_t pointCount);
    // Writes the sections (an empty list deletes the block); a list never
    // loaded is refused with "Загрузка не производилась".
    bool Save(VBaseDataFile& file, int32_t blockType);
    // The sections of source with their ends moved from the points of
    // sourceAbs to those of targetAbs; a section whose end has no place there
    // is dropped. Loaded.
    bool CopyFrom(const VSidewayList& source, const VAbsCoordData& sourceAbs, const VAbsCoordData& targetAbs);
    // The point lies in a section of kind 1, ends included.
    bool IsInDeclared(uint64_t point) const;

    // Empty, not loaded, "Загрузка не производилась".
    void Clear() { Reset(); }
    // Marks the list loaded (also an empty one) with an empty status.
    void SetLoaded()
    {
        this->loaded_ = true;
        this->status_ = VDataStatusText::Ok;
    }
    // Sorts by begin, keeping the order of equal begins.
    void Sort();
};

// IsInDeclared for points asked in rising order, as the lists walk a ride:
// the declared sections are sorted once, and each point advances over those
// that have begun, without a pass over every section at every point. A
// point below the last one asked starts again from the first section.
class VDeclaredSidewayCursor {
public:
    explicit VDeclaredSidewayCursor(const VSidewayList& list);
    bool At(uint64_t point);

private:
    // The declared sections by begin.
    std::vector<VSideway> sections_;
    size_t next_ = 0;
    // The furthest end of the sections begun so far; none begun yet when
    // started_ is false.
    uint64_t furthestEnd_ = 0;
    bool started_ = false;
    uint64_t last_ = 0;
};
