// The stored forms of a zero line: a block of the data file and the plain
// point file of a ride's working line.

#include <cstring>
#include <exception>
#include <fstream>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/messages.h"
#include "calclib/geometry/zeroline.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/paramtypes.h"

namespace {

// Each point is one record of two 8-byte doubles, x then y, so a block of n points carries 16·n
// bytes; Save and ReadBlock must keep this same order.
constexpr uint64_t RECORD_SIZE = 16;

// Little-endian doubles, as the host has them.
static_assert(sizeof(double) == 8);

}  // namespace

// Writes all break points as one block of the parameter's type, tagged with kind_. Gives false
// when the block cannot be allocated, and otherwise the result of writing it to the file.
bool VZeroLine::Save(VBaseDataFile& file, int code) const
{
    const uint64_t n = breakPoints_.size();
    VDataBlock block;
    if (!block.Allocate(GetParameterBlockType(code), VDataElementType::Untyped, RECORD_SIZE * n, n, RECORD_SIZE,
                        kind_, false, false))
        return false;
    uint64_t position = 0;
    for (const point_t& p : breakPoints_) {
        block.Write(&p.x, sizeof(double), position);
        block.Write(&p.y, sizeof(double), position);
    }
    return WriteDataBlock(block, file);
}

// The records replace points only when every one of them reads; on any failure points is left as
// it was, but kind has already been set from the block's tag. Example: a block with record size 16
// and 48 bytes of payload holds at most 3 records, so a record count of 4 is refused.
bool VZeroLine::ReadBlock(const VDataBlock& block, int32_t& kind, VPointList& points)
{
    kind = block.GetTag();
    const uint64_t count = block.GetRecordCount();
    // A count the payload does not hold comes from a damaged block.
    if (count == 0 || block.GetRecordSize() != RECORD_SIZE || count > block.GetSize() / RECORD_SIZE)
        return false;
    VPointList read;
    uint64_t position = 0;
    for (uint64_t i = 0; i < count; ++i) {
        point_t p;
        if (!block.Read(p.x, position) || !block.Read(p.y, position))
            return false;
        read.push_back(p);
    }
    points = std::move(read);
    return true;
}

bool VZeroLine::Load(VBaseDataFile& file, int code)
{
    // A line that already holds more than 2 break points is kept and reported as loaded; only an
    // empty or two-point line is read from the file.
    if (breakPoints_.size() > 2)
        return true;
    if (!file.IsOpen())
        return false;
    VDataBlock block;
    // An exception thrown while loading the block is logged and turned into false, so Load itself
    // does not throw from here.
    try {
        if (!block.Load(file, GetParameterBlockType(code), true))
            return false;
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << e.what();
        return false;
    }
    int32_t kind = kind_;
    VPointList points;
    const bool read = ReadBlock(block, kind, points);
    kind_ = kind;  // taken from the block even when its records are refused
    if (!read)
        return false;
    breakPoints_ = std::move(points);
    // UpdateOrder is reached only after a successful read has replaced the break points.
    UpdateOrder();
    return true;
}

// Writes each point as a 16-byte record of its tag from GetTag, stored as a double, followed by
// its y; x is not written. The file is truncated first. Success is judged by the stream after
// close, so a failed open, write or close logs a message naming the path and gives false.
bool VZeroLine::SaveBinary(const std::filesystem::path& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        for (size_t i = 0; i < breakPoints_.size(); ++i) {
            const double tag = static_cast<double>(GetTag(i));
            const double y = breakPoints_[i].y;
            char record[16];
            std::memcpy(record, &tag, 8);
            std::memcpy(record + 8, &y, 8);
            out.write(record, sizeof record);
        }
        out.close();
    }
    if (out)
        return true;
    VLogStream(VLOG_ERROR) << MakeSaveFailedMessage(Utf8ToWString(path.string()));
    return false;
}
