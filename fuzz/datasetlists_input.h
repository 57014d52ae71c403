// The one-block input of the side-track, control-area and straight-mark
// targets (the profile marks' below): i32 element type, u32 record count, u32 record size, then the
// payload; the block is written into a scratch data file of the process,
// in place of the one before.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/encoding.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/parameters.h"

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

// Writes the input as the block of the type, its first field the element
// type (or, versioned, the header's tag); false for an input too short or
// without payload (nothing to read).
inline bool WriteBlockInput(const uint8_t* data, size_t size, int32_t type, bool versioned)
{
    if (size <= kHead)
        return false;
    int32_t first = 0;
    uint32_t count = 0, recordSize = 0;
    std::memcpy(&first, data, 4);
    std::memcpy(&count, data + 4, 4);
    std::memcpy(&recordSize, data + 8, 4);
    const int32_t element = versioned ? VDataElementType::Untyped : first;
    const int32_t tag = versioned ? first : 1;
    VDataBlock block;
    if (!block.Allocate(type, element, size - kHead, count, recordSize, tag, false, false))
        return false;
    std::memcpy(block.GetWritablePayload(), data + kHead, size - kHead);
    return WriteDataBlock(block, File());
}

inline bool WriteInput(const uint8_t* data, size_t size, int32_t type)
{
    return WriteBlockInput(data, size, type, false);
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

// The input of the targets whose blocks carry a record version in the
// header's tag (the profile marks): i32 version, u32 record count, u32
// record size, then the payload; the element type is 10.
inline bool WriteVersionedInput(const uint8_t* data, size_t size, int32_t type)
{
    return WriteBlockInput(data, size, type, true);
}

inline std::string EncodeVersioned(const VDataBlock& block)
{
    std::string out = Encode(block);
    const int32_t version = block.GetTag();
    std::memcpy(out.data(), &version, 4);
    return out;
}

// The ride the list targets read against: 2 km every 0.25 m over km 101
// and 102.
constexpr uint64_t kRidePoints = 8001;
inline const VAbsCoordData& RideCoordinates()
{
    static const VAbsCoordData abs = [] {
        VAbsCoordData a;
        a.Create(kRidePoints, 0, 0.0);
        for (uint64_t i = 0; i < kRidePoints; ++i)
            a.GetItem(i) = 0.25 * static_cast<double>(i);
        return a;
    }();
    return abs;
}
inline const VAprinfo& RideWay()
{
    static const VAprinfo way = [] {
        VAprinfo w = testing_support::MakeWay(101, 2);
        w.isLoaded = true;
        return w;
    }();
    return way;
}

}  // namespace datasetlists_input
