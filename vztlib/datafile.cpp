#include "vztlib/datafile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <boost/format.hpp>

#include "baselib/exception.h"
#include "vztlib/bytes.h"
#include "vztlib/datalog.h"

using vzt_bytes::LoadU32;
using vzt_bytes::StoreU32;

namespace {

// The scan maps the file through windows of this length.
constexpr uint64_t kScanWindow = 16ull << 20;
constexpr size_t kMarkLetters = 7;  // the scan tests "DATABLK"; loading also tests the zero byte
constexpr uint32_t kFlagCompressed = 0x800;

bool HasMark(const unsigned char* header)
{
    return std::memcmp(header + block_header::Mark, kBlockMark.data(), kMarkLetters) == 0;
}

// A moving view of the file for the scan: hands out pointers to byte ranges,
// remapping a window when a range is not inside the current one.
class VScanWindow {
public:
    explicit VScanWindow(VMappedFile& file) : file_(file), fileSize_(file.GetSize()) {}
    ~VScanWindow() { Release(); }

    // Pointer to [offset, offset + length), null when it cannot be mapped
    // (logged). The range must lie inside the file.
    const unsigned char* Get(uint64_t offset, uint64_t length)
    {
        if (view_ && offset >= start_ && offset + length <= end_)
            return view_ + (offset - start_);
        Release();
        uint64_t start = file_.GetViewStart(offset);
        uint64_t end = std::min(fileSize_, std::max(offset + length, offset + kScanWindow));
        view_ = static_cast<const unsigned char*>(file_.MapView(start, end - start));
        if (!view_) {
            WriteDataLog(1, (boost::wformat(L"VBaseDataFile::InitBlockList(): Не удалось спроецировать память размером %1% байт по смещению %2%") %
                             (end - start) % start)
                                .str());
            return nullptr;
        }
        start_ = start;
        end_ = end;
        return view_ + (offset - start_);
    }

    // First header offset q >= from whose mark letters stand at q + 120,
    // with a whole header inside the file; npos when there is none. False
    // when a window cannot be mapped.
    bool FindMark(uint64_t from, uint64_t& found)
    {
        found = VBaseDataFile::npos;
        uint64_t pos = from + block_header::Mark;  // where the letters would start
        while (pos + kBlockMark.size() <= fileSize_) {
            uint64_t length = std::min(kScanWindow, fileSize_ - pos);
            const unsigned char* p = Get(pos, length);
            if (!p)
                return false;
            const void* hit = memmem(p, static_cast<size_t>(length), kBlockMark.data(), kMarkLetters);
            if (hit) {
                uint64_t mark = pos + static_cast<uint64_t>(static_cast<const unsigned char*>(hit) - p);
                uint64_t header = mark - block_header::Mark;
                if (header + kBlockHeaderSize <= fileSize_)
                    found = header;
                return true;
            }
            if (pos + length >= fileSize_)
                break;
            pos += length - (kMarkLetters - 1);  // a mark across the window's end is found in the next one
        }
        return true;
    }

private:
    void Release()
    {
        if (view_)
            file_.UnmapView(const_cast<unsigned char*>(view_));
        view_ = nullptr;
    }

    VMappedFile& file_;
    uint64_t fileSize_;
    const unsigned char* view_ = nullptr;
    uint64_t start_ = 0;
    uint64_t end_ = 0;
};

void LogSizeMismatch(int level, uint32_t type, uint64_t actual, uint64_t stated)
{
    WriteDataLog(level, L"Некорректные данные заголовка блока данных для типа данных " + std::to_wstring(type));
    WriteDataLog(level, L"Фактический размер блока данных " + std::to_wstring(actual) +
                            (level == 1 ? L" меньше указанного в заголовке блока " : L" не соответствует указанному в заголовке блока ") +
                            std::to_wstring(stated));
}

}  // namespace

uint32_t VDataFileBlockEntry::GetHeaderSize() const { return LoadU32(headerCopy.data() + block_header::HeaderSize); }
uint32_t VDataFileBlockEntry::GetStoredSize() const { return LoadU32(headerCopy.data() + block_header::StoredSize); }
uint32_t VDataFileBlockEntry::GetTypeCode() const { return LoadU32(headerCopy.data() + block_header::TypeCode); }
uint32_t VDataFileBlockEntry::GetFlags() const { return LoadU32(headerCopy.data() + block_header::Flags); }
uint32_t VDataFileBlockEntry::GetRecordCount() const { return LoadU32(headerCopy.data() + block_header::RecordCount); }
uint32_t VDataFileBlockEntry::GetRecordSize() const { return LoadU32(headerCopy.data() + block_header::RecordSize); }
uint32_t VDataFileBlockEntry::GetUnpackedSize() const { return LoadU32(headerCopy.data() + block_header::UnpackedSize); }

VBaseDataFile::VBaseDataFile() = default;

VBaseDataFile::~VBaseDataFile()
{
    Close();
}

bool VBaseDataFile::CheckFileType() { return true; }

void VBaseDataFile::Open(const std::wstring& path, int mode)
{
    Close();
    if (!file_.Open(path, mode))
        V_THROW(L"Не удалось открыть файл", path);
    // Whatever goes wrong from here leaves the object closed and the file
    // released, not held locked until the next Open.
    auto fail = [&](const wchar_t* message, int line) {
        UnmapBlockViews();
        blocks_.clear();
        UnmapHeaders();
        file_.Close();
        throw VSimpleException(message, path, __FILE__, line);
    };
    if (mode == VMappedFile::Create) {
        if (!file_.IsOpen() || !file_.SetSize(kDataFileHeaderSize) || !MapHeaders())
            fail(L"Не удалось инициализировать заголовок файла", __LINE__);
        std::memcpy(headerFields_ - 4, "VZT", 4);
        StoreU32(headerFields_ + 0, 3);
        StoreU32(headerFields_ + 4, 64);
        StoreU32(headerFields_ + 8, 1);
        StoreU32(headerFields_ + 12, 1);
        StoreU32(headerFields_ + 24, static_cast<uint32_t>(kDataFileDescriptionSize));
    } else {
        if (!MapHeaders())
            fail(L"Не удалось прочитать заголовок файла", __LINE__);
        if (!InitBlockList())
            fail(L"Не удалось прочитать блоки данных", __LINE__);
        if (!CheckFileType())
            fail(L"Неверный тип файла", __LINE__);
    }
    open_ = true;
    fileName_ = path;
}

void VBaseDataFile::Close()
{
    if (!open_ && !file_.IsOpen())
        return;
    UnmapHeaders();
    UnmapBlockViews();
    blocks_.clear();
    file_.Close();
    open_ = false;
}

bool VBaseDataFile::MapHeaders()
{
    if (headerView_)
        return true;
    if (file_.GetSize() < kDataFileHeaderSize)
        return false;
    void* view = file_.MapView(0, kDataFileHeaderSize);
    if (!view)
        return false;
    headerView_ = view;
    auto* bytes = static_cast<unsigned char*>(view);
    signature_ = reinterpret_cast<const char*>(bytes);
    headerFields_ = bytes + 4;
    description_ = bytes + kDataFileDescriptionOffset;
    return true;
}

bool VBaseDataFile::UnmapHeaders()
{
    if (!headerView_)
        return true;
    if (!file_.UnmapView(headerView_))
        return false;
    headerView_ = nullptr;
    signature_ = nullptr;
    headerFields_ = nullptr;
    description_ = nullptr;
    return true;
}

unsigned char* VBaseDataFile::GetWritableDescription()
{
    if (file_.GetMode() == VMappedFile::ReadOnly)
        return nullptr;
    return description_;
}

bool VBaseDataFile::UnmapBlockViews()
{
    bool ok = true;
    for (auto& e : blocks_) {
        if (!e.view)
            continue;
        if (file_.UnmapView(e.view)) {
            e.view = nullptr;
            e.header = nullptr;
            e.data = nullptr;
        } else {
            ok = false;
        }
    }
    return ok;
}

void VBaseDataFile::AppendScannedEntry(uint64_t offset, const unsigned char* header)
{
    VDataFileBlockEntry entry;
    entry.offset = offset;
    std::memcpy(entry.headerCopy.data(), header, kBlockHeaderSize);
    if (!blocks_.empty()) {
        const auto& prev = blocks_.back();
        uint64_t room = offset - prev.offset - kBlockHeaderSize;
        if (room < prev.GetStoredSize())
            LogSizeMismatch(1, prev.GetTypeCode(), room, prev.GetStoredSize());
        else if (room > prev.GetStoredSize())
            LogSizeMismatch(2, prev.GetTypeCode(), room, prev.GetStoredSize());
    }
    uint32_t dataSize = (entry.GetFlags() & kFlagCompressed) ? entry.GetUnpackedSize() : entry.GetStoredSize();
    uint32_t recordSize = entry.GetRecordSize();
    uint32_t recordCount = entry.GetRecordCount();
    if (recordSize != 0 && recordCount != 0 && dataSize != static_cast<uint32_t>(recordSize * recordCount)) {
        WriteDataLog(1, L"Некорректные данные заголовка блока данных для типа данных " + std::to_wstring(entry.GetTypeCode()));
        WriteDataLog(1, (boost::wformat(L"Размер данных %1% != размер записи %2% * число записей %3%") % dataSize % recordSize %
                         recordCount)
                            .str());
    }
    blocks_.push_back(entry);
}

bool VBaseDataFile::InitBlockList()
{
    blocks_.clear();
    const uint64_t size = file_.GetSize();
    if (size <= kDataFileHeaderSize)
        return true;
    VScanWindow window(file_);
    uint64_t pos = kDataFileHeaderSize;
    while (pos + kBlockHeaderSize <= size) {
        const unsigned char* header = window.Get(pos, kBlockHeaderSize);
        if (!header)
            return false;
        if (!HasMark(header)) {
            // Damage (or bytes before the first block): search for the mark.
            uint64_t found = npos;
            if (!window.FindMark(pos, found))
                return false;
            if (found == npos)
                break;
            pos = found;
            continue;
        }
        AppendScannedEntry(pos, header);
        const auto& entry = blocks_.back();
        uint64_t available = size - pos - kBlockHeaderSize;
        bool consistent = entry.GetHeaderSize() == kBlockHeaderSize && entry.GetStoredSize() <= available;
        if (consistent) {
            uint64_t next = pos + kBlockHeaderSize + entry.GetStoredSize();
            if (next == size)
                break;
            if (next + kBlockHeaderSize <= size) {
                const unsigned char* nextHeader = window.Get(next, kBlockHeaderSize);
                if (!nextHeader)
                    return false;
                if (HasMark(nextHeader)) {
                    pos = next;
                    continue;
                }
            }
        } else if (entry.GetStoredSize() > available) {
            LogSizeMismatch(1, entry.GetTypeCode(), available, entry.GetStoredSize());
        }
        // The chain breaks behind this block: its sizes cannot be trusted,
        // so the next header is searched for from the start of its payload.
        uint64_t found = npos;
        if (!window.FindMark(pos + kBlockHeaderSize, found))
            return false;
        if (found == npos)
            break;
        pos = found;
    }
    return true;
}

uint64_t VBaseDataFile::FindBlock(int typeCode, uint64_t n) const
{
    uint64_t seen = 0;
    for (uint64_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].GetTypeCode() == static_cast<uint32_t>(typeCode)) {
            if (seen == n)
                return i;
            ++seen;
        }
    }
    return npos;
}

const VDataFileBlockEntry& VBaseDataFile::GetBlockEntry(uint64_t index) const
{
    if (index >= blocks_.size())
        throw VSimpleException(L"Блок не найден в файле", L"", __FILE__, __LINE__);
    return blocks_[index];
}

VDataFileBlockEntry* VBaseDataFile::LoadBlock(uint64_t index)
{
    if (index >= blocks_.size())
        throw VSimpleException(L"Блок не найден в файле", L"", __FILE__, __LINE__);
    UnloadBlock(index);
    auto& entry = blocks_[index];
    const uint64_t size = file_.GetSize();
    if (entry.offset > size || size - entry.offset < kBlockHeaderSize)
        throw VSimpleException(L"Не удалось загрузить блок данных", L"", __FILE__, __LINE__);
    // The header on disk, not the scan's copy, decides: its mark and its size,
    // which must fit the file.
    unsigned char header[kBlockHeaderSize];
    if (!file_.Read(entry.offset, header, kBlockHeaderSize))
        return &entry;  // the caller finds no block behind the entry
    if (std::memcmp(header + block_header::Mark, kBlockMark.data(), kBlockMark.size()) != 0)
        throw VSimpleException(L"Не удалось загрузить блок данных", L"", __FILE__, __LINE__);
    const uint64_t stored = LoadU32(header + block_header::StoredSize);
    if (stored > size - entry.offset - kBlockHeaderSize)
        throw VSimpleException(L"Не удалось загрузить блок данных", L"", __FILE__, __LINE__);
    const uint64_t start = file_.GetViewStart(entry.offset);
    auto* view = static_cast<unsigned char*>(file_.MapView(start, entry.offset + kBlockHeaderSize + stored - start, true));
    if (!view)
        throw VSimpleException(L"Не удалось загрузить блок данных", L"", __FILE__, __LINE__);
    entry.view = view;
    entry.header = view + (entry.offset - start);
    entry.data = entry.header + kBlockHeaderSize;
    return &entry;
}

void VBaseDataFile::UnloadBlock(uint64_t index)
{
    if (index >= blocks_.size())
        return;
    auto& entry = blocks_[index];
    if (!entry.view)
        return;
    if (file_.UnmapView(entry.view)) {
        entry.view = nullptr;
        entry.header = nullptr;
        entry.data = nullptr;
    }
}

void VBaseDataFile::UnloadAllBlocks()
{
    for (uint64_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].view)
            UnloadBlock(i);
}

bool VBaseDataFile::AppendBlock(const void* header, const void* payload)
{
    return InsertBlock(header, payload, GetBlockCount());
}

bool VBaseDataFile::PointsIntoOwnView(const void* p) const
{
    auto* b = static_cast<const unsigned char*>(p);
    for (const auto& e : blocks_) {
        if (!e.view)
            continue;
        const unsigned char* end = e.data + LoadU32(e.header + block_header::StoredSize);
        if (b >= e.header && b < end)
            return true;
    }
    if (headerView_) {
        auto* h = static_cast<const unsigned char*>(headerView_);
        if (b >= h && b < h + kDataFileHeaderSize)
            return true;
    }
    return false;
}

void VBaseDataFile::Resynchronise()
{
    UnmapBlockViews();
    blocks_.clear();
    if (MapHeaders())
        InitBlockList();
}

bool VBaseDataFile::InsertBlock(const void* header, const void* payload, uint64_t index)
{
    if (!header || !payload)
        throw MakeNullPointerError(__FILE__, __LINE__);
    if (!open_)
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
    const auto* h = static_cast<const unsigned char*>(header);
    const uint32_t headerSize = LoadU32(h + block_header::HeaderSize);
    const uint32_t stored = LoadU32(h + block_header::StoredSize);
    if (headerSize != kBlockHeaderSize || file_.GetMode() == VMappedFile::ReadOnly)
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);

    // The views are about to go: bytes that live in one of them are copied first.
    std::array<unsigned char, kBlockHeaderSize> headerCopy;
    std::memcpy(headerCopy.data(), h, kBlockHeaderSize);
    std::vector<unsigned char> payloadCopy;
    const auto* p = static_cast<const unsigned char*>(payload);
    if (PointsIntoOwnView(p)) {
        payloadCopy.assign(p, p + stored);
        p = payloadCopy.data();
    }

    const uint64_t position = index < blocks_.size() ? blocks_[index].offset : file_.GetSize();
    const uint64_t n = uint64_t(kBlockHeaderSize) + stored;
    if (!UnmapHeaders() || !UnmapBlockViews()) {
        Resynchronise();
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
    }
    // At the end nothing moves: the block is simply written behind the last
    // byte. Inside the file a gap is opened first (its space reserved) and
    // the block written into it. Either way the bytes go in with plain
    // writes, which are coherent with the views and cost no page faults.
    bool written;
    if (position == file_.GetSize()) {
        written = file_.Append(headerCopy.data(), kBlockHeaderSize, p, stored);
    } else {
        written = file_.InsertPart(position, n) && file_.Write(position, headerCopy.data(), kBlockHeaderSize) &&
                  (stored == 0 || file_.Write(position + kBlockHeaderSize, p, stored));
    }
    if (!written || !MapHeaders()) {
        Resynchronise();
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
    }

    // Only what changed is brought up to date: the blocks behind the new one
    // moved up by its extent.
    uint64_t at = std::min<uint64_t>(index, blocks_.size());
    for (uint64_t i = at; i < blocks_.size(); ++i)
        blocks_[i].offset += n;
    VDataFileBlockEntry entry;
    entry.offset = position;
    entry.headerCopy = headerCopy;
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(at), entry);
    return true;
}

void VBaseDataFile::DeleteBlock(uint64_t index)
{
    if (index >= blocks_.size())
        return;
    const uint64_t begin = blocks_[index].offset;
    const uint64_t end = index + 1 < blocks_.size() ? blocks_[index + 1].offset : file_.GetSize();
    if (!UnmapHeaders())
        throw VSimpleException(L"Не удалось удалить блок данных (unmap headers)", L"", __FILE__, __LINE__);
    UnmapBlockViews();
    if (!file_.DeletePart(begin, end)) {
        Resynchronise();
        throw VSimpleException(L"Не удалось удалить блок данных (delete part)", L"", __FILE__, __LINE__);
    }
    if (!MapHeaders()) {
        Resynchronise();
        throw VSimpleException(L"Не удалось удалить блок данных (map headers)", L"", __FILE__, __LINE__);
    }
    const uint64_t extent = end - begin;
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
    for (uint64_t i = index; i < blocks_.size(); ++i)
        blocks_[i].offset -= extent;
}
