/*
 * Names, finds, describes and removes the per-process segment folders "mv.<process>.<index>" under
 * the temporary folder, each holding ".tmp" files, and writes and reads the folder's descriptor,
 * identity and save-mark files as data trees. A process-wide registry, guarded by a mutex, maps
 * each folder path (trailing slashes stripped) to a platform folder-lock handle.
 * HoldSegmentFolderLock takes a lock and HoldsSegmentFolderLock checks one. DeleteSegmentFolder
 * releases the lock before it removes anything, and leaves the save mark for last. The time
 * helpers turn a second count into local standard-time fields and back, for the descriptor's two
 * times.
 */
#include "calclib/dataset/segmentfiles.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "baselib/appfolders.h"
#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "platform/folderlock.h"
#include "platform/mappedfile.h"
#include "platform/process.h"
#include "vztlib/datatreefile.h"

namespace fs = std::filesystem;

namespace {

void SegmentLog(const std::wstring& text, int level) { VLog::Instance().Write(VLogRecord(text, level)); }

// Stripping the slashes makes "x/mv.1.0/" and "x/mv.1.0" the same registry key and the same folder
// for file names. The size check keeps a lone "/" intact.
std::wstring WithoutTrailingSlash(std::wstring path)
{
    while (path.size() > 1 && path.back() == L'/')
        path.pop_back();
    return path;
}

fs::path ToPath(const std::wstring& path) { return fs::path(WStringToString(path)); }
std::wstring FromPath(const fs::path& path) { return StringToWString(path.string()); }

// Keys are folder paths without trailing slashes; the mutex guards every lookup and change of the
// handles.
struct LockRegistry {
    std::mutex mutex;
    std::map<std::wstring, int> handles;
};

LockRegistry& Locks()
{
    // A function-local static is built on first use, and that first use is free of races in C++11
    // and later.
    static LockRegistry registry;
    return registry;
}

// Whether the registry (its mutex taken) holds the lock on the folder at the
// path. A lock on a folder that was removed behind the process's back, or
// replaced by another of its name, holds nothing: it is dropped.
bool HeldLocked(LockRegistry& r, const std::wstring& folder)
{
    const auto it = r.handles.find(folder);
    if (it == r.handles.end())
        return false;
    if (platform::IsLockOnFolder(it->second, WStringToString(folder)))
        return true;
    platform::UnlockFolder(it->second);
    r.handles.erase(it);
    return false;
}

}  // namespace

std::wstring GetSegmentFolderName(long processId, uint64_t index)
{
    // The cast to unsigned long keeps the name all digits, which ParseSegmentFolderName requires.
    // For example, process 1234 and index 5 give "mv.1234.5".
    return L"mv." + std::to_wstring(static_cast<unsigned long>(processId)) + L"." + std::to_wstring(index);
}

std::wstring GetSegmentFolder(uint64_t index)
{
    return VFileName(VAppFolders::Instance().GetTempFolder(), GetSegmentFolderName(platform::ProcessId(), index))
        .GetPath();
}

VFileName GetSegmentFileName(const std::wstring& folder, const std::wstring& name)
{
    // Every segment file is the given name with the extension ".tmp" in the slash-stripped folder.
    // For example, "saving" becomes saving.tmp.
    return VFileName(WithoutTrailingSlash(folder), name, L".tmp");
}

VFileName GetStreamFileName(uint64_t index, const std::wstring& name)
{
    return GetSegmentFileName(GetSegmentFolder(index), name);
}

// Probes each index from 0 up to kSegmentIndexLimit of this process's folders in turn, so the cost
// grows with the limit and not with the number of folders. With finalizedOnly set, a folder counts
// only when its flag_finalized file exists.
std::vector<uint64_t> ListSegments(bool finalizedOnly)
{
    std::vector<uint64_t> out;
    for (uint64_t i = 0; i < kSegmentIndexLimit; ++i) {
        std::error_code ec;
        if (!fs::is_directory(ToPath(GetSegmentFolder(i)), ec))
            continue;
        if (finalizedOnly && !FileExists(GetStreamFileName(i, L"flag_finalized")))
            continue;
        out.push_back(i);
    }
    return out;
}

void DeleteSegmentFiles(uint64_t index) { DeleteSegmentFolder(GetSegmentFolder(index)); }

void DeleteSegmentFolder(const std::wstring& folderText)
{
    const std::wstring folder = WithoutTrailingSlash(folderText);
    // Released first so that the registry keeps no handle on a folder that is about to disappear.
    ReleaseSegmentFolderLock(folder);
    const fs::path root = ToPath(folder);
    // What the file system says about each failure, logged once at the end.
    std::wstring systemTexts;
    auto note = [&systemTexts](const std::error_code& ec, const fs::path& path) {
        if (!systemTexts.empty())
            systemTexts += L"\n";
        systemTexts += FromPath(path) + L": " + StringToWString(ec.message());
    };

    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    std::error_code ec;
    if (fs::is_directory(root, ec)) {
        // The walk only collects paths; removing entries during the walk would disturb the
        // iterator.
        fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
        const fs::recursive_directory_iterator end;
        while (!ec && it != end) {
            // A symlink to a folder is filed as a file, so only the link is removed and never its
            // target.
            const bool isFolder = it->is_directory(ec) && !it->is_symlink(ec);
            (isFolder ? folders : files).push_back(it->path());
            it.increment(ec);
        }
        // When the listing breaks off, no file is removed. Folders gathered so far are still
        // tried, but a folder that is not empty fails to go and is logged.
        if (ec) {
            note(ec, root);
            SegmentLog(L"Ошибка чтения списка файлов в папке " + folder, VLOG_ERROR);
            files.clear();
        }
    }
    // The save mark goes last: a deletion cut short (the program killed,
    // the power gone) then leaves a folder that still says its ride is in
    // place, which the next start only removes, instead of a half recording
    // without its mark that it would assemble again into a second file.
    const fs::path mark = ToPath(GetSegmentFileName(folder, L"saving").GetPath());
    // stable_partition moves only the mark to the end and keeps the other files in their listed
    // order.
    std::stable_partition(files.begin(), files.end(), [&mark](const fs::path& file) { return file != mark; });
    for (const fs::path& file : files) {
        std::error_code rec;
        // A false return with no error means the file was already gone; that case is logged too,
        // without a system text.
        if (!fs::remove(file, rec) || rec) {
            if (rec)
                note(rec, file);
            SegmentLog(L"Ошибка удаления файла " + FromPath(file), VLOG_ERROR);
        }
    }
    // Deepest first, so that "graph" and "ppr" (and anything nested in them)
    // are empty when their turn comes; the segment folder last.
    std::sort(folders.begin(), folders.end(),
              [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
    folders.push_back(root);
    for (const fs::path& sub : folders) {
        std::error_code sec;
        // Skips entries that are already gone, for example a folder removed together with
        // something else.
        if (!fs::exists(fs::symlink_status(sub, sec)))
            continue;
        if (!fs::remove(sub, sec) || sec) {
            if (sec)
                note(sec, sub);
            SegmentLog(L"Ошибка удаления папки " + FromPath(sub), VLOG_ERROR);
        }
    }
    if (!systemTexts.empty())
        SegmentLog(systemTexts, VLOG_ERROR);
}

bool WriteRideDescriptor(const std::wstring& folder, const VRideDescriptor& d)
{
    VDataTree tree;
    // Both times are stored as local standard-time fields; ReadRideDescriptor turns them back into
    // seconds with LocalStandardSeconds.
    tree.SetTime(L"fileTime", LocalStandardTime(d.fileTime));
    tree.SetTime(L"rideTime", LocalStandardTime(d.rideTime));
    tree.SetString(L"src", d.source);
    tree.SetString(L"dfxPath", d.dfxPath);
    tree.SetString(L"chief", d.chief);
    tree.SetString(L"road", d.road);
    tree.SetInt64(L"dirType", d.directionType);
    tree.SetInt64(L"typeOfTrail", d.typeOfTrail);
    tree.SetInt64(L"rideIndex", d.rideIndex);
    const VFileName file = GetSegmentFileName(folder, L"descr");
    if (WriteMultiDataFile(tree, file))
        return true;
    SegmentLog(L"Не удалось записать файл " + file.GetPath(), VLOG_ERROR);
    return false;
}

bool WriteRideDescriptor(uint64_t index, const VRideDescriptor& descriptor)
{
    return WriteRideDescriptor(GetSegmentFolder(index), descriptor);
}

VRideDescriptor ReadRideDescriptor(const std::wstring& folder)
{
    VDataTree tree;
    // The read result is not checked: a missing or unreadable file gives the defaults written
    // below (empty strings, 0).
    ReadMultiDataFile(tree, GetSegmentFileName(folder, L"descr"));
    VRideDescriptor d;
    d.fileTime = LocalStandardSeconds(tree.GetTime(L"fileTime"));
    d.rideTime = LocalStandardSeconds(tree.GetTime(L"rideTime"));
    d.source = tree.GetString(L"src", L"");
    d.dfxPath = tree.GetString(L"dfxPath", L"");
    d.chief = tree.GetString(L"chief", L"");
    d.road = tree.GetString(L"road", L"");
    d.directionType = static_cast<int32_t>(tree.GetInt64(L"dirType", 0));
    d.typeOfTrail = static_cast<int32_t>(tree.GetInt64(L"typeOfTrail", 0));
    d.rideIndex = tree.GetInt64(L"rideIndex", 0);
    return d;
}

VRideDescriptor ReadRideDescriptor(uint64_t index) { return ReadRideDescriptor(GetSegmentFolder(index)); }

std::wstring RideIdText(const VHostInfo& ids) { return ids.hostId + L" : " + ids.guid + L" : " + ids.fragment; }

bool WriteRideIdFile(const std::wstring& folder, const VHostInfo& ids, uint64_t index)
{
    VDataTree tree;
    tree.SetString(L"machine", ids.hostId);
    tree.SetString(L"guid", ids.guid);
    tree.SetString(L"fragment", ids.fragment);
    const VFileName file = GetSegmentFileName(folder, L"ids");
    if (!WriteMultiDataFile(tree, file)) {
        SegmentLog(L"Не удалось записать файл " + file.GetPath(), VLOG_ERROR);
        return false;
    }
    SegmentLog(L"Сохранён ID: " + RideIdText(ids) + L"; ride_index = " + std::to_wstring(index), VLOG_DEBUG);
    return true;
}

bool WriteRideIdFile(const VHostInfo& ids, uint64_t index) { return WriteRideIdFile(GetSegmentFolder(index), ids, index); }

VHostInfo ReadRideIdFile(const std::wstring& folder)
{
    VDataTree tree;
    ReadMultiDataFile(tree, GetSegmentFileName(folder, L"ids"));
    VHostInfo ids;
    ids.hostId = tree.GetString(L"machine", L"");
    ids.guid = tree.GetString(L"guid", L"");
    ids.fragment = tree.GetString(L"fragment", L"");
    return ids;
}

VHostInfo ReadRideIdFile(uint64_t index) { return ReadRideIdFile(GetSegmentFolder(index)); }

VTime LocalStandardTime(time64_t seconds)
{
    using namespace std::chrono;
    // Example: a count whose local fields read 14:30 in daylight saving converts back as standard
    // time to one hour more than seconds, so back − seconds is 3600, and the fields are moved to
    // 13:30.
    VTime local(seconds);
    if (local.IsEmpty())
        return VTime::Zero();
    // ToTimeT reads the fields as standard time; where the count falls in
    // daylight saving, the fields are moved back by the difference.
    const time64_t back = local.ToTimeT();
    // A match means no daylight saving applies to this count. A result of −1 means the fields
    // could not be converted, and they are kept as they are.
    if (back == seconds || back == -1)
        return local;
    const sys_seconds fields = sys_days(year(local.year) / month(local.month) / day(local.day)) +
                               hours(local.hour) + minutes(local.minute) + std::chrono::seconds(local.second);
    const sys_seconds standard = fields - std::chrono::seconds(back - seconds);
    const sys_days date = floor<days>(standard);
    const year_month_day ymd(date);
    const hh_mm_ss<std::chrono::seconds> hms(standard - date);
    VTime out = VTime::Zero();
    out.year = static_cast<uint16_t>(static_cast<int>(ymd.year()));
    out.month = static_cast<uint16_t>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<uint16_t>(static_cast<unsigned>(ymd.day()));
    // c_encoding counts from Sunday as 0.
    out.dayOfWeek = static_cast<uint16_t>(weekday(date).c_encoding());
    out.hour = static_cast<uint16_t>(hms.hours().count());
    out.minute = static_cast<uint16_t>(hms.minutes().count());
    out.second = static_cast<uint16_t>(hms.seconds().count());
    return out;
}

time64_t LocalStandardSeconds(const VTime& time)
{
    // An empty time gives 0 seconds.
    if (time.IsEmpty())
        return 0;
    return time.ToTimeT();
}

bool HoldSegmentFolderLock(const std::wstring& folderText)
{
    const std::wstring folder = WithoutTrailingSlash(folderText);
    LockRegistry& r = Locks();
    std::lock_guard<std::mutex> guard(r.mutex);
    // A lock that is still on this folder returns true without taking a second handle; a stale one
    // was dropped by HeldLocked and is taken again below.
    if (HeldLocked(r, folder))
        return true;
    int error = 0;
    const int handle = platform::LockFolder(WStringToString(folder), error);
    // A negative handle means another holder has the lock or it could not be taken; the error code
    // is not passed on.
    if (handle < 0)
        return false;
    r.handles[folder] = handle;
    return true;
}

void ReleaseSegmentFolderLock(const std::wstring& folderText)
{
    const std::wstring folder = WithoutTrailingSlash(folderText);
    LockRegistry& r = Locks();
    std::lock_guard<std::mutex> guard(r.mutex);
    const auto it = r.handles.find(folder);
    if (it == r.handles.end())
        return;
    // A folder this process never locked is left as it is.
    platform::UnlockFolder(it->second);
    r.handles.erase(it);
}

bool HoldsSegmentFolderLock(const std::wstring& folderText)
{
    const std::wstring folder = WithoutTrailingSlash(folderText);
    LockRegistry& r = Locks();
    std::lock_guard<std::mutex> guard(r.mutex);
    // Besides answering, this drops a stale lock whose folder was removed or replaced.
    return HeldLocked(r, folder);
}

bool WriteSegmentSaveMark(const std::wstring& folder, const VSegmentSaveMark& mark)
{
    VDataTree tree;
    tree.SetString(L"temporary", mark.temporary);
    tree.SetString(L"planned", mark.planned);
    tree.SetInt64(L"written", mark.written ? 1 : 0);
    const VFileName file = GetSegmentFileName(folder, L"saving");
    const std::string path = WStringToString(file.GetPath());
    // Replaced whole, then put on the disk with its name: the mark must be
    // there before the data file's rename that it speaks of.
    bool ok = WriteMultiDataFile(tree, file);
    int error = 0;
    if (ok) {
        // The file is opened read-shared only to get a descriptor for the sync. A failure in
        // writing, syncing the file or syncing its folder makes the result false with a single log
        // line.
        const int fd = platform::OpenMappedFile(path, platform::FileAccess::ReadShared, error);
        ok = fd >= 0 && platform::SyncFile(fd, error);
        if (fd >= 0)
            platform::CloseMappedFile(fd, error);
        ok = ok && platform::SyncFolderOf(path, error);
    }
    if (!ok)
        SegmentLog(L"Не удалось записать файл " + file.GetPath(), VLOG_ERROR);
    return ok;
}

VSegmentSaveMark ReadSegmentSaveMark(const std::wstring& folder)
{
    VDataTree tree;
    VSegmentSaveMark mark;
    // A missing or unreadable mark gives empty names and written false, which the recovery reads
    // as a save never begun.
    if (!ReadMultiDataFile(tree, GetSegmentFileName(folder, L"saving")))
        return mark;
    mark.temporary = tree.GetString(L"temporary", L"");
    mark.planned = tree.GetString(L"planned", L"");
    mark.written = tree.GetInt64(L"written", 0) != 0;
    return mark;
}

void RemoveSegmentSaveMark(const std::wstring& folder)
{
    int error = 0;
    // The error is ignored, so a mark that is already missing is no failure.
    platform::RemoveFile(WStringToString(GetSegmentFileName(folder, L"saving").GetPath()), error);
}
