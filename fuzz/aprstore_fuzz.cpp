// The whole a-priori data set from any bytes, in its three stored forms. The
// first byte picks the form:
//   0  a data tree (u32 entry count, then the tree's block payload) read by
//      LoadFromTree;
//   1  an a-priori block (a flag byte, 1 for the data-tree mark, the u32
//      record count, then the payload) read by LoadFromBlock;
//   2  an a-priori file read by LoadFromFile.
// A read never passes its bytes, a load makes no more records than there are
// entries, and a loaded data set saved and loaded again saves the same keys
// as the first time.
#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"

using testing_support::CountRecords;
using fuzz_support::Require;

namespace aprstore_fuzz {

bool SameValue(const VDataValue& a, const VDataValue& b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case VDataValue::Double:
        return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case VDataValue::Int64:
        return a.integer == b.integer;
    case VDataValue::String:
        return a.text == b.text;
    case VDataValue::Speeds:
        return a.speeds == b.speeds;
    case VDataValue::Time:
        return a.time == b.time;
    case VDataValue::WayCoord:
        return a.coordinate.km == b.coordinate.km &&
               std::memcmp(&a.coordinate.m, &b.coordinate.m, sizeof a.coordinate.m) == 0;
    case VDataValue::Picture:
        return a.picture == b.picture;
    default:
        return true;
    }
}

// The same keys with the same values in the same order: what stores as the
// same block, without storing it.
bool SameTrees(const VDataTree& a, const VDataTree& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    auto j = b.begin();
    for (const auto& [name, value] : a) {
        const auto& [otherName, otherValue] = *j;
        if (name != otherName || !SameValue(value, otherValue))
            return false;
        ++j;
    }
    return true;
}

// A kilometre's pickets are derived from it; a damaged load may have had to
// cut them, and then a second load derives more.
bool PicketsWhole(const VAprinfo& a)
{
    for (const VAprinfoKmRecord& km : a.kmList.records) {
        VAprinfoKmRecord copy = km;
        copy.BuildPickets();
        if (copy.pk.size() != km.pk.size())
            return false;
    }
    return true;
}

// Whether this input's data set goes through the round trip. Two saves and
// a load of some two hundred keys are most of an input's time: a fuzzing
// run checks the inputs of even length (the fuzzer changes the length
// often), a replay checks every input.
bool RoundTripThisInput(size_t size)
{
#ifdef MV_FUZZING
    return size % 2 == 0;
#else
    (void)size;
    return true;
#endif
}

// Saved and loaded again, then saved once more: the same keys both times.
void CheckRoundTrip(const VAprinfo& a, size_t inputSize)
{
    if (!RoundTripThisInput(inputSize) || !PicketsWhole(a))
        return;
    VDataTree first;
    a.SaveToTree(first);
    VAprinfo again(1);
    again.Clear();
    Require(again.LoadFromTree(first), "saved keys load");
    Require(CountRecords(again) == CountRecords(a), "saved keys give back every record");
    VDataTree second;
    Require(again.SaveToTree(second), "a loaded data set is saved");
    Require(SameTrees(first, second), "saved keys load back to the same data set");
}

bool BlockOf(VDataBlock& block, const uint8_t* data, size_t size, uint32_t count, bool treeMark)
{
    uint64_t position = 0;
    return block.Allocate(10, VDataElementType::Untyped, size ? size : 1, count, 0, 0, treeMark, false) &&
           block.Write(data, size, position);
}

void TreeForm(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    uint32_t count = 0;
    std::memcpy(&count, data, 4);
    VDataBlock block;
    if (!BlockOf(block, data + 4, size - 4, count, true))
        return;
    VDataTree tree;
    ReadDataTreeFromBlock(tree, block);
    VAprinfo a(1);
    a.Clear();
    Require(a.LoadFromTree(tree), "a tree always loads");
    Require(a.isLoaded, "a tree loads as loaded");
    Require(CountRecords(a) <= tree.GetCount(), "no more records than the tree has entries");
    CheckRoundTrip(a, size);
}

void BlockForm(const uint8_t* data, size_t size)
{
    if (size < 5)
        return;
    const bool treeMark = data[0] & 1;
    uint32_t count = 0;
    std::memcpy(&count, data + 1, 4);
    VDataBlock block;
    if (!BlockOf(block, data + 5, size - 5, count, treeMark))
        return;
    VAprinfo a(1);
    a.Clear();
    const bool loaded = a.LoadFromBlock(block, VTime::Zero());
    Require(loaded == a.isLoaded, "the result says whether the data set is loaded");
    Require(CountRecords(a) <= size, "no more records than bytes");
    if (loaded)
        CheckRoundTrip(a, size);
}

void FileForm(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_support::ScratchPath("aprInfo.tmp");
    fuzz_support::WriteFile(path, data, size);
    VAprinfo a(1);
    a.Clear();
    a.LoadFromFile(VFileName(Utf8ToWString(path)));
    Require(CountRecords(a) <= size, "no more records than bytes");
    if (a.isLoaded)
        CheckRoundTrip(a, size);
}

}  // namespace aprstore_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace aprstore_fuzz;
    fuzz_support::KeepLogSmall();
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        TreeForm(data + 1, size - 1);
        break;
    case 1:
        BlockForm(data + 1, size - 1);
        break;
    default:
        FileForm(data + 1, size - 1);
        break;
    }
    return 0;
}
