// The readers of the stored joint assessment and joint defects on any header
// and payload: they must refuse a block whose records the payload does not
// hold, never read past it, and give back exactly the records they accepted.
//
// Input: which block (1 byte: even the assessment, odd the defects), record
// count (8 bytes), record size (8 bytes), then the payload.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calclib/joints/jointstorage.h"
#include "vztlib/datablock.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (size < 18)
        return 0;
    const bool defects = data[0] & 1;
    uint64_t count = 0;
    uint64_t recordSize = 0;
    std::memcpy(&count, data + 1, 8);
    std::memcpy(&recordSize, data + 9, 8);
    const uint8_t* payload = data + 17;
    const size_t payloadSize = size - 17;

    VDataBlock block;
    if (!block.Allocate(defects ? JOINT_DEFECTS_BLOCK_TYPE : COMPLEX_JOINTS_BLOCK_TYPE, VDataElementType::Untyped,
                        payloadSize, count, recordSize, 0, false, false))
        return 0;
    uint64_t position = 0;
    block.Write(payload, payloadSize, position);

    if (defects) {
        std::vector<VJointDefects> records;
        const bool ok = ReadJointDefects(block, records);
        if (records.size() > count || records.size() * JOINT_DEFECT_RECORD_SIZE > payloadSize)
            std::abort();
        if (ok && records.size() != count)
            std::abort();
        for (size_t i = 0; i < records.size(); ++i)
            if (std::memcmp(records[i].values.data(), payload + i * JOINT_DEFECT_RECORD_SIZE + 12, 44) != 0)
                std::abort();
    } else {
        std::vector<VStoredJoint> records;
        std::wstring status;
        const bool ok = ReadStoredJoints(block, records, status);
        if (!ok && !records.empty())
            std::abort();
        if (ok && (records.size() != count || count * COMPLEX_JOINT_RECORD_SIZE > payloadSize))
            std::abort();
        for (size_t i = 0; i < records.size(); ++i)
            if (std::memcmp(records[i].bytes.data(), payload + i * COMPLEX_JOINT_RECORD_SIZE, 128) != 0)
                std::abort();
    }
    return 0;
}
