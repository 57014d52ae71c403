// The one-block input of the side-track, control-area and straight-mark
// targets: i32 element type, u32 record count, u32 record size, then the
// payload; the block is written into a scratch data file of the process,
// in place of the one before.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/encoding.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace datasetlists_input {

constexpr size_t kHead = 12;

// The scratch file of the process, open for writing.
inline VBaseDataFile& File()
{
    static VBaseDataFile* const file = [] {
        auto* f = new VBaseDataFile();
        f->Open(Utf8ToWString(fuzz_support::ScratchPath("lists.vzt")), VBaseDataFile::Create);
        return f;
    }();
    return *file;
}

// Writes the input as the block of the type; false for an input too short
// or without payload (nothing to read).
inline bool WriteInput(const uint8_t* data, size_t size, int32_t type)
{
    if (size <= kHead)
        return false;
    int32_t element = 0;
    uint32_t count = 0, recordSize = 0;
    std::memcpy(&element, data, 4);
    std::memcpy(&count, data + 4, 4);
    std::memcpy(&recordSize, data + 8, 4);
    VDataBlock block;
    if (!block.Allocate(type, element, size - kHead, count, recordSize, 1, false, false))
        return false;
    std::memcpy(block.GetWritablePayload(), data + kHead, size - kHead);
    return WriteDataBlock(block, File());
}

// The input that stands for the block of the type in a file.
inline std::string Encode(const VDataBlock& block)
{
    std::string out(kHead, '\0');
    const int32_t element = block.GetElementType();
    const uint32_t count = static_cast<uint32_t>(block.GetRecordCount());
    const uint32_t recordSize = static_cast<uint32_t>(block.GetRecordSize());
    std::memcpy(out.data(), &element, 4);
    std::memcpy(out.data() + 4, &count, 4);
    std::memcpy(out.data() + 8, &recordSize, 4);
    out.append(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
    return out;
}

}  // namespace datasetlists_input
