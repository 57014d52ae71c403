#pragma once

// Helpers of the data-file tests: raw file and block bytes built by hand, so
// that the container can be tested apart from the block writer and damaged
// files can be made byte by byte.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/testing/filesizelimit.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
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

// The bytes of version `version` of a block: a function of the two numbers,
// so that a checker can make them again from a log line.
inline std::string Content(uint32_t type, uint32_t version, uint32_t size, bool compressible)
{
    std::mt19937 rng(type * 1000003u + version);
    std::string s(size, '\0');
    for (size_t i = 0; i < size; i += 4) {
        uint32_t w = rng();
        if (compressible)
            w &= 0x03030303u;
        std::memcpy(s.data() + i, &w, std::min<size_t>(4, size - i));
    }
    return s;
}

inline bool WriteBlock(VBaseDataFile& f, uint32_t type, const std::string& bytes, bool compressed)
{
    VDataBlock b;
    if (!b.Allocate(static_cast<int>(type), VDataElementType::Untyped, bytes.size(), 0, 0, 0, false, compressed))
        return false;
    // Fixed times, so that files written apart can be compared byte for byte.
    b.SetCreated(VTime::Zero());
    b.SetChanged(VTime::Zero());
    uint64_t pos = 0;
    return b.Write(bytes.data(), bytes.size(), pos) && WriteDataBlock(b, f);
}

// The plain layout of a closed file: the header, then blocks one right
// behind the other up to the end of the file, each with its mark and a
// payload that matches its checksum, none marked deleted, none carrying a
// replacement offset, at most one per type. The file header's zero fields
// are zero again.
inline void ExpectPlainLayout(const std::string& bytes)
{
    ASSERT_GE(bytes.size(), kDataFileHeaderSize);
    EXPECT_EQ(bytes.substr(0, 68), FileHeader().substr(0, 68));
    std::set<uint32_t> types;
    uint64_t pos = kDataFileHeaderSize;
    while (pos < bytes.size()) {
        ASSERT_LE(pos + kBlockHeaderSize, bytes.size()) << pos;
        const std::string h = bytes.substr(pos, kBlockHeaderSize);
        ASSERT_EQ(h.substr(120), std::string("DATABLK\0", 8)) << pos;
        ASSERT_EQ(GetU32(h, 0), 128u) << pos;
        const uint32_t type = GetU32(h, 8);
        EXPECT_NE(type, kDeletedBlockType) << pos;
        EXPECT_EQ(h.substr(110, 10), std::string(10, '\0')) << pos;
        EXPECT_TRUE(types.insert(type).second) << "type " << type << " twice";
        const uint32_t stored = GetU32(h, 4);
        ASSERT_LE(pos + kBlockHeaderSize + stored, bytes.size()) << pos;
        EXPECT_TRUE(StoredPayloadMatchesChecksum(reinterpret_cast<const unsigned char*>(bytes.data() + pos),
                                                 reinterpret_cast<const unsigned char*>(bytes.data() + pos + kBlockHeaderSize)))
            << "block of type " << type << " at " << pos << ": checksum";
        pos += kBlockHeaderSize + stored;
    }
    EXPECT_EQ(pos, bytes.size());
}

using testing_support::FileSizeLimit;

}  // namespace blockfile_support
