/*
 * Keeps one process-wide recorder in an atomic pointer. Constructing a recorder installs it over
 * any earlier one, and Detach or destruction clears the pointer only while it still names that
 * recorder. The file functions call Note or NoteNamed, which append to the recorder's
 * mutex-guarded list. With no recorder they record nothing, and Note lets the caller go on with
 * its sync.
 */
#include "platform/fileevents.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<FileEventRecorder*> current{nullptr};

}  // namespace

FileEventRecorder::FileEventRecorder(bool performSyncs) : performSyncs_(performSyncs)
{
    // A plain store: a newer recorder takes over, and the older one's later Detach leaves the
    // newer in place.
    current.store(this);
}

FileEventRecorder::~FileEventRecorder()
{
    Detach();
}

void FileEventRecorder::Detach()
{
    FileEventRecorder* self = this;
    // The compare-exchange clears the pointer only if it is still this recorder; on a mismatch it
    // overwrites self, which nothing reads afterwards.
    current.compare_exchange_strong(self, nullptr);
}

std::vector<FileEventRecord> FileEventRecorder::Events() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, read under the lock, so recording can go on meanwhile.
    return events_;
}

size_t FileEventRecorder::Count(FileEvent event) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& e : events_)
        n += e.event == event ? 1 : 0;
    return n;
}

void FileEventRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

void FileEventRecorder::Add(const FileEventRecord& record)
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(record);
}

namespace file_events {

FileEventRecorder* Current()
{
    return current.load(std::memory_order_acquire);
}

bool Note(FileEvent event, int fd, uint64_t offset, uint64_t length)
{
    FileEventRecorder* recorder = Current();
    if (!recorder)
        return true;
    recorder->Add(FileEventRecord{event, fd, offset, length});
    // False when this recorder only records syncs; SyncFile and the others then return success
    // without syncing.
    return recorder->PerformsSyncs();
}

void NoteNamed(FileEvent event, int fd, uint64_t offset, const std::string& path, const std::string& target)
{
    FileEventRecorder* recorder = Current();
    if (recorder)
        recorder->Add(FileEventRecord{event, fd, offset, 0, path, target});
}

}  // namespace file_events

}  // namespace platform
