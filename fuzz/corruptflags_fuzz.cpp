// The corrupt-flag blocks (13, 216, 158, 217) of a data file on any blocks
// (header values and payloads from the input, see blockinput.h): Load never
// throws and holds no more frames than the blocks' bytes; flags loaded with
// frames save into a new file and load there alike in the frames both
// loads hold, with none beyond the first load's frames.
#include <algorithm>
#include <cstdint>
#include <string>

#include "baselib/encoding.h"
#include "blockinput.h"
#include "calclib/oversteps/corruptflags.h"
#include "fuzz_support.h"
#include "vztlib/datafile.h"
#include "vztlib/parameters.h"

using fuzz_support::Require;

namespace corruptflags_fuzz {

void RequireSameFlags(const VCorruptFlags& a, const VCorruptFlags& b, int code)
{
    const auto va = a.GetFlags(code);
    const auto vb = b.GetFlags(code);
    const uint64_t common = std::min(va->GetCount(), vb->GetCount());
    for (uint64_t i = 0; i < common; ++i)
        Require(va->Get(i) == vb->Get(i), "a saved flag loads alike");
    for (uint64_t i = common; i < vb->GetCount(); ++i)
        Require(!vb->Get(i), "no flag beyond the frames loaded");
}

}  // namespace corruptflags_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace corruptflags_fuzz;
    block_input::UseMemoryScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corruptflags_fuzz;
    const auto chunks = block_input::Parse(data, size, 4);
    VBaseDataFile file;
    file.Open(Utf8ToWString(fuzz_support::ScratchPath("flags.vzt")), VBaseDataFile::Create);
    const int types[] = {VCorruptFlags::MainBlockType, VCorruptFlags::ExtBlockType,
                         VCorruptFlags::ManualMainBlockType, VCorruptFlags::ManualExtBlockType};
    if (!block_input::WriteChunks(file, chunks, types, VDataElementType::ULong))
        return 0;
    VCorruptFlags flags;
    bool loaded = false;
    try {
        loaded = flags.Load(file);
    } catch (...) {
        fuzz_support::Fail("Load threw");
    }
    if (!loaded) {
        Require(!flags.GetStatus().empty() && flags.GetFrameCount() == 0, "a failed load says why, holds nothing");
        return 0;
    }
    Require(flags.GetFrameCount() <= size / 2, "frames within the bytes");

    VBaseDataFile out;
    out.Open(Utf8ToWString(fuzz_support::ScratchPath("flags-copy.vzt")), VBaseDataFile::Create);
    Require(flags.Save(out), "loaded flags save");
    // No frame, no flag to carry: the copy need not load.
    if (flags.GetFrameCount() == 0)
        return 0;
    VCorruptFlags back;
    Require(back.Load(out), "saved flags load");
    for (const VCorruptBit& b : GetMainCorruptBits())
        RequireSameFlags(flags, back, b.code);
    for (const VCorruptBit& b : GetExtCorruptBits())
        RequireSameFlags(flags, back, b.code);
    return 0;
}
