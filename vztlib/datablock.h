#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/bytebuffer.h"
#include "baselib/vtime.h"

class VBaseDataFile;
class VSpeeds;
struct VDataFileBlockEntry;

// Element type codes of a block's records.
struct VDataElementType {
    static constexpr int32_t Float = 0;
    static constexpr int32_t Double = 1;
    static constexpr int32_t Int = 2;
    static constexpr int32_t UInt = 3;
    static constexpr int32_t Long = 4;
    static constexpr int32_t ULong = 5;
    static constexpr int32_t Char = 6;
    static constexpr int32_t UChar = 7;
    static constexpr int32_t Short = 8;
    static constexpr int32_t UShort = 9;
    static constexpr int32_t Untyped = 10;
};

// Status texts of the data-file library; empty means success.
struct VDataStatusText {
    static const wchar_t* const Ok;
    static const wchar_t* const NotLoaded;
    static const wchar_t* const BadArguments;
    static const wchar_t* const BlockMissing;
    static const wchar_t* const BlockUnavailable;
    static const wchar_t* const BadBlock;
    static const wchar_t* const BadVersionOrRecordSize;
    static const wchar_t* const BadRecord;
    static const wchar_t* const UnexpectedEnd;
    static const wchar_t* const CannotCreateBlock;
    static const wchar_t* const CannotWriteBlock;
    static const wchar_t* const NoDatabase;
    static const wchar_t* const FileNotLoaded;
    static const wchar_t* const ParameterNotLoaded;
    static const wchar_t* const OutOfMemory;
    static const wchar_t* const NoOrderSpeeds;
    static const wchar_t* const EmptyDataSet;
    static const wchar_t* const FieldTypeMismatch;
};

// Flags of the block header.
namespace block_flags {
constexpr uint32_t RecordCount = 0x1;
constexpr uint32_t RecordSize = 0x2;
constexpr uint32_t ElementType = 0x8;
constexpr uint32_t Tag = 0x20;
constexpr uint32_t Created = 0x40;
constexpr uint32_t Changed = 0x80;
constexpr uint32_t Value = 0x400;
constexpr uint32_t Compressed = 0x800;
}  // namespace block_flags

// CRC-32 of the reflected polynomial 0xEDB88320 with initial value 0 and no
// final inversion ("abc" gives 0xCA6598D0; zero bytes give 0).
uint32_t DataBlockCrc32(const void* data, uint64_t size, uint32_t crc = 0);

// Whether a stored block (its 128 header bytes and the stored payload behind
// them) agrees with the checksum in its header, unpacked first when it is
// compressed. A block without a checksum agrees; one too large to unpack
// here agrees too (its reader finds out).
bool StoredPayloadMatchesChecksum(const unsigned char* header, const unsigned char* payload);

// One block of the data file in memory: its header values and its payload.
// The payload is either owned (allocated or copied) or borrowed from a
// mapped view of the file, valid only until that view is released or the
// file changes.
class VDataBlock {
public:
    VDataBlock();
    ~VDataBlock();
    VDataBlock(const VDataBlock&) = delete;
    VDataBlock& operator=(const VDataBlock&) = delete;

    void Clear();
    // An owned, uninitialised payload of `size` bytes; the caller fills it.
    bool Allocate(int typeCode, int elementType, uint64_t size, uint64_t recordCount, uint64_t recordSize, int tag,
                  bool hasValue, bool compressed);
    // As Allocate, but the payload stays the caller's: the block reads it in
    // place and never frees it, so it must outlive the block's use. Saves a
    // copy of a large array that is written as it is.
    bool Attach(int typeCode, int elementType, const void* payload, uint64_t size, uint64_t recordCount,
                uint64_t recordSize, int tag, bool hasValue, bool compressed);
    // Reads the first block of the type; without copy an uncompressed payload
    // is read in place from the file. A block the container cannot map (not
    // whole on disk) gives false with "Блок данных в файле недоступен" and an
    // error record naming the file.
    bool Load(VBaseDataFile& file, int typeCode, bool copy);
    bool ReadHeader(const VDataFileBlockEntry* entry);
    bool Unpack(const VDataFileBlockEntry* entry, bool copy);
    void ReleaseFileBlock(VBaseDataFile& file, int typeCode);
    // Makes a payload read in place from the file an owned copy (nothing for
    // any other payload).
    bool TakeOwnership();

    // Copies n payload bytes from / to the position and advances it. False,
    // and nothing moved, when the bytes are not all inside the payload (and
    // for a write into a payload the block does not own).
    bool Read(void* destination, uint64_t n, uint64_t& position) const;
    bool Read(double& value, uint64_t& position) const;
    bool Read(int64_t& value, uint64_t& position) const;
    // One time as its eight little-endian u16 fields, without the tag of the
    // typed time field (16 bytes).
    bool ReadRawTime(VTime& time, uint64_t& position) const;
    bool Write(const void* source, uint64_t n, uint64_t& position);
    // Bytes left from the position to the end of the payload.
    uint64_t Remaining(uint64_t position) const { return position < size_ ? size_ - position : 0; }

    bool IsValid() const { return valid_; }
    bool HasValue() const { return hasValue_; }
    bool IsCompressed() const { return compressed_; }
    bool OwnsPayload() const { return owned_ != nullptr; }
    const unsigned char* GetPayload() const { return payload_; }
    // Null for a borrowed payload.
    unsigned char* GetWritablePayload() { return owned_.get(); }
    int32_t GetTypeCode() const { return type_; }
    int32_t GetTag() const { return tag_; }
    const VTime& GetCreated() const { return created_; }
    const VTime& GetChanged() const { return changed_; }
    uint64_t GetRecordCount() const { return recordCount_; }
    uint64_t GetRecordSize() const { return recordSize_; }
    uint64_t GetSize() const { return size_; }
    uint64_t GetStoredSize() const { return storedSize_; }
    uint64_t GetValue() const { return value_; }
    int32_t GetElementType() const { return elementType_; }
    int32_t GetFlags() const { return flags_; }
    uint8_t GetMethod() const { return method_; }
    const std::wstring& GetWriterVersion() const { return writerVersion_; }
    const std::wstring& GetStatus() const { return status_; }

    void SetStatus(const std::wstring& status) { status_ = status; }
    void SetValue(uint64_t value) { value_ = value; }
    void SetCompressed(bool compressed) { compressed_ = compressed; }
    void SetCreated(const VTime& t) { created_ = t; }
    void SetChanged(const VTime& t) { changed_ = t; }

private:
    // The header values of a new payload, stamped now.
    void SetHeader(int typeCode, int elementType, uint64_t size, uint64_t recordCount, uint64_t recordSize, int tag,
                   bool hasValue, bool compressed);
    void FreePayload();

    bool valid_ = false;
    bool hasValue_ = false;
    bool compressed_ = false;
    bool inFileView_ = false;  // the payload lies in a mapped view of the file
    // The payload: owned_ when the block allocated or copied it, else a view
    // of the file or the caller's bytes (Attach).
    std::unique_ptr<unsigned char[]> owned_;
    const unsigned char* payload_ = nullptr;
    int32_t type_ = -1;
    int32_t tag_ = 0;
    VTime created_;
    VTime changed_;
    uint64_t recordCount_ = 0;
    uint64_t recordSize_ = 0;
    uint64_t size_ = 0;
    uint64_t storedSize_ = 0;
    uint64_t value_ = 0;
    int32_t elementType_ = -1;
    int32_t flags_ = 0;
    uint8_t method_ = 0;
    std::wstring writerVersion_;
    std::wstring status_;
};

// Writes the block into the file in place of the first block of its type:
// the new block is appended first and the older one deleted only after the
// append succeeded (VBaseDataFile::ReplaceBlock), so neither a failed write
// nor a crash loses the block the file had. Further blocks of the type are
// deleted before, so that exactly the written block is read afterwards.
// Compressed with zstd when the block asks for it, with the CRC-32 of the
// unpacked payload. The status tells what went wrong.
bool WriteDataBlock(VDataBlock& block, VBaseDataFile& file);

// Typed fields inside a payload, each starting with a 32-bit tag. Readers
// advance the position by 4 before they test the tag; none reads past the
// payload. Writers return false, writing nothing, when the field does not fit.
namespace data_field_tag {
constexpr uint32_t Utf16Text = 0xABECAE01;
constexpr uint32_t Speeds = 0xABECAE02;
constexpr uint32_t Time = 0xABECAE04;
constexpr uint32_t Blob = 0xABECAE05;
constexpr uint32_t Picture = 0xABECAE06;
constexpr uint32_t Int64 = 0xABECAE10;
constexpr uint32_t Double = 0xABECAE11;
constexpr uint32_t WayCoord = 0xABECAE12;
constexpr uint32_t Utf8Text = 0xABECAE13;
}  // namespace data_field_tag

constexpr uint64_t kTimeFieldSize = 20;
constexpr uint64_t kSpeedsFieldSize = 44;

uint64_t GetStringBlockSize(const std::wstring& text);
bool WriteStringToBlock(const std::wstring& text, VDataBlock& block, uint64_t& position);
bool ReadStringFromBlock(std::wstring& text, const VDataBlock& block, uint64_t& position);
bool WriteTimeToBlock(const VTime& time, VDataBlock& block, uint64_t& position);
bool ReadTimeFromBlock(VTime& time, const VDataBlock& block, uint64_t& position);
bool WriteSpeedsToBlock(const VSpeeds& speeds, VDataBlock& block, uint64_t& position);
// The typed speed field as WriteSpeedsToBlock writes it.
void EncodeSpeedsField(const VSpeeds& speeds, unsigned char* field);
bool ReadSpeedsFromBlock(VSpeeds& speeds, const VDataBlock& block, uint64_t& position);
uint64_t GetBlobBlockSize(const VByteBuffer& buffer);
bool WriteBlobToBlock(const VByteBuffer& buffer, VDataBlock& block, uint64_t& position);
bool ReadBlobFromBlock(VByteBuffer& buffer, const VDataBlock& block, uint64_t& position);
