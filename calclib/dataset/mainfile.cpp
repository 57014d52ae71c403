/*
 * Limits the block file to one block of each type and decides whether an open file is a ride file.
 * CheckFileType reads the description area through ReadDescription, then passes IsRideFileType the
 * presence of blocks 11 and 10. AppendBlock passes the current block count as the index to
 * InsertBlock, which checks the new header's type before handing the block to the base file.
 * ReadDescription and WriteDescription copy the description bytes out of and into the mapped area,
 * and fail when no area is returned.
 */
#include "calclib/dataset/mainfile.h"

#include <cstring>

#include "baselib/log.h"

namespace {

constexpr int kAbsCoordBlockType = 11;
constexpr int kAprinfoBlockType = 10;

// The type code is copied with memcpy from its offset in the raw header, so the header needs no
// uint32_t alignment.
uint32_t BlockType(const void* header)
{
    uint32_t type = 0;
    std::memcpy(&type, static_cast<const unsigned char*>(header) + block_header::TypeCode, 4);
    return type;
}

}  // namespace

bool IsRideFileType(const VDataSetDescription& description, bool hasCoordinates, bool hasAprinfo)
{
    if (!hasCoordinates)
        return false;
    // A code counts as set when its numeric form is nonzero or its text is present.
    const bool way = description.GetU32(VDescriptionField::WayNumericCode) != 0 ||
                     description.HasText(VDescriptionField::WayCode);
    const bool station = description.GetU32(VDescriptionField::StationNumericCode) != 0 ||
                         description.HasText(VDescriptionField::StationCode);
    // Cases: way and station both set gives false; way only depends on the a-priori block; station
    // only gives true; neither set gives false.
    if (way && station)
        return false;
    if (way)
        return hasAprinfo;
    return station;
}

bool VMainFile::CheckFileType()
{
    VDataSetDescription description;
    if (!ReadDescription(description))
        return false;
    return IsRideFileType(description, HasBlockOfType(kAbsCoordBlockType), HasBlockOfType(kAprinfoBlockType));
}

void VMainFile::AppendBlock(const void* header, const void* payload)
{
    InsertBlock(header, payload, GetBlockCount());
}

void VMainFile::InsertBlock(const void* header, const void* payload, uint64_t index)
{
    // A null header skips the duplicate check and goes straight to the base insert.
    if (header) {
        const uint32_t type = BlockType(header);
        // A FindBlock result at or past GetBlockCount means no block of this type exists, so only
        // a found block stops the insert.
        if (FindBlock(static_cast<int>(type), 0) < GetBlockCount()) {
            VLog::Instance().Write(VLogRecord(L"Блок типа " + std::to_wstring(type) + L" уже есть в файле " +
                                                  GetFileName() + L": второй не добавлен",
                                              VLOG_WARN));
            return;
        }
    }
    VBaseDataFile::InsertBlock(header, payload, index);
}

bool VMainFile::ReadDescription(VDataSetDescription& description) const
{
    const unsigned char* area = GetDescription();
    if (!area)
        return false;
    description.SetBytes(area);
    return true;
}

bool VMainFile::WriteDescription(const VDataSetDescription& description)
{
    unsigned char* area = GetWritableDescription();
    if (!area)
        return false;
    // Exactly kDescriptionSize bytes are copied from the description's buffer over the mapped
    // area.
    std::memcpy(area, description.GetBytes().data(), kDescriptionSize);
    return true;
}
