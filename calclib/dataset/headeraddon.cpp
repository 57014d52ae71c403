/*
 * Reads and writes the ride's header add-on, a map of named texts, as a data block of key and
 * value strings. On loading, Load fetches the block from the file, ReadBlock moves its records
 * into the map, and the file's block is released whether or not the read went through; loaded_ is
 * set only after a whole read. On saving, StoreToBlock sizes and fills a block from the map and
 * Save writes it out. Both paths walk the map in its key order.
 */
#include "calclib/dataset/headeraddon.h"

#include <string_view>

#include "baselib/encoding.h"
#include "calclib/dataset/dataset.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace {

// Get returns a reference, so absent keys need an empty text that lives as long as the program.
const std::wstring kEmpty;

}  // namespace

const std::wstring& VHeaderAddon::Get(const std::wstring& key) const
{
    const auto found = values_.find(key);
    return found == values_.end() ? kEmpty : found->second;
}

void VHeaderAddon::Set(const std::wstring& key, const std::wstring& value)
{
    // Overwrites a key already there, unlike ReadBlock, where the first value of a key is kept.
    values_[key] = value;
}

void VHeaderAddon::Clear()
{
    values_.clear();
    loaded_ = false;
}

bool VHeaderAddon::ReadBlock(const VDataBlock& block)
{
    // Keys are repaired only in blocks of the add-on type; blocks of other types keep their keys
    // as stored.
    const bool addonBlock = block.GetTypeCode() == kHeaderAddonBlockType;
    // One position runs through the whole block; each record reads a key and then a value from
    // where the last read stopped.
    uint64_t position = 0;
    for (uint64_t i = 0; i < block.GetRecordCount(); ++i) {
        std::wstring key, value;
        if (!ReadStringFromBlock(key, block, position) || !ReadStringFromBlock(value, block, position))
            return false;
        if (addonBlock) {
            // Older writers left a back quote behind this key, and one wrote
            // the program version under no key at all.
            if (key == ACCOMPANIED + L"`")
                key = ACCOMPANIED;
            else if (key.empty())
                key = PROG_VERSION;
        }
        // emplace leaves an existing entry, so a repaired key that meets one stored properly keeps
        // the value read first.
        values_.emplace(std::move(key), std::move(value));
    }
    return true;
}

bool VHeaderAddon::StoreToBlock(VDataBlock& block, int blockType) const
{
    if (values_.empty())
        return false;
    // The byte count is summed before Allocate so the block is made at its final size, with one
    // record per entry.
    uint64_t size = 0;
    for (const auto& [key, value] : values_)
        size += GetStringBlockSize(key) + GetStringBlockSize(value);
    if (!block.Allocate(blockType, VDataElementType::Untyped, size, values_.size(), 0, 0, true, false))
        return false;
    block.SetValue(1);
    uint64_t position = 0;
    for (const auto& [key, value] : values_)
        if (!WriteStringToBlock(key, block, position) || !WriteStringToBlock(value, block, position))
            return false;
    return true;
}

bool VHeaderAddon::Load(VBaseDataFile& file, int blockType)
{
    VDataBlock block;
    if (!block.Load(file, blockType, false))
        return false;
    const bool whole = ReadBlock(block);
    // Released even after a failed read; the pairs read before the failure stay in the map.
    block.ReleaseFileBlock(file, blockType);
    if (whole)
        loaded_ = true;
    return whole;
}

bool VHeaderAddon::Load(VDataSet& dataSet, int blockType)
{
    return Load(dataSet.GetFile(), blockType);
}

bool VHeaderAddon::Save(VBaseDataFile& file, int blockType) const
{
    VDataBlock block;
    if (!StoreToBlock(block, blockType))
        return false;
    return WriteDataBlock(block, file);
}

bool VHeaderAddon::Save(VDataSet& dataSet, int blockType) const
{
    return Save(dataSet.GetFile(), blockType);
}
