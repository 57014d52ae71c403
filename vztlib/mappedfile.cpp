/*
 * Gives file access through a descriptor plus memory views mapped on demand. Open records the file
 * size and a logical mapping range. CreateMapping only notes that range, and the calls that change
 * the size (SetSize, Append, CopyTo) note it again, so MapView checks offsets against the current
 * length. Each mapped view is kept in views_ under its address, so UnmapView and the destructor
 * know its offset and length. InsertPart and DeletePart shift the file tail through windowed views
 * with MoveBytes and ZeroBytes. Failures record an errno code through StoreError, and
 * GetLastErrorText turns lastError_ into system text.
 */
#include "vztlib/mappedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "baselib/encoding.h"
#include "platform/mappedfile.h"
#include "vztlib/datalog.h"

namespace {

// Bytes are moved through views of at most this many bytes (a multiple of
// every granularity in use), so a move over a large file maps a bounded
// amount of memory at a time while keeping the number of map calls small.
constexpr uint64_t kMoveWindow = 16ull << 20;

}  // namespace

// The insert texts leave both unmap messages null, so a failed unmap during an insert returns
// false without a log line.
const VMappedFile::MoveTexts VMappedFile::kInsertTexts{L"Insert part: Map target error: ",
                                                      L"Insert part: Map src error: ", nullptr, nullptr};
const VMappedFile::MoveTexts VMappedFile::kDeleteTexts{L"Delete block: Map target error: ",
                                                      L"Delete block: Map src error ",
                                                      L"Delete block: UnMap target failed",
                                                      L"Delete block: UnMap src failed"};

VMappedFile::VMappedFile() : granularity_(platform::GetMapGranularity()) {}

// Unmaps every view still registered, ignoring errors, before the descriptor is closed.
VMappedFile::~VMappedFile()
{
    for (auto& [address, view] : views_) {
        int error = 0;
        platform::UnmapFileView(address, view.offset, static_cast<size_t>(view.length), error);
    }
    views_.clear();
    CloseHandles();
}

// Drops the mapping range before the descriptor; a close error is stored, but the descriptor is
// marked closed anyway.
void VMappedFile::CloseHandles()
{
    mapping_ = false;
    mappingSize_ = 0;
    if (fd_ >= 0) {
        int error = 0;
        if (!platform::CloseMappedFile(fd_, error))
            StoreError(error);
        fd_ = -1;
    }
    open_ = false;
}

bool VMappedFile::Open(const std::wstring& path, Mode mode)
{
    if (fd_ >= 0 || open_)
        CloseHandles();
    path_ = path;
    mode_ = mode;
    // The mode is checked after path_ and mode_ are stored, so a rejected mode still leaves both
    // replaced.
    if (mode < ReadOnly || mode > Create) {
        StoreError(EINVAL);
        return false;
    }
    int error = 0;
    fd_ = platform::OpenMappedFile(WStringToString(path), static_cast<platform::FileAccess>(mode), error);
    if (fd_ < 0) {
        StoreError(error);
        return false;
    }
    uint64_t size = 0;
    if (!platform::GetMappedFileSize(fd_, size, error)) {
        StoreError(error);
        CloseHandles();
        return false;
    }
    size_ = size;
    // An empty file still opens: CreateMapping refuses size 0, so no view can be mapped and
    // lastError_ holds EINVAL until the size grows.
    CreateMapping(size_);
    open_ = true;
    return true;
}

// Exchanges every field except granularity_, views included, so each registered view stays with
// the descriptor it was mapped from.
void VMappedFile::Swap(VMappedFile& other)
{
    std::swap(fd_, other.fd_);
    std::swap(mapping_, other.mapping_);
    std::swap(mappingSize_, other.mappingSize_);
    std::swap(size_, other.size_);
    std::swap(path_, other.path_);
    std::swap(mode_, other.mode_);
    std::swap(open_, other.open_);
    std::swap(lastError_, other.lastError_);
    views_.swap(other.views_);
}

// Appends length bytes, taken at offset in this file, to the end of target, then grows target's
// size and mapping range. The checks reject a source range past this file's end and an overflow of
// target's size.
bool VMappedFile::CopyTo(VMappedFile& target, uint64_t offset, uint64_t length)
{
    if (!open_ || !target.open_ || !target.Writable()) {
        StoreError(EBADF);
        return false;
    }
    if (offset > size_ || length > size_ - offset || target.size_ + length < target.size_) {
        StoreError(EINVAL);
        return false;
    }
    int error = 0;
    if (!platform::CopyFileBytes(fd_, offset, target.fd_, target.size_, length, error)) {
        StoreError(error);
        // Whatever was copied before the failure goes again.
        int ignored = 0;
        platform::ResizeMappedFile(target.fd_, target.size_ + length, target.size_, ignored);
        return false;
    }
    target.size_ += length;
    target.CreateMapping(target.size_);
    return true;
}

bool VMappedFile::Sync()
{
    int error = 0;
    if (fd_ < 0 || !platform::SyncFile(fd_, error)) {
        StoreError(fd_ < 0 ? EBADF : error);
        return false;
    }
    return true;
}

bool VMappedFile::SyncData()
{
    int error = 0;
    if (fd_ < 0 || !platform::SyncFileData(fd_, error)) {
        StoreError(fd_ < 0 ? EBADF : error);
        return false;
    }
    return true;
}

bool VMappedFile::SyncFolder()
{
    int error = 0;
    // Needs an open file only because the folder is taken from path_.
    if (!open_ || !platform::SyncFolderOf(WStringToString(path_), error)) {
        StoreError(open_ ? error : EBADF);
        return false;
    }
    return true;
}

bool VMappedFile::RenameTo(const std::wstring& path)
{
    if (!open_) {
        StoreError(EBADF);
        return false;
    }
    int error = 0;
    // path_ changes only after the platform has replaced the file at the new path.
    if (!platform::ReplaceFile(WStringToString(path_), WStringToString(path), error)) {
        StoreError(error);
        return false;
    }
    path_ = path;
    return true;
}

std::wstring VMappedFile::GetLastErrorText() const
{
    return platform::GetSystemErrorText(static_cast<int>(lastError_));
}

bool VMappedFile::RemoveFile(const std::wstring& path)
{
    int error = 0;
    return platform::RemoveFile(WStringToString(path), error);
}

// Clears lastError_ before closing so that a close error can be told apart; on success the earlier
// error is put back, so Close does not wipe it.
bool VMappedFile::Close()
{
    if (!open_ && fd_ < 0)
        return true;
    uint32_t before = lastError_;
    lastError_ = 0;
    CloseHandles();
    bool ok = lastError_ == 0;
    if (ok)
        lastError_ = before;
    return ok;
}

// Rounds down to a granularity boundary strictly below the offset, except that offsets up to one
// granule give 0. With a granularity of 4096, offset 4096 gives 0, 4097 gives 4096 and 8192 gives
// 4096, so an aligned offset gets one granule in front of it.
uint64_t VMappedFile::GetViewStart(uint64_t offset) const
{
    if (offset <= granularity_)
        return 0;
    return ((offset - 1) / granularity_) * granularity_;
}

// Maps nothing: it only records the range MapView may serve, up to size_. It clears lastError_ on
// success, which is why callers that failed earlier save their error and put it back around this
// call.
bool VMappedFile::CreateMapping(uint64_t size)
{
    mapping_ = false;
    mappingSize_ = 0;
    if (fd_ < 0) {
        StoreError(EBADF);
        return false;
    }
    if (size == 0 || size > size_) {
        // As with an empty file: nothing can be mapped until the size is set.
        StoreError(EINVAL);
        return false;
    }
    mapping_ = true;
    mappingSize_ = size;
    lastError_ = 0;
    return true;
}

void* VMappedFile::MapView(uint32_t offsetHigh, uint32_t offsetLow, uint32_t length)
{
    return MapView((static_cast<uint64_t>(offsetHigh) << 32) | offsetLow, length);
}

// A length of 0 means up to the end of the mapping range; the view is registered under its address
// so UnmapView can find its offset and length.
void* VMappedFile::MapView(uint64_t offset, uint64_t length, bool prefault)
{
    if (!open_ || !mapping_) {
        StoreError(EBADF);
        return nullptr;
    }
    if (offset >= mappingSize_ || (length != 0 && length > mappingSize_ - offset)) {
        StoreError(EINVAL);
        return nullptr;
    }
    if (length == 0)
        length = mappingSize_ - offset;
    if (length > SIZE_MAX) {
        StoreError(ENOMEM);
        return nullptr;
    }
    int error = 0;
    void* p = platform::MapFileView(fd_, offset, static_cast<size_t>(length), Writable(), prefault, error);
    if (!p) {
        StoreError(error);
        return nullptr;
    }
    views_[p] = View{offset, length};
    lastError_ = 0;
    return p;
}

bool VMappedFile::Read(uint64_t offset, void* data, uint64_t length)
{
    if (!open_) {
        StoreError(EBADF);
        return false;
    }
    if (offset > size_ || length > size_ - offset || length > SIZE_MAX) {
        StoreError(EINVAL);
        return false;
    }
    int error = 0;
    if (!platform::ReadFileBytes(fd_, offset, data, static_cast<size_t>(length), error)) {
        StoreError(error);
        return false;
    }
    return true;
}

// Read and Write both stay inside the current size; Write never grows the file, so SetSize or
// Append must come first.
bool VMappedFile::Write(uint64_t offset, const void* data, uint64_t length)
{
    if (!open_ || !Writable()) {
        StoreError(EBADF);
        return false;
    }
    if (offset > size_ || length > size_ - offset || length > SIZE_MAX) {
        StoreError(EINVAL);
        return false;
    }
    int error = 0;
    if (!platform::WriteFileBytes(fd_, offset, data, static_cast<size_t>(length), error)) {
        StoreError(error);
        return false;
    }
    return true;
}

// Writes first and then second at the end in one platform call; the size grows only when that call
// succeeds.
bool VMappedFile::Append(const void* first, uint64_t firstLength, const void* second, uint64_t secondLength)
{
    if (!open_ || !Writable()) {
        StoreError(EBADF);
        return false;
    }
    if (firstLength > SIZE_MAX || secondLength > SIZE_MAX || firstLength + secondLength < firstLength ||
        size_ + firstLength + secondLength < size_) {
        StoreError(EFBIG);
        return false;
    }
    int error = 0;
    const bool ok = platform::AppendFileBytes(fd_, size_, first, static_cast<size_t>(firstLength), second,
                                              static_cast<size_t>(secondLength), error);
    if (!ok)
        StoreError(error);
    else
        size_ += firstLength + secondLength;
    // Runs after a failure too, to reset the mapping range to the size; it clears lastError_,
    // hence the restore below.
    CreateMapping(size_);
    if (!ok)
        lastError_ = static_cast<uint32_t>(error);
    return ok;
}

bool VMappedFile::UnmapView(void* address)
{
    auto it = views_.find(address);
    if (it == views_.end()) {
        StoreError(EINVAL);
        return false;
    }
    int error = 0;
    if (!platform::UnmapFileView(address, it->second.offset, static_cast<size_t>(it->second.length), error)) {
        StoreError(error);
        return false;
    }
    views_.erase(it);
    lastError_ = 0;
    return true;
}

bool VMappedFile::SetSize(uint64_t newSize)
{
    if (!open_) {
        StoreError(EBADF);
        return false;
    }
    if (!Writable()) {
        StoreError(EBADF);
        return false;
    }
    // The mapping range is dropped before resizing and rebuilt from the resulting size, whether
    // the resize succeeded or not.
    mapping_ = false;
    mappingSize_ = 0;
    int error = 0;
    if (!platform::ResizeMappedFile(fd_, size_, newSize, error)) {
        StoreError(error);
        // The platform keeps the old length on a refused growth; ask the file
        // what it has, so that size and mapping stay true.
        uint64_t actual = 0;
        int ignored = 0;
        if (platform::GetMappedFileSize(fd_, actual, ignored))
            size_ = actual;
        uint32_t keep = lastError_;
        CreateMapping(size_);
        lastError_ = keep;
        return false;
    }
    size_ = newSize;
    CreateMapping(size_);
    return true;
}

// Copies count bytes from from to to, in windows of kMoveWindow. Ascending walks from the front
// and suits moves toward lower offsets. Descending takes the last window first and suits moves
// toward higher offsets, so a window is never read after an earlier one has overwritten it. For 40
// MiB descending, the windows are the last 16 MiB, then the 16 MiB before them, then the first 8
// MiB.
bool VMappedFile::MoveBytes(uint64_t to, uint64_t from, uint64_t count, bool ascending, const MoveTexts& texts)
{
    while (count > 0) {
        uint64_t chunk = std::min(kMoveWindow, count);
        uint64_t src = ascending ? from : from + count - chunk;
        uint64_t dst = ascending ? to : to + count - chunk;
        uint64_t distance = src > dst ? src - dst : dst - src;
        if (distance < chunk) {
            // The two ranges overlap: one view over both, moved with memmove.
            uint64_t lo = std::min(src, dst);
            uint64_t start = GetViewStart(lo);
            uint64_t end = std::max(src, dst) + chunk;
            auto* view = static_cast<unsigned char*>(MapView(start, end - start));
            if (!view) {
                WriteDataLog(1, texts.mapTarget + platform::GetSystemErrorText(static_cast<int>(lastError_)));
                return false;
            }
            std::memmove(view + (dst - start), view + (src - start), static_cast<size_t>(chunk));
            if (!UnmapView(view)) {
                if (texts.unmapTarget)
                    WriteDataLog(1, texts.unmapTarget);
                return false;
            }
        } else {
            uint64_t tStart = GetViewStart(dst);
            auto* target = static_cast<unsigned char*>(MapView(tStart, dst + chunk - tStart));
            if (!target) {
                WriteDataLog(1, texts.mapTarget + platform::GetSystemErrorText(static_cast<int>(lastError_)));
                return false;
            }
            uint64_t sStart = GetViewStart(src);
            auto* source = static_cast<unsigned char*>(MapView(sStart, src + chunk - sStart));
            if (!source) {
                WriteDataLog(1, texts.mapSource + platform::GetSystemErrorText(static_cast<int>(lastError_)));
                UnmapView(target);
                return false;
            }
            std::memcpy(target + (dst - tStart), source + (src - sStart), static_cast<size_t>(chunk));
            if (!UnmapView(target)) {
                if (texts.unmapTarget)
                    WriteDataLog(1, texts.unmapTarget);
                UnmapView(source);
                return false;
            }
            if (!UnmapView(source)) {
                if (texts.unmapSource)
                    WriteDataLog(1, texts.unmapSource);
                return false;
            }
        }
        count -= chunk;
        if (ascending) {
            from += chunk;
            to += chunk;
        }
    }
    return true;
}

// Clears count bytes from offset, one window view at a time.
bool VMappedFile::ZeroBytes(uint64_t offset, uint64_t count, const MoveTexts& texts)
{
    while (count > 0) {
        uint64_t chunk = std::min(kMoveWindow, count);
        uint64_t start = GetViewStart(offset);
        auto* view = static_cast<unsigned char*>(MapView(start, offset + chunk - start));
        if (!view) {
            WriteDataLog(1, texts.mapTarget + platform::GetSystemErrorText(static_cast<int>(lastError_)));
            return false;
        }
        std::memset(view + (offset - start), 0, static_cast<size_t>(chunk));
        if (!UnmapView(view))
            return false;
        offset += chunk;
        count -= chunk;
    }
    return true;
}

// Opens a gap of length bytes at offset. It grows the file, moves the old tail up by length
// starting from its end, then zeroes only the part of the gap that still holds old bytes. With
// offset 10, length 100 and an old size of 30, the 20 tail bytes go to 110..130, bytes 10..30 are
// zeroed, and bytes 30..110 are the new ones from the growth.
bool VMappedFile::InsertPart(uint64_t offset, uint64_t length)
{
    if (!open_ || !Writable()) {
        StoreError(EBADF);
        return false;
    }
    if (offset > size_) {
        StoreError(EINVAL);
        return false;
    }
    const uint64_t oldEnd = size_;
    if (length > UINT64_MAX - oldEnd) {
        StoreError(EFBIG);
        return false;
    }
    if (!SetSize(oldEnd + length))
        return false;
    if (length == 0 || offset == oldEnd)
        return true;  // at the end nothing moves, and the new bytes are zeros
    if (!MoveBytes(offset + length, offset, oldEnd - offset, false, kInsertTexts))
        return false;
    return ZeroBytes(offset, std::min(length, oldEnd - offset), kInsertTexts);
}

// Removes the bytes from target up to source by moving the tail down to target and then shrinking.
// The move comes first, since shrinking first would cut off the tail. With target 100, source 150
// and size 1000, the 850 tail bytes go to 100 and the size becomes 950.
bool VMappedFile::DeletePart(uint64_t target, uint64_t source)
{
    if (!open_) {
        WriteDataLog(1, L"Delete block: file is not loaded");
        StoreError(EBADF);
        return false;
    }
    if (target >= source || source > size_) {
        WriteDataLog(1, L"Delete block: Target >= Source || Source > FileSize");
        StoreError(EINVAL);
        return false;
    }
    if (!Writable()) {
        WriteDataLog(1, L"Delete block: SetFileSize() failed");
        StoreError(EBADF);
        return false;
    }
    const uint64_t tail = size_ - source;
    if (!MoveBytes(target, source, tail, true, kDeleteTexts))
        return false;
    if (!SetSize(size_ - (source - target))) {
        WriteDataLog(1, L"Delete block: SetFileSize() failed");
        return false;
    }
    return true;
}
