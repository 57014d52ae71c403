#pragma once

// The measurement data file (.vzt) and what is stored in it.
//
// Errors: bool and errno only in the platform layer and the mapped file
// (VMappedFile); above it, exceptions of the VException family (the
// container's Open, LoadBlock, InsertBlock, DeleteBlock); a bool and a status
// text (VDataStatusText) where a reader or writer of user data reports one
// (VDataBlock, the parameter containers, lists, history). Outside data never
// escapes a reader as an exception: a damaged block is that reader's error.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "vztlib/mappedfile.h"

// Layout of the measurement data file: a 1088-byte file header, then blocks,
// each a 128-byte block header followed by its stored payload.
constexpr uint64_t kDataFileHeaderSize = 1088;
constexpr uint64_t kDataFileDescriptionOffset = 68;
constexpr uint64_t kDataFileDescriptionSize = 1020;
constexpr uint32_t kBlockHeaderSize = 128;
// u64 in the file header that the layout leaves zero: while the file is open
// for writing, a length up to which its blocks were on the disk at a sync
// (never more than they were), so that an open after a power cut knows which
// blocks to check; zero in a closed file.
constexpr uint64_t kDataFileSyncedEndOffset = 20;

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
// u64 in bytes the layout leaves zero: the offset of the block this one
// replaces, written while the replacement is not yet finished in the file,
// so that an open after a crash can finish it. Zero in a closed file.
constexpr size_t Replaces = 110;
constexpr size_t Mark = 120;
}  // namespace block_header

// The type code by which a block is marked deleted in its own header: a scan
// that follows the file's layout passes it as a block of no known type.
constexpr uint32_t kDeletedBlockType = 0xFFFFFFFFu;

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
    uint64_t GetReplaces() const;
};

// The container of the measurement data file. It has no index: opening scans
// the file for its blocks.
//
// The scan follows the chain of block headers: where a header's sizes are
// consistent, the next header is expected right behind its payload, so a
// payload that happens to contain the block mark is never taken for a block.
// Only where the chain breaks (a size that runs past the file or does not
// lead to the next header) does it fall back to searching the bytes for the
// block mark, from the start of the damaged block's payload on.
//
// While the file is open for writing no byte of a block in it is moved or
// overwritten, so a writer that dies at any moment leaves every block it had:
// - a block is only ever appended; a block is deleted by marking its header
//   with kDeletedBlockType (one small write), and the scan passes it;
// - ReplaceBlock appends the new version with the offset of the old one in
//   its header and then marks the old one; an open that finds both finishes
//   the replacement (the old one is hidden, and marked when writable);
// - a block cut short at the end of the file (its bytes or its checksum
//   short) is not listed, and is cut off when the file is next opened for
//   writing;
// - marked blocks are dropped, and the replacement offsets cleared, by
//   writing the file anew beside the old one and renaming it over it: at
//   Close, for an insertion inside the file, and when marked blocks take up
//   more than half of the file. A file closed normally so has exactly the
//   plain layout.
//
// A power cut, unlike a killed process, loses what is still in the page
// cache, any page of it, in any order. So:
// - the appended bytes are synced to the disk before any write that marks
//   or deletes what they replace (one sync per replacement, however many
//   blocks were appended before it);
// - a mark is synced before the file is cut where the newer version that
//   the mark stands for ends it, and a cut is synced before its space is
//   written again;
// - the file header records a length up to which the blocks were synced;
//   the blocks behind it are checked (mark, header, checksum) at every open
//   and the file ends, for the reader, at the first that fails (an open for
//   writing cuts it there), so that pages of unsynced blocks that landed out
//   of order are never taken for blocks;
// - a new file and its folder are synced once its header is written, and
//   Close syncs the file (or writes it anew, synced, and renames it into
//   place).
//
// Pointers into a loaded block are valid until UnloadBlock, UnloadAllBlocks,
// Close, or any insertion or deletion.
class VBaseDataFile {
public:
    static constexpr uint64_t npos = UINT64_MAX;
    using Mode = VMappedFile::Mode;
    static constexpr Mode ReadOnly = VMappedFile::ReadOnly;
    static constexpr Mode ReadWrite = VMappedFile::ReadWrite;
    static constexpr Mode Create = VMappedFile::Create;

    VBaseDataFile();
    virtual ~VBaseDataFile();
    VBaseDataFile(const VBaseDataFile&) = delete;
    VBaseDataFile& operator=(const VBaseDataFile&) = delete;

    // Whether the opened file is of the derived class's kind.
    virtual bool CheckFileType();
    virtual void AppendBlock(const void* header, const void* payload);
    // Writes the block in front of the block at `index` (at the end for an
    // index at or past the count); throws when it cannot. Inside the file
    // this writes the whole file anew.
    virtual void InsertBlock(const void* header, const void* payload, uint64_t index);
    // List index of the block counted as number n (0 = first) among those of
    // the type; npos when there are not n + 1 of them.
    virtual uint64_t FindBlock(int typeCode, uint64_t n) const;

    // Throws VSimpleException.
    void Open(const std::wstring& path, Mode mode);
    // Drops marked blocks first (see above); a failure of that is logged and
    // leaves the file as it was, valid.
    void Close();
    bool IsOpen() const { return open_; }
    const std::wstring& GetFileName() const { return fileName_; }
    // The mode of the last successful Open.
    int GetMode() const { return mode_; }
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
    // Marks the block deleted (the last block of the file is cut off).
    void DeleteBlock(uint64_t index);
    // Deletes the blocks of the type counted from number `keep` on (0: all),
    // the last first: readers take the first block of a type, so until the
    // last deletion the block they read stays the one they read before.
    // Throws as DeleteBlock; the blocks not yet deleted then stay.
    void DeleteBlocksOfType(int typeCode, uint64_t keep = 0);
    // Appends the block and then deletes the block at `older` (npos: none),
    // so that after a crash at any moment the file holds the old block or
    // the new one, whole. Throws as InsertBlock when the new block cannot be
    // written; the old block then stays.
    void ReplaceBlock(const void* header, const void* payload, uint64_t older);

    bool MapHeaders();
    // Rebuilds the list by scanning; what a crash left unfinished is hidden
    // from the list and, for a file open for writing, mended by Open.
    bool InitBlockList();

protected:
    // The description area [68, 1088) of the header view; null while no
    // header view is mapped. The writable form is null for a read-only file.
    const unsigned char* GetDescription() const { return description_; }
    unsigned char* GetWritableDescription();

private:
    bool UnmapHeaders();
    bool UnmapBlockViews();
    // Adds a scanned header to the list, or to the marked blocks.
    void AddScannedBlock(uint64_t offset, const unsigned char* header);
    // Hides an older block that a newer one replaced (a crash came between
    // the two steps of ReplaceBlock).
    void ResolveReplacements();
    // Whether the last block is whole (its checksum holds); an unreadable
    // one counts as whole.
    bool LastBlockIsWhole();
    // Checks the chain of blocks from the synced length on and drops from
    // the lists what lies behind the first block that fails.
    void DropUnsyncedDamage();
    // Writes the synced length into the file header; false when it cannot.
    bool RecordSyncedEnd(uint64_t end);
    // Syncs the file's data, then (with raise) records its length as synced.
    bool SyncNow(bool raise = true);
    // Before bytes are appended: the synced length is recorded and a cut is
    // on the disk. False when a sync fails.
    bool PrepareAppend();
    // Cuts the torn end and marks the replaced blocks the scan found.
    void MendAfterCrash();
    // Marks the hidden blocks that are replaced but not yet marked; false
    // when a mark cannot be written.
    bool MarkStale();
    // Writes the header and the payload at the end of the file. Throws.
    void AppendBytes(const unsigned char* header, const unsigned char* payload, uint32_t stored);
    // Marks the listed block deleted and drops it from the list.
    bool MarkDeleted(uint64_t index);
    // Puts the bytes appended since the last sync on the disk, so that a mark
    // written next cannot reach it before them; false when the sync fails.
    bool SyncAppended();
    // Moves the listed block among the hidden ones.
    void Hide(uint64_t index, bool stale);
    // Writes the file anew beside the old one without the marked blocks and
    // with the replacement offsets cleared, the given block inserted in front
    // of list entry `insertAt` (none when header is null), and renames it
    // over the old one. False, with the old file as it was, on failure.
    bool Rewrite(uint64_t insertAt, const unsigned char* header, const unsigned char* payload);
    void CompactWhenWasteful();
    // After a failed change: map the header again and rescan, so that the
    // object describes the file as it now is.
    void Resynchronise();
    bool PointsIntoOwnView(const void* p) const;
    bool Writable() const { return file_.IsOpen() && file_.GetMode() != VMappedFile::ReadOnly; }

    // A block found by the scan that the list does not show: marked deleted,
    // or replaced but not yet marked (stale).
    struct Hidden {
        uint64_t offset;
        uint64_t extent;  // header and stored payload
        bool stale;
    };

    VMappedFile file_;
    std::deque<VDataFileBlockEntry> blocks_;
    std::vector<Hidden> hidden_;
    uint64_t hiddenBytes_ = 0;
    // Where the whole blocks end: bytes behind it are a torn block.
    uint64_t wholeEnd_ = 0;
    void* headerView_ = nullptr;
    const char* signature_ = nullptr;
    unsigned char* headerFields_ = nullptr;
    unsigned char* description_ = nullptr;
    bool open_ = false;
    // Bytes were appended or cut since the last sync (a mark must wait).
    bool unsynced_ = false;
    // A mark was written since the last sync (a cut must wait).
    bool marksUnsynced_ = false;
    // The file was cut since the last sync (an append must wait).
    bool cutUnsynced_ = false;
    // The synced length as the file header holds it; 0: none recorded, every
    // block counts as synced.
    uint64_t syncedEnd_ = 0;
    Mode mode_ = ReadOnly;
    std::wstring fileName_;
};
