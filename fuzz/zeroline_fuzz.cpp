// The zero-line block reader on any header and payload: it must refuse what
// its records do not fill, never read past the payload, and give back exactly
// the records it accepted.
//
// Input: record count (8 bytes), record size (8 bytes), tag (4 bytes), then
// the payload.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calclib/geometry/zeroline.h"
#include "vztlib/datablock.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (size < 21)
        return 0;
    uint64_t count = 0;
    uint64_t recordSize = 0;
    int32_t tag = 0;
    std::memcpy(&count, data, 8);
    std::memcpy(&recordSize, data + 8, 8);
    std::memcpy(&tag, data + 16, 4);
    const uint8_t* payload = data + 20;
    const size_t payloadSize = size - 20;

    VDataBlock block;
    if (!block.Allocate(224, 10, payloadSize, count, recordSize, tag, false, false))
        return 0;
    uint64_t position = 0;
    block.Write(payload, payloadSize, position);

    int32_t kind = 0;
    VPointList points;
    if (!VZeroLine::ReadBlock(block, kind, points))
        return 0;
    if (kind != tag || recordSize != 16 || points.size() != count || count * 16 > payloadSize)
        std::abort();
    for (size_t i = 0; i < points.size(); ++i) {
        if (std::memcmp(&points[i].x, payload + 16 * i, 8) != 0 || std::memcmp(&points[i].y, payload + 16 * i + 8, 8) != 0)
            std::abort();
    }
    return 0;
}
