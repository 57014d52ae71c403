#include "platform/mappedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/fileevents.h"

namespace platform {

namespace {

uint64_t PageSize()
{
    static const uint64_t page = [] {
        long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<uint64_t>(p) : uint64_t(4096);
    }();
    return page;
}

}  // namespace

int OpenMappedFile(const std::string& path, FileAccess access, int& error)
{
    int flags = O_CLOEXEC;
    int lock = LOCK_EX;
    switch (access) {
    case FileAccess::ReadShared:
        flags |= O_RDONLY;
        lock = LOCK_SH;
        break;
    case FileAccess::ReadWriteOwn:
        flags |= O_RDWR;
        break;
    case FileAccess::CreateOwn:
        flags |= O_RDWR | O_CREAT;
        break;
    default:
        error = EINVAL;
        return -1;
    }
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return -1;
    }
    if (::flock(fd, lock | LOCK_NB) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (access == FileAccess::CreateOwn && ::ftruncate(fd, 0) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    file_events::NoteNamed(FileEvent::Open, fd, access == FileAccess::CreateOwn ? 1 : 0, path);
    error = 0;
    return fd;
}

bool CloseMappedFile(int fd, int& error)
{
    file_events::Note(FileEvent::Close, fd);
    if (::close(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool GetMappedFileSize(int fd, uint64_t& size, int& error)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool ResizeMappedFile(int fd, uint64_t oldSize, uint64_t newSize, int& error)
{
    if (newSize > static_cast<uint64_t>(INT64_MAX)) {
        error = EFBIG;
        return false;
    }
    file_events::Note(FileEvent::Resize, fd, newSize);
    if (newSize > oldSize) {
        int rc = ::posix_fallocate(fd, static_cast<off_t>(oldSize), static_cast<off_t>(newSize - oldSize));
        if (rc != 0) {
            error = rc;
            // Whatever was reserved before the failure is given back: the
            // file keeps the length it had.
            if (::ftruncate(fd, static_cast<off_t>(oldSize)) != 0) {
                // the first error is the one that matters
            }
            return false;
        }
    }
    if (::ftruncate(fd, static_cast<off_t>(newSize)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

void* MapFileView(int fd, uint64_t offset, size_t length, bool writable, bool prefault, int& error)
{
    if (length == 0) {
        error = EINVAL;
        return nullptr;
    }
    uint64_t base = offset - offset % PageSize();
    size_t delta = static_cast<size_t>(offset - base);
    int prot = PROT_READ | (writable ? PROT_WRITE : 0);
    int flags = MAP_SHARED | (prefault ? MAP_POPULATE : 0);
    void* p = ::mmap(nullptr, length + delta, prot, flags, fd, static_cast<off_t>(base));
    if (p == MAP_FAILED) {
        error = errno;
        return nullptr;
    }
    return static_cast<char*>(p) + delta;
}

bool UnmapFileView(void* address, uint64_t offset, size_t length, int& error)
{
    size_t delta = static_cast<size_t>(offset % PageSize());
    if (::munmap(static_cast<char*>(address) - delta, length + delta) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool ReadFileBytes(int fd, uint64_t offset, void* data, size_t length, int& error)
{
    auto* p = static_cast<char*>(data);
    while (length > 0) {
        ssize_t n = ::pread(fd, p, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;  // a file shorter than expected
            return false;
        }
        p += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileBytes(int fd, uint64_t offset, const void* data, size_t length, int& error)
{
    file_events::Note(FileEvent::Write, fd, offset, length);
    auto* p = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t n = ::pwrite(fd, p, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Writes the pieces whole at offset; false with the error at the first
// failed write.
bool WritePiecesAt(int fd, uint64_t& offset, iovec* next, int count, int& error)
{
    while (count > 0) {
        if (next->iov_len == 0) {
            ++next;
            --count;
            continue;
        }
        ssize_t n = ::pwritev(fd, next, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        offset += static_cast<uint64_t>(n);
        size_t done = static_cast<size_t>(n);
        while (count > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return true;
}

// Appends at least this large are copied through a buffer of the thread's
// own before the kernel reads them. A large payload has mostly just been
// built in memory the kernel has never read; under a hypervisor with shadow
// page tables each such page costs a trip to the hypervisor when the kernel
// first reads it, which made writing a fresh 100 MB data file several times
// slower than writing the same bytes from a buffer used again. The buffer
// stays mapped for the thread's life, so only its own pages are ever new to
// the kernel; elsewhere the copy costs about what the cache misses of the
// direct write did.
constexpr size_t kStagedAppendMinimum = 256 * 1024;
constexpr size_t kStageSize = 256 * 1024;

unsigned char* StageBuffer()
{
    thread_local std::unique_ptr<unsigned char[]> stage(new unsigned char[kStageSize]);
    return stage.get();
}

}  // namespace

bool AppendFileBytes(int fd, uint64_t offset, const void* first, size_t firstLength, const void* second,
                     size_t secondLength, int& error)
{
    const uint64_t start = offset;
    file_events::Note(FileEvent::Append, fd, offset, firstLength + secondLength);
    bool ok = true;
    if (firstLength + secondLength < kStagedAppendMinimum) {
        iovec pieces[2] = {{const_cast<void*>(first), firstLength}, {const_cast<void*>(second), secondLength}};
        ok = WritePiecesAt(fd, offset, pieces, 2, error);
    } else {
        unsigned char* stage = StageBuffer();
        const std::pair<const unsigned char*, size_t> pieces[2] = {
            {static_cast<const unsigned char*>(first), firstLength},
            {static_cast<const unsigned char*>(second), secondLength}};
        size_t staged = 0;
        for (const auto& [bytes, length] : pieces) {
            for (size_t done = 0; ok && done < length;) {
                const size_t n = std::min(length - done, kStageSize - staged);
                std::memcpy(stage + staged, bytes + done, n);
                staged += n;
                done += n;
                if (staged == kStageSize) {
                    iovec piece{stage, staged};
                    ok = WritePiecesAt(fd, offset, &piece, 1, error);
                    staged = 0;
                }
            }
        }
        if (ok && staged > 0) {
            iovec piece{stage, staged};
            ok = WritePiecesAt(fd, offset, &piece, 1, error);
        }
    }
    if (!ok) {
        if (::ftruncate(fd, static_cast<off_t>(start)) != 0) {
            // the first error is the one that matters
        }
        return false;
    }
    return true;
}

bool CopyFileBytes(int fromFd, uint64_t fromOffset, int toFd, uint64_t toOffset, uint64_t length, int& error)
{
    bool kernelCopy = true;
    std::string buffer;
    while (length > 0) {
        if (kernelCopy) {
            file_events::Note(FileEvent::Write, toFd, toOffset, length);
            auto in = static_cast<off_t>(fromOffset);
            auto out = static_cast<off_t>(toOffset);
            ssize_t n = ::copy_file_range(fromFd, &in, toFd, &out, static_cast<size_t>(std::min<uint64_t>(length, 1u << 30)), 0);
            if (n > 0) {
                fromOffset += static_cast<uint64_t>(n);
                toOffset += static_cast<uint64_t>(n);
                length -= static_cast<uint64_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0) {
                error = EIO;  // the source is shorter than asked
                return false;
            }
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                error = errno;
                return false;
            }
            kernelCopy = false;
            buffer.resize(1u << 20);
        }
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
        if (!ReadFileBytes(fromFd, fromOffset, buffer.data(), chunk, error) ||
            !WriteFileBytes(toFd, toOffset, buffer.data(), chunk, error))
            return false;
        fromOffset += chunk;
        toOffset += chunk;
        length -= chunk;
    }
    return true;
}

bool SyncFile(int fd, int& error)
{
    if (!file_events::Note(FileEvent::Sync, fd))
        return true;
    if (::fsync(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool SyncFileData(int fd, int& error)
{
    if (!file_events::Note(FileEvent::SyncData, fd))
        return true;
    if (::fdatasync(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool SyncFolderOf(const std::string& path, int& error)
{
    if (!file_events::Note(FileEvent::SyncFolder, -1))
        return true;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = errno;
        return false;
    }
    const bool ok = ::fsync(dir) == 0;
    if (!ok)
        error = errno;
    ::close(dir);
    return ok;
}

namespace {

// A rename made: noted, and its folder synced. A folder that cannot be
// synced only leaves the new name less durable against a power cut, so it
// is not a failure.
bool Renamed(const std::string& from, const std::string& to)
{
    file_events::NoteNamed(FileEvent::Rename, -1, 0, from, to);
    int ignored = 0;
    SyncFolderOf(to, ignored);
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& from, const std::string& to, int& error)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    return Renamed(from, to);
}

bool PlaceFile(const std::string& from, const std::string& to, int& error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        if (error != EINVAL && error != ENOSYS)
            return false;
        // A file system that cannot rename without replacing: a second link
        // is made, which fails as the rename would when the name is held,
        // and the first one goes. One without links either (FAT) is asked
        // whether the name is free, then renamed: only another writer of the
        // same name in between could be replaced there.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
        } else {
            error = errno;
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
                return false;
            struct stat held {};
            if (::lstat(to.c_str(), &held) == 0) {
                error = EEXIST;
                return false;
            }
            if (::rename(from.c_str(), to.c_str()) != 0) {
                error = errno;
                return false;
            }
        }
    }
    return Renamed(from, to);
}

bool RemoveFile(const std::string& path, int& error)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        return false;
    }
    return true;
}

uint64_t GetMapGranularity()
{
    const uint64_t wanted = 65536;
    uint64_t page = PageSize();
    return wanted % page == 0 ? wanted : page * ((wanted + page - 1) / page);
}

std::wstring GetSystemErrorText(int error)
{
    char buf[256];
    const char* text = strerror_r(error, buf, sizeof(buf));
    std::mbstate_t state{};
    const char* src = text;
    size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (n == static_cast<size_t>(-1)) {
        std::wstring ascii;
        for (const char* c = text; *c; ++c)
            ascii += static_cast<wchar_t>(static_cast<unsigned char>(*c) < 0x80 ? *c : '?');
        return ascii;
    }
    std::wstring out(n, L'\0');
    src = text;
    state = std::mbstate_t{};
    std::mbsrtowcs(out.data(), &src, n, &state);
    return out;
}

}  // namespace platform
