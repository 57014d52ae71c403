/*
 * Replays recorded file events against an in-memory model of one folder, to list the disk images a
 * power cut could leave. Before each event is processed, every open watched file is snapshotted
 * into a new version when its bytes changed. Process then updates the model: opens map descriptors
 * to inodes, renames push new folder states, and file or folder syncs record a cut and then apply
 * what became durable. A cut copies the folder states and the inodes that name the target path,
 * and ForEachImage later expands one cut into page-by-page combinations through ImagesOf. Stop
 * adds the final cut after the last event.
 */
#include "vztlib/testing/powercut.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/mappedfile.h"

namespace testing_support {

using platform::FileEvent;
using platform::FileEventRecord;

namespace {

std::string FolderOf(const std::string& path)
{
    // Everything before the last slash is the folder: "a/b/c" gives "a/b", and a bare name belongs
    // to ".".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ReadWhole(int fd)
{
    // Reads the whole current content by the file's size; any failure throws instead of returning
    // partial bytes.
    uint64_t size = 0;
    int error = 0;
    if (!platform::GetMappedFileSize(fd, size, error))
        throw std::runtime_error("power cut: cannot read the size of a watched file");
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && !platform::ReadFileBytes(fd, 0, bytes.data(), bytes.size(), error))
        throw std::runtime_error("power cut: cannot read a watched file");
    return bytes;
}

// Page `page` of the bytes, zeros beyond their end.
std::string PageOf(const std::string& bytes, size_t page, size_t pageSize)
{
    std::string p(pageSize, '\0');
    // With 10 bytes and pageSize 4, page 2 starts at 8 and copies 2 bytes followed by zeros; page
    // 3 starts at 12, past the end, and is all zeros.
    const size_t at = page * pageSize;
    if (at < bytes.size())
        bytes.copy(p.data(), std::min(pageSize, bytes.size() - at), at);
    return p;
}

}  // namespace

VPowerCutSimulator::VPowerCutSimulator(const std::string& path)
    : FileEventRecorder(false), path_(path), folder_(FolderOf(path))
{
    // folders_ starts with one empty state, the synced one. Folder syncs erase all but the last
    // state, so folders_.back() always exists.
    folders_.emplace_back();
}

VPowerCutSimulator::~VPowerCutSimulator()
{
    Detach();
}

bool VPowerCutSimulator::Watched(const std::string& path) const
{
    return FolderOf(path) == folder_;
}

void VPowerCutSimulator::Add(const FileEventRecord& record)
{
    // Once stopped, events are neither modelled nor counted.
    if (stopped_)
        return;
    // The snapshot comes before Process, so the versions hold each open file as it was just before
    // this event, and a sync commits the bytes written up to it.
    Snapshot();
    Process(record);
    FileEventRecorder::Add(record);
    // events_ is the index that cuts and commits refer to, so it rises only for recorded events.
    ++events_;
}

void VPowerCutSimulator::Stop()
{
    if (stopped_)
        return;
    // The last snapshot and detach come before the end cut, so that cut sees every write and no
    // event can follow it.
    Snapshot();
    Detach();
    AddCut();
    stopped_ = true;
}

void VPowerCutSimulator::Snapshot()
{
    for (const auto& [fd, inode] : open_) {
        Inode& n = inodes_[inode];
        std::string now = ReadWhole(fd);
        // Only a change from the latest state adds a version, so a file whose bytes did not change
        // adds none.
        if (now != n.Latest())
            n.versions.push_back(std::move(now));
    }
}

void VPowerCutSimulator::ChangeFolder(const Folder& next)
{
    folders_.push_back(next);
}

void VPowerCutSimulator::AddCut()
{
    CutState cut;
    cut.event = events_;
    cut.folders = folders_;
    // A cut keeps only the inodes that some folder state names path_, copied as they are at this
    // moment.
    for (const auto& folder : folders_) {
        auto it = folder.find(path_);
        if (it != folder.end())
            cut.inodes[it->second] = inodes_[it->second];
    }
    cuts_.push_back(std::move(cut));
}

void VPowerCutSimulator::Process(const FileEventRecord& r)
{
    switch (r.event) {
    case FileEvent::Open: {
        // Opens outside the folder are not tracked, so later syncs on that descriptor find nothing
        // in open_ and are ignored.
        if (!Watched(r.path))
            return;
        const Folder& current = folders_.back();
        auto it = current.find(r.path);
        // Reopening a name already in the latest folder state shares its inode.
        if (it != current.end()) {
            open_[r.fd] = it->second;
            return;
        }
        Inode n;
        if (r.offset == 0) {
            // There before the recording began: on the disk as it is.
            n.durable = ReadWhole(r.fd);
            // An existing file appears in every folder state, the synced one included, so its name
            // is on the disk at any cut.
            inodes_.push_back(std::move(n));
            for (auto& folder : folders_)
                folder[r.path] = inodes_.size() - 1;
        } else {
            // Any other offset is treated as a newly created name. It appears only in a new folder
            // state, so a cut before the next folder sync may still lack it.
            inodes_.push_back(std::move(n));
            Folder next = current;
            next[r.path] = inodes_.size() - 1;
            ChangeFolder(next);
        }
        open_[r.fd] = inodes_.size() - 1;
        return;
    }
    case FileEvent::Close:
        // The inode and its versions stay; only the descriptor mapping goes.
        open_.erase(r.fd);
        return;
    case FileEvent::Rename: {
        // Renames into or out of the folder, and renames of unknown names, change nothing.
        if (!Watched(r.path) || !Watched(r.target))
            return;
        Folder next = folders_.back();
        auto it = next.find(r.path);
        if (it == next.end())
            return;
        const size_t inode = it->second;
        next.erase(it);
        next[r.target] = inode;
        ChangeFolder(next);
        return;
    }
    case FileEvent::SyncFolder:
        // The cut is taken before the sync applies. Afterwards only the latest folder state
        // remains, and it becomes the synced one.
        AddCut();
        folders_.erase(folders_.begin(), folders_.end() - 1);
        commits_.push_back(events_);
        return;
    case FileEvent::Sync:
    case FileEvent::SyncData: {
        auto it = open_.find(r.fd);
        // Sync on an untracked descriptor is ignored.
        if (it == open_.end())
            return;
        // The cut comes first, then the latest bytes become durable and the pending versions are
        // dropped.
        AddCut();
        Inode& n = inodes_[it->second];
        n.durable = n.Latest();
        n.versions.clear();
        auto named = folders_.back().find(path_);
        // Only a sync of the inode currently named path_ counts as a commit of that file.
        if (named != folders_.back().end() && named->second == it->second)
            commits_.push_back(events_);
        return;
    }
    default:
        return;
    }
}

bool VPowerCutSimulator::SyncedBefore(size_t event, size_t cut) const
{
    const size_t end = cuts_[cut].event;
    // commits_ is ascending because events_ only grows. With commits {3, 7} and event 5, a cut at
    // event 9 gives true (7 < 9), but a cut at event 7 gives false, since a cut comes just before
    // its event.
    auto it = std::upper_bound(commits_.begin(), commits_.end(), event);
    return it != commits_.end() && *it < end;
}

size_t VPowerCutSimulator::ForEachImage(size_t cut, size_t pageSize, size_t exhaustiveLimit, size_t samples,
                                        std::mt19937& rng,
                                        const std::function<void(const std::optional<std::string>&)>& visit) const
{
    const CutState& c = cuts_[cut];
    std::set<size_t> seen;
    bool absent = false;
    size_t count = 0;
    for (const auto& folder : c.folders) {
        auto it = folder.find(path_);
        if (it == folder.end()) {
            // The missing name is visited at most once, however many folder states lack it.
            if (!absent) {
                visit(std::nullopt);
                ++count;
            }
            absent = true;
            continue;
        }
        // An inode named by several folder states is expanded only once.
        if (!seen.insert(it->second).second)
            continue;
        count += ImagesOf(c.inodes.at(it->second), pageSize, exhaustiveLimit, samples, rng, visit);
    }
    return count;
}

size_t VPowerCutSimulator::ImagesOf(const Inode& inode, size_t pageSize, size_t exhaustiveLimit, size_t samples,
                                    std::mt19937& rng,
                                    const std::function<void(const std::optional<std::string>&)>& visit) const
{
    // The states each page and the length may have on the disk.
    std::vector<const std::string*> states{&inode.durable};
    // The durable state comes first, so choice 0 of every page is the durable page.
    for (const auto& v : inode.versions)
        states.push_back(&v);
    size_t longest = 0;
    std::vector<size_t> sizes;
    for (const auto* s : states) {
        longest = std::max(longest, s->size());
        if (std::find(sizes.begin(), sizes.end(), s->size()) == sizes.end())
            sizes.push_back(s->size());
    }
    // Rounds up: longest 10 with pageSize 4 gives 3 pages, and an empty file gives none.
    const size_t pages = (longest + pageSize - 1) / pageSize;
    std::vector<std::vector<std::string>> choices(pages);
    for (size_t p = 0; p < pages; ++p) {
        for (const auto* s : states) {
            std::string page = PageOf(*s, p, pageSize);
            if (std::find(choices[p].begin(), choices[p].end(), page) == choices[p].end())
                choices[p].push_back(std::move(page));
        }
    }

    // Positions into the choices: the pages, then the length.
    std::vector<size_t> radix;
    for (const auto& c : choices)
        if (c.size() > 1)
            radix.push_back(c.size());
    radix.push_back(sizes.size());
    // The product is taken in double so that many pages cannot overflow it. For example, two pages
    // with 2 choices each and 2 lengths give 8.
    double total = 1;
    for (size_t r : radix)
        total *= static_cast<double>(r);

    auto make = [&](const std::vector<size_t>& pick, size_t size) {
        std::string image;
        image.reserve(pages * pageSize);
        for (size_t p = 0; p < pages; ++p)
            image += choices[p][pick[p]];
        // The chosen length truncates the joined pages or pads them with zeros.
        image.resize(size, '\0');
        visit(image);
    };

    if (total <= static_cast<double>(exhaustiveLimit)) {
        std::vector<size_t> digit(radix.size(), 0);
        size_t count = 0;
        for (;;) {
            // Maps the digits onto the pages that have choices; every other page takes its only
            // choice, 0.
            std::vector<size_t> pick(pages, 0);
            size_t d = 0;
            for (size_t p = 0; p < pages; ++p)
                if (choices[p].size() > 1)
                    pick[p] = digit[d++];
            make(pick, sizes[digit.back()]);
            ++count;
            size_t k = 0;
            // Mixed-radix increment with digit 0 fastest. When every digit wraps back to 0, all
            // combinations have been visited.
            while (k < digit.size() && ++digit[k] == radix[k])
                digit[k++] = 0;
            if (k == digit.size())
                return count;
        }
    }

    // The state at the last sync, the state at the cut, then random ones.
    make(std::vector<size_t>(pages, 0), inode.durable.size());
    std::vector<size_t> latest(pages);
    for (size_t p = 0; p < pages; ++p) {
        const std::string page = PageOf(inode.Latest(), p, pageSize);
        latest[p] = static_cast<size_t>(std::find(choices[p].begin(), choices[p].end(), page) - choices[p].begin());
    }
    make(latest, inode.Latest().size());
    // The loop starts at 2 because the two fixed images are already visited, so any samples value
    // below 2 still yields 2.
    for (size_t k = 2; k < samples; ++k) {
        std::vector<size_t> pick(pages);
        for (size_t p = 0; p < pages; ++p)
            pick[p] = rng() % choices[p].size();
        make(pick, sizes[rng() % sizes.size()]);
    }
    return std::max<size_t>(samples, 2);
}

}  // namespace testing_support
