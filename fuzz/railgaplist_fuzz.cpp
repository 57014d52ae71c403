// The rail-gap list's block read on any block (the data tree's block form,
// then the list's items): nothing is read past the payload, no item is made
// from a count the tree cannot hold, and a list read comes back equal, in
// count and indices, through the project's own writer.
//
// Input: the block's record count (u32) and value (u32), then the payload.

#include <cstdint>
#include <cstring>

#include "baselib/datatree.h"
#include "calclib/dataset/railgaplist.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (size < 9)
        return 0;
    uint32_t records = 0, value = 0;
    std::memcpy(&records, data, 4);
    std::memcpy(&value, data + 4, 4);
    VDataBlock block;
    if (!block.Allocate(kRailgapBlockType, VDataElementType::Untyped, size - 8, records, 0, 0, true, false))
        return 0;
    uint64_t position = 0;
    block.Write(data + 8, size - 8, position);
    block.SetValue(value);

    VDataTree tree;
    ReadDataTreeFromBlock(tree, block);
    VRaRailgapList list;
    list.ReadTree(tree);
    Require(list.GetCount() <= tree.GetCount(), "no more gaps than the tree's values");
    Require(list.IsLoaded() == (list.GetCount() != 0), "loaded exactly with gaps");
    if (list.GetCount() == 0)
        return 0;
    VDataTree written;
    list.WriteTree(written);
    VDataBlock again;
    Require(StoreDataTreeToBlock(written, again, kRailgapBlockType), "a list read is stored");
    VDataTree reread;
    Require(ReadDataTreeFromBlock(reread, again), "a stored list reads whole");
    VRaRailgapList back;
    Require(back.ReadTree(reread), "a stored list reads as a whole list");
    Require(back.GetCount() == list.GetCount(), "as many gaps come back");
    for (uint64_t i = 0; i < list.GetCount(); ++i)
        Require(back.GetItem(i).index == list.GetItem(i).index, "each gap keeps its index");
    return 0;
}
