// The deviation list of a data file (block 210, keyed or record form) on
// any block (header values and payload from the input, see blockinput.h):
// Load never throws; a failed load leaves an empty, unloaded list with a
// status; what loads writes the same keys again after a pass through its
// keyed form, saves into a new file and reloads there, no longer than it
// was (an empty list saves as no block).
#include <bit>
#include <cstdint>
#include <string>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "blockinput.h"
#include "calclib/oversteps/oversteplist.h"
#include "fuzz_support.h"
#include "vztlib/datafile.h"

using fuzz_support::Require;

namespace oversteplist_fuzz {

constexpr int kBlock = 210;

bool SameValue(const VDataValue& a, const VDataValue& b)
{
    return a.type == b.type && std::bit_cast<uint64_t>(a.real) == std::bit_cast<uint64_t>(b.real) &&
           a.integer == b.integer && a.text == b.text && a.speeds == b.speeds;
}

bool SameTree(const VDataTree& a, const VDataTree& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (const auto& [name, value] : a)
        if (!b.HasChild(name) || !SameValue(value, b.GetChild(name)))
            return false;
    return true;
}

}  // namespace oversteplist_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace oversteplist_fuzz;
    block_input::UseMemoryScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace oversteplist_fuzz;
    fuzz_support::KeepLogSmall();
    const auto chunks = block_input::Parse(data, size, 1);
    VBaseDataFile file;
    file.Open(Utf8ToWString(fuzz_support::ScratchPath("list.vzt")), VBaseDataFile::Create);
    const int types[] = {kBlock};
    if (!block_input::WriteChunks(file, chunks, types, VDataElementType::Untyped))
        return 0;
    VOverstepList list;
    bool loaded = false;
    try {
        loaded = list.Load(file, kBlock, 0);
    } catch (...) {
        fuzz_support::Fail("Load threw");
    }
    if (!loaded) {
        Require(!list.IsLoaded() && list.GetOversteps().empty(), "a failed load leaves nothing");
        Require(!list.GetStatus().empty(), "a failed load says why");
        return 0;
    }
    Require(list.GetOversteps().size() <= size, "no more deviations than the bytes allow");
    Require(list.GetFirstInRow().size() <= list.GetOversteps().size(), "first in row is a part of the list");

    // Each check writes the whole list twice: a fuzzing run makes one of
    // them, picked by the length (which the fuzzer changes often), a replay
    // both.
#ifdef MV_FUZZING
    const bool keyed = size % 2 == 0;
    const bool saved = !keyed;
#else
    const bool keyed = true;
    const bool saved = true;
#endif
    if (keyed) {
        VDataTree written;
        list.WriteTree(written);
        VOverstepList again;
        again.ReadTree(written);
        VDataTree rewritten;
        again.WriteTree(rewritten);
        Require(SameTree(written, rewritten), "the keyed form reads back alike");
    }
    if (!saved)
        return 0;

    VBaseDataFile out;
    out.Open(Utf8ToWString(fuzz_support::ScratchPath("list-copy.vzt")), VBaseDataFile::Create);
    Require(list.Save(out, kBlock), "a loaded list saves");
    if (list.GetOversteps().empty()) {
        Require(out.FindBlock(kBlock, 0) == VBaseDataFile::npos, "an empty list leaves no block");
        return 0;
    }
    VOverstepList back;
    Require(back.Load(out, kBlock, 0), "a saved list loads");
    Require(back.GetOversteps().size() <= list.GetOversteps().size(), "a reload adds no deviations");
    return 0;
}
