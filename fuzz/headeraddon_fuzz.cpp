// The header add-on block reader on any block: it never reads past the
// payload nor allocates from the stored count, keeps at most one pair per
// record and per 16 bytes, and a map it read comes back equal through the
// project's own writer.
//
// Input: flags (1 byte: bit 0 set for the add-on's own block type 239, which
// mends old keys, else type 238), the record count (u32), then the payload.

#include <cstdint>
#include <cstring>

#include "calclib/dataset/headeraddon.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (size < 6)
        return 0;
    const int type = (data[0] & 1) ? kHeaderAddonBlockType : 238;
    uint32_t records = 0;
    std::memcpy(&records, data + 1, 4);
    VDataBlock block;
    if (!block.Allocate(type, VDataElementType::Untyped, size - 5, records, 0, 0, true, false))
        return 0;
    uint64_t position = 0;
    block.Write(data + 5, size - 5, position);

    VHeaderAddon addon;
    const bool whole = addon.ReadBlock(block);
    const size_t pairs = addon.GetValues().size();
    Require(pairs <= records && pairs <= (size - 5) / 16, "one pair per record and per 16 bytes at most");
    if (whole && pairs == 0)
        return 0;
    if (pairs == 0)
        return 0;
    VDataBlock again;
    Require(addon.StoreToBlock(again, type), "a map read is written");
    VHeaderAddon back;
    Require(back.ReadBlock(again), "a written block reads whole");
    Require(back.GetValues() == addon.GetValues(), "the map comes back equal");
    return 0;
}
