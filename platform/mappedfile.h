#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The operating-system side of a file that is read and written through
// memory-mapped views (POSIX: open/flock, ftruncate/posix_fallocate,
// mmap/munmap). Every function reports failure by its result and an errno
// value; none throws.
namespace platform {

enum class FileAccess {
    ReadShared = 1,      // read only; other readers may open the file too
    ReadWriteOwn = 2,    // read and write an existing file; nobody else may open it
    CreateOwn = 3,       // create or truncate to 0 bytes; nobody else may open it
};

// Opens the file. Returns the descriptor or -1 (error set). The exclusive
// modes take an exclusive advisory lock, the shared mode a shared one; a
// file locked by another opener is refused with EWOULDBLOCK. A created file
// is truncated only after its lock was obtained.
int OpenMappedFile(const std::string& path, FileAccess access, int& error);
bool CloseMappedFile(int fd, int& error);
bool GetMappedFileSize(int fd, uint64_t& size, int& error);

// Changes the file's length. Growth reserves the disk space first
// (posix_fallocate), so that writing through a view of the new bytes cannot
// fault on a full disk; when the space cannot be had the file keeps its old
// length and the result is false.
bool ResizeMappedFile(int fd, uint64_t oldSize, uint64_t newSize, int& error);

// Maps [offset, offset + length) of the file, shared. The offset need not be
// aligned: the view is widened down to the page and the returned address is
// that of the byte at offset. Unmap with the address returned and the same
// offset and length. With prefault the pages are read and mapped at once
// (for a view that is about to be read whole).
void* MapFileView(int fd, uint64_t offset, size_t length, bool writable, bool prefault, int& error);
bool UnmapFileView(void* address, uint64_t offset, size_t length, int& error);

// Whole reads and writes at an offset (pread/pwrite), coherent with the
// views of the same file.
bool ReadFileBytes(int fd, uint64_t offset, void* data, size_t length, int& error);
bool WriteFileBytes(int fd, uint64_t offset, const void* data, size_t length, int& error);

// Appends the two pieces at offset, the file's end: written, not mapped, so
// a full disk shows as an error of the write. On failure the file is cut
// back to offset.
bool AppendFileBytes(int fd, uint64_t offset, const void* first, size_t firstLength, const void* second,
                     size_t secondLength, int& error);

// Copies [fromOffset, fromOffset + length) of one file to toOffset of another
// (copy_file_range, falling back to reads and writes where the kernel cannot
// copy between the two).
bool CopyFileBytes(int fromFd, uint64_t fromOffset, int toFd, uint64_t toOffset, uint64_t length, int& error);

// Writes the file's data and size to the disk (fsync).
bool SyncFile(int fd, int& error);
// Writes the file's data and what reading it back needs, its size among
// them, to the disk (fdatasync): what was written before is on the disk
// before anything written after.
bool SyncFileData(int fd, int& error);
// Syncs the folder holding `path`, so that a file created or renamed there
// keeps its name after a power cut.
bool SyncFolderOf(const std::string& path, int& error);

// Renames a file over another in the same folder, then syncs the folder so
// that the new name is durable. Either the old or the new file is found
// under `to` whatever moment the process dies at. False only when the rename
// itself failed.
bool ReplaceFile(const std::string& from, const std::string& to, int& error);

// Renames a file to a name that nothing holds yet (a dangling link counts as
// held), in the same folder, then syncs the folder. Fails with EEXIST, and
// leaves both names as they were, when something has `to`: a file put in
// place so never takes the place of another.
bool PlaceFile(const std::string& from, const std::string& to, int& error);

// Removes a file; a file that is not there counts as removed.
bool RemoveFile(const std::string& path, int& error);

// Views start at multiples of this (a multiple of the page size).
uint64_t GetMapGranularity();

// The system's text for an error number.
std::wstring GetSystemErrorText(int error);

}  // namespace platform
