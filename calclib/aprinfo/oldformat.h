#pragma once

// The older binary form of the a-priori data, which earlier versions wrote
// into the a-priori block: the mark "APRINFO ", a u32 version (1 or 2) and
// the version's data from payload offset 12 on. The program only reads it.
//
// Version 1 is a fixed header and sub-blocks (u32 code, i32 count, records
// taken apart field by field); version 2 a sequence of self-describing
// sub-blocks (u32 type, u32 count, u32 size) whose records are the record
// classes' own binary forms. This header holds what the two readers
// (aprinfo_oldformat1.cpp, aprinfo_oldformat2.cpp) share: the codes, a
// bounded cursor over the payload and the list reader of version 2.
//
// Every read stays inside the payload: a read that would pass its end fails
// the reader, and no count read from the data decides an allocation before
// the bytes it needs are known to be there.

#include <cstdint>
#include <string>
#include <type_traits>

#include "baselib/log.h"
#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/aprinfoparameter.h"
#include "vztlib/datablock.h"

namespace old_aprinfo {

// The mark and the version are tested by the block's reader, which hands on
// at payload position 12. Offset of the first version-1 sub-block:
inline constexpr uint64_t kV1DataStart = 256;

// Version-1 sub-block codes.
namespace v1 {
inline constexpr uint32_t KmIntLength = 100;
inline constexpr uint32_t KmFloatLength = 129;
inline constexpr uint32_t Mode = 138;
inline constexpr uint32_t End = 255;
}  // namespace v1

// Version-2 type codes.
namespace v2 {
inline constexpr uint32_t End = 0xAB04CEFA;
inline constexpr uint32_t Km = 0x0AC7FF01;
inline constexpr uint32_t Dist = 0x0AC7FF02;
inline constexpr uint32_t Division = 0x0AC7FF03;
inline constexpr uint32_t WayCat = 0x0AC7FF04;
inline constexpr uint32_t Station = 0x0AC7FF05;
inline constexpr uint32_t Bridge = 0x0AC7FF06;
inline constexpr uint32_t Tunnel = 0x0AC7FF07;
inline constexpr uint32_t Switch = 0x0AC7FF08;
inline constexpr uint32_t Speed = 0x0AC7FF09;
inline constexpr uint32_t TempSpeed = 0x0AC7FF0A;
inline constexpr uint32_t ProjSpeed = 0x0AC7FF0B;
inline constexpr uint32_t NormWidth = 0x0AC7FF0C;
inline constexpr uint32_t NormLevel = 0x0AC7FF0E;
inline constexpr uint32_t StraightThread = 0x0AC7FF0F;
inline constexpr uint32_t Sleeper = 0x0AC7FF11;
inline constexpr uint32_t Hole = 0x0AC7FF12;
inline constexpr uint32_t Route = 0x0AC7FF13;
inline constexpr uint32_t WobLeft = 0x0AC7FF14;
inline constexpr uint32_t WobRight = 0x0AC7FF15;
inline constexpr uint32_t Profile = 0x0AC7FF16;
inline constexpr uint32_t CheckSections = 0x0AC7FF18;
inline constexpr uint32_t Repair = 0x0AC7FF19;
inline constexpr uint32_t Crossing = 0x0AC7FF1A;
inline constexpr uint32_t ChamJoint = 0x0AC7FF1B;
inline constexpr uint32_t Testrun = 0x0AC7FF1C;
inline constexpr uint32_t RailType = 0x0AC7FF1E;
inline constexpr uint32_t RailBrace = 0x0AC7FF1F;
inline constexpr uint32_t InsJoint = 0x0AC7FF20;
inline constexpr uint32_t Traffic = 0x0AC7FF21;
inline constexpr uint32_t Rfid = 0x0AC7FF22;
inline constexpr uint32_t Subgrade = 0x0AC7FF23;
inline constexpr uint32_t WayClass = 0x0AC7FF24;
inline constexpr uint32_t PassportPlan = 0x0AC7FF25;
inline constexpr uint32_t PassportLevel = 0x0AC7FF26;
inline constexpr uint32_t FactPlan = 0x0AC7FF27;
inline constexpr uint32_t FactLevel = 0x0AC7FF28;
inline constexpr uint32_t DirectionHeader = 0x0AC7FF29;
inline constexpr uint32_t Gnss = 0x0AC7FF30;
inline constexpr uint32_t Pickets = 0x0AC7FF31;
inline constexpr uint32_t StationHeader = 0x0AC7FF32;
inline constexpr uint32_t PassportWidth = 0x0AC7FF33;
inline constexpr uint32_t FactWidth = 0x0AC7FF34;
inline constexpr uint32_t LineClass = 0x0AC7FF35;
// Control areas of one parameter each: 0x0AC7FF36 gauge (type 1),
// 0x0AC7FF37 level (type 0), then 0x0AC7FF38 + k type 2 + k up to
// 0x0AC7FF40 (type 10).
inline constexpr uint32_t ControlAreasFirst = 0x0AC7FF36;
inline constexpr uint32_t ControlAreasLast = 0x0AC7FF40;
}  // namespace v2

// Numbers in the readers' log lines: lower-case hexadecimal without prefix.
std::wstring Hex(uint64_t value);

// A narrow text of a fixed field: the bytes up to the first zero byte, at
// most maxLength of them; UTF-8 when valid, else CP1251.
std::wstring DecodeFieldText(const char* bytes, uint64_t maxLength);

// Sequential reads from a payload with a sticky failure: once a read would
// pass the end, it and every later read leave their target untouched (a
// number reads as 0) and Ok() stays false.
class VOldFormatCursor {
public:
    VOldFormatCursor(const VDataBlock& block, uint64_t& position) : block_(block), position_(position) {}

    bool Ok() const { return ok_; }
    uint64_t Position() const { return position_; }
    uint64_t Remaining() const { return ok_ ? block_.Remaining(position_) : 0; }

    template <class T>
    T Get()
    {
        static_assert(std::is_arithmetic_v<T>);
        T value{};
        if (ok_ && !block_.Read(&value, sizeof(T), position_))
            ok_ = false;
        return value;
    }
    bool GetFlag() { return Get<uint8_t>() != 0; }
    void Bytes(void* destination, uint64_t n);
    void Skip(uint64_t n);
    // A field of width bytes holding a text of at most maxLength bytes.
    std::wstring Text(uint64_t width, uint64_t maxLength);
    VTime RawTime();
    VWayRange Section();
    VSpeeds PackedSpeeds();
    // The number of items that a count read from the data stands for: none
    // for a count of 0 or below; a count that the remaining bytes cannot hold
    // at itemSize bytes each fails the cursor and gives 0.
    uint32_t Count(int32_t count, uint64_t itemSize);

private:
    const VDataBlock& block_;
    uint64_t& position_;
    bool ok_ = true;
};

}  // namespace old_aprinfo

// The digit 0 to 9 of the characters '0' to '9'; -1 for any other byte.
int CharToDigit(unsigned char c);

// The 36-byte packed speed set of version 1 at the position. False, and
// nothing read, when fewer than 36 bytes are left.
bool ReadPackedSpeeds(const VDataBlock& block, VSpeeds& speeds, uint64_t& position);

namespace old_aprinfo {

// Reads one record of a list at the position and appends it to the list.
using SubBlockRecordRead = bool (*)(void* list, const VDataBlock& block, uint64_t& position);

// The loop, the checks and the log lines of every list's LoadSubBlock: count
// records through readRecord, then the bytes read against size. Kept out of
// the template so that each of the some forty lists instantiates only the
// read of its own record.
bool ReadSubBlockRecords(void* list, SubBlockRecordRead readRecord, uint32_t typeCode, uint32_t count,
                         uint32_t size, const VDataBlock& block, uint64_t& position);

}  // namespace old_aprinfo

template <class T>
bool VAprinfoParameter<T>::LoadSubBlock(uint32_t typeCode, uint32_t count, uint32_t size, const VDataBlock& block,
                                         uint64_t& position)
{
    records.clear();
    const auto readRecord = [](void* list, const VDataBlock& b, uint64_t& at) {
        T record;
        if constexpr (std::is_same_v<T, VAprinfoSpalaRecord>)
            record.value_original = 2;
        if (!record.Load(b, at))
            return false;
        static_cast<VAprinfoParameter<T>*>(list)->Add(record);
        return true;
    };
    return old_aprinfo::ReadSubBlockRecords(this, readRecord, typeCode, count, size, block, position);
}
