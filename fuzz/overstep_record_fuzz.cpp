// The 2048-byte deviation record on any bytes (cut or zero-padded to its
// size): reading never fails or reads outside the record; writing what was
// read gives a record whose unused bytes are zero and whose speeds read back
// as those read (an old speed too large for the packed form is left out), and
// from the second pass on reading and writing give the same bytes again.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "calclib/options/hashname.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace overstep_record_fuzz {

VOverstepRecord Pass(const VOverstepRecord& in)
{
    VOverstepAnalysis o;
    Require(o.FromRecord(in.bytes.data()), "a record always reads");
    Require(o.GetNumberInRow() == 0, "a record read has number in row 0");
    Require(o.GetHash() == HashName(o.GetDebugString()), "the hash is that of the one-line text");
    VOverstepRecord out;
    o.ToRecord(out);
    VOverstepAnalysis back;
    back.FromRecord(out.bytes.data());
    Require(back.GetPrkSpeeds() == o.GetPrkSpeeds() && back.GetRestrictedSpeeds() == o.GetRestrictedSpeeds() &&
                back.GetTempSpeeds() == o.GetTempSpeeds(),
            "a speed read is written and read back as itself");
    return out;
}

}  // namespace overstep_record_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace overstep_record_fuzz;
    // Exactly the record's bytes on the heap, so a read past them is seen.
    auto bytes = std::make_unique<VOverstepRecord>();
    if (size > 0)
        std::memcpy(bytes->bytes.data(), data, std::min(size, VOverstepRecord::Size));
    const VOverstepRecord first = Pass(*bytes);
    const std::pair<size_t, size_t> unused[] = {{1237, 1248}, {1890, 1896}, {1980, 2048}};
    for (const auto& [from, to] : unused)
        for (size_t i = from; i < to; ++i)
            Require(first.bytes[i] == 0, "unused bytes are zero");
    // Every text field ends in a zero unit.
    for (size_t end : {576u, 1088u, 1152u, 1760u, 1968u})
        Require(first.bytes[end - 1] == 0 && first.bytes[end - 2] == 0, "a text leaves its last unit zero");
    const VOverstepRecord second = Pass(first);
    const VOverstepRecord third = Pass(second);
    Require(second.bytes == third.bytes, "reading and writing settle after one pass");
    return 0;
}
