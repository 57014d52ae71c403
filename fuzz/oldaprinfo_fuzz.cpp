// The readers of the older binary a-priori form on any payload: "APRINFO "
// and a u32 version, version 1 read by the version-1 reader, any other by
// the version-2 reader, from position 12. No read passes the payload, the
// lists hold no more memory than a small multiple of the payload, and the
// version-1 status agrees with its result.
#include <cstdint>
#include <cstring>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/heldbytes.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (size < 12)
        return 0;
    uint32_t version = 0;
    std::memcpy(&version, data + 8, 4);
    VDataBlock block;
    if (!block.Allocate(10, VDataElementType::Untyped, size, 0, 0, 0, false, false))
        return 0;
    uint64_t position = 0;
    block.Write(data, size, position);

    VAprinfo aprinfo(1);
    position = 12;
    if (version == 1) {
        const bool read = aprinfo.LoadOldFormatV1(block, position);
        Require(read == aprinfo.isLoaded, "the loaded flag follows the result");
        Require(read == aprinfo.message.empty(), "a failure leaves its message");
    } else {
        aprinfo.LoadOldFormatV2(block, position, false);
        Require(!aprinfo.isLoaded, "version 2 leaves the loaded flag to its caller");
    }
    Require(position <= size, "no read past the payload");
    Require(testing_support::GetHeldListBytes(aprinfo) < 64 * uint64_t(size) + (1u << 20),
            "memory bounded by the payload");
    return 0;
}
