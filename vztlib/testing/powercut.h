#pragma once

// A power cut for tests of files that must survive one. While it lives, the
// simulator records what the file functions of platform/mappedfile.h do to
// the files of one folder and looks at those files as each event arrives.
// Afterwards it makes the images of one of them that a power cut could have
// left at each sync: a disk keeps what was synced, and of what was not, any
// page may have reached it in any of the states it had since its last sync
// (a page lands or not as a whole, pages land in any order), the file's
// length likewise. A name created or renamed is on the disk once its folder
// was synced; before that the folder may show any of its states since.
//
// The syncs are recorded but not done, so a test of many images stays fast.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/fileevents.h"

namespace testing_support {

class VPowerCutSimulator : public platform::FileEventRecorder {
public:
    // Watches the files of the folder that holds `path`; the images are of
    // the file named `path`.
    explicit VPowerCutSimulator(const std::string& path);
    ~VPowerCutSimulator() override;

    void Add(const platform::FileEventRecord& record) override;
    // Ends the recording; the images can be made from then on.
    void Stop();

    // The number of events recorded so far (the index the next one gets).
    size_t EventCount() const { return events_; }

    // A power cut may come just before each sync of a watched file or of
    // the folder, and after the last event: cut k comes before event
    // CutEvent(k) (EventCount() for the end).
    size_t CutCount() const { return cuts_.size(); }
    size_t CutEvent(size_t cut) const { return cuts_[cut].event; }
    // Whether what event `event` wrote to the file then named `path` was on
    // the disk at the cut: a sync of that file, or of the folder after it
    // was renamed into place, came between the two.
    bool SyncedBefore(size_t event, size_t cut) const;

    // Calls `visit` with images of `path` after a power cut at the cut
    // (nullopt where the name is not on the disk): every one when there are
    // at most `exhaustiveLimit`, else `samples` drawn page by page (the
    // state at the last sync and the state at the cut among them). Returns
    // the number of images visited.
    size_t ForEachImage(size_t cut, size_t pageSize, size_t exhaustiveLimit, size_t samples, std::mt19937& rng,
                        const std::function<void(const std::optional<std::string>&)>& visit) const;

private:
    struct Inode {
        std::string durable;                // the bytes at its last sync
        std::vector<std::string> versions;  // the states it had since, oldest first
        const std::string& Latest() const { return versions.empty() ? durable : versions.back(); }
    };
    using Folder = std::map<std::string, size_t>;  // name -> inode
    struct CutState {
        size_t event;
        std::vector<Folder> folders;       // the state at the folder's last sync, then each one since
        std::map<size_t, Inode> inodes;    // the inodes those name `path`
    };

    bool Watched(const std::string& path) const;
    void Snapshot();
    void Process(const platform::FileEventRecord& record);
    void AddCut();
    void ChangeFolder(const Folder& next);
    size_t ImagesOf(const Inode& inode, size_t pageSize, size_t exhaustiveLimit, size_t samples, std::mt19937& rng,
                    const std::function<void(const std::optional<std::string>&)>& visit) const;

    std::string path_;
    std::string folder_;
    bool stopped_ = false;
    size_t events_ = 0;
    std::vector<Inode> inodes_;
    std::map<int, size_t> open_;  // descriptor -> inode
    std::vector<Folder> folders_;  // the synced state, then each one since
    std::vector<CutState> cuts_;
    std::vector<size_t> commits_;  // events that put the file named `path` on the disk
};

}  // namespace testing_support
