/*
 * Reads and writes one data block made of fixed-size records, handing each record to a caller's
 * callback. The reader loads the block of the type and checks its record size and that the counted
 * records fill the payload exactly. Only then does it walk the records, and it releases the block
 * on both paths. The writer deletes the blocks of the type for an empty list. Otherwise it
 * allocates a block, zeroes it, lets store fill each record in turn and writes it. Both set the
 * status on every return.
 */
#include "calclib/dataset/recordblock.h"

#include <cstring>
#include <exception>

#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

bool ReadRecordBlock(VBaseDataFile& file, int32_t blockType, uint64_t recordSize,
                     const std::function<void(const unsigned char*)>& read, std::wstring& status)
{
    VDataBlock block;
    if (!block.Load(file, blockType, false)) {
        status = block.GetStatus();
        return false;
    }
    const uint64_t count = block.GetRecordCount();
    // The division test runs first so that count * recordSize is only computed when it cannot
    // overflow. With a payload of 80 and records of 8, a count of 10 passes, while a count of 11
    // fails on 11 > 10 before the product is reached.
    if (block.GetRecordSize() != recordSize || count > block.GetSize() / recordSize ||
        count * recordSize != block.GetSize()) {
        // The loaded block is released on the rejecting path too, not only after a successful
        // read.
        block.ReleaseFileBlock(file, blockType);
        status = VDataStatusText::BadVersionOrRecordSize;
        return false;
    }
    const unsigned char* p = block.GetPayload();
    for (uint64_t i = 0; i < count; ++i, p += recordSize)
        read(p);
    block.ReleaseFileBlock(file, blockType);
    status = VDataStatusText::Ok;
    return true;
}

bool WriteRecordBlock(VBaseDataFile& file, int32_t blockType, int32_t elementType, uint64_t count,
                      uint64_t recordSize, int32_t tag,
                      const std::function<void(uint64_t, unsigned char*)>& store, std::wstring& status)
{
    // No block is written for zero records. DeleteBlocksOfType may throw, and that is reported
    // like any failed write.
    if (count == 0) {
        try {
            file.DeleteBlocksOfType(blockType);
        } catch (const std::exception&) {
            status = VDataStatusText::CannotWriteBlock;
            return false;
        }
        status = VDataStatusText::Ok;
        return true;
    }
    VDataBlock block;
    if (!block.Allocate(blockType, elementType, count * recordSize, count, recordSize, tag, false, false)) {
        status = block.GetStatus();
        return false;
    }
    unsigned char* p = block.GetWritablePayload();
    // Zeroing first means any byte that store leaves alone is written as 0.
    std::memset(p, 0, static_cast<size_t>(count * recordSize));
    for (uint64_t i = 0; i < count; ++i, p += recordSize)
        store(i, p);
    // A failed write reports CannotWriteBlock, not the block's own status text.
    if (!WriteDataBlock(block, file)) {
        status = VDataStatusText::CannotWriteBlock;
        return false;
    }
    status = VDataStatusText::Ok;
    return true;
}
