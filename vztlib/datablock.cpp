/*
 * Holds one typed block of the data file in memory and moves it between the file and the program.
 * Load finds a block by type, ReadHeader decodes its little-endian header, and Unpack
 * zstd-decompresses the payload into an owned buffer, copies it, or borrows it from the file's
 * view, then verifies the CRC. WriteDataBlock goes the other way: it builds a header, optionally
 * compresses, and replaces the older block of the type. A payload is either owned (owned_) or
 * borrowed (inFileView_), and every Read and Write is bounds-checked against size_. The field
 * helpers frame strings, times, speeds and blobs as a 4-byte tag followed by their data.
 */
#include "vztlib/datablock.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/speeds.h"
#include "baselib/version.h"
#include "vztlib/bytes.h"
#include "vztlib/datafile.h"
#include "baselib/exception.h"
#include "vztlib/datalog.h"

using vzt_bytes::LoadI32;
using vzt_bytes::LoadU16;
using vzt_bytes::LoadU32;
using vzt_bytes::StoreI32;
using vzt_bytes::StoreU16;
using vzt_bytes::StoreU32;

// Each value of status_ points at one of these static strings or at a literal, never at memory the
// block owns.
const wchar_t* const VDataStatusText::Ok = L"";
const wchar_t* const VDataStatusText::NotLoaded = L"Загрузка не производилась";
const wchar_t* const VDataStatusText::BadArguments = L"Некорректный набор параметров для выполнения операции";
const wchar_t* const VDataStatusText::BlockMissing = L"Отсутствует блок данных в файле";
const wchar_t* const VDataStatusText::BlockUnavailable = L"Блок данных в файле недоступен";
const wchar_t* const VDataStatusText::BadBlock = L"Некорректный блок данных";
const wchar_t* const VDataStatusText::BadVersionOrRecordSize = L"Некорректная версия или размер записи";
const wchar_t* const VDataStatusText::BadRecord = L"Некорректная запись в файле";
const wchar_t* const VDataStatusText::UnexpectedEnd = L"Неожиданный конец блока";
const wchar_t* const VDataStatusText::CannotCreateBlock = L"Не удалось создать блок";
const wchar_t* const VDataStatusText::CannotWriteBlock = L"Не удалось записать блок в файл";
const wchar_t* const VDataStatusText::NoDatabase = L"Отсутствует соединение с БД";
const wchar_t* const VDataStatusText::FileNotLoaded = L"Файл данных не загружен";
const wchar_t* const VDataStatusText::ParameterNotLoaded = L"Необходимый параметр не загружен";
const wchar_t* const VDataStatusText::OutOfMemory = L"Ошибка при выделении памяти";
const wchar_t* const VDataStatusText::NoOrderSpeeds = L"Отсутствуют скорости по приказу";
const wchar_t* const VDataStatusText::EmptyDataSet = L"Пустой набор данных";
const wchar_t* const VDataStatusText::FieldTypeMismatch = L"Выбранное поле имеет другой тип данных";

namespace {

// Level 3 is zstd's usual default balance of speed and ratio.
constexpr int kZstdLevel = 3;
constexpr uint64_t kZstdMaxRatio = 32768;
constexpr int kAbsCoordTypeCode = 11;
// Types above this still load; ReadHeader only logs them.
constexpr uint32_t kHighestKnownType = 300;

// A VTime takes 16 bytes: eight 16-bit fields in the order year, month, day of week, day, hour,
// minute, second, millisecond, the same order LoadTime reads.
void StoreTime(unsigned char* p, const VTime& t)
{
    const uint16_t fields[8] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond};
    for (int i = 0; i < 8; ++i)
        StoreU16(p + 2 * i, fields[i]);
}

VTime LoadTime(const unsigned char* p)
{
    VTime t;
    t.year = LoadU16(p);
    t.month = LoadU16(p + 2);
    t.dayOfWeek = LoadU16(p + 4);
    t.day = LoadU16(p + 6);
    t.hour = LoadU16(p + 8);
    t.minute = LoadU16(p + 10);
    t.second = LoadU16(p + 12);
    t.millisecond = LoadU16(p + 14);
    return t;
}

// Returns null instead of throwing. A size beyond size_t and a failed allocation both become null,
// so callers can report OutOfMemory rather than unwind.
std::unique_ptr<unsigned char[]> NewBuffer(uint64_t size)
{
    if (size > SIZE_MAX)
        return nullptr;
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[static_cast<size_t>(size)]);
}

}  // namespace

// Feeds zlib in chunks of at most 1 GiB because crc32 takes a uInt length, so a 3 GiB block makes
// three calls. Passing a previous result as crc continues a running checksum.
uint32_t DataBlockCrc32(const void* data, uint64_t size, uint32_t crc)
{
    // zlib's CRC-32 inverts the value on the way in and out; the data file's
    // checksum does neither, so the inversions are undone around the call.
    uLong c = ~crc & 0xFFFFFFFFu;
    auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        uInt n = static_cast<uInt>(std::min<uint64_t>(size, 1u << 30));
        c = crc32(c, p, n);
        p += n;
        size -= n;
    }
    return ~static_cast<uint32_t>(c);
}

// Checks a stored block against its header CRC without loading it into a VDataBlock. A zero CRC
// means none was recorded, and the block passes. An uncompressed payload is checksummed as stored.
// A compressed one is decompressed first, because WriteDataBlock takes the CRC over the unpacked
// bytes.
bool StoredPayloadMatchesChecksum(const unsigned char* header, const unsigned char* payload)
{
    const uint32_t crc = LoadU32(header + block_header::Crc);
    const uint32_t stored = LoadU32(header + block_header::StoredSize);
    if (crc == 0)
        return true;
    if (!(LoadU32(header + block_header::Flags) & block_flags::Compressed))
        return DataBlockCrc32(payload, stored) == crc;
    const unsigned long long content = ZSTD_getFrameContentSize(payload, stored);
    // A frame that does not state its size, or states zero, cannot be checked and counts as a
    // mismatch.
    if (content == ZSTD_CONTENTSIZE_ERROR || content == ZSTD_CONTENTSIZE_UNKNOWN || content == 0)
        return false;
    // These are the same bounds as in ReadHeader, applied before anything is allocated. Because of
    // the integer division, 100 stored bytes may claim up to 3,309,567 unpacked bytes, while
    // 3,309,568 is refused.
    if (content > UINT32_MAX || content / kZstdMaxRatio > stored)
        return false;
    auto buffer = NewBuffer(content);
    if (!buffer)
        return true;
    const size_t got = ZSTD_decompress(buffer.get(), static_cast<size_t>(content), payload, stored);
    // A decoding error, a short result and a CRC difference each count as a mismatch.
    return !ZSTD_isError(got) && got == content && DataBlockCrc32(buffer.get(), content) == crc;
}

VDataBlock::VDataBlock()
{
    status_ = VDataStatusText::NotLoaded;
}

VDataBlock::~VDataBlock()
{
    Clear();
}

// Drops the payload in either form: an owned buffer is freed and a borrowed view is only
// forgotten. The header fields are left as they were.
void VDataBlock::FreePayload()
{
    owned_.reset();
    payload_ = nullptr;
    inFileView_ = false;
}

// Returns the block to the unloaded state with status NotLoaded; Allocate, Attach and ReadHeader
// start here, as does each failure in Load.
void VDataBlock::Clear()
{
    FreePayload();
    valid_ = false;
    hasValue_ = false;
    type_ = -1;
    tag_ = 0;
    created_ = VTime();
    changed_ = VTime();
    recordCount_ = 0;
    recordSize_ = 0;
    size_ = 0;
    storedSize_ = 0;
    elementType_ = -1;
    flags_ = 0;
    method_ = 0;
    status_ = VDataStatusText::NotLoaded;
}

// Creates an owned, writable buffer for a block the program fills with Write and then saves. The
// buffer is not initialised, so any byte left unwritten is checksummed and saved as whatever it
// held.
bool VDataBlock::Allocate(int typeCode, int elementType, uint64_t size, uint64_t recordCount, uint64_t recordSize, int tag,
                          bool hasValue, bool compressed)
{
    Clear();
    // WriteDataBlock also refuses a zero size, so such a block could never be saved.
    if (size == 0) {
        status_ = VDataStatusText::BadArguments;
        return false;
    }
    owned_ = NewBuffer(size);
    if (!owned_) {
        status_ = VDataStatusText::OutOfMemory;
        return false;
    }
    payload_ = owned_.get();
    SetHeader(typeCode, elementType, size, recordCount, recordSize, tag, hasValue, compressed);
    return true;
}

// Shared by Allocate and Attach. Stored size equals size because a fresh block is not packed yet;
// compressed only tells WriteDataBlock whether to pack it.
void VDataBlock::SetHeader(int typeCode, int elementType, uint64_t size, uint64_t recordCount, uint64_t recordSize,
                           int tag, bool hasValue, bool compressed)
{
    type_ = typeCode;
    elementType_ = elementType;
    size_ = size;
    storedSize_ = size;
    recordCount_ = recordCount;
    recordSize_ = recordSize;
    tag_ = tag;
    hasValue_ = hasValue;
    compressed_ = compressed;
    created_ = VTime();
    changed_ = created_;
    valid_ = true;
    status_ = VDataStatusText::Ok;
}

// Borrows caller memory without copying, so the caller must keep it alive while the block uses it.
// owned_ stays empty and inFileView_ false: Write refuses this payload, and TakeOwnership leaves
// it as it is.
bool VDataBlock::Attach(int typeCode, int elementType, const void* payload, uint64_t size, uint64_t recordCount,
                        uint64_t recordSize, int tag, bool hasValue, bool compressed)
{
    Clear();
    if (size == 0 || !payload) {
        status_ = VDataStatusText::BadArguments;
        return false;
    }
    payload_ = static_cast<const unsigned char*>(payload);
    SetHeader(typeCode, elementType, size, recordCount, recordSize, tag, hasValue, compressed);
    return true;
}

// Copies a payload borrowed from a file view into an owned buffer so that it outlives the view.
// Owned, empty and caller-attached payloads are left alone and count as success.
bool VDataBlock::TakeOwnership()
{
    if (owned_ || !payload_ || !inFileView_)
        return true;
    auto copy = NewBuffer(size_);
    if (!copy) {
        status_ = VDataStatusText::OutOfMemory;
        return false;
    }
    std::memcpy(copy.get(), payload_, static_cast<size_t>(size_));
    owned_ = std::move(copy);
    payload_ = owned_.get();
    inFileView_ = false;
    return true;
}

// copy matters only for an uncompressed block: it chooses between copying the payload and
// borrowing it from the file's view. A compressed block is always unpacked into its own buffer.
bool VDataBlock::Load(VBaseDataFile& file, int typeCode, bool copy)
{
    if (!file.IsOpen()) {
        Clear();
        status_ = VDataStatusText::FileNotLoaded;
        return false;
    }
    uint64_t index = file.FindBlock(typeCode, 0);
    if (index == VBaseDataFile::npos) {
        Clear();
        status_ = VDataStatusText::BlockMissing;
        return false;
    }
    // A block the scan listed but the disk no longer holds whole (a damaged
    // size with intact blocks behind it) is this block's damage, reported by
    // the status like any other, not an exception that stops the reader.
    const VDataFileBlockEntry* entry = nullptr;
    try {
        entry = file.LoadBlock(index);
    } catch (const VException& e) {
        WriteDataLog(1, e.GetDescription() + L" [" + std::to_wstring(typeCode) + L"]: " + file.GetFileName());
        entry = nullptr;
    }
    if (!entry || !entry->header) {
        Clear();
        status_ = VDataStatusText::BlockUnavailable;
        return false;
    }
    return Unpack(entry, copy);
}

// Decodes the header into the fields and checks the sizes, but leaves payload_ unset; Unpack
// supplies it. Without the record flags, the whole payload is one record of storedSize_ bytes.
bool VDataBlock::ReadHeader(const VDataFileBlockEntry* entry)
{
    Clear();
    if (!entry || !entry->data || !entry->header || LoadU32(entry->header + block_header::StoredSize) == 0) {
        status_ = VDataStatusText::BadBlock;
        return false;
    }
    const unsigned char* h = entry->header;
    flags_ = LoadI32(h + block_header::Flags);
    const uint32_t flags = static_cast<uint32_t>(flags_);
    const uint32_t type = LoadU32(h + block_header::TypeCode);
    type_ = static_cast<int32_t>(type);
    if (type > kHighestKnownType)
        WriteDataLog(2, L"Неизвестный тип параметра [" + std::to_wstring(type) + L"]");
    if (flags & block_flags::Created)
        created_ = LoadTime(h + block_header::Created);
    if (flags & block_flags::Changed)
        changed_ = LoadTime(h + block_header::Changed);
    tag_ = (flags & block_flags::Tag) ? LoadI32(h + block_header::Tag) : 0;
    storedSize_ = LoadU32(h + block_header::StoredSize);
    size_ = storedSize_;
    // Either flag alone reads both fields. WriteDataBlock always stores both and sets each flag
    // only when its value is nonzero.
    if (flags & (block_flags::RecordCount | block_flags::RecordSize)) {
        recordCount_ = LoadU32(h + block_header::RecordCount);
        recordSize_ = LoadU32(h + block_header::RecordSize);
        elementType_ = (flags & block_flags::ElementType) ? LoadI32(h + block_header::ElementType) : VDataElementType::Untyped;
    } else {
        recordCount_ = 1;
        recordSize_ = storedSize_;
        elementType_ = VDataElementType::Untyped;
    }
    hasValue_ = (flags & block_flags::Value) != 0;
    // value_ is read whether or not the Value flag is set; hasValue_ tells whether it means
    // anything.
    value_ = LoadU32(h + block_header::Value);
    compressed_ = (flags & block_flags::Compressed) != 0;
    // The version field need not end in a NUL in the file; the extra zero byte ends the string at
    // VersionLength.
    char version[block_header::VersionLength + 1] = {};
    std::memcpy(version, h + block_header::Version, block_header::VersionLength);
    writerVersion_ = CStringToWString(version);
    if (!compressed_)
        return true;

    // ZSTD_getFrameContentSize reads only the frame header, so the claimed size can be checked
    // before any buffer exists.
    unsigned long long content = ZSTD_getFrameContentSize(entry->data, static_cast<size_t>(storedSize_));
    if (content == ZSTD_CONTENTSIZE_ERROR) {
        status_ = L"Ошибка распаковки ZSTD";
        return false;
    }
    if (content == 0 || content == ZSTD_CONTENTSIZE_UNKNOWN) {
        WriteDataLog(2, L"Неизвестна длина блока данных");
        return false;
    }
    // The size in the frame is a length read from the file: it must agree
    // with the header, and with the bytes there are, before anything of that
    // size is allocated. No zstd frame unpacks to more than 32768 times its
    // size (a 4-byte run-length block of 128 KiB), so a larger claim is damage.
    const uint32_t unpacked = LoadU32(h + block_header::UnpackedSize);
    // A zero UnpackedSize skips the header comparison and leaves only the 4 GiB limit and the
    // ratio bound.
    if (content > UINT32_MAX || (unpacked != 0 && content != unpacked) || content / kZstdMaxRatio > storedSize_) {
        WriteDataLog(1, L"Размер разархивированного блока [" + std::to_wstring(content) + L"] не совпадает с ожидаемым [" +
                            std::to_wstring(unpacked) + L"]");
        status_ = VDataStatusText::BadBlock;
        return false;
    }
    // From here on, size_ is the unpacked length and storedSize_ the length in the file; Unpack
    // allocates size_ bytes.
    size_ = content;
    method_ = h[block_header::Method];
    return true;
}

// Runs after ReadHeader has bounded the sizes. The CRC is checked on the final payload after
// decompression: the same bytes WriteDataBlock checksummed before compressing.
bool VDataBlock::Unpack(const VDataFileBlockEntry* entry, bool copy)
{
    if (!ReadHeader(entry))
        return false;
    if (compressed_) {
        owned_ = NewBuffer(size_);
        if (!owned_) {
            status_ = VDataStatusText::OutOfMemory;
            return false;
        }
        payload_ = owned_.get();
        // ZSTD_decompress returns either the number of bytes produced or an error code; both
        // failure paths below free the buffer.
        size_t got = ZSTD_decompress(owned_.get(), static_cast<size_t>(size_), entry->data, static_cast<size_t>(storedSize_));
        bool failed = false;
        if (ZSTD_isError(got)) {
            WriteDataLog(1, L"Ошибка распаковки: " + StringToWString(ZSTD_getErrorName(got)));
            failed = true;
        } else if (got != size_) {
            WriteDataLog(1, L"Размер разархивированного блока [" + std::to_wstring(got) + L"] не совпадает с ожидаемым [" +
                                std::to_wstring(size_) + L"]");
            failed = true;
        }
        if (failed) {
            // A damaged frame fails the load whatever its checksum says.
            FreePayload();
            status_ = VDataStatusText::BadBlock;
            return false;
        }
    } else if (copy) {
        owned_ = NewBuffer(size_);
        if (!owned_) {
            status_ = VDataStatusText::OutOfMemory;
            return false;
        }
        std::memcpy(owned_.get(), entry->data, static_cast<size_t>(size_));
        payload_ = owned_.get();
    } else {
        // The borrowed payload lives in the file's loaded block. It goes away with
        // ReleaseFileBlock, and TakeOwnership copies it out before a write.
        payload_ = entry->data;
        inFileView_ = true;
    }
    const uint32_t crc = LoadU32(entry->header + block_header::Crc);
    // A zero CRC means none was recorded, and the payload is accepted as is.
    if (crc != 0 && crc != DataBlockCrc32(payload_, size_)) {
        WriteDataLog(1, L"Контрольная сумма блока не совпадает с записанной в заголовке [" + std::to_wstring(type_) + L"]");
        FreePayload();
        valid_ = false;
        status_ = VDataStatusText::NotLoaded;
        return false;
    }
    valid_ = true;
    status_ = VDataStatusText::Ok;
    return true;
}

// Unloads the file's copy of the block. If this block still borrows from that copy, the pointer is
// dropped and the block marked invalid first, so it cannot read freed memory. An owned payload
// stays usable.
void VDataBlock::ReleaseFileBlock(VBaseDataFile& file, int typeCode)
{
    uint64_t index = file.FindBlock(typeCode, 0);
    if (index == VBaseDataFile::npos)
        return;
    if (inFileView_ && payload_) {
        // The payload lives in that view; it goes with it.
        payload_ = nullptr;
        inFileView_ = false;
        valid_ = false;
    }
    file.UnloadBlock(index);
}

// The test is position > size_ or n > size_ - position rather than position + n > size_, so a huge
// n cannot wrap around. On failure nothing is copied and position is unchanged. With size_ 10 and
// position 8, n 2 succeeds and leaves position at 10, while n 3 fails.
bool VDataBlock::Read(void* destination, uint64_t n, uint64_t& position) const
{
    if (!payload_ || position > size_ || n > size_ - position)
        return false;
    if (n)
        std::memcpy(destination, payload_ + position, static_cast<size_t>(n));
    position += n;
    return true;
}

// Copies raw bytes in host order, unlike the little-endian helpers used for headers and field
// tags.
bool VDataBlock::Read(double& value, uint64_t& position) const
{
    return Read(&value, sizeof(value), position);
}

bool VDataBlock::Read(int64_t& value, uint64_t& position) const
{
    return Read(&value, sizeof(value), position);
}

// Reads a bare 16-byte VTime with no tag, unlike ReadTimeFromBlock.
bool VDataBlock::ReadRawTime(VTime& time, uint64_t& position) const
{
    unsigned char b[16];
    if (!Read(b, sizeof(b), position))
        return false;
    time = LoadTime(b);
    return true;
}

// Only an owned buffer is writable; a borrowed or attached payload makes every Write fail.
bool VDataBlock::Write(const void* source, uint64_t n, uint64_t& position)
{
    if (!owned_ || position > size_ || n > size_ - position)
        return false;
    if (n)
        std::memcpy(owned_.get() + position, source, static_cast<size_t>(n));
    position += n;
    return true;
}

// Saves the block as the current block of its type. It checks sizes against the 32-bit header
// fields, makes sure the payload is owned, fills the header, optionally compresses, and then swaps
// the block in.
bool WriteDataBlock(VDataBlock& block, VBaseDataFile& file)
{
    // Every size in the header is 32 bits, so larger blocks cannot be described, and no block may
    // be written under kDeletedBlockType.
    if (!file.IsOpen() || !block.GetPayload() || block.GetSize() == 0 || block.GetSize() > UINT32_MAX ||
        block.GetRecordCount() > UINT32_MAX || block.GetRecordSize() > UINT32_MAX ||
        static_cast<uint32_t>(block.GetTypeCode()) == kDeletedBlockType) {
        block.SetStatus(VDataStatusText::CannotWriteBlock);
        return false;
    }
    // A payload borrowed from the file would vanish with the block it was
    // read from once the older block is deleted.
    if (!block.TakeOwnership()) {
        block.SetStatus(VDataStatusText::CannotWriteBlock);
        return false;
    }

    std::array<unsigned char, kBlockHeaderSize> header{};
    unsigned char* h = header.data();
    // Tag, Created and Changed are always stored; the other flags depend on the block.
    uint32_t flags = block_flags::Tag | block_flags::Created | block_flags::Changed;
    StoreU32(h + block_header::HeaderSize, kBlockHeaderSize);
    std::memcpy(h + block_header::Mark, kBlockMark.data(), kBlockMark.size());
    if (block.HasValue()) {
        flags |= block_flags::Value;
        StoreU32(h + block_header::Value, static_cast<uint32_t>(block.GetValue()));
    }
    if (block.IsCompressed())
        flags |= block_flags::Compressed;
    StoreI32(h + block_header::TypeCode, block.GetTypeCode());
    StoreTime(h + block_header::Created, block.GetCreated());
    StoreTime(h + block_header::Changed, block.GetChanged());
    StoreI32(h + block_header::Tag, block.GetTag());
    StoreU32(h + block_header::StoredSize, static_cast<uint32_t>(block.GetSize()));
    StoreU32(h + block_header::RecordCount, static_cast<uint32_t>(block.GetRecordCount()));
    StoreU32(h + block_header::RecordSize, static_cast<uint32_t>(block.GetRecordSize()));
    // The CRC covers the uncompressed payload, which is why readers decompress before checking it.
    StoreU32(h + block_header::Crc, DataBlockCrc32(block.GetPayload(), block.GetSize()));
    std::string version = GetFullVersionA();
    // A version longer than the field is cut short; a shorter one leaves the rest zero from
    // header{}.
    std::memcpy(h + block_header::Version, version.data(), std::min(version.size(), block_header::VersionLength));

    // Absolute coordinates are expected as 8-byte doubles; any other layout is still written, but
    // logged.
    if (block.GetTypeCode() == kAbsCoordTypeCode &&
        (block.GetRecordSize() != 8 || block.GetElementType() != VDataElementType::Double)) {
        WriteDataLog(1, L"Попытка записать абсолютную координату с записью типа " + std::to_wstring(block.GetElementType()) +
                            L" (sizeof=" + std::to_wstring(block.GetRecordSize()) + L")");
    }
    if (block.GetRecordCount() != 0)
        flags |= block_flags::RecordCount;
    if (block.GetRecordSize() != 0)
        flags |= block_flags::RecordSize;
    if (block.GetElementType() != VDataElementType::Untyped) {
        StoreI32(h + block_header::ElementType, block.GetElementType());
        flags |= block_flags::ElementType;
    }
    StoreU32(h + block_header::Flags, flags);

    const unsigned char* stored = block.GetPayload();
    // packed must live until ReplaceBlock below, because stored may point into it.
    std::vector<unsigned char> packed;
    if (block.IsCompressed()) {
        try {
            // ZSTD_compressBound gives the worst-case output size, so ZSTD_compress cannot run out
            // of room.
            packed.resize(ZSTD_compressBound(static_cast<size_t>(block.GetSize())));
        } catch (const std::bad_alloc&) {
            block.SetStatus(VDataStatusText::OutOfMemory);
            return false;
        }
        size_t n = ZSTD_compress(packed.data(), packed.size(), block.GetPayload(), static_cast<size_t>(block.GetSize()), kZstdLevel);
        if (ZSTD_isError(n) || n > UINT32_MAX) {
            WriteDataLog(1, L"Ошибка сжатия: " + StringToWString(ZSTD_isError(n) ? ZSTD_getErrorName(n) : "size"));
            block.SetStatus(VDataStatusText::CannotWriteBlock);
            return false;
        }
        // StoredSize now holds the compressed length, and UnpackedSize keeps the original so
        // readers can check the frame's claim; Method is set to 1 for these zstd blocks.
        StoreU32(h + block_header::StoredSize, static_cast<uint32_t>(n));
        StoreU32(h + block_header::UnpackedSize, static_cast<uint32_t>(block.GetSize()));
        h[block_header::Method] = 1;
        stored = packed.data();
    }

    // The older block of the type goes only once the new one is in the file,
    // and the file records which of the two is the newer, so that a crash at
    // any moment leaves one of them current. The container is asked
    // directly on purpose: a file class may refuse to add a type it already
    // holds, which here would drop the new block and then delete the old one.
    // Readers take the first block of a type: further blocks of it (a file
    // not written by this program) go before the replacement, or the next of
    // them would come to the front and a read would find older data than
    // was saved. Until then they are unread, so a crash loses nothing read.
    try {
        file.DeleteBlocksOfType(block.GetTypeCode(), 1);
        file.ReplaceBlock(h, stored, file.FindBlock(block.GetTypeCode(), 0));
    } catch (...) {
        block.SetStatus(VDataStatusText::CannotWriteBlock);
        return false;
    }
    block.SetStatus(VDataStatusText::Ok);
    return true;
}

// Eight bytes of tag and length come before the UTF-8 bytes, so L"abc" needs 11 bytes.
uint64_t GetStringBlockSize(const std::wstring& text)
{
    return 8 + Utf8Length(text);
}

namespace {

bool ReadTag(const VDataBlock& block, uint64_t& position, uint32_t& tag)
{
    unsigned char b[4];
    if (!block.Read(b, 4, position))
        return false;
    tag = LoadU32(b);
    return true;
}

bool ReadU32(const VDataBlock& block, uint64_t& position, uint32_t& v)
{
    unsigned char b[4];
    if (!block.Read(b, 4, position))
        return false;
    v = LoadU32(b);
    return true;
}

bool WriteU32(VDataBlock& block, uint64_t& position, uint32_t v)
{
    unsigned char b[4];
    StoreU32(b, v);
    return block.Write(b, 4, position);
}

}  // namespace

// Layout: a 4-byte Utf8Text tag, a 4-byte byte count, then the UTF-8 bytes with no terminator.
// Room for the whole field is checked first, so on failure nothing is written and position is
// unchanged.
bool WriteStringToBlock(const std::wstring& text, VDataBlock& block, uint64_t& position)
{
    // Encoded straight into the payload: the data trees write a name for
    // every value, and a string of its own for each was a good part of
    // their save.
    const size_t length = Utf8Length(text);
    unsigned char* payload = block.GetWritablePayload();
    if (!payload || length > UINT32_MAX || block.Remaining(position) < 8 + length)
        return false;
    WriteU32(block, position, data_field_tag::Utf8Text);
    WriteU32(block, position, static_cast<uint32_t>(length));
    EncodeUtf8(text, reinterpret_cast<char*>(payload + position));
    position += length;
    return true;
}

// Accepts both UTF-8 and UTF-16LE text. For UTF-16 the count is in code units, so n 3 means 6
// bytes. A wrong tag or a block that is too short returns false, but position has already moved
// past the tag and count that were read.
bool ReadStringFromBlock(std::wstring& text, const VDataBlock& block, uint64_t& position)
{
    uint32_t tag = 0, n = 0;
    if (!ReadTag(block, position, tag))
        return false;
    if (tag != data_field_tag::Utf8Text && tag != data_field_tag::Utf16Text)
        return false;
    if (!ReadU32(block, position, n))
        return false;
    const uint64_t bytes = tag == data_field_tag::Utf8Text ? uint64_t(n) : uint64_t(n) * 2;
    // The byte count is checked against what remains before the string is allocated, so a damaged
    // length cannot request a huge buffer.
    if (bytes > block.Remaining(position))
        return false;
    if (tag == data_field_tag::Utf8Text) {
        std::string s(static_cast<size_t>(bytes), '\0');
        block.Read(s.data(), bytes, position);
        text = Utf8ToWString(s);
    } else {
        std::vector<unsigned char> raw(static_cast<size_t>(bytes));
        block.Read(raw.data(), bytes, position);
        std::u16string units(n, u'\0');
        for (uint32_t i = 0; i < n; ++i)
            units[i] = static_cast<char16_t>(LoadU16(raw.data() + 2 * i));
        text = Utf16ToWString(units);
    }
    return true;
}

// The field is the 4-byte Time tag followed by the 16-byte VTime; space is checked first, so a
// failure writes nothing.
bool WriteTimeToBlock(const VTime& time, VDataBlock& block, uint64_t& position)
{
    if (block.Remaining(position) < kTimeFieldSize)
        return false;
    unsigned char b[kTimeFieldSize];
    StoreU32(b, data_field_tag::Time);
    StoreTime(b + 4, time);
    return block.Write(b, sizeof(b), position);
}

bool ReadTimeFromBlock(VTime& time, const VDataBlock& block, uint64_t& position)
{
    uint32_t tag = 0;
    if (!ReadTag(block, position, tag) || tag != data_field_tag::Time)
        return false;
    unsigned char b[16];
    if (!block.Read(b, sizeof(b), position))
        return false;
    time = LoadTime(b);
    return true;
}

bool WriteSpeedsToBlock(const VSpeeds& speeds, VDataBlock& block, uint64_t& position)
{
    if (block.Remaining(position) < kSpeedsFieldSize)
        return false;
    unsigned char b[kSpeedsFieldSize];
    EncodeSpeedsField(speeds, b);
    return block.Write(b, sizeof(b), position);
}

// Layout: the Speeds tag, a 4-byte count of packed words, then each word as 16 bits. The
// static_assert ties kSpeedsFieldSize to this layout, and field must hold that many bytes.
void EncodeSpeedsField(const VSpeeds& speeds, unsigned char* field)
{
    VPackedSpeeds words{};
    speeds.Pack(words);
    static_assert(8 + 2 * std::tuple_size_v<VPackedSpeeds> == kSpeedsFieldSize);
    StoreU32(field, data_field_tag::Speeds);
    StoreU32(field + 4, static_cast<uint32_t>(words.size()));
    for (size_t i = 0; i < words.size(); ++i)
        StoreU16(field + 8 + 2 * i, static_cast<uint16_t>(words[i]));
}

// The count must equal the packed array's length exactly, and any other count is refused. speeds
// is replaced only after a full read, through a temporary.
bool ReadSpeedsFromBlock(VSpeeds& speeds, const VDataBlock& block, uint64_t& position)
{
    uint32_t tag = 0, count = 0;
    if (!ReadTag(block, position, tag) || tag != data_field_tag::Speeds)
        return false;
    VPackedSpeeds words{};
    if (!ReadU32(block, position, count) || count != words.size())
        return false;
    unsigned char b[2 * std::tuple_size_v<VPackedSpeeds>];
    if (!block.Read(b, sizeof(b), position))
        return false;
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int16_t>(LoadU16(b + 2 * i));
    VSpeeds read;
    read.SetFromPacked(words);
    speeds = read;
    return true;
}

uint64_t GetBlobBlockSize(const VByteBuffer& buffer)
{
    return 8 + buffer.size();
}

// Tag, a 4-byte length, then the bytes; checking the size first means a failure writes nothing.
bool WriteBlobToBlock(const VByteBuffer& buffer, VDataBlock& block, uint64_t& position)
{
    if (buffer.size() > UINT32_MAX || block.Remaining(position) < 8 + buffer.size())
        return false;
    WriteU32(block, position, data_field_tag::Blob);
    WriteU32(block, position, static_cast<uint32_t>(buffer.size()));
    return block.Write(buffer.data(), buffer.size(), position);
}

// n is checked against the remaining bytes before the buffer is made, and buffer is swapped in
// only on success. After a failed read it keeps its old contents.
bool ReadBlobFromBlock(VByteBuffer& buffer, const VDataBlock& block, uint64_t& position)
{
    uint32_t tag = 0, n = 0;
    if (!ReadTag(block, position, tag) || tag != data_field_tag::Blob)
        return false;
    if (!ReadU32(block, position, n) || n > block.Remaining(position))
        return false;
    VByteBuffer read(n);
    if (n)
        block.Read(read.data(), n, position);
    buffer.swap(read);
    return true;
}
