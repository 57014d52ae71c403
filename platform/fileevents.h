#pragma once

// A record of what the file functions of platform/mappedfile.h did to a
// file, in the order they did it, for tests that check the order of writes
// and syncs a power cut depends on, and for benchmarks that weigh the cost of
// a sync. While no recorder lives, the file functions pay one atomic load.
//
// Each event is recorded before it is done, so a recorder that looks at the
// files when an event arrives sees them as every earlier event left them:
// the power-cut simulation of the tests takes its images of the files so.
//
// Errors: nothing here fails or throws (a recorder that cannot store an
// event throws std::bad_alloc out of the file function, which only tests
// use).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class FileEvent {
    Write,       // bytes written in place (pwrite)
    Append,      // bytes added at the end
    Resize,      // the length changed (cut or grown)
    SyncData,    // the file's data and what reading it needs (fdatasync)
    Sync,        // the file's data and all its metadata (fsync)
    SyncFolder,  // a folder's entries, after a file was created or renamed
    Open,        // a file opened: path; offset 1 when it was created or emptied
    Close,       // a file closed
    Rename,      // path renamed to target (recorded once the rename is done)
};

struct FileEventRecord {
    FileEvent event;
    int fd;           // -1 for a folder
    uint64_t offset;  // Write, Append: where; Resize: the new length
    uint64_t length;  // Write, Append: how many bytes
    std::string path = {};    // Open, Rename
    std::string target = {};  // Rename
};

// Records every event of the process while it lives; one at a time.
// With performSyncs false the syncs are recorded but not done.
class FileEventRecorder {
public:
    explicit FileEventRecorder(bool performSyncs = true);
    virtual ~FileEventRecorder();
    FileEventRecorder(const FileEventRecorder&) = delete;
    FileEventRecorder& operator=(const FileEventRecorder&) = delete;

    std::vector<FileEventRecord> Events() const;
    size_t Count(FileEvent event) const;
    void Clear();
    bool PerformsSyncs() const { return performSyncs_; }
    // Stops recording before the recorder goes (what the file functions do
    // from then on is not recorded).
    void Detach();

    // Called by the file functions; a recorder that looks at the files as
    // each event arrives does so here.
    virtual void Add(const FileEventRecord& record);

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
// Records an event that names files (Open, Rename).
void NoteNamed(FileEvent event, int fd, uint64_t offset, const std::string& path, const std::string& target = {});
}  // namespace file_events

}  // namespace platform
