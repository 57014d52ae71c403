#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "vztlib/mappedfile.h"

// Layout of the measurement data file: a 1088-byte file header, then blocks,
// each a 128-byte block header followed by its stored payload.
constexpr uint64_t kDataFileHeaderSize = 1088;
constexpr uint64_t kDataFileDescriptionOffset = 68;
constexpr uint64_t kDataFileDescriptionSize = 1020;
constexpr uint32_t kBlockHeaderSize = 128;

// Byte offsets of the block header's fields.
namespace block_header {
constexpr size_t HeaderSize = 0;
constexpr size_t StoredSize = 4;
constexpr size_t TypeCode = 8;
constexpr size_t Flags = 12;
constexpr size_t RecordCount = 16;
constexpr size_t RecordSize = 20;
constexpr size_t ElementType = 28;
constexpr size_t Tag = 36;
constexpr size_t Created = 40;
constexpr size_t Changed = 56;
constexpr size_t Crc = 76;
constexpr size_t UnpackedSize = 84;
constexpr size_t Value = 88;
constexpr size_t Method = 92;
constexpr size_t Version = 93;
constexpr size_t VersionLength = 17;
constexpr size_t Mark = 120;
}  // namespace block_header

// "DATABLK" and its zero byte.
constexpr std::array<char, 8> kBlockMark{'D', 'A', 'T', 'A', 'B', 'L', 'K', '\0'};

// One block of the file as the container knows it.
struct VDataFileBlockEntry {
    const unsigned char* header = nullptr;  // mapped header, null while not loaded
    const unsigned char* data = nullptr;    // mapped payload (header + 128)
    void* view = nullptr;                   // the view holding both
    uint64_t offset = 0;                    // file offset of the header
    std::array<unsigned char, kBlockHeaderSize> headerCopy{};  // as the scan found it

    uint32_t GetHeaderSize() const;
    uint32_t GetStoredSize() const;
    uint32_t GetTypeCode() const;
    uint32_t GetFlags() const;
    uint32_t GetRecordCount() const;
    uint32_t GetRecordSize() const;
    uint32_t GetUnpackedSize() const;
};

// The container of the measurement data file. It has no index: opening scans
// the file for its blocks; inserting and deleting move the bytes in place and
// bring the block list up to date without scanning the file again.
//
// The scan follows the chain of block headers: where a header's sizes are
// consistent, the next header is expected right behind its payload, so a
// payload that happens to contain the block mark is never taken for a block.
// Only where the chain breaks (a size that runs past the file or does not
// lead to the next header) does it fall back to searching the bytes for the
// block mark, from the start of the damaged block's payload on.
//
// Pointers into a loaded block are valid until UnloadBlock, UnloadAllBlocks,
// Close, or any insertion or deletion.
class VBaseDataFile {
public:
    static constexpr uint64_t npos = UINT64_MAX;

    VBaseDataFile();
    virtual ~VBaseDataFile();
    VBaseDataFile(const VBaseDataFile&) = delete;
    VBaseDataFile& operator=(const VBaseDataFile&) = delete;

    // Whether the opened file is of the derived class's kind.
    virtual bool CheckFileType();
    virtual bool AppendBlock(const void* header, const void* payload);
    // Writes the block in front of the block at `index` (at the end for an
    // index at or past the count). True, or an exception.
    virtual bool InsertBlock(const void* header, const void* payload, uint64_t index);
    // List index of the block counted as number n (0 = first) among those of
    // the type; npos when there are not n + 1 of them.
    virtual uint64_t FindBlock(int typeCode, uint64_t n) const;

    // Mode 1 read only, 2 read-write, 3 create. Throws VSimpleException.
    void Open(const std::wstring& path, int mode);
    void Close();
    bool IsOpen() const { return open_; }
    const std::wstring& GetFileName() const { return fileName_; }
    int GetMode() const { return file_.GetMode(); }
    uint64_t GetFileSize() const { return file_.GetSize(); }

    uint64_t GetBlockCount() const { return blocks_.size(); }
    // The entry at the index (its header copy), or throws "Блок не найден в файле".
    const VDataFileBlockEntry& GetBlockEntry(uint64_t index) const;
    // Maps the block; throws when the index is outside the list or the block
    // on disk is not whole. The pointers of the entry returned stay valid
    // until the block is unloaded or the file changes.
    VDataFileBlockEntry* LoadBlock(uint64_t index);
    void UnloadBlock(uint64_t index);
    void UnloadAllBlocks();
    void DeleteBlock(uint64_t index);

    bool MapHeaders();
    bool InitBlockList();

protected:
    // The description area [68, 1088) of the header view; null while no
    // header view is mapped. The writable form is null for a read-only file.
    const unsigned char* GetDescription() const { return description_; }
    unsigned char* GetWritableDescription();

private:
    bool UnmapHeaders();
    bool UnmapBlockViews();
    void AppendScannedEntry(uint64_t offset, const unsigned char* header);
    // After a failed insertion or deletion: map the header again and rescan,
    // so that the object describes the file as it now is.
    void Resynchronise();
    bool PointsIntoOwnView(const void* p) const;

    VMappedFile file_;
    std::deque<VDataFileBlockEntry> blocks_;
    void* headerView_ = nullptr;
    const char* signature_ = nullptr;
    unsigned char* headerFields_ = nullptr;
    unsigned char* description_ = nullptr;
    bool open_ = false;
    std::wstring fileName_;
};
