#include "calclib/dataset/riderecovery.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/segmentfiles.h"
#include "platform/folderlock.h"
#include "platform/mappedfile.h"

namespace fs = std::filesystem;

namespace {

void RecoveryLog(const std::wstring& text, int level) { VLog::Instance().Write(VLogRecord(text, level)); }

bool ParseNumber(const std::wstring& text, uint64_t& value)
{
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    return true;
}

struct Candidate {
    long processId;
    uint64_t index;
    std::wstring name;
    fs::path path;
};

// Moves the folder into the folder of unrecoverable recordings under the
// temporary folder, where no later start looks for rides: it is kept for
// whoever wants to look into it, and never assembled again.
void SetAside(const Candidate& c)
{
    const fs::path aside(WStringToString(GetUnrecoverableFolder()));
    std::error_code ec;
    fs::create_directories(aside, ec);
    fs::path target = aside / c.path.filename();
    for (int k = 2; fs::exists(fs::symlink_status(target, ec)) && k < 1000; ++k)
        target = aside / (c.path.filename().string() + "." + std::to_string(k));
    fs::rename(c.path, target, ec);
    if (ec)
        RecoveryLog(L"Папка " + StringToWString(c.path.string()) + L" не может быть перенесена в " +
                        StringToWString(target.string()) + L": " + StringToWString(ec.message()),
                    VLOG_ERROR);
}

}  // namespace

std::wstring GetUnrecoverableFolder()
{
    return VFileName(VAppFolders::Instance().GetTempFolder(), L"unrecoverable").GetPath();
}

bool ParseSegmentFolderName(const std::wstring& name, long& processId, uint64_t& index, bool& movedAside)
{
    if (name.rfind(L"mv.", 0) != 0)
        return false;
    const std::wstring rest = name.substr(3);
    const auto dot = rest.find(L'.');
    if (dot == std::wstring::npos)
        return false;
    const auto dot2 = rest.find(L'.', dot + 1);
    uint64_t pid = 0;
    if (!ParseNumber(rest.substr(0, dot), pid) || !ParseNumber(rest.substr(dot + 1, dot2 - dot - 1), index))
        return false;
    processId = static_cast<long>(pid);
    movedAside = dot2 != std::wstring::npos;
    return !movedAside || dot2 + 1 < rest.size();
}

namespace {

// False also when the folder cannot be read whole: then it is left to the
// assembly, which says what it could not read.
bool HoldsNoFile(const fs::path& folder)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        std::error_code sec;
        if (!it->is_directory(sec) || it->is_symlink(sec))
            return false;
    }
    return !ec;
}

}  // namespace

std::vector<VRecoveredSegment> RecoverOrphanedSegments(const std::wstring& ridesFolder,
                                                        const std::wstring& fallbackFolder,
                                                        const VRideFileContext& context)
{
    std::vector<VRecoveredSegment> out;
    const fs::path temp(WStringToString(VFileName(VAppFolders::Instance().GetTempFolder(), L"x").GetFolder()));
    std::vector<Candidate> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (!it->is_directory(sec) || it->is_symlink(sec))
            continue;
        const std::wstring name = StringToWString(it->path().filename().string());
        long pid = 0;
        uint64_t index = 0;
        bool aside = false;
        if (!ParseSegmentFolderName(name, pid, index, aside))
            continue;
        candidates.push_back({pid, index, name, it->path()});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.processId, a.index, a.name) < std::tie(b.processId, b.index, b.name);
    });

    VRideFileContext recovering = context;
    recovering.recovered = true;
    for (const Candidate& c : candidates) {
        const std::wstring folder = StringToWString(c.path.string());
        // A recording of this process (its save failed, or its ride is still
        // on) is its own ride's; the next start takes it.
        if (HoldsSegmentFolderLock(folder))
            continue;
        int error = 0;
        const int lock = platform::LockFolder(c.path.string(), error);
        // Held: a running process still records there.
        if (lock < 0)
            continue;
        // Not one file, only folders if anything: a removal cut short after
        // its last file (the save mark goes last, after the ride was put in
        // its file), or a recording that died before it wrote anything.
        // There is nothing to recover, and nothing to set aside.
        if (HoldsNoFile(c.path)) {
            RecoveryLog(L"Папка записи " + folder + L" не содержит файлов и удаляется", VLOG_INFO);
            DeleteSegmentFolder(folder);
            platform::UnlockFolder(lock);
            continue;
        }
        VRecoveredSegment segment;
        segment.folder = folder;
        VSegmentSaveMark mark = ReadSegmentSaveMark(folder);
        // The mark names the file its save wrote, under the segment's own
        // temporary name beside the planned one. One naming any other file
        // is damaged: nothing it names is removed or moved, and the
        // recording is assembled anew.
        if (!mark.temporary.empty() &&
            (mark.planned.empty() || mark.temporary != TemporaryDataFileName(VFileName(mark.planned), folder))) {
            RecoveryLog(L"Отметка сохранения в папке " + folder + L" повреждена и не учитывается: " + mark.temporary,
                        VLOG_WARN);
            mark = VSegmentSaveMark();
        }
        const bool renameLeft = mark.written && !mark.temporary.empty();
        if (renameLeft && !FileExists(VFileName(mark.temporary))) {
            // Saved: the file was put in place before the process died, and
            // only the folder was left to remove.
            RecoveryLog(L"Запись поездки из папки " + folder + L" уже сохранена", VLOG_INFO);
            DeleteSegmentFolder(folder);
            platform::UnlockFolder(lock);
            continue;
        }
        VRideFileResult r;
        bool assemble = !renameLeft;
        if (renameLeft) {
            // Written whole and read back; the process died before the
            // rename.
            r.dataFile = VFileName(mark.planned);
            bool opens = false;
            {
                VDataSet check;
                opens = check.Open(VFileName(mark.temporary), VDataSet::OpenedForReading);
                r.frameCount = opens ? static_cast<uint32_t>(check.GetPointCount()) : 0;
            }
            if (opens) {
                r.written = PlaceDataFile(mark.temporary, r.dataFile);
                if (!r.written)
                    platform::RemoveFile(WStringToString(mark.temporary), error);
            } else {
                // Damaged since it was read back (a power cut, the disk): the
                // recording it came from is still whole, and is assembled
                // again.
                RecoveryLog(L"Записанный файл не читается: " + mark.temporary + L"; запись собирается заново",
                            VLOG_WARN);
                assemble = true;
            }
        }
        if (assemble) {
            // A save that did not get so far left at most a file under its
            // temporary name, which is of no use.
            if (!mark.temporary.empty())
                platform::RemoveFile(WStringToString(mark.temporary), error);
            r = WriteSegmentFolderFile(folder, ridesFolder, fallbackFolder, recovering);
        }
        segment.dataFile = r.dataFile;
        segment.frameCount = r.frameCount;
        if (r.written || r.empty) {
            segment.written = r.written;
            if (r.written)
                RecoveryLog(L"Восстановлен файл поездки: " + r.dataFile.GetPath() + L" [" +
                                std::to_wstring(r.frameCount) + L" кадров]",
                            VLOG_INFO);
            DeleteSegmentFolder(folder);
            platform::UnlockFolder(lock);
        } else {
            // Tried once: a recording that cannot be assembled now will not
            // be at the next start either, and each try would leave nothing
            // but its errors.
            platform::UnlockFolder(lock);
            SetAside(c);
            RecoveryLog(L"Не удалось восстановить запись поездки из папки " + folder + L"; папка перенесена в " +
                            GetUnrecoverableFolder(),
                        VLOG_ERROR);
        }
        if (!r.empty)
            out.push_back(segment);
    }
    return out;
}
