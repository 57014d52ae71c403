/*
 * Reads and writes the profile-mark block of a ride. Load accepts old 16-byte records, placed by
 * railway coordinate through the a-priori data, or version-2 64-byte records that name a point
 * index. Save writes each mark as a version-2 record through WriteRecordBlock, with a callback
 * that fills one record by index. The helpers move floats and doubles bytewise with memcpy, and
 * NarrowToFloat turns heights past the float range into a signed infinity.
 */
#include "calclib/dataset/profilemarks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/recordblock.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/parameters.h"

using namespace vzt_bytes;

namespace {

float LoadF32(const unsigned char* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// A height beyond the range of a float is stored as an infinity of its sign.
float NarrowToFloat(double v)
{
    if (v > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

double LoadF64(const unsigned char* p)
{
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

}  // namespace

bool VProfileMarkList::Load(const VDataBlock& block, const VAbsCoordData& abs, const VAprinfo& aprinfo)
{
    Reset();
    const int32_t version = block.GetTag();
    const uint64_t recordSize = block.GetRecordSize();
    const uint64_t count = block.GetRecordCount();
    const uint64_t size = block.GetSize();
    const unsigned char* p = block.GetPayload();
    // The tag and the record size must match together; any other pair reads nothing, and the list
    // ends empty, loaded and Ok.
    const bool old = (version == 0 || version == 1) && recordSize == kOldRecordSize;
    const bool current = version == kVersion && recordSize == kRecordSize;
    if (p != nullptr && (old || current)) {
        // The records the payload holds whole, however many the header counts.
        const uint64_t records = std::min(count, size / recordSize);
        const uint64_t points = abs.GetCount();
        for (uint64_t i = 0; i < records; ++i, p += recordSize) {
            VProfileMark mark;
            if (old) {
                const VWayCoord wc(LoadI32(p), LoadF32(p + 4));
                mark.coord = aprinfo.GetAbsCoord(wc, false);
                // An old mark is put on the point nearest to the a-priori coordinate of its
                // kilometre and metre.
                mark.index = abs.FindIndex(mark.coord, true);
                mark.height = LoadF64(p + 8);
                // An old mark with no point is dropped silently, where a version-2 record like it
                // stops the reading.
                if (mark.index >= points)
                    continue;  // no point to put it on
            } else {
                mark.index = LoadU32(p);
                const int32_t kind = LoadI32(p + 4);
                // A mark beyond the ride has no coordinate to take.
                if ((kind != kOrdinary && kind != kVerticalCurve) || mark.index >= points) {
                    // The marks read so far stay in items_, while loaded_ remains unset.
                    status_ = VDataStatusText::BadRecord;
                    return false;
                }
                mark.coord = abs.GetItem(mark.index);
                mark.height = LoadF32(p + 8);
                mark.verticalCurve = kind == kVerticalCurve;
            }
            items_.push_back(mark);
        }
        // A short payload keeps every whole record read but reports the block as bad.
        if (records != count) {
            status_ = VDataStatusText::BadBlock;
            return false;
        }
    }
    // The point count of the ride is recorded even when no record was read.
    kadrCount_ = abs.GetCount();
    loaded_ = true;
    status_ = VDataStatusText::Ok;
    return true;
}

bool VProfileMarkList::Save(VBaseDataFile& file, int32_t blockType, const VAbsCoordData& abs)
{
    if (!abs.IsLoaded())
        return false;
    const auto store = [&](uint64_t i, unsigned char* p) {
        const VProfileMark& mark = items_[i];
        StoreU32(p, static_cast<uint32_t>(mark.index));
        StoreI32(p + 4, mark.verticalCurve ? kVerticalCurve : kOrdinary);
        // Heights past the float range are stored as a signed infinity; e.g. 1e40 becomes +inf.
        const float height = NarrowToFloat(mark.height);
        std::memcpy(p + 8, &height, 4);
    };
    // items_.size() records of kRecordSize bytes are written under tag kVersion; store fills each
    // record from the mark at its index.
    return WriteRecordBlock(file, blockType, VDataElementType::Untyped, items_.size(), kRecordSize, kVersion, store,
                            status_);
}
