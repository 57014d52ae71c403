// The data-tree payload and the "MultiData000" file on any bytes. The first
// four bytes are the entry count the block header would give, the rest the
// payload. A payload that reads is stored again in a form that reads back to
// the same tree (the second stored form equals the first), never holds more
// entries than its bytes allow, and formats as a table. The same bytes
// behind the file's signature read as the file, which writes back alike.
#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"

using fuzz_support::Require;

namespace datatree_fuzz {

std::string Stored(const VDataTree& tree)
{
    VDataBlock block;
    if (!StoreDataTreeToBlock(tree, block, 7))
        return std::string();
    return std::string(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
}

bool Read(VDataTree& tree, const std::string& payload, uint64_t entries)
{
    VDataBlock block;
    if (!block.Allocate(7, 10, payload.empty() ? 1 : payload.size(), entries, 0, 0, true, false))
        return false;
    uint64_t position = 0;
    block.Write(payload.data(), payload.size(), position);
    if (payload.empty())
        return entries == 0 && ReadDataTreeFromBlock(tree, block);
    return ReadDataTreeFromBlock(tree, block);
}

void StableStoredForm(const VDataTree& tree)
{
    const std::string first = Stored(tree);
    if (first.empty())
        return;
    VDataTree again;
    uint64_t defined = 0;
    for (const auto& entry : tree)
        defined += entry.second.IsDefined() ? 1 : 0;
    Require(Read(again, first, defined), "a stored tree reads back");
    Require(Stored(again) == first, "the stored form reads back to the same tree");
    FormatDataTreeTable(tree, L"t", 0, 1, false);
    FormatDataTreeTable(tree, L"t", 1, 2, true);
}

}  // namespace datatree_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace datatree_fuzz;
    fuzz_support::KeepLogSmall();
    if (size < 4)
        return 0;
    uint32_t entries = 0;
    std::memcpy(&entries, data, 4);
    const std::string payload(reinterpret_cast<const char*>(data) + 4, size - 4);

    VDataTree tree;
    if (Read(tree, payload, entries)) {
        // Each entry takes at least its name field (8 bytes).
        Require(tree.GetCount() * 8 <= payload.size(), "no more entries than the bytes hold");
        StableStoredForm(tree);
    }

    // The file form: signature, count, payload.
    const std::string path = fuzz_support::ScratchPath("tree.dat");
    std::string file = "MultiData000";
    file.append(reinterpret_cast<const char*>(data), size);
    fuzz_support::WriteFile(path, reinterpret_cast<const uint8_t*>(file.data()), file.size());
    const VFileName name(Utf8ToWString(path));
    VDataTree fromFile;
    if (!ReadMultiDataFile(fromFile, name))
        return 0;
    Require(WriteMultiDataFile(fromFile, name), "a file that reads is written back");
    VDataTree back;
    Require(ReadMultiDataFile(back, name), "the written file reads");
    Require(Stored(back) == Stored(fromFile), "the file reads back to the same tree");
    return 0;
}
