/*
 * Cleans the log folders at start-up. RemoveOldLogs deletes the logs matching a prefix whose last
 * write is more than kLogAgeSeconds before now. ArchiveLegacyLog renames the single legacy log to
 * a name carrying its write-time stamp, then deletes the archives whose names sort below a stamp
 * kArchiveAgeSeconds older. That second pass works because the stamp is fixed-width and
 * zero-padded from year down to second, so ordering the names as strings orders them by time.
 */
#include "vztlib/logcleanup.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "baselib/encoding.h"
#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "baselib/vtime.h"
#include "vztlib/folderlist.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kLogAgeSeconds = 30 * 86400;
// Archives of the legacy log are kept for a little longer than the logs.
constexpr std::int64_t kArchiveAgeSeconds = 2600000;

// Throws instead of returning a flag, so a log whose time cannot be read ends the RemoveOldLogs
// loop with the exception rather than being skipped.
fs::file_time_type LogLastWrite(const std::string& native)
{
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(native, ec);
    if (ec)
        throw fs::filesystem_error("last_write_time", native, ec);
    return t;
}

std::wstring ArchiveStamp(const VTime& t)
{
    return FormatText(L".%04d%02d%02d_%02d%02d%02d", {t.year, t.month, t.day, t.hour, t.minute, t.second});
}

std::wstring NameOf(const VFileName& name) { return name.GetPath().substr(name.GetFolder().size()); }

// Moves a file over any file of the target name, copying across volumes.
void MoveReplacing(const VFileName& from, const VFileName& to)
{
    // Gives up without a trace when a path cannot be converted or the rename fails for any reason
    // other than crossing volumes; across volumes the source is removed only after the copy
    // reports success.
    std::string src, dst;
    if (!ToNativePath(from.GetPath(), src) || !ToNativePath(to.GetPath(), dst))
        return;
    std::error_code ec;
    fs::rename(src, dst, ec);
    if (ec == std::errc::cross_device_link) {
        ec.clear();
        if (fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec) && !ec)
            fs::remove(src, ec);
    }
}

}  // namespace

std::vector<std::wstring> RemoveOldLogs(const VFileName& folder, const std::wstring& prefix)
{
    std::vector<std::wstring> removed;
    const fs::file_time_type cutoff = fs::file_time_type::clock::now() - std::chrono::seconds(kLogAgeSeconds);
    for (const VFileName& log : ListFilesByMask(folder.GetPath(), prefix + L"*.log")) {
        std::string native;
        if (!ToNativePath(log.GetPath(), native))
            continue;
        if (LogLastWrite(native) < cutoff && RemoveFile(log))
            removed.push_back(log.GetPath());
    }
    return removed;
}

std::vector<std::wstring> ArchiveLegacyLog(const VFileName& archiveFolder, const VFileName& legacyLog)
{
    const std::wstring legacyName = NameOf(legacyLog);
    // Stays the cleared time when there is no legacy log or its times cannot be read; the deletion
    // pass below still runs, against the stamp formatted from it.
    VTime cutoff(time64_t(0));
    cutoff.Clear();
    VFileTimes times;
    if (FileExists(legacyLog) && GetFileTimes(&times, legacyLog)) {
        const VTime written(static_cast<time64_t>(times.lastWriteTime));
        MoveReplacing(legacyLog, VFileName(archiveFolder, legacyName + ArchiveStamp(written)));
        // The archive age is counted back from the legacy log's own write time, not from now.
        cutoff = VTime(static_cast<time64_t>(times.lastWriteTime - kArchiveAgeSeconds));
    }

    std::vector<std::wstring> removed;
    const std::u16string reference = WStringToUtf16(legacyName + ArchiveStamp(cutoff));
    for (const VFileName& archive : ListFilesByMask(archiveFolder.GetPath(), legacyName + L".*")) {
        if (WStringToUtf16(NameOf(archive)) < reference && RemoveFile(archive))
            removed.push_back(archive.GetPath());
    }
    return removed;
}
