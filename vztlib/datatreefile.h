#pragma once

// The stored forms of a data tree: a block of the measurement data file, a
// "MultiData000" file, and tables for people to read.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/datatree.h"

class VBaseDataFile;
class VDataBlock;
class VFileName;

// Fills the block for writing: one entry per defined value in stored order
// (name, then typed value), element type untyped, record count = entries,
// has-value with the value = GetRecCount() or 1 when that is 0, compressed
// when the ZIPPED_MULTIDATA switch is on. False when there is nothing to
// store (an empty payload is refused by the block).
bool StoreDataTreeToBlock(const VDataTree& tree, VDataBlock& block, int typeCode, int tag = 0);
// The block form of a record written value by value, without the record in
// memory: for a writer that gives every name once (a list stored item by
// item), the bytes StoreDataTreeToBlock gives for a tree holding the same
// values set in the same order. A name given twice would be stored twice.
class VDataTreeBlockWriter : public VDataValueSink {
public:
    void SetDouble(const std::wstring& name, double value) override;
    // "recCount" also gives the block's value, as the tree's does.
    void SetInt64(const std::wstring& name, int64_t value) override;
    void SetBool(const std::wstring& name, bool value) override;
    void SetString(const std::wstring& name, const std::wstring& value) override;
    void SetSpeeds(const std::wstring& name, const VSpeeds& value) override;
    // Room for this many bytes of entries, so that a long list is laid out
    // without moving what it has written (a hint; more may be given).
    void Reserve(size_t bytes);
    // Fills the block as StoreDataTreeToBlock does; false when nothing was
    // given. The block reads the writer's bytes in place (a long list is not
    // copied once more), so the writer must outlive the block's use.
    bool Store(VDataBlock& block, int typeCode, int tag = 0) const;

private:
    // The name's field followed by room for a value field of `size` bytes.
    unsigned char* Add(const std::wstring& name, size_t size);

    std::vector<unsigned char> bytes_;
    uint64_t entries_ = 0;
    int64_t recCount_ = 0;
};

// Replaces the record's values by the block's entries. False at the first
// entry that cannot be read whole (the values before it stay).
bool ReadDataTreeFromBlock(VDataTree& tree, const VDataBlock& block);
// Writes the record as the block of the type (replacing the older one).
bool WriteDataTreeToFile(const VDataTree& tree, VBaseDataFile& file, int typeCode, int tag = 0);
// Reads the first block of the type; false when it is missing, damaged or
// holds an entry that cannot be read.
bool ReadDataTreeFromFile(VDataTree& tree, VBaseDataFile& file, int typeCode);
// "MultiData000", the u32 entry count, the uncompressed block payload.
bool WriteMultiDataFile(const VDataTree& tree, const VFileName& file);
bool ReadMultiDataFile(VDataTree& tree, const VFileName& file);
// UTF-8 text of a table of the values: format 2 HTML (a whole page when
// asked), 1 separated text; empty for any other format. A parameter code
// other than 0 adds the parameter's name as a heading.
std::string FormatDataTreeTable(const VDataTree& tree, const std::wstring& title, int parameter, int format, bool page);
// Writes the whole-page table as a text file (CR LF line ends).
bool WriteDataTreeTableFile(const VDataTree& tree, const VFileName& file, const std::wstring& title, int parameter,
                            int format);

// "Отсутствует блок данных в файле": what callers show when
// ReadDataTreeFromFile fails.
std::wstring GetMissingBlockText();
