#pragma once

// Helpers of the data-file tests: raw file and block bytes built by hand, so
// that the container can be tested apart from the block writer and damaged
// files can be made byte by byte.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include <vector>

#include "baselib/testing/filesizelimit.h"
#include "vztlib/bytes.h"
#include "vztlib/datafile.h"

namespace blockfile_support {

inline void PutU32(std::string& s, size_t at, uint32_t v)
{
    vzt_bytes::StoreU32(s.data() + at, v);
}

inline uint32_t GetU32(const std::string& s, size_t at)
{
    return vzt_bytes::LoadU32(s.data() + at);
}

// The 1088 bytes of a new file.
inline std::string FileHeader()
{
    std::string h(kDataFileHeaderSize, '\0');
    std::memcpy(h.data(), "VZT", 4);
    PutU32(h, 4, 3);
    PutU32(h, 8, 64);
    PutU32(h, 12, 1);
    PutU32(h, 16, 1);
    PutU32(h, 28, 1020);
    return h;
}

// A 128-byte header with the mark, header size, stored size and type.
inline std::string RawHeader(uint32_t type, uint32_t storedSize)
{
    std::string h(kBlockHeaderSize, '\0');
    PutU32(h, block_header::HeaderSize, kBlockHeaderSize);
    PutU32(h, block_header::StoredSize, storedSize);
    PutU32(h, block_header::TypeCode, type);
    std::memcpy(h.data() + block_header::Mark, kBlockMark.data(), kBlockMark.size());
    return h;
}

inline std::string RawBlock(uint32_t type, const std::string& payload)
{
    return RawHeader(type, static_cast<uint32_t>(payload.size())) + payload;
}

inline std::string RandomBytes(std::mt19937& rng, size_t n)
{
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// A payload that holds a whole block header with its mark inside it.
inline std::string PayloadWithMark(uint32_t fakeType, size_t before)
{
    return std::string(before, 'x') + RawHeader(fakeType, 4) + "tail";
}

// The payload of the block at the index, read through LoadBlock.
inline std::string LoadPayload(VBaseDataFile& f, uint64_t index)
{
    const VDataFileBlockEntry* e = f.LoadBlock(index);
    if (!e || !e->data)
        return "<not loaded>";
    std::string s(reinterpret_cast<const char*>(e->data), vzt_bytes::LoadU32(e->header + block_header::StoredSize));
    f.UnloadBlock(index);
    return s;
}

using testing_support::FileSizeLimit;

}  // namespace blockfile_support
