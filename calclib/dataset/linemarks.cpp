/*
 * Loads, saves and queries the straight marks. Load checks its inputs and reads the block, then
 * picks a reader by the block's element type and record size. In the grouped form, ReadGroups
 * turns each railway coordinate into a point through the a-priori data and the coordinates. In the
 * record form, each record's kind and point are checked. Save writes only the record form.
 */
#include "calclib/dataset/linemarks.h"

#include <cstring>

#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/recordblock.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/parameters.h"

using namespace vzt_bytes;

bool VLineMarkList::Load(VBaseDataFile& file, int32_t blockType, const VAbsCoordData& abs, const VAprinfo& aprinfo)
{
    if (loaded_)
        return true;
    if (!abs.IsLoaded() || !aprinfo.isLoaded) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    if (!file.IsOpen()) {
        status_ = VDataStatusText::FileNotLoaded;
        return false;
    }
    VDataBlock block;
    if (!block.Load(file, blockType, false)) {
        status_ = block.GetStatus();
        return false;
    }
    Reset();
    const unsigned char* p = block.GetPayload();
    const uint64_t size = block.GetSize();
    const uint64_t count = block.GetRecordCount();
    const int32_t element = block.GetElementType();
    bool ok = true;
    // A block without a payload, or one matching neither form, gives an empty list that still
    // counts as loaded.
    if (p) {
        if ((element == VDataElementType::Float || element == VDataElementType::Double) &&
            block.GetRecordSize() <= kGroupEntrySize) {
            ok = ReadGroups(p, size, count, abs, aprinfo);
        } else if (element == VDataElementType::Int && block.GetRecordSize() == kRecordSize) {
            const uint64_t points = abs.GetCount();
            // The records the payload holds whole, however many the header counts.
            const uint64_t records = std::min(count, size / kRecordSize);
            for (uint64_t i = 0; i < records && ok; ++i, p += kRecordSize) {
                const uint64_t index = LoadU32(p);
                // A mark beyond the ride would index its coordinates out of range.
                if (LoadU32(p + 4) != kRecordKind || index >= points) {
                    status_ = VDataStatusText::BadRecord;
                    ok = false;
                } else {
                    items_.push_back(VLineMark{index});
                }
            }
            if (ok && records != count) {
                status_ = VDataStatusText::BadBlock;
                ok = false;
            }
        }
    }
    // The block is released whether reading succeeded or not.
    block.ReleaseFileBlock(file, blockType);
    if (!ok)
        return false;
    // Keeps the ride's point count at the time of loading.
    kadrCount_ = abs.GetCount();
    status_ = VDataStatusText::Ok;
    loaded_ = true;
    return true;
}

bool VLineMarkList::ReadGroups(const unsigned char* payload, uint64_t size, uint64_t groups, const VAbsCoordData& abs,
                               const VAprinfo& aprinfo)
{
    uint64_t at = 0;
    for (uint64_t g = 0; g < groups; ++g) {
        // at never passes size, because both steps are checked before they are taken, so this
        // subtraction cannot wrap.
        if (size - at < kGroupHeaderSize) {
            status_ = VDataStatusText::BadBlock;
            return false;
        }
        // The group's entry count is the u32 at byte 32 of its header.
        const uint64_t entries = LoadU32(payload + at + 32);
        at += kGroupHeaderSize;
        // Dividing rather than multiplying keeps a huge count from overflowing the comparison.
        if (entries > (size - at) / kGroupEntrySize) {
            status_ = VDataStatusText::BadBlock;
            return false;
        }
        for (uint64_t e = 0; e < entries; ++e, at += kGroupEntrySize) {
            float metre;
            // memcpy reads the float metre at byte 8 without depending on the alignment of the
            // payload.
            std::memcpy(&metre, payload + at + 8, 4);
            const VWayCoord wc(LoadI32(payload + at + 4), metre);
            const uint64_t index = abs.FindIndex(aprinfo.GetAbsCoord(wc, false), true);
            // An entry that finds no point is skipped rather than failing the load.
            if (index != VAbsCoordData::npos)
                items_.push_back(VLineMark{index});
        }
    }
    return true;
}

bool VLineMarkList::Save(VBaseDataFile& file, int32_t blockType)
{
    if (!loaded_) {
        status_ = VDataStatusText::NotLoaded;
        return false;
    }
    const auto store = [&](uint64_t i, unsigned char* p) {
        StoreU32(p, static_cast<uint32_t>(items_[i].index));
        StoreU32(p + 4, kRecordKind);
    };
    return WriteRecordBlock(file, blockType, VDataElementType::Int, items_.size(), kRecordSize, 10, store, status_);
}

std::vector<VLineMark> VLineMarkList::GetMarksBetween(uint64_t from, uint64_t to) const
{
    std::vector<VLineMark> marks;
    // Both bounds are exclusive. For example, from 10 to 20 over marks 10, 15 and 20 gives only
    // 15.
    for (const VLineMark& mark : items_)
        if (from < mark.index && mark.index < to)
            marks.push_back(mark);
    return marks;
}
