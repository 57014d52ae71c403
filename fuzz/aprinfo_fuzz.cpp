// The a-priori records in their binary and keyed forms on any bytes. The
// first byte picks the record class and the form; for the keyed form the
// next four bytes are the entry count of the data-tree payload that follows.
// A read never passes the payload; a record that reads is written in
// exactly GetSize() bytes, and what it writes (binary or keys) reads back to
// a record that writes the same again.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"

using fuzz_support::Require;

namespace aprinfo_fuzz {

using Make = std::function<std::unique_ptr<VAprinfoObjectBasis>()>;

// Wraps default construction of T as a factory that returns the common base, so one vector can
// hold every record class and each round trip can make fresh records of the chosen class.
template <class T>
Make Maker()
{
    return [] { return std::unique_ptr<VAprinfoObjectBasis>(std::make_unique<T>()); };
}

const std::vector<Make>& Classes()
{
    // Built once, on the first call. The order matters because the input's first byte indexes this
    // list modulo its size, so reordering changes which input picks which class.
    static const std::vector<Make> classes = {
        Maker<VAprinfoBasicRecord>(),       Maker<VAprinfoBasicLabel>(),        Maker<VAprinfoObjectRecord>(),
        Maker<VAprinfoIndexRecord>(),       Maker<VAprinfoIndexDescrRecord>(),  Maker<VAprinfoObjectDescrRecord>(),
        Maker<VAprinfoPkRecord>(),          Maker<VAprinfoKmRecord>(),          Maker<VAprinfoDistRecord>(),
        Maker<VAprinfoDivisionRecord>(),    Maker<VAprinfoPntRecord>(),         Maker<VAprinfoTrafficRecord>(),
        Maker<VAprinfoLineClassRecord>(),   Maker<VAprinfoCrvLabel>(),          Maker<VAprinfoProfLabel>(),
        Maker<VAprinfoPlanRadius>(),        Maker<VAprinfoLevelRadius>(),       Maker<VAprinfoPlanCurve>(),
        Maker<VAprinfoLevelCurve>(),        Maker<VAprinfoZLRecord>(),          Maker<VAprinfoWidthRecord>(),
        Maker<VAprinfoWobLabel>(),          Maker<VAprinfoWobRecord>(),         Maker<VAprinfoSpeedRecord>(),
        Maker<VAprinfoTempSpeedRecord>(),   Maker<VAprinfoTestrunRecord>(),     Maker<VAprinfoRepairRecord>(),
        Maker<VAprinfoControlAreaRecord>(), Maker<VAprinfoCheckSectionRecord>(), Maker<VAprinfoSwitchRecord>(),
        Maker<VAprinfoCrossing>(),          Maker<VAprinfoRFID>(),              Maker<VAprinfoGNSSLabel>(),
        Maker<VAprinfoRailRecord>(),        Maker<VAprinfoSpalaRecord>(),       Maker<VAprinfoChamJointRecord>(),
    };
    return classes;
}

// Copies the bytes into a fresh block. An empty input still asks for one byte. A null result, when
// allocation fails, makes the caller skip the input.
std::unique_ptr<VDataBlock> BlockOf(const void* bytes, size_t size)
{
    auto block = std::make_unique<VDataBlock>();
    if (!block->Allocate(1, 10, size ? size : 1, 1, 0, 0, false, false))
        return nullptr;
    uint64_t position = 0;
    block->Write(bytes, size, position);
    return block;
}

// The binary form of the record, written in the size it announces.
std::string Binary(const VAprinfoObjectBasis& record)
{
    const uint64_t size = record.GetSize();
    // The size is checked before it is used for an allocation, so a damaged record cannot ask for
    // a block of any size; 64u << 20 is 64 MiB.
    Require(size < (64u << 20), "a record announces a sane size");
    VDataBlock block;
    Require(block.Allocate(1, 10, size ? size : 1, 1, 0, 0, false, false), "block for the record");
    uint64_t position = 0;
    Require(record.Save(block, position), "a record that was read is written");
    // Save must advance the position by exactly the announced size; writing fewer or more bytes
    // fails here.
    Require(position == size, "written in exactly GetSize() bytes");
    return std::string(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(size));
}

// Turns a tree into its stored block bytes, so that two trees can be compared as byte strings. A
// failed store gives an empty string.
std::string Stored(const VDataTree& tree)
{
    VDataBlock block;
    if (!StoreDataTreeToBlock(tree, block, 1))
        return std::string();
    return std::string(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
}

void BinaryForm(const Make& make, const uint8_t* data, size_t size)
{
    auto block = BlockOf(data, size);
    if (!block)
        return;
    auto record = make();
    uint64_t position = 0;
    const bool read = record->Load(*block, position);
    // Checked even when Load fails: a refused record must not have moved past the payload.
    Require(position <= size, "no read past the payload");
    if (!read)
        return;
    const std::string first = Binary(*record);
    // A new record is read from the written bytes and written again. Its bytes must match the
    // first write, so Save and Load undo each other on whatever Load accepted.
    auto again = make();
    auto copy = BlockOf(first.data(), first.size());
    uint64_t at = 0;
    Require(again->Load(*copy, at), "a written record reads back");
    Require(Binary(*again) == first, "the binary form reads back to the same record");
}

void KeyedForm(const Make& make, const uint8_t* data, size_t size)
{
    // The first four bytes are the tree's entry count, so a shorter input has no payload to read.
    if (size < 4)
        return;
    uint32_t entries = 0;
    std::memcpy(&entries, data, 4);
    VDataBlock block;
    // The block carries the data-tree mark and the entry count from the input; the payload is
    // everything after the count, at least one byte.
    if (!block.Allocate(1, 10, size - 4 ? size - 4 : 1, entries, 0, 0, true, false))
        return;
    uint64_t position = 0;
    block.Write(data + 4, size - 4, position);
    VDataTree tree;
    // Bytes that do not form a tree, or keys a record refuses, are skipped rather than failed.
    if (!ReadDataTreeFromBlock(tree, block))
        return;
    auto record = make();
    if (!record->LoadKeys(tree, L"list", 0))
        return;
    VDataTree saved;
    record->SaveKeys(saved, L"list", 0);
    auto again = make();
    Require(again->LoadKeys(saved, L"list", 0), "written keys read back");
    VDataTree resaved;
    again->SaveKeys(resaved, L"list", 0);
    // The keys written by the re-read record must store as the same block bytes as the first keys,
    // and the two records must also write the same binary form.
    Require(Stored(resaved) == Stored(saved), "the keyed form reads back to the same record");
    Require(Binary(*again) == Binary(*record), "keys read back to the same fields");
}

}  // namespace aprinfo_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace aprinfo_fuzz;
    fuzz_support::KeepLogSmall();
    // Empty input has no selector byte.
    if (size == 0)
        return 0;
    const auto& classes = Classes();
    // With 36 classes, a first byte of 40 picks class 40 % 36 = 4 (VAprinfoIndexDescrRecord), and
    // 40 / 36 = 1 is odd, so that record is read in its keyed form.
    const Make& make = classes[data[0] % classes.size()];
    if ((data[0] / classes.size()) % 2 == 0)
        BinaryForm(make, data + 1, size - 1);
    else
        KeyedForm(make, data + 1, size - 1);
    return 0;
}
