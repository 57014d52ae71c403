#include "vztlib/datafile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "baselib/exception.h"
#include "baselib/textformat.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datalog.h"

using vzt_bytes::LoadU32;
using vzt_bytes::LoadU64;
using vzt_bytes::StoreU32;
using vzt_bytes::StoreU64;

namespace {

// The scan maps the file through windows of this length.
constexpr uint64_t kScanWindow = 16ull << 20;
constexpr size_t kMarkLetters = 7;  // the scan tests "DATABLK"; loading also tests the zero byte
constexpr uint32_t kFlagCompressed = 0x800;
// The file written anew beside the data file is named after it with this.
constexpr const wchar_t* kRewriteSuffix = L".rewrite";
// Marked blocks are dropped while the file is open once they take up more
// than half of it and at least this much.
constexpr uint64_t kCompactMinimum = 32ull << 20;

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
            WriteDataLog(1, FormatText(L"VBaseDataFile::InitBlockList(): Не удалось спроецировать память размером %1% байт по смещению %2%",
                                       {end - start, start}));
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
uint64_t VDataFileBlockEntry::GetReplaces() const { return LoadU64(headerCopy.data() + block_header::Replaces); }

VBaseDataFile::VBaseDataFile() = default;

VBaseDataFile::~VBaseDataFile()
{
    Close();
}

bool VBaseDataFile::CheckFileType() { return true; }

void VBaseDataFile::Open(const std::wstring& path, Mode mode)
{
    Close();
    unsynced_ = false;
    marksUnsynced_ = false;
    cutUnsynced_ = false;
    syncedEnd_ = 0;
    if (!file_.Open(path, mode))
        V_THROW(L"Не удалось открыть файл", path);
    // Whatever goes wrong from here leaves the object closed and the file
    // released, not held locked until the next Open.
    auto fail = [&](const wchar_t* message, int line) {
        UnmapBlockViews();
        blocks_.clear();
        hidden_.clear();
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
        // Every block appended from here on is checked after a power cut
        // until a sync puts it on the disk.
        StoreU64(static_cast<unsigned char*>(headerView_) + kDataFileSyncedEndOffset, kDataFileHeaderSize);
        syncedEnd_ = kDataFileHeaderSize;
        // Blocks appended later and synced must not be found behind a header
        // or a name that the disk does not have.
        if (!file_.Sync() || !file_.SyncFolder())
            fail(L"Не удалось инициализировать заголовок файла", __LINE__);
        blocks_.clear();
        hidden_.clear();
        hiddenBytes_ = 0;
        wholeEnd_ = kDataFileHeaderSize;
    } else {
        if (!MapHeaders())
            fail(L"Не удалось прочитать заголовок файла", __LINE__);
        if (!InitBlockList())
            fail(L"Не удалось прочитать блоки данных", __LINE__);
        if (!CheckFileType())
            fail(L"Неверный тип файла", __LINE__);
        if (Writable()) {
            try {
                MendAfterCrash();
            } catch (const VException&) {
                fail(L"Не удалось прочитать блоки данных", __LINE__);
            }
        }
    }
    // A file written anew beside this one by a writer that died before the
    // rename is of no use: the data file itself is whole. Nobody else can be
    // writing one while this object holds the file for writing.
    if (Writable())
        VMappedFile::RemoveFile(path + kRewriteSuffix);
    open_ = true;
    mode_ = mode;
    fileName_ = path;
}

void VBaseDataFile::Close()
{
    if (!open_ && !file_.IsOpen())
        return;
    if (open_ && Writable()) {
        bool replacing = false;
        for (const auto& e : blocks_)
            replacing = replacing || e.GetReplaces() != 0;
        bool rewritten = false;
        if (!hidden_.empty() || replacing) {
            try {
                rewritten = Rewrite(npos, nullptr, nullptr);
            } catch (const std::exception&) {
                // Out of memory for the block list: the file stays as it is,
                // valid, with its marked blocks.
                WriteDataLog(1, L"Не удалось переписать файл данных " + file_.GetPath());
            }
        }
        // A file written anew was synced before its rename; any other is
        // synced here, so that a closed ride file is on the disk. Only then
        // may the synced length go: should that write be lost, the next
        // open checks blocks that are whole. The cleared length is synced
        // in turn, so that a power cut just after the close leaves the file
        // closed, in its plain layout.
        if (!rewritten) {
            if (!file_.Sync() || (syncedEnd_ != 0 && (!RecordSyncedEnd(0) || !file_.SyncData())))
                WriteDataLog(1, L"Не удалось записать файл данных на диск " + file_.GetPath() + L": " +
                                    file_.GetLastErrorText());
        }
    }
    UnmapHeaders();
    UnmapBlockViews();
    blocks_.clear();
    hidden_.clear();
    hiddenBytes_ = 0;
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

bool VBaseDataFile::InitBlockList()
{
    blocks_.clear();
    hidden_.clear();
    hiddenBytes_ = 0;
    const uint64_t size = file_.GetSize();
    wholeEnd_ = std::min(size, kDataFileHeaderSize);
    syncedEnd_ = headerView_ ? LoadU64(static_cast<const unsigned char*>(headerView_) + kDataFileSyncedEndOffset) : 0;
    if (size <= kDataFileHeaderSize)
        return true;
    VScanWindow window(file_);

    // The header scanned before, listed or not: its sizes are checked
    // against the room up to the next one.
    bool hasPrevious = false;
    uint64_t previousOffset = 0;
    uint32_t previousStored = 0, previousType = 0;
    // Takes the header at the offset into the list or among the hidden
    // blocks; returns a remover for a block found torn.
    auto add = [&](uint64_t offset, const unsigned char* header) {
        VDataFileBlockEntry entry;
        entry.offset = offset;
        std::memcpy(entry.headerCopy.data(), header, kBlockHeaderSize);
        if (hasPrevious) {
            uint64_t room = offset - previousOffset - kBlockHeaderSize;
            if (room < previousStored)
                LogSizeMismatch(1, previousType, room, previousStored);
            else if (room > previousStored)
                LogSizeMismatch(2, previousType, room, previousStored);
        }
        hasPrevious = true;
        previousOffset = offset;
        previousStored = entry.GetStoredSize();
        previousType = entry.GetTypeCode();
        if (entry.GetTypeCode() == kDeletedBlockType) {
            const uint64_t extent = kBlockHeaderSize + std::min<uint64_t>(entry.GetStoredSize(), size - offset - kBlockHeaderSize);
            hidden_.push_back({offset, extent, false});
            hiddenBytes_ += extent;
            return;
        }
        uint32_t dataSize = (entry.GetFlags() & kFlagCompressed) ? entry.GetUnpackedSize() : entry.GetStoredSize();
        uint32_t recordSize = entry.GetRecordSize();
        uint32_t recordCount = entry.GetRecordCount();
        if (recordSize != 0 && recordCount != 0 && dataSize != static_cast<uint32_t>(recordSize * recordCount)) {
            WriteDataLog(1, L"Некорректные данные заголовка блока данных для типа данных " + std::to_wstring(entry.GetTypeCode()));
            WriteDataLog(1, FormatText(L"Размер данных %1% != размер записи %2% * число записей %3%",
                                       {dataSize, recordSize, recordCount}));
        }
        blocks_.push_back(entry);
    };
    auto dropLast = [&](uint64_t offset) {
        if (!blocks_.empty() && blocks_.back().offset == offset) {
            blocks_.pop_back();
        } else if (!hidden_.empty() && hidden_.back().offset == offset) {
            hiddenBytes_ -= hidden_.back().extent;
            hidden_.pop_back();
        }
    };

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
        add(pos, header);
        const uint32_t headerSize = LoadU32(header + block_header::HeaderSize);
        const uint32_t stored = LoadU32(header + block_header::StoredSize);
        // Nothing but the mark: a header whose mark reached the disk and
        // whose start did not (they lie across a page edge).
        const bool startMissing = std::all_of(header, header + block_header::Mark, [](unsigned char c) { return c == 0; });
        const uint64_t available = size - pos - kBlockHeaderSize;
        const bool runsPastEnd = stored > available;
        wholeEnd_ = pos + kBlockHeaderSize + std::min<uint64_t>(stored, available);
        if (headerSize == kBlockHeaderSize && !runsPastEnd) {
            uint64_t next = pos + kBlockHeaderSize + stored;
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
        } else if (runsPastEnd) {
            LogSizeMismatch(1, LoadU32(header + block_header::TypeCode), available, stored);
        }
        // The chain breaks behind this block: its sizes cannot be trusted,
        // so the next header is searched for from the start of its payload.
        uint64_t found = npos;
        if (!window.FindMark(pos + kBlockHeaderSize, found))
            return false;
        if (found == npos) {
            if (runsPastEnd) {
                // Nothing whole behind it: the block was being appended when
                // its writer died.
                dropLast(pos);
                wholeEnd_ = pos;
            } else if (headerSize != kBlockHeaderSize) {
                // Such a header was being appended; anything else is
                // damage, and stays as it is.
                if (startMissing) {
                    dropLast(pos);
                    wholeEnd_ = pos;
                } else {
                    wholeEnd_ = size;
                }
            }
            break;
        }
        pos = found;
    }
    if (syncedEnd_ != 0) {
        DropUnsyncedDamage();
    } else if (!LastBlockIsWhole()) {
        // A file closed normally, or written without a synced length: only
        // a block cut short by a killed writer can be at its end.
        wholeEnd_ = blocks_.back().offset;
        blocks_.pop_back();
    }
    ResolveReplacements();
    return true;
}

void VBaseDataFile::DropUnsyncedDamage()
{
    const uint64_t size = file_.GetSize();
    // The chain is followed from the synced length, or, should that not be
    // where a block starts, from the block before it. A length inside the
    // file header is no writer's: the blocks start behind it.
    syncedEnd_ = std::max(syncedEnd_, kDataFileHeaderSize);
    uint64_t pos = syncedEnd_;
    if (pos < size) {
        bool starts = false;
        uint64_t before = 0;
        auto consider = [&](uint64_t offset) {
            starts = starts || offset == syncedEnd_;
            if (offset < syncedEnd_)
                before = std::max(before, offset);
        };
        for (const auto& e : blocks_)
            consider(e.offset);
        for (const auto& h : hidden_)
            consider(h.offset);
        if (!starts && before != 0)
            pos = before;
    }
    while (pos < size) {
        unsigned char header[kBlockHeaderSize];
        if (size - pos < kBlockHeaderSize || !file_.Read(pos, header, kBlockHeaderSize))
            break;
        const uint64_t stored = LoadU32(header + block_header::StoredSize);
        if (std::memcmp(header + block_header::Mark, kBlockMark.data(), kBlockMark.size()) != 0 ||
            LoadU32(header + block_header::HeaderSize) != kBlockHeaderSize || stored > size - pos - kBlockHeaderSize)
            break;
        const uint64_t start = file_.GetViewStart(pos);
        auto* view = static_cast<const unsigned char*>(file_.MapView(start, pos + kBlockHeaderSize + stored - start, true));
        if (!view)
            return;  // whether the rest is whole is for its readers to find out
        const unsigned char* mapped = view + (pos - start);
        const bool whole = StoredPayloadMatchesChecksum(mapped, mapped + kBlockHeaderSize);
        file_.UnmapView(const_cast<unsigned char*>(view));
        if (!whole)
            break;
        pos += kBlockHeaderSize + stored;
    }
    if (pos >= size)
        return;
    // Pages of blocks that were never synced, landed in any order: the file
    // ends here.
    while (!blocks_.empty() && blocks_.back().offset >= pos)
        blocks_.pop_back();
    while (!hidden_.empty() && hidden_.back().offset >= pos) {
        hiddenBytes_ -= hidden_.back().extent;
        hidden_.pop_back();
    }
    wholeEnd_ = std::min(wholeEnd_, pos);
}

bool VBaseDataFile::LastBlockIsWhole()
{
    if (blocks_.empty())
        return true;
    const auto& last = blocks_.back();
    if (!hidden_.empty() && hidden_.back().offset > last.offset)
        return true;
    const uint64_t stored = last.GetStoredSize();
    if (last.GetHeaderSize() != kBlockHeaderSize || last.offset + kBlockHeaderSize + stored != wholeEnd_)
        return true;
    if (LoadU32(last.headerCopy.data() + block_header::Crc) == 0)
        return true;
    const uint64_t start = file_.GetViewStart(last.offset);
    auto* view = static_cast<const unsigned char*>(file_.MapView(start, last.offset + kBlockHeaderSize + stored - start, true));
    if (!view)
        return true;  // whether it is whole is for its reader to find out
    const unsigned char* header = view + (last.offset - start);
    const bool whole = StoredPayloadMatchesChecksum(header, header + kBlockHeaderSize);
    file_.UnmapView(const_cast<unsigned char*>(view));
    return whole;
}

void VBaseDataFile::ResolveReplacements()
{
    std::vector<uint64_t> stale;
    for (uint64_t i = 0; i < blocks_.size(); ++i) {
        const uint64_t older = blocks_[i].GetReplaces();
        if (older == 0 || older >= blocks_[i].offset)
            continue;
        auto it = std::lower_bound(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(i), older,
                                   [](const VDataFileBlockEntry& e, uint64_t offset) { return e.offset < offset; });
        if (it != blocks_.begin() + static_cast<std::ptrdiff_t>(i) && it->offset == older &&
            it->GetTypeCode() == blocks_[i].GetTypeCode())
            stale.push_back(older);
    }
    if (stale.empty())
        return;
    std::sort(stale.begin(), stale.end());
    std::deque<VDataFileBlockEntry> kept;
    for (auto& e : blocks_) {
        if (std::binary_search(stale.begin(), stale.end(), e.offset)) {
            const uint64_t extent = kBlockHeaderSize + e.GetStoredSize();
            hidden_.push_back({e.offset, extent, true});
            hiddenBytes_ += extent;
        } else {
            kept.push_back(e);
        }
    }
    blocks_.swap(kept);
    std::sort(hidden_.begin(), hidden_.end(), [](const Hidden& a, const Hidden& b) { return a.offset < b.offset; });
}

void VBaseDataFile::MendAfterCrash()
{
    const uint64_t size = file_.GetSize();
    if (wholeEnd_ < size) {
        WriteDataLog(1, FormatText(L"Файл данных %1%: отрезан неполный блок в конце файла, %2% байт по смещению %3%",
                                   {file_.GetPath(), size - wholeEnd_, wholeEnd_}));
        // The synced length goes down to the cut first (see DeleteBlock).
        if ((syncedEnd_ > wholeEnd_ && (!RecordSyncedEnd(wholeEnd_) || !SyncNow(false))) || !file_.SetSize(wholeEnd_))
            V_THROW(L"Не удалось прочитать блоки данных", file_.GetPath());
        // The next block is appended where the torn one was cut: the cut
        // goes to the disk first.
        unsynced_ = true;
        cutUnsynced_ = true;
    }
    // A dead writer may have left the blocks that replace others in the page
    // cache only: they go to the disk before the marks (MarkStale syncs).
    for (const auto& h : hidden_)
        unsynced_ = unsynced_ || h.stale;
    if (unsynced_ && !SyncAppended())
        WriteDataLog(1, L"Не удалось записать файл данных на диск " + file_.GetPath() + L": " + file_.GetLastErrorText());
    // When a mark cannot be written the block stays hidden all the same:
    // the newer one still names it.
    MarkStale();
}

bool VBaseDataFile::MarkStale()
{
    unsigned char deleted[4];
    StoreU32(deleted, kDeletedBlockType);
    bool all = true;
    for (auto& h : hidden_) {
        if (!h.stale)
            continue;
        if (!SyncAppended()) {
            all = false;
            break;
        }
        if (file_.Write(h.offset + block_header::TypeCode, deleted, sizeof(deleted))) {
            marksUnsynced_ = true;
            WriteDataLog(2, FormatText(L"Файл данных %1%: завершена прерванная замена блока по смещению %2%",
                                       {file_.GetPath(), h.offset}));
            h.stale = false;
        } else {
            all = false;
        }
    }
    return all;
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
    hidden_.clear();
    hiddenBytes_ = 0;
    if (MapHeaders())
        InitBlockList();
}

void VBaseDataFile::AppendBlock(const void* header, const void* payload)
{
    InsertBlock(header, payload, GetBlockCount());
}

void VBaseDataFile::InsertBlock(const void* header, const void* payload, uint64_t index)
{
    if (index >= blocks_.size()) {
        ReplaceBlock(header, payload, npos);
        return;
    }
    if (!header || !payload)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const auto* h = static_cast<const unsigned char*>(header);
    if (!open_ || !Writable() || LoadU32(h + block_header::HeaderSize) != kBlockHeaderSize ||
        LoadU32(h + block_header::TypeCode) == kDeletedBlockType)
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
    std::array<unsigned char, kBlockHeaderSize> headerCopy;
    std::memcpy(headerCopy.data(), h, kBlockHeaderSize);
    StoreU64(headerCopy.data() + block_header::Replaces, 0);
    // Blocks cannot be moved in place without putting them at risk: the file
    // is written anew with the block in its place.
    if (!Rewrite(index, headerCopy.data(), static_cast<const unsigned char*>(payload)))
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
}

void VBaseDataFile::ReplaceBlock(const void* header, const void* payload, uint64_t older)
{
    if (!header || !payload)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const auto* h = static_cast<const unsigned char*>(header);
    const uint32_t stored = LoadU32(h + block_header::StoredSize);
    if (!open_ || !Writable() || LoadU32(h + block_header::HeaderSize) != kBlockHeaderSize ||
        LoadU32(h + block_header::TypeCode) == kDeletedBlockType)
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
    if (older >= blocks_.size())
        older = npos;
    // A block that a newer one names instead of a mark must have its mark
    // before the newer one is itself replaced.
    if (!MarkStale())
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);

    // The views are about to go: bytes that live in one of them are copied first.
    std::array<unsigned char, kBlockHeaderSize> headerCopy;
    std::memcpy(headerCopy.data(), h, kBlockHeaderSize);
    StoreU64(headerCopy.data() + block_header::Replaces, older == npos ? 0 : blocks_[older].offset);
    std::vector<unsigned char> payloadCopy;
    const auto* p = static_cast<const unsigned char*>(payload);
    if (PointsIntoOwnView(p)) {
        payloadCopy.assign(p, p + stored);
        p = payloadCopy.data();
    }
    if (!UnmapBlockViews()) {
        Resynchronise();
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
    }
    if (!PrepareAppend())
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
    // Written, not mapped: a full disk is an error of the write, and a
    // failed write leaves the file as long as it was.
    if (!file_.Append(headerCopy.data(), kBlockHeaderSize, p, stored))
        throw VSimpleException(L"Не удалось добавить блок данных", L"", __FILE__, __LINE__);
    VDataFileBlockEntry entry;
    entry.offset = file_.GetSize() - kBlockHeaderSize - stored;
    entry.headerCopy = headerCopy;
    blocks_.push_back(entry);
    wholeEnd_ = file_.GetSize();
    unsynced_ = true;

    if (older != npos && !MarkDeleted(older)) {
        // The new block names the old one: the next open finishes the job.
        WriteDataLog(1, L"Не удалось пометить заменённый блок данных: " + file_.GetLastErrorText());
        Hide(older, true);
    }
    CompactWhenWasteful();
}

bool VBaseDataFile::SyncAppended()
{
    return !unsynced_ || SyncNow();
}

bool VBaseDataFile::SyncNow(bool raise)
{
    if (!file_.SyncData())
        return false;
    unsynced_ = false;
    marksUnsynced_ = false;
    cutUnsynced_ = false;
    // Raised once the bytes are on the disk; should the write be lost, the
    // length on the disk is only smaller, and the next open checks more.
    if (raise && syncedEnd_ != 0)
        RecordSyncedEnd(file_.GetSize());
    return true;
}

bool VBaseDataFile::RecordSyncedEnd(uint64_t end)
{
    if (end == syncedEnd_)
        return true;
    unsigned char bytes[8];
    StoreU64(bytes, end);
    if (!file_.Write(kDataFileSyncedEndOffset, bytes, sizeof(bytes)))
        return false;
    syncedEnd_ = end;
    return true;
}

bool VBaseDataFile::PrepareAppend()
{
    // A file without a synced length (closed normally, or written anew)
    // gets one, on the disk before any block whose pages may land out of
    // order; the sync also puts a cut on the disk before its space is
    // written again.
    if (syncedEnd_ == 0)
        return RecordSyncedEnd(file_.GetSize()) && SyncNow();
    return !cutUnsynced_ || SyncNow();
}

bool VBaseDataFile::MarkDeleted(uint64_t index)
{
    const auto& e = blocks_[index];
    unsigned char deleted[4];
    StoreU32(deleted, kDeletedBlockType);
    // The block that replaces this one, or was written before it is deleted,
    // reaches the disk first.
    if (!SyncAppended() || !file_.Write(e.offset + block_header::TypeCode, deleted, sizeof(deleted)))
        return false;
    marksUnsynced_ = true;
    Hide(index, false);
    return true;
}

void VBaseDataFile::Hide(uint64_t index, bool stale)
{
    const auto& e = blocks_[index];
    const uint64_t extent = kBlockHeaderSize + e.GetStoredSize();
    auto at = std::lower_bound(hidden_.begin(), hidden_.end(), e.offset,
                               [](const Hidden& h, uint64_t offset) { return h.offset < offset; });
    hidden_.insert(at, Hidden{e.offset, extent, stale});
    hiddenBytes_ += extent;
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
}

void VBaseDataFile::DeleteBlock(uint64_t index)
{
    if (index >= blocks_.size())
        return;
    if (!open_ || !Writable())
        throw VSimpleException(L"Не удалось удалить блок данных (delete part)", L"", __FILE__, __LINE__);
    UnmapBlockViews();
    const uint64_t offset = blocks_[index].offset;
    // A replaced block whose mark could not be written is hidden only
    // because a newer one names it: before that one may go, the mark must be
    // there.
    if (!MarkStale())
        throw VSimpleException(L"Не удалось удалить блок данных (delete part)", L"", __FILE__, __LINE__);
    const bool last = index + 1 == blocks_.size() && (hidden_.empty() || hidden_.back().offset < offset);
    if (last) {
        // Nothing behind it: cutting the file there is one step, and leaves
        // no marked block behind. The block may be the newer version of one
        // whose mark is not on the disk yet: once the cut is, only that mark
        // keeps the older version from coming back, so it goes first. A
        // synced length beyond the cut goes down to it, on the disk before
        // it, since a cut may reach the disk in part (the page at the new
        // end zeroed, the length not): the block then counts as unsynced
        // and is checked at the next open. (Every byte before such a length
        // is synced; unsynced blocks lie behind it, so none lies before the
        // cut then.)
        const bool lower = syncedEnd_ > offset;
        if ((lower && !RecordSyncedEnd(offset)) || ((lower || marksUnsynced_) && !SyncNow(false)) ||
            !file_.SetSize(offset)) {
            Resynchronise();
            throw VSimpleException(L"Не удалось удалить блок данных (delete part)", L"", __FILE__, __LINE__);
        }
        cutUnsynced_ = true;
        unsynced_ = true;
        blocks_.pop_back();
        wholeEnd_ = offset;
        return;
    }
    if (!MarkDeleted(index)) {
        Resynchronise();
        throw VSimpleException(L"Не удалось удалить блок данных (delete part)", L"", __FILE__, __LINE__);
    }
    CompactWhenWasteful();
}

void VBaseDataFile::DeleteBlocksOfType(int typeCode, uint64_t keep)
{
    uint64_t count = 0;
    while (FindBlock(typeCode, count) < blocks_.size())
        ++count;
    for (; count > keep; --count)
        DeleteBlock(FindBlock(typeCode, count - 1));
}

void VBaseDataFile::CompactWhenWasteful()
{
    if (hiddenBytes_ < kCompactMinimum || hiddenBytes_ < file_.GetSize() / 2)
        return;
    // A failure is logged by Rewrite; the file stays as it is, valid.
    Rewrite(npos, nullptr, nullptr);
}

bool VBaseDataFile::Rewrite(uint64_t insertAt, const unsigned char* header, const unsigned char* payload)
{
    const std::wstring path = file_.GetPath();
    const std::wstring freshPath = path + kRewriteSuffix;
    const uint32_t insertedStored = header ? LoadU32(header + block_header::StoredSize) : 0;
    VMappedFile fresh;
    auto fail = [&] {
        VMappedFile& culprit = fresh.GetLastError() != 0 ? fresh : file_;
        WriteDataLog(1, L"Не удалось переписать файл данных " + path + L": " + culprit.GetLastErrorText());
        fresh.Close();
        VMappedFile::RemoveFile(freshPath);
        return false;
    };
    if (!fresh.Open(freshPath, VMappedFile::Create))
        return fail();

    // Every block reaches up to the next one, listed or hidden, as when it
    // was written; the runs of listed blocks are copied whole.
    std::vector<uint64_t> starts;
    starts.reserve(blocks_.size() + hidden_.size());
    for (const auto& e : blocks_)
        starts.push_back(e.offset);
    for (const auto& h : hidden_)
        starts.push_back(h.offset);
    std::sort(starts.begin(), starts.end());
    const uint64_t end = file_.GetSize();
    uint64_t runStart = 0, runEnd = kDataFileHeaderSize;
    auto flush = [&] {
        bool ok = runEnd == runStart || file_.CopyTo(fresh, runStart, runEnd - runStart);
        runStart = runEnd = 0;
        return ok;
    };
    auto insert = [&] {
        return flush() && fresh.Append(header, kBlockHeaderSize, payload, insertedStored);
    };
    std::vector<uint64_t> offsets(blocks_.size());
    for (uint64_t i = 0; i < blocks_.size(); ++i) {
        if (header && i == insertAt && !insert())
            return fail();
        const uint64_t offset = blocks_[i].offset;
        auto next = std::upper_bound(starts.begin(), starts.end(), offset);
        const uint64_t extentEnd = next == starts.end() ? std::max(end, offset) : *next;
        if (offset != runEnd && !flush())
            return fail();
        if (runEnd == 0)
            runStart = runEnd = offset;
        offsets[i] = fresh.GetSize() + (offset - runStart);
        runEnd = extentEnd;
    }
    if (header && insertAt >= blocks_.size() && !insert())
        return fail();
    if (!flush())
        return fail();
    // The replacement offsets are of no use in the new file, which holds no
    // replaced block.
    const unsigned char zeros[8] = {};
    if (!fresh.Write(kDataFileSyncedEndOffset, zeros, sizeof(zeros)))
        return fail();
    for (uint64_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].GetReplaces() != 0 && !fresh.Write(offsets[i] + block_header::Replaces, zeros, sizeof(zeros)))
            return fail();
    }
    if (!fresh.Sync() || !fresh.RenameTo(path))
        return fail();

    // From here on the new file is the data file.
    UnmapHeaders();
    UnmapBlockViews();
    file_.Swap(fresh);
    fresh.Close();
    for (uint64_t i = 0; i < blocks_.size(); ++i) {
        blocks_[i].offset = offsets[i];
        StoreU64(blocks_[i].headerCopy.data() + block_header::Replaces, 0);
    }
    if (header) {
        VDataFileBlockEntry entry;
        const uint64_t at = std::min<uint64_t>(insertAt, blocks_.size());
        entry.offset = at < blocks_.size() ? blocks_[at].offset - kBlockHeaderSize - insertedStored
                                           : file_.GetSize() - kBlockHeaderSize - insertedStored;
        std::memcpy(entry.headerCopy.data(), header, kBlockHeaderSize);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
    hidden_.clear();
    hiddenBytes_ = 0;
    wholeEnd_ = file_.GetSize();
    unsynced_ = false;
    marksUnsynced_ = false;
    cutUnsynced_ = false;
    syncedEnd_ = 0;
    if (!MapHeaders())
        WriteDataLog(1, L"Не удалось прочитать заголовок файла " + path);
    return true;
}
