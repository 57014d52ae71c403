#pragma once

#include <cstdint>
#include <map>
#include <string>

// A file read and written through memory-mapped views. The object holds the
// descriptor and the sizes; views are mapped by the callers, always at
// GetViewStart of the offset they want, and unmapped by them. Every view is
// checked against the file's size, so no view ever reaches past the end of
// the file, and the file grows only after its disk space has been reserved.
// Operations report failure by their result and keep the system error in
// GetLastError; none throws.
class VMappedFile {
public:
    enum Mode {
        ReadOnly = 1,   // other openers may read too
        ReadWrite = 2,  // an existing file, held exclusively
        Create = 3,     // created or truncated to 0 bytes, held exclusively
    };

    VMappedFile();
    ~VMappedFile();
    VMappedFile(const VMappedFile&) = delete;
    VMappedFile& operator=(const VMappedFile&) = delete;

    // A value outside the three modes opens nothing and gives false.
    bool Open(const std::wstring& path, Mode mode);
    bool Close();
    // Exchanges the two objects' files (neither may hold a view).
    void Swap(VMappedFile& other);

    // A view of [offset, offset + length); length 0 maps up to the end of the
    // mapping. Null when not open, when there is no mapping, or when the range
    // lies outside it. Views of a read-only file must not be written.
    void* MapView(uint32_t offsetHigh, uint32_t offsetLow, uint32_t length);
    // With prefault the pages are read and mapped at once, for a view that
    // is about to be read whole.
    void* MapView(uint64_t offset, uint64_t length, bool prefault = false);
    bool UnmapView(void* address);

    // Copies bytes from or to [offset, offset + length), which must lie inside
    // the file; coherent with the views. Writing needs a writable mode.
    bool Read(uint64_t offset, void* data, uint64_t length);
    bool Write(uint64_t offset, const void* data, uint64_t length);
    // Adds the two pieces at the end of the file. They are written, not
    // mapped, so a full disk is an error of the write; on failure the file
    // keeps its old size.
    bool Append(const void* first, uint64_t firstLength, const void* second, uint64_t secondLength);

    // Appends [offset, offset + length) of this file to the end of `target`,
    // which must be writable; on failure the target keeps its old size.
    bool CopyTo(VMappedFile& target, uint64_t offset, uint64_t length);
    // Writes the file's bytes and size to the disk.
    bool Sync();
    // Writes the file's bytes, and what reading them back needs, to the disk:
    // whatever is written after it reaches the disk after them.
    bool SyncData();
    // Makes the file's name in its folder durable (after it was created).
    bool SyncFolder();
    // Renames the open file over `path` (a file in the same folder), durably:
    // whatever moment the process dies at, `path` names either the file it
    // named before or this one, whole. The object then names `path`.
    bool RenameTo(const std::wstring& path);
    // Removes a file that is not open; a missing file counts as removed.
    static bool RemoveFile(const std::wstring& path);

    uint64_t GetSize() const { return open_ ? size_ : 0; }
    bool IsOpen() const { return open_; }
    int GetMode() const { return mode_; }
    const std::wstring& GetPath() const { return path_; }
    uint32_t GetLastError() const { return lastError_; }
    // The system's text for the last error.
    std::wstring GetLastErrorText() const;
    uint64_t GetGranularity() const { return granularity_; }

    // Where a view that should reach `offset` starts: 0 for offsets up to one
    // granularity, else the multiple of the granularity just below the offset
    // (a multiple itself gets the one before it).
    uint64_t GetViewStart(uint64_t offset) const;

    // Makes the file mappable over its first `size` bytes; refused (false) for
    // an empty file or a size beyond the file.
    bool CreateMapping(uint64_t size);
    bool SetSize(uint64_t newSize);
    // Opens a gap of `length` zero bytes at `offset`, moving the rest up.
    bool InsertPart(uint64_t offset, uint64_t length);
    // Removes [target, source), moving the rest down, and shrinks the file.
    bool DeletePart(uint64_t target, uint64_t source);

private:
    // Log texts of a failing step of a move (null: no record).
    struct MoveTexts {
        const wchar_t* mapTarget;  // followed by the system's text
        const wchar_t* mapSource;  // followed by the system's text
        const wchar_t* unmapTarget;
        const wchar_t* unmapSource;
    };
    static const MoveTexts kInsertTexts;
    static const MoveTexts kDeleteTexts;

    struct View {
        uint64_t offset;
        uint64_t length;
    };

    void CloseHandles();
    void StoreError(int error) { lastError_ = static_cast<uint32_t>(error); }
    bool Writable() const { return mode_ == ReadWrite || mode_ == Create; }
    // Moves [from, from + count) to [to, to + count) through views of at most
    // a few window lengths; overlapping ranges are handled.
    bool MoveBytes(uint64_t to, uint64_t from, uint64_t count, bool ascending, const MoveTexts& texts);
    bool ZeroBytes(uint64_t offset, uint64_t count, const MoveTexts& texts);

    int fd_ = -1;
    bool mapping_ = false;
    uint64_t mappingSize_ = 0;
    uint64_t size_ = 0;
    std::wstring path_;
    int mode_ = 0;
    bool open_ = false;
    uint64_t granularity_;
    uint32_t lastError_ = 0;
    std::map<void*, View> views_;
};
