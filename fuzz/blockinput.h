// Inputs that stand for data-file blocks rather than whole files: the
// targets of readers of single blocks write them as blocks of a fresh,
// well-formed file, so that the fuzzer works on the block's own fields and
// bytes (the container's scan of damaged files has a target of its own).
//
// An input is a sequence of chunks, each
//   u8 type index, u8 flags (bit 0: the typed-data-tree mark), u32 record
//   count, u32 record size, i32 tag, u32 payload length, payload bytes
// (little-endian); a chunk cut short ends the sequence with what is there.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace block_input {

struct Chunk {
    uint8_t typeIndex = 0;
    bool treeMark = false;
    uint32_t recordCount = 0;
    uint32_t recordSize = 0;
    int32_t tag = 0;
    std::string payload;
};

constexpr size_t kChunkHead = 18;

inline uint32_t U32At(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline std::vector<Chunk> Parse(const uint8_t* data, size_t size, size_t maxChunks)
{
    std::vector<Chunk> chunks;
    size_t at = 0;
    while (chunks.size() < maxChunks && size - at >= kChunkHead) {
        Chunk c;
        const uint8_t* p = data + at;
        c.typeIndex = p[0];
        c.treeMark = (p[1] & 1) != 0;
        c.recordCount = U32At(p + 2);
        c.recordSize = U32At(p + 6);
        c.tag = static_cast<int32_t>(U32At(p + 10));
        const size_t length = std::min<size_t>(U32At(p + 14), size - at - kChunkHead);
        c.payload.assign(reinterpret_cast<const char*>(p + kChunkHead), length);
        at += kChunkHead + length;
        chunks.push_back(std::move(c));
    }
    return chunks;
}

inline void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string Encode(const std::vector<Chunk>& chunks)
{
    std::string out;
    for (const Chunk& c : chunks) {
        out.push_back(static_cast<char>(c.typeIndex));
        out.push_back(static_cast<char>(c.treeMark ? 1 : 0));
        PutU32(out, c.recordCount);
        PutU32(out, c.recordSize);
        PutU32(out, static_cast<uint32_t>(c.tag));
        PutU32(out, static_cast<uint32_t>(c.payload.size()));
        out += c.payload;
    }
    return out;
}

// Writes the chunks as blocks of a file open for writing, the type of each
// taken from `types` by its index; only the first chunk of a type is
// written, and none with an empty payload. False when nothing was written.
inline bool WriteChunks(VBaseDataFile& file, const std::vector<Chunk>& chunks, std::span<const int> types,
                        int elementType)
{
    std::vector<int> written;
    for (const Chunk& c : chunks) {
        const int type = types[c.typeIndex % types.size()];
        if (c.payload.empty() || std::find(written.begin(), written.end(), type) != written.end())
            continue;
        VDataBlock block;
        if (!block.Allocate(type, elementType, c.payload.size(), c.recordCount, c.recordSize, c.tag, c.treeMark,
                            false))
            continue;
        std::memcpy(block.GetWritablePayload(), c.payload.data(), c.payload.size());
        if (WriteDataBlock(block, file))
            written.push_back(type);
    }
    return !written.empty();
}

// Puts the scratch files of the target (fuzz_support::ScratchFolder) into
// memory where the system has a memory file system and TMPDIR is not set:
// the files are made anew for every input, and on a disk their allocation
// costs more than the readers' work. Call before the first scratch file.
inline void UseMemoryScratch()
{
    if (std::getenv("TMPDIR") == nullptr && access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
}

// A chunk holding a block's header values and payload.
inline Chunk FromBlock(const VDataBlock& block, uint8_t typeIndex)
{
    Chunk c;
    c.typeIndex = typeIndex;
    c.treeMark = block.HasValue();
    c.recordCount = static_cast<uint32_t>(block.GetRecordCount());
    c.recordSize = static_cast<uint32_t>(block.GetRecordSize());
    c.tag = block.GetTag();
    c.payload.assign(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
    return c;
}

}  // namespace block_input
