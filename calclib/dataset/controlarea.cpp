/*
 * Moves control-area records between a file block and memory. ReadControlArea and StoreControlArea
 * map each field to its fixed offset in a 128-byte little-endian record. Load fills the list once
 * through the record-block reader. Save checks every kilometre against the record's 16 bits before
 * it writes through the record-block writer. The 8-byte and 4-byte fields pass through memcpy as
 * raw bytes, so they come back bit for bit.
 */
#include "calclib/dataset/controlarea.h"

#include <cstring>
#include <limits>

#include "calclib/dataset/recordblock.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

using namespace vzt_bytes;

namespace {

// The text of a kilometre that the record cannot hold.
const wchar_t* const kKmOutOfRange = L"Километр контрольного участка не помещается в запись";

// Whether a kilometre survives the cast to int16_t made when the record is stored. E.g. 40000 does
// not, since it exceeds 32767.
bool FitsRecord(int32_t km)
{
    return km >= std::numeric_limits<int16_t>::min() && km <= std::numeric_limits<int16_t>::max();
}

// memcpy reads a value from an unaligned place, such as the double at offset 4, without a
// misaligned access.
template <class T>
T LoadRaw(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
void StoreRaw(unsigned char* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

}  // namespace

// Comparing the doubles and floats as bytes tells +0 from −0 and lets a NaN equal itself, so a
// record read back from the file compares equal to the record stored.
bool VControlArea::operator==(const VControlArea& o) const
{
    // The two 8-byte fields are compared as the bytes they are.
    return first == o.first && std::memcmp(&second, &o.second, 8) == 0 && third == o.third &&
           std::memcmp(&fourth, &o.fourth, 8) == 0 && fifth == o.fifth && section.size == o.section.size &&
           section.start.km == o.section.start.km &&
           std::memcmp(&section.start.m, &o.section.start.m, 4) == 0 && section.end.km == o.section.end.km &&
           std::memcmp(&section.end.m, &o.section.end.m, 4) == 0;
}

void StoreControlArea(const VControlArea& area, unsigned char* record)
{
    // The record is zeroed first, so every byte after the last field, from 40 on, is written as
    // zero.
    std::memset(record, 0, VControlAreaList::kRecordSize);
    StoreI32(record + 0, area.first);
    StoreRaw(record + 4, area.second);
    StoreI32(record + 12, area.third);
    StoreRaw(record + 16, area.fourth);
    StoreI32(record + 24, area.fifth);
    // The kilometre is narrowed to int16_t and stored as its bit pattern. Save refuses any value
    // that this cast would change.
    StoreU16(record + 28, static_cast<uint16_t>(static_cast<int16_t>(area.section.start.km)));
    StoreRaw(record + 30, area.section.start.m);
    StoreU16(record + 34, static_cast<uint16_t>(static_cast<int16_t>(area.section.end.km)));
    StoreRaw(record + 36, area.section.end.m);
}

VControlArea ReadControlArea(const unsigned char* record)
{
    VControlArea area;
    area.first = LoadI32(record + 0);
    area.second = LoadRaw<double>(record + 4);
    area.third = LoadI32(record + 12);
    area.fourth = LoadRaw<double>(record + 16);
    area.fifth = LoadI32(record + 24);
    // Read back through int16_t so the sign returns: a kilometre of −1 stored as 0xFFFF reads as
    // −1.
    area.section.start.km = static_cast<int16_t>(LoadU16(record + 28));
    area.section.start.m = LoadRaw<float>(record + 30);
    area.section.end.km = static_cast<int16_t>(LoadU16(record + 34));
    area.section.end.m = LoadRaw<float>(record + 36);
    return area;
}

bool VControlAreaList::Load(VBaseDataFile& file, int32_t blockType, uint64_t pointCount)
{
    if (loaded_)
        return true;
    // Earlier contents are reset before reading. On a read failure the partly filled list is
    // emptied, and loaded_ is set only after success, so a later Load reads again.
    Reset();
    const auto read = [&](const unsigned char* p) { items_.push_back(ReadControlArea(p)); };
    if (!ReadRecordBlock(file, blockType, kRecordSize, read, status_)) {
        items_.clear();
        return false;
    }
    kadrCount_ = pointCount;
    loaded_ = true;
    return true;
}

bool VControlAreaList::Save(VBaseDataFile& file, int32_t blockType)
{
    if (!loaded_) {
        status_ = VDataStatusText::NotLoaded;
        return false;
    }
    // A kilometre cut to 16 bits would come back as another kilometre.
    for (const VControlArea& area : items_) {
        if (!FitsRecord(area.section.start.km) || !FitsRecord(area.section.end.km)) {
            status_ = kKmOutOfRange;
            return false;
        }
    }
    const auto store = [&](uint64_t i, unsigned char* p) { StoreControlArea(items_[i], p); };
    return WriteRecordBlock(file, blockType, VDataElementType::Untyped, items_.size(), kRecordSize, 1, store, status_);
}
