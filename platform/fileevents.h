#pragma once

// A record of what the file functions of platform/mappedfile.h did to a
// file, in the order they did it, for tests that check the order of writes
// and syncs a power cut depends on, and for benchmarks that weigh the cost of
// a sync. While no recorder lives, the file functions pay one atomic load.
//
// Errors: nothing here fails or throws (a recorder that cannot store an
// event throws std::bad_alloc out of the file function, which only tests
// use).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

enum class FileEvent {
    Write,       // bytes written in place (pwrite)
    Append,      // bytes added at the end
    Resize,      // the length changed (cut or grown)
    SyncData,    // the file's data and what reading it needs (fdatasync)
    Sync,        // the file's data and all its metadata (fsync)
    SyncFolder,  // a folder's entries, after a file was created or renamed
};

struct FileEventRecord {
    FileEvent event;
    int fd;           // -1 for a folder
    uint64_t offset;  // Write, Append: where; Resize: the new length
    uint64_t length;  // Write, Append: how many bytes
};

// Records every event of the process while it lives; one at a time.
// With performSyncs false the syncs are recorded but not done.
class FileEventRecorder {
public:
    explicit FileEventRecorder(bool performSyncs = true);
    ~FileEventRecorder();
    FileEventRecorder(const FileEventRecorder&) = delete;
    FileEventRecorder& operator=(const FileEventRecorder&) = delete;

    std::vector<FileEventRecord> Events() const;
    size_t Count(FileEvent event) const;
    void Clear();
    bool PerformsSyncs() const { return performSyncs_; }

    // Called by the file functions.
    void Add(const FileEventRecord& record);

private:
    mutable std::mutex mutex_;
    std::vector<FileEventRecord> events_;
    bool performSyncs_;
};

namespace file_events {
// The recorder in force, or null.
FileEventRecorder* Current();
// Records the event; true when a sync it names is to be done.
bool Note(FileEvent event, int fd, uint64_t offset = 0, uint64_t length = 0);
}  // namespace file_events

}  // namespace platform
